// The desktop game service's own leaderboard file: scores and achievements survive a reload with
// the best kept, nothing is stored before sign-in, and a damaged file is reported, kept aside
// and replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/DurableFile.h"
#include "engine/FileWriter.h"
#include "engine/services/LocalGameService.h"
#include "engine/services/PendingCalls.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads the file byte for byte, so its content can be compared with what was written. A file that
// is missing or empty gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream closes when the function returns, so a service created afterwards reads the complete
// text.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class LocalGameServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterised test names contain a '/', which would otherwise split the folder name into two
    // levels.
    std::replace(name.begin(), name.end(), '/', '_');
    dir = fs::temp_directory_path() /
          ("blockhop-gameservice-" + std::to_string(::getpid()) + "-" + name);
    // Clears anything left by an earlier run under the same process number, since an old score
    // file would change the results.
    fs::remove_all(dir);
    // Neither folder is created here, so the service has to make the missing parents itself when
    // it first saves.
    path = dir / "nested" / "gameservice.json";
  }
  void TearDown() override { fs::remove_all(dir); }

  struct Score {
    bool found = false;
    long value = 0;
  };
  // Asks for the player's score and runs the queue to get the answer, checking on the way that the
  // callback did not come inside the call. The callback writes to a local variable, so the queue
  // has to run before this returns. If no answer comes, the test fails and the caller gets a score
  // marked as not found.
  Score Load(LocalGameService& service, const std::string& board) {
    std::optional<Score> got;
    service.LoadPlayerScore(board, [&](bool found, long s) { got = Score{found, s}; });
    EXPECT_FALSE(got) << "answered inside the call";
    calls.Run();
    EXPECT_TRUE(got);
    return got.value_or(Score{});
  }

  fs::path dir;
  fs::path path;
  // The queue through which services deliver their answers; Run stands in for the application's
  // update. As a fixture member it outlives the services that the tests create on the stack.
  PendingCalls calls;
};

// The service counts as initialised as soon as Initialise returns, while the event waits for the
// queue. A listener may therefore rely on the state before it hears of the sign-in.
TEST_F(LocalGameServiceTest, SignInSucceedsWithTheNextUpdate) {
  LocalGameService service(path.string(), calls);
  std::vector<bool> signIns;
  service.onSignIn.Subscribe([&](bool ok) { signIns.push_back(ok); });
  service.Initialise();
  EXPECT_TRUE(service.IsInitialised());
  EXPECT_TRUE(signIns.empty());
  calls.Run();
  EXPECT_EQ(signIns, std::vector<bool>{true});
}

TEST_F(LocalGameServiceTest, ScoresAndAchievementsSurviveAReloadWithTheBestKept) {
  {
    LocalGameService service(path.string(), calls);
    service.Initialise();
    std::vector<bool> results;
    // The best score comes in the middle, so neither keeping the first nor keeping the last would
    // pass. The lower 80 is still reported as a success and takes its place in the list, which is
    // sorted from highest to lowest.
    for (long score : {120L, 300L, 80L})
      service.ReportScore(score, "Score", [&](bool ok) { results.push_back(ok); });
    service.ReportScore(5, "Other");
    service.UnlockAchievement("score_10");
    // Unlocking the same achievement twice must leave one entry, as the list read after the reload
    // shows.
    service.UnlockAchievement("score_10");
    service.UnlockAchievement("score_50");
    calls.Run();
    EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
  }
  ASSERT_TRUE(fs::exists(path));
  const auto doc = nlohmann::json::parse(ReadFile(path));
  EXPECT_EQ(doc["player"], "You");

  // The first service is destroyed by now, so everything this one knows comes from the file.
  LocalGameService reloaded(path.string(), calls);
  EXPECT_EQ(reloaded.loadError(), "");
  EXPECT_EQ(reloaded.TopScores("Score"), (std::vector<long>{300, 120, 80}));
  EXPECT_EQ(reloaded.TopScores("Other"), (std::vector<long>{5}));
  EXPECT_EQ(reloaded.Achievements(), (std::vector<std::string>{"score_10", "score_50"}));
  reloaded.Initialise();
  const Score best = Load(reloaded, "Score");
  EXPECT_TRUE(best.found);
  EXPECT_EQ(best.value, 300);
  reloaded.ReportScore(150, "Score");
  EXPECT_EQ(Load(reloaded, "Score").value, 300) << "a lower score never replaces the best";
  EXPECT_FALSE(Load(reloaded, "Unknown").found);
}

// Reports 1 up to kTopScores + 3 in rising order, which is 3 more than the list holds. The lowest
// three, 1 to 3, must drop out, so the last entry kept is 4.
TEST_F(LocalGameServiceTest, OnlyTheTopScoresAreKept) {
  LocalGameService service(path.string(), calls);
  service.Initialise();
  for (long s = 1; s <= LocalGameService::kTopScores + 3; ++s) service.ReportScore(s, "Score");
  const auto top = service.TopScores("Score");
  ASSERT_EQ(top.size(), static_cast<size_t>(LocalGameService::kTopScores));
  EXPECT_EQ(top.front(), LocalGameService::kTopScores + 3);
  EXPECT_EQ(top.back(), 4);
}

