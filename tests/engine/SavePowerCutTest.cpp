// Power cuts under the save store: saves run over a file system that loses or tears what was
// not synced at a random moment; the file must then open intact through the ordinary one, with
// every flushed save in it (only saves the power failed in may be missing, latest first).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "CrashVfs.h"
#include "engine/SqliteSaveStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Value = SaveStore::Value;
using Values = std::map<std::string, Value>;

bool LongRun() {
  const char* flag = std::getenv("BLOCKHOP_LONG_TESTS");
  return flag && std::string(flag) == "1";
}

std::string IntegrityVerdict(const std::string& path) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** row, char**) {
          *static_cast<std::string*>(out) = row[0] ? row[0] : "";
          return 0;
        },
        &verdict, nullptr);
  }
  sqlite3_close(db);
  return verdict;
}

// The n-th save of a trial: the game's kinds of values, each new value unlike the one before.
std::pair<std::string, Value> NthSave(int trial, int n) {
  const int step = trial * 100 + n;
  switch (n % 5) {
    case 0:
      return {"HIGHSCORE", step};
    case 1:
      return {"MRLO_COINS", step * 3};
    case 2:
      return {"SOUND_ON", step % 2 == 0};
    case 3:
      return {"DAILY_TIME", SaveStore::DateTime(std::chrono::seconds(1'700'000'000 + step))};
    default:
      return {"Character_Unlock", SaveStore::BoolMap{{step % 7, true}, {step % 11 + 7, false}}};
  }
}

class SavePowerCutTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("blockhop-powercut-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "save.db").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  bool AnythingKeptAside() const {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().find(".damaged-") != std::string::npos) return true;
    }
    return false;
  }

  fs::path dir_;
  std::string path_;
};

// Over both writers: saves come in bursts of one to three, each burst flushed. After the cut the
// file must hold every flushed burst and, of the burst the power failed in, a first part in
// order (the writer commits in order, so no later save lands without the earlier ones).
class SavePowerCutModes : public SavePowerCutTest,
                          public testing::WithParamInterface<SaveWriter::Mode> {};

TEST_P(SavePowerCutModes, AfterEveryCutTheFileIsIntactAndHoldsEveryFlushedSave) {
  const int trials = LongRun() ? 1000 : 100;
  constexpr int kSavesPerTrial = 8;
  // About three changes per commit and a dozen for a first open, so some trials end uncut.
  constexpr int64_t kLastCutAt = kSavesPerTrial * 3 + 12;
  constexpr int64_t kFirstOpenChanges = 12;
  CrashVfs& vfs = CrashVfs::Instance();
  std::mt19937_64 random(20261223);
  CrashVfs::CutReport report;
  Values committed;  // what the file held for good before the trial
  int checked = 0, lost = 0, partKept = 0, cutDuringOpen = 0;

  for (int trial = 0; trial < trials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (trial % 10 == 0) {
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      committed.clear();
    }
    std::vector<std::pair<std::string, Value>> inFlight;  // the burst the power failed in
    // A fresh file's first open creates the table: aim some cuts right there.
    vfs.Arm(static_cast<int64_t>(random() % (trial % 10 == 0 ? kFirstOpenChanges : kLastCutAt)));
    Values expected = committed;
    {
      testing::internal::CaptureStderr();  // the failed saves after the cut report themselves
      std::string error;
      auto store = SqliteSaveStore::Open(path_, error, CrashVfs::kName, GetParam());
      if (!store) {
        ASSERT_TRUE(vfs.Dead()) << error;
        ++cutDuringOpen;
      }
      for (int n = 0; store && n < kSavesPerTrial && !vfs.Dead();) {
        std::vector<std::pair<std::string, Value>> burst;
        for (int size = 1 + static_cast<int>(random() % 3); size > 0 && n < kSavesPerTrial;
             --size, ++n) {
          burst.push_back(NthSave(trial, n));
          store->Save(burst.back().first, burst.back().second);
        }
        store->Flush();
        if (vfs.Dead()) {
          inFlight = burst;
        } else {
          for (const auto& [key, value] : burst) expected[key] = value;
        }
      }
      store.reset();
      testing::internal::GetCapturedStderr();
    }
    report += vfs.Cut(random);

    testing::internal::CaptureStderr();
    std::string error;
    auto reopened = SqliteSaveStore::Open(path_, error, {}, GetParam());
    const std::string reports = testing::internal::GetCapturedStderr();
    ASSERT_NE(reopened, nullptr) << error;
    EXPECT_EQ(reports, "");
    ASSERT_FALSE(AnythingKeptAside()) << reports;
    const Values after = reopened->All();
    reopened.reset();  // the store holds the file's lock while it is open
    ASSERT_EQ(IntegrityVerdict(path_), "ok");
    // The flushed state, then the unfinished burst's saves one by one: one of them must match.
    Values candidate = expected;
    size_t prefix = 0;
    while (candidate != after && prefix < inFlight.size()) {
      candidate[inFlight[prefix].first] = inFlight[prefix].second;
      ++prefix;
    }
    checked += static_cast<int>(expected.size());
    if (candidate != after) {
      ++lost;
      ADD_FAILURE() << "the file holds neither the flushed saves nor a first part of the "
                       "unfinished burst after them";
    } else if (prefix > 0) {
      ++partKept;
    }
    committed = after;
  }
  std::cout << "power cuts: " << trials << " (" << cutDuringOpen
            << " while opening), values checked " << checked << ", trials with a loss " << lost
            << ", unfinished bursts found in part or whole " << partKept
            << "; unsynced writes kept " << report.keptWrites << ", dropped "
            << report.droppedWrites << ", torn " << report.tornWrites
            << "; files back from an unlink " << report.resurrectedFiles << ", vanished "
            << report.vanishedFiles << "\n";
  EXPECT_EQ(lost, 0);
  // The cuts must really have hit unsynced data, or the test proves nothing.
  EXPECT_GT(report.droppedWrites, 0);
  EXPECT_GT(report.tornWrites, 0);
}

INSTANTIATE_TEST_SUITE_P(Writers, SavePowerCutModes,
                         testing::Values(SaveWriter::Mode::Thread, SaveWriter::Mode::InCall),
                         [](const testing::TestParamInfo<SaveWriter::Mode>& info) {
                           return info.param == SaveWriter::Mode::Thread ? "Thread" : "InCall";
                         });

// Every cut point of a new file's first save (which makes the file and its table), each with
// many ways the disk may come back: the file must never be taken for damage.
TEST_F(SavePowerCutTest, ACutDuringANewFilesFirstSaveLeavesAFileThatOpensClean) {
  CrashVfs& vfs = CrashVfs::Instance();
  std::mt19937_64 random(7);
  int cuts = 0;
  for (int64_t at = 0, cut = 1; cut; ++at) {
    for (int outcome = 0; outcome < 12; ++outcome) {
      SCOPED_TRACE("cut at change " + std::to_string(at) + ", outcome " + std::to_string(outcome));
      fs::remove_all(dir_);
      fs::create_directories(dir_);
      vfs.Arm(at);
      std::string error;
      testing::internal::CaptureStderr();
      if (auto store = SqliteSaveStore::Open(path_, error, CrashVfs::kName)) {
        store->SaveInt("best", 1);
      }
      testing::internal::GetCapturedStderr();
      cut = vfs.Dead();  // once the open finishes before change `at`, every point was cut
      cuts += cut;
      vfs.Cut(random);
      testing::internal::CaptureStderr();
      auto reopened = SqliteSaveStore::Open(path_, error);
      const std::string reports = testing::internal::GetCapturedStderr();
      EXPECT_NE(reopened, nullptr) << error;
      ASSERT_EQ(reports, "");
    }
  }
  EXPECT_GT(cuts, 60);
}

}  // namespace
}  // namespace engine
