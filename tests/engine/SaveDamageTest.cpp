// Damage to a save file costs only what it hits: bit flips and cuts at many places in a file of
// the game's kind of values; every row a plain reader can still read must come back, and every
// key that does not must be named.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>

#include "SaveFileTools.h"
#include "engine/SqliteSaveStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_tools::ExecRaw;
using testing_tools::ReadBytes;
using testing_tools::WriteBytes;
using namespace std::chrono_literals;
using Value = SaveStore::Value;
using Values = std::map<std::string, Value>;

// The first row `sql` gives on the file, every column as text ("NULL" for null), or nothing when
// it gives none or fails; read with a plain read-only connection of its own.
std::optional<std::vector<std::string>> FirstRow(const std::string& path, const std::string& sql,
                                                 const std::string& bound) {
  sqlite3* db = nullptr;
  std::optional<std::vector<std::string>> row;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, bound.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW) {
      row.emplace();
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const unsigned char* text = sqlite3_column_text(statement, i);
        row->push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return row;
}

std::vector<fs::path> SetAside(const fs::path& dir, const std::string& name) {
  std::vector<fs::path> kept;
  const std::regex pattern(std::regex_replace(name, std::regex(R"([.\-])"), R"(\$&)") +
                           R"(\.damaged-\d{8}-\d{6}(-\d+)?)");
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (std::regex_match(entry.path().filename().string(), pattern)) kept.push_back(entry.path());
  }
  return kept;
}

constexpr const char* kOurTable =
    "CREATE TABLE save_values (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
    "value NOT NULL);";
constexpr const char* kOurKeptTable =
    "CREATE TABLE kept_values (key TEXT, type TEXT, value, kept_at TEXT, reason TEXT);";
// Enough rows to spill a small page cache into the file while their transaction runs.
constexpr const char* kSpillingRows =
    "PRAGMA cache_size=2; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
    "WHERE i < 2000) INSERT INTO save_values SELECT 'row' || i, 'int', randomblob(300) FROM n;";

// A store on `path` holding `values`, each saved and flushed.
std::unique_ptr<SqliteSaveStore> OpenAndSave(const std::string& path, const Values& values) {
  std::string error;
  auto store = SqliteSaveStore::Open(path, error);
  EXPECT_NE(store, nullptr) << error;
  for (const auto& [key, value] : values) store->Save(key, value);
  store->Flush();
  return store;
}

SaveStore::BoolMap Unlocks(int count) {
  SaveStore::BoolMap map;
  for (int i = 0; i < count; ++i) map[i] = i % 3 == 0;
  return map;
}

// A player's save as the game keeps it.
const Values kPlayerSave = {
    {"HIGHSCORE", 4321},
    {"MRLO_COINS", 987},
    {"MusicPreference", 1},
    {"SoundPreference", 0},
    {"MRLO_CURRENT_CHARACTER", 3},
    {"MRLO_CURRENT_PARTS", 2},
    {"MRLO_CURRENT_BLOCK", 5},
    {"Character_Unlock", Unlocks(30)},
    {"Parts_Unlock", Unlocks(20)},
    {"Block_Unlock", Unlocks(12)},
    {"BeginnerCoin", true},
    {"MRLO_NEXT_DAILY_REWARD_TIME", SaveStore::DateTime(1'767'000'000'123'456'789ns)},
    {"MRLO_INSTALL_TIMESTAMP", SaveStore::DateTime(1'700'000'000'000'000'000ns)},
    {"MRLO_GAMES_PLAYED", 77},
    {"MRLO_LAST_REQUEST_GAMES_PLAYED", -9999},
    {"MRLO_LAST_REQUEST_TIME", SaveStore::DateTime()},
};

// One damaged copy of the sound file.
struct Damage {
  std::string name;
  std::string bytes;
};

std::string Flipped(std::string bytes, size_t at, int bit) {
  bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
  return bytes;
}

class SaveDamageTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("blockhop-damage-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "saves");
    path_ = (dir_ / "saves" / "save.db").string();
    reader_ = (dir_ / "reader.db").string();
    sound_ = (dir_ / "sound.db").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Makes the player's save (each value saved twice, so rows are not in key order), copies it
  // to `sound_` and returns its bytes; `rowids_` gets each key's row.
  std::string SoundSave() {
    {
      std::string error;
      auto store = SqliteSaveStore::Open(path_, error);
      EXPECT_NE(store, nullptr) << error;
      for (int pass = 0; pass < 2; ++pass) {
        for (const auto& [key, value] : kPlayerSave) store->Save(key, value);
      }
    }
    for (const auto& entry : kPlayerSave) {
      rowids_[entry.first] =
          FirstRow(path_, "SELECT rowid FROM save_values WHERE key = ?1", entry.first)->at(0);
    }
    fs::copy_file(path_, sound_);
    return ReadBytes(path_);
  }

  // Opens the store on `damage` and checks what it holds against what a reader can read.
  void Check(const Damage& damage) {
    SCOPED_TRACE(damage.name);
    fs::remove_all(dir_ / "saves");
    fs::create_directories(dir_ / "saves");
    WriteBytes(path_, damage.bytes);
    WriteBytes(reader_, damage.bytes);

    testing::internal::CaptureStderr();
    std::string error;
    auto store = SqliteSaveStore::Open(path_, error);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(store, nullptr) << error;
    const Values held = store->All();
    store.reset();

    bool anyMissing = false;
    for (const auto& [key, value] : kPlayerSave) {
      SCOPED_TRACE(key);
      const auto original =
          FirstRow(sound_, "SELECT key, type, quote(value) FROM save_values WHERE key = ?1", key);
      const auto read =
          FirstRow(reader_, "SELECT key, type, quote(value) FROM save_values WHERE rowid = ?1",
                   rowids_[key]);
      const bool readable = read && read == original;
      const bool indexed = FirstRow(reader_, "SELECT 1 FROM save_values WHERE key = ?1", key) ||
                           (read && read->at(0) == key);
      const auto it = held.find(key);
      if (readable) {
        ++readableRows_;
        EXPECT_TRUE(it != held.end() && it->second == value) << "a readable row was not kept";
      }
      if (it == held.end()) {
        anyMissing = true;
        ++lostRows_;
        const bool named = said.find("\"" + key + "\"") != std::string::npos;
        if (indexed) {
          EXPECT_TRUE(named) << "a lost key the file still names was not named: " << said;
        } else {
          EXPECT_TRUE(named || said.find("whose keys cannot be read") != std::string::npos) << said;
        }
      }
    }
    for (const auto& entry : held) {
      if (!kPlayerSave.count(entry.first)) {
        EXPECT_TRUE(anyMissing) << "a key never saved: " << entry.first;
      }
    }
    // The file is set aside with one line, before any line about a row.
    if (said.find("is damaged") != std::string::npos) {
      ++setAside_;
      EXPECT_EQ(said.rfind("SAVE: \"" + path_ + "\" is damaged", 0), 0u) << said;
    }
    // What was kept is in the fresh file for good.
    testing::internal::CaptureStderr();
    auto reopened = SqliteSaveStore::Open(path_, error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(reopened, nullptr) << error;
    EXPECT_TRUE(reopened->All() == held);
  }

  fs::path dir_;
  std::string path_;
  std::string reader_;
  std::string sound_;
  std::map<std::string, std::string> rowids_;
  int readableRows_ = 0, lostRows_ = 0, setAside_ = 0;
};

TEST_F(SaveDamageTest, EveryRowAReaderCanStillReadIsKeptAndEveryLostKeyNamed) {
  const std::string sound = SoundSave();
  ASSERT_GT(sound.size(), 3u * 4096);

  std::vector<Damage> damages;
  // A flip in each copy of each key (the row's and the index's), at a bit that varies.
  int aimed = 0;
  for (const auto& entry : kPlayerSave) {
    const std::string& key = entry.first;
    for (size_t at = sound.find(key); at != std::string::npos; at = sound.find(key, at + 1)) {
      const size_t offset = at + key.size() / 2;
      damages.push_back({"flip in \"" + key + "\" at " + std::to_string(offset),
                         Flipped(sound, offset, aimed++ % 8)});
    }
  }
  // Flips across the pages after the first, where the rows and the index live.
  for (size_t at = 4096; at < sound.size(); at += 89) {
    damages.push_back(
        {"flip at " + std::to_string(at), Flipped(sound, at, static_cast<int>(at % 8))});
  }
  // Cuts at many lengths past the first page.
  for (size_t size = 4096 + 64; size < sound.size(); size += 233) {
    damages.push_back({"cut to " + std::to_string(size), sound.substr(0, size)});
  }
  ASSERT_GE(aimed, 2 * static_cast<int>(kPlayerSave.size()));

  for (const Damage& damage : damages) Check(damage);
  std::printf(
      "%zu damages (%d aimed at keys): %d set aside; rows a reader could read %d, all "
      "kept; rows missing %d, each named\n",
      damages.size(), aimed, setAside_, readableRows_, lostRows_);
}

// A journal or log beside the save is applied when it is the file's own, and kept aside, not
// applied, when it is another database's or an older one of the same file.
TEST_F(SaveDamageTest, AJournalOrLogIsAppliedOnlyWhenItIsTheFilesOwn) {
  struct Case {
    const char* name;
    const char* suffix;
    // Puts the journal or log beside the save at `path` (`other` is free for another database)
    // and returns the values the store must then hold.
    Values (*make)(const std::string& path, const std::string& other);
    const char* foreignBecause;  // null when the file's own
  };
  const Case cases[] = {
      {"another database's journal", "-journal",
       [](const std::string& path, const std::string& other) {
         OpenAndSave(path, kPlayerSave).reset();
         ExecRaw(other,
                 std::string("PRAGMA journal_mode=DELETE;") + kOurTable +
                     "INSERT INTO save_values VALUES ('HIGHSCORE', 'int', 1);" + kSpillingRows,
                 [&] { WriteBytes(path + "-journal", ReadBytes(other + "-journal")); });
         return kPlayerSave;
       },
       "a rollback journal beside a save file that keeps a write-ahead log"},
      {"another database's log", "-wal",
       [](const std::string& path, const std::string& other) {
         OpenAndSave(path, kPlayerSave).reset();
         ExecRaw(other,
                 std::string("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;") + kOurTable +
                     "INSERT INTO save_values VALUES ('HIGHSCORE', 'int', 1);",
                 [&] { WriteBytes(path + "-wal", ReadBytes(other + "-wal")); });
         return kPlayerSave;
       },
       "it holds another database"},
      {"an older log of the same file", "-wal",
       [](const std::string& path, const std::string&) {
         auto store = OpenAndSave(path, kPlayerSave);
         const std::string older = ReadBytes(path + "-wal");
         store->SaveInt("HIGHSCORE", 5000);
         store.reset();
         WriteBytes(path + "-wal", older);
         Values newer = kPlayerSave;
         newer["HIGHSCORE"] = 5000;
         return newer;
       },
       "it is older than the file"},
      {"the file's own log, left by a kill", "-wal",
       [](const std::string& path, const std::string&) {
         OpenAndSave(path, {{"HIGHSCORE", 1}}).reset();
         auto store = OpenAndSave(path, kPlayerSave);
         const std::string file = ReadBytes(path), log = ReadBytes(path + "-wal");
         store.reset();
         WriteBytes(path, file);
         WriteBytes(path + "-wal", log);
         return kPlayerSave;
       },
       nullptr},
      {"an older version's own journal, left by a kill", "-journal",
       [](const std::string& path, const std::string&) {
         ExecRaw(path, std::string("PRAGMA journal_mode=DELETE;") + kOurTable +
                           "INSERT INTO save_values VALUES ('HIGHSCORE', 'int', 3);");
         ExecRaw(path, kSpillingRows, [&] {
           const std::string file = ReadBytes(path), journal = ReadBytes(path + "-journal");
           fs::copy_file(path, path + ".spilled");
           WriteBytes(path + ".spilled", file);
           WriteBytes(path + ".spilled-journal", journal);
         });
         fs::rename(path + ".spilled", path);
         fs::rename(path + ".spilled-journal", path + "-journal");
         return Values{{"HIGHSCORE", 3}};
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "saves");
    fs::create_directories(dir_ / "saves");
    fs::remove(dir_ / "other.db");
    const Values expected = c.make(path_, (dir_ / "other.db").string());
    const std::string sidecar = ReadBytes(path_ + c.suffix);
    ASSERT_GT(sidecar.size(), 32u) << "nothing beside the file";

    testing::internal::CaptureStderr();
    std::string error;
    auto store = SqliteSaveStore::Open(path_, error);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(store, nullptr) << error;
    EXPECT_TRUE(store->All() == expected);
    store.reset();
    const auto kept = SetAside(dir_ / "saves", std::string("save.db") + c.suffix);
    if (c.foreignBecause) {
      EXPECT_EQ(said.rfind(
                    "SAVE: \"" + path_ + c.suffix + "\" does not belong to \"" + path_ + "\" (", 0),
                0u)
          << said;
      EXPECT_NE(said.find(c.foreignBecause), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_NE(said.find("kept it as \"" + kept[0].string() + "\""), std::string::npos) << said;
      EXPECT_TRUE(ReadBytes(kept[0]) == sidecar);
    } else {
      EXPECT_EQ(said, "");
      EXPECT_TRUE(kept.empty());
    }
    EXPECT_TRUE(SetAside(dir_ / "saves", "save.db").empty()) << "the file itself is sound";
    testing::internal::CaptureStderr();
    auto reopened = SqliteSaveStore::Open(path_, error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(reopened, nullptr) << error;
    EXPECT_TRUE(reopened->All() == expected);
  }
}

// Our files from before the mark open as they are, with nothing written, and take the mark with
// their first save.
TEST_F(SaveDamageTest, AnUnmarkedFileOfOursIsTakenAndMarkedAtItsFirstSave) {
  const auto applicationId = [this] {
    return FirstRow(path_, "PRAGMA application_id", "").value_or(std::vector<std::string>{"?"});
  };
  const struct {
    const char* name;
    const char* sql;
    Values holds;
  } cases[] = {
      {"our tables",
       "INSERT INTO save_values VALUES ('HIGHSCORE', 'int', 12)",
       {{"HIGHSCORE", 12}}},
      {"an older version's file without saves", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_ / "saves");
    fs::create_directories(dir_ / "saves");
    ExecRaw(path_, std::string("PRAGMA journal_mode=WAL;") + kOurTable + kOurKeptTable + c.sql);
    const std::string before = ReadBytes(path_);
    std::string error;
    testing::internal::CaptureStderr();
    auto store = SqliteSaveStore::Open(path_, error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(store, nullptr) << error;
    EXPECT_TRUE(store->All() == c.holds);
    store.reset();
    EXPECT_TRUE(ReadBytes(path_) == before) << "opening wrote to the file";
    EXPECT_EQ(applicationId(), std::vector<std::string>{"0"});

    store = SqliteSaveStore::Open(path_, error);
    ASSERT_NE(store, nullptr) << error;
    store->SaveInt("MRLO_COINS", 7);
    store.reset();
    EXPECT_EQ(applicationId(),
              std::vector<std::string>{std::to_string(SqliteSaveStore::kApplicationId)});
  }
}

// Through a link, the file it leads to is set aside and made again; the link stays.
TEST_F(SaveDamageTest, ADamagedFileBehindALinkIsRebuiltWhereItIsAndTheLinkStays) {
  const std::string sound = SoundSave();
  const fs::path target = dir_ / "saves" / "real.db";
  fs::rename(path_, target);
  const fs::path link = dir_ / "link.db";
  fs::create_symlink(target, link);
  const size_t at = sound.find("MRLO_COINS");
  ASSERT_NE(at, std::string::npos);
  WriteBytes(target, Flipped(sound, at + 3, 2));

  std::string error;
  testing::internal::CaptureStderr();
  auto store = SqliteSaveStore::Open(link.string(), error);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_NE(store, nullptr) << error;
  EXPECT_NE(said.find("is damaged"), std::string::npos) << said;
  // Every key but the damaged one reads as it was saved.
  const auto expectHolds = [](SaveStore& store) {
    for (const auto& [key, value] : kPlayerSave) {
      SCOPED_TRACE(key);
      if (key != "MRLO_COINS") {
        EXPECT_TRUE(store.All().at(key) == value);
      }
    }
  };
  expectHolds(*store);
  store.reset();

  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), target);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
  EXPECT_EQ(SetAside(dir_ / "saves", "real.db").size(), 1u);
  EXPECT_TRUE(SetAside(dir_, "link.db").empty());
  testing::internal::CaptureStderr();
  auto direct = SqliteSaveStore::Open(target.string(), error);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(direct, nullptr) << error;
  expectHolds(*direct);
}

}  // namespace
}  // namespace engine