// Refused calls still get their callback, with false, so a caller waiting for an answer is not
// left hanging. Not even an empty file may appear on disk.
TEST_F(LocalGameServiceTest, BeforeSignInNothingIsStored) {
  LocalGameService service(path.string(), calls);
  std::vector<bool> results;
  service.ReportScore(10, "Score", [&](bool ok) { results.push_back(ok); });
  service.UnlockAchievement("score_10", [&](bool ok) { results.push_back(ok); });
  calls.Run();
  EXPECT_EQ(results, (std::vector<bool>{false, false}));
  EXPECT_FALSE(Load(service, "Score").found);
  EXPECT_TRUE(service.Achievements().empty());
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(LocalGameServiceTest, WithoutAPathEverythingStaysInMemory) {
  LocalGameService service("", calls);
  service.Initialise();
  service.ReportScore(10, "Score");
  EXPECT_EQ(Load(service, "Score").value, 10);
  // SetUp only names this folder and does not create it, so its absence shows that nothing was
  // written there.
  EXPECT_FALSE(fs::exists(dir));
}

class DamagedFileTest : public LocalGameServiceTest,
                        public ::testing::WithParamInterface<std::string> {};

TEST_P(DamagedFileTest, IsReportedKeptAsideAndReplaced) {
  fs::create_directories(path.parent_path());
  WriteFile(path, GetParam());

  LocalGameService service(path.string(), calls);
  service.Flush();
  EXPECT_NE(service.loadError().find("SERVICES: "), std::string::npos);
  EXPECT_NE(service.loadError().find("damaged"), std::string::npos) << service.loadError();
  EXPECT_TRUE(service.TopScores("Score").empty());
  EXPECT_TRUE(service.Achievements().empty());
  const fs::path aside = path.string() + ".damaged";
  ASSERT_TRUE(fs::exists(aside));
  EXPECT_EQ(ReadFile(aside), GetParam());
  EXPECT_FALSE(nlohmann::json::parse(ReadFile(path), nullptr, false).is_discarded())
      << "a fresh file took its place";

  service.Initialise();
  service.ReportScore(42, "Score");
  service.Flush();
  LocalGameService reloaded(path.string(), calls);
  EXPECT_EQ(reloaded.loadError(), "");
  EXPECT_EQ(reloaded.TopScores("Score"), std::vector<long>{42});
}

// A file kept aside by an earlier run stays as it was: the next damaged one takes a new name.
TEST_F(LocalGameServiceTest, AnEarlierDamagedFileIsNotReplacedByALaterOne) {
  fs::create_directories(path.parent_path());
  const fs::path first = path.string() + ".damaged";
  WriteFile(first, "first damage");
  WriteFile(path, "second damage");
  LocalGameService service(path.string(), calls);
  service.Flush();
  EXPECT_EQ(ReadFile(first), "first damage");
  EXPECT_EQ(ReadFile(path.string() + ".damaged-2"), "second damage");
  EXPECT_NE(service.loadError().find(".damaged-2"), std::string::npos) << service.loadError();
}

// Counts the syncs made on each thread; they pass through to the disk.
class SyncCounter final : public FileOps {
 public:
  int Sync(int fd) override {
    std::lock_guard lock(mutex_);
    ++syncs_[std::this_thread::get_id()];
    return FileOps::Sync(fd);
  }
  int On(std::thread::id thread) {
    std::lock_guard lock(mutex_);
    return syncs_[thread];
  }
  int Total() {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [thread, count] : syncs_) total += count;
    return total;
  }

 private:
  std::mutex mutex_;
  std::map<std::thread::id, int> syncs_;
};

TEST_F(LocalGameServiceTest, ScoresAreWrittenOffTheGameThreadSyncedAndWhole) {
  SyncCounter syncs;
  {
    LocalGameService service(path.string(), calls, FileWriter::Mode::Thread, syncs);
    service.Initialise();
    for (long score = 1; score <= 30; ++score) service.ReportScore(score * 7, "Score");
    service.UnlockAchievement("score_10");
    service.Flush();
    EXPECT_EQ(syncs.On(std::this_thread::get_id()), 0) << "the game thread waited for the disk";
    EXPECT_GE(syncs.Total(), 2) << "the file and its folder are synced";
    const auto doc = nlohmann::json::parse(ReadFile(path));
    EXPECT_EQ(doc["leaderboards"]["Score"].front(), 210);
    EXPECT_EQ(doc["achievements"], nlohmann::json::array({"score_10"}));
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"gameservice.json"}) << "no temporary file is left";
}

// The first two texts are not valid JSON: one is cut off and one is empty. The others parse but
// have the wrong shape, such as a list where an object belongs, a text or a lone number where a
// list of scores belongs, or a number as an achievement. One wrong type at any of these levels
// makes the whole file count as damaged.
INSTANTIATE_TEST_SUITE_P(Contents, DamagedFileTest,
                         ::testing::Values("{\"leaderboards\": {\"Score\": [1, 2", "", "[1, 2, 3]",
                                           R"({"leaderboards": [100]})",
                                           R"({"leaderboards": {"Score": ["high"]}})",
                                           R"({"leaderboards": {"Score": 7}})",
                                           R"({"achievements": "score_10"})",
                                           R"({"achievements": [1]})"));

}  // namespace
}  // namespace engine
