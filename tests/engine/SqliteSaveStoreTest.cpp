// The SQLite save store against real files: exact round trips, durability across instances and
// after a killed process, damaged files kept aside, undecodable rows reported and left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>

#include "engine/SqliteSaveStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using DateTime = SaveStore::DateTime;
using BoolMap = SaveStore::BoolMap;
using Value = SaveStore::Value;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs fixed SQL on the file directly, the way another tool or an older version might.
void ExecRaw(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

int CountRows(const std::string& path) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  int count = -1;
  sqlite3_exec(
      db, "SELECT COUNT(*) FROM save_values",
      [](void* out, int, char** row, char**) {
        *static_cast<int*>(out) = std::stoi(row[0]);
        return 0;
      },
      &count, nullptr);
  sqlite3_close(db);
  return count;
}

size_t CountLines(const std::string& text) {
  return std::count(text.begin(), text.end(), '\n');
}

class SqliteSaveStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("blockhop-save-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "save.db").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<SqliteSaveStore> OpenStore() {
    std::string error;
    auto store = SqliteSaveStore::Open(path_, error);
    EXPECT_NE(store, nullptr) << error;
    EXPECT_EQ(error, "");
    return store;
  }

  // The damaged files kept beside the save, without their sidecars.
  std::vector<fs::path> KeptFiles() const {
    std::vector<fs::path> kept;
    const std::regex name(R"(save\.db\.damaged-\d{8}-\d{6}(-\d+)?)");
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (std::regex_match(entry.path().filename().string(), name)) kept.push_back(entry.path());
    }
    return kept;
  }

  // Checks every typed load and All() against `expected`, with fallbacks unlike the values.
  static void ExpectHolds(SaveStore& store, const std::map<std::string, Value>& expected) {
    EXPECT_TRUE(store.All() == expected);
    for (const auto& [key, value] : expected) {
      SCOPED_TRACE(key);
      std::visit(
          [&store, &key = key](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) {
              EXPECT_EQ(store.LoadInt(key, v == 7 ? 8 : 7), v);
            } else if constexpr (std::is_same_v<T, bool>) {
              EXPECT_EQ(store.LoadBool(key, !v), v);
            } else if constexpr (std::is_same_v<T, DateTime>) {
              const DateTime got = store.LoadDateTime(key, v + 1ns);
              EXPECT_EQ(got.time_since_epoch().count(), v.time_since_epoch().count());
            } else {
              const BoolMap other{{v.empty() ? 1 : v.begin()->first + 1, true}};
              EXPECT_EQ(store.LoadMap(key, other), v);
            }
          },
          value);
    }
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(SqliteSaveStoreTest, EveryTypeReadsBackExactlyAndSurvivesReopening) {
  const std::map<std::string, Value> values = {
      {"int.zero", 0},
      {"int.negative", -123456},
      {"int.min", INT_MIN},
      {"int.max", INT_MAX},
      {"bool.true", true},
      {"bool.false", false},
      {"time.now", std::chrono::system_clock::now()},
      {"time.subsecond", DateTime(1'712'345'678'123'456'789ns)},
      {"time.epoch", DateTime()},
      {"time.before_epoch", DateTime(-86'400'000'000'001ns)},
      {"map.empty", BoolMap{}},
      {"map.edges", BoolMap{{INT_MIN, true}, {-1, false}, {0, true}, {10, false}, {INT_MAX, true}}},
      {"key with \"quotes\" and ' and ; DROP TABLE save_values", 5},
  };
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (const auto& [key, value] : values) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) store->SaveInt(key, v);
            if constexpr (std::is_same_v<T, bool>) store->SaveBool(key, v);
            if constexpr (std::is_same_v<T, DateTime>) store->SaveDateTime(key, v);
            if constexpr (std::is_same_v<T, BoolMap>) store->SaveMap(key, v);
          },
          value);
    }
    ExpectHolds(*store, values);
  }
  auto reopened = OpenStore();
  ASSERT_NE(reopened, nullptr);
  ExpectHolds(*reopened, values);
}

TEST_F(SqliteSaveStoreTest, SavingAgainReplacesTheValueAndItsType) {
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SaveInt("best", 10);
    store->SaveInt("best", 12);
    EXPECT_EQ(store->LoadInt("best", 0), 12);
    store->SaveMap("best", {{3, true}});
    EXPECT_EQ(store->LoadMap("best", {}), (BoolMap{{3, true}}));
  }
  auto reopened = OpenStore();
  ASSERT_NE(reopened, nullptr);
  ExpectHolds(*reopened, {{"best", BoolMap{{3, true}}}});
}

TEST_F(SqliteSaveStoreTest, LoadingAMissingKeyNeverWritesTheDefault) {
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->LoadInt("missing", 7), 7);
    EXPECT_TRUE(store->LoadBool("missing", true));
    EXPECT_EQ(store->LoadMap("missing", {{1, false}}), (BoolMap{{1, false}}));
    EXPECT_FALSE(store->HasKey("missing"));
  }
  EXPECT_EQ(CountRows(path_), 0);
}

TEST_F(SqliteSaveStoreTest, ATypeMismatchReadsTheDefaultAndKeepsTheValue) {
  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  store->SaveInt("coins", 3);
  store->SaveMap("unlocked", {{1, true}});
  const DateTime fallback = DateTime(5s);

  testing::internal::CaptureStderr();
  EXPECT_TRUE(store->LoadBool("coins", true));
  EXPECT_EQ(store->LoadDateTime("coins", fallback), fallback);
  EXPECT_EQ(store->LoadInt("unlocked", 9), 9);
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_EQ(CountLines(errors), 3u) << errors;
  EXPECT_NE(errors.find("SAVE: key \"coins\" holds another type"), std::string::npos) << errors;
  EXPECT_EQ(store->LoadInt("coins", 0), 3);
  EXPECT_EQ(store->LoadMap("unlocked", {}), (BoolMap{{1, true}}));
}

TEST_F(SqliteSaveStoreTest, UndecodableRowsReadAsAbsentAreReportedAndKept) {
  struct Case {
    const char* key;
    const char* type;
    const char* valueSql;
  };
  const Case cases[] = {
      {"map_broken", "map", "'{\"1\":tru'"},
      {"map_array", "map", "'[true]'"},
      {"map_word_key", "map", "'{\"one\":true}'"},
      {"map_padded_key", "map", "'{\"01\":true}'"},
      {"map_huge_key", "map", "'{\"4294967296\":true}'"},
      {"map_number_value", "map", "'{\"1\":1}'"},
      {"map_as_integer", "map", "5"},
      {"int_too_big", "int", "4294967296"},
      {"int_as_text", "int", "'12'"},
      {"bool_two", "bool", "2"},
      {"time_as_real", "datetime", "1.5"},
      {"unknown_tag", "float", "1"},
  };
  OpenStore();
  std::string sql = "INSERT INTO save_values VALUES ('good', 'int', 5);";
  for (const Case& c : cases) {
    sql += std::string("INSERT INTO save_values VALUES ('") + c.key + "', '" + c.type + "', " +
           c.valueSql + ");";
  }
  ExecRaw(path_, sql);

  auto store = OpenStore();
  ASSERT_NE(store, nullptr);
  const DateTime fallbackTime = DateTime(9s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string type = c.type;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store->HasKey(c.key));
    if (type == "map") {
      EXPECT_EQ(store->LoadMap(c.key, {{42, true}}), (BoolMap{{42, true}}));
    } else if (type == "bool") {
      EXPECT_FALSE(store->LoadBool(c.key, false));
    } else if (type == "datetime") {
      EXPECT_EQ(store->LoadDateTime(c.key, fallbackTime), fallbackTime);
    } else {
      EXPECT_EQ(store->LoadInt(c.key, 77), 77);
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(errors), 2u) << errors;
    EXPECT_EQ(errors.rfind(std::string("SAVE: key \"") + c.key + "\": ", 0), 0u) << errors;
  }

  testing::internal::CaptureStderr();
  const auto all = store->All();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(all == (std::map<std::string, Value>{{"good", 5}}));
  EXPECT_EQ(CountLines(errors), std::size(cases)) << errors;
  store.reset();
  EXPECT_EQ(CountRows(path_), static_cast<int>(std::size(cases)) + 1);
}

// Each case makes the bytes of a file that must not be taken for a sound save.
struct Damage {
  const char* name;
  std::string (*make)(const std::string& soundSave);
};

const Damage kDamages[] = {
    {"random bytes",
     [](const std::string&) {
       std::mt19937 bits(1234);
       std::string bytes(8192, '\0');
       for (char& b : bytes) b = static_cast<char>(bits());
       return bytes;
     }},
    {"a text file", [](const std::string&) { return std::string("best=12\ncoins=40\n"); }},
    {"truncated to half",
     [](const std::string& sound) { return sound.substr(0, sound.size() / 2); }},
    {"only the header", [](const std::string& sound) { return sound.substr(0, 100); }},
    {"a table page overwritten",
     [](const std::string& sound) {
       std::string bytes = sound;
       for (size_t i = 4096; i < 8192 && i < bytes.size(); ++i) bytes[i] = '\xA5';
       return bytes;
     }},
};

TEST_F(SqliteSaveStoreTest, ADamagedFileIsKeptAsideAndAFreshStoreStarts) {
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    BoolMap big;
    for (int i = 0; i < 400; ++i) big[i * 7] = i % 3 == 0;
    for (int i = 0; i < 40; ++i) store->SaveMap("level" + std::to_string(i), big);
  }
  const std::string sound = ReadBytes(path_);
  ASSERT_GT(sound.size(), 16384u);

  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
    const std::string bytes = damage.make(sound);
    WriteBytes(path_, bytes);

    testing::internal::CaptureStderr();
    auto store = OpenStore();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(store, nullptr);

    EXPECT_EQ(CountLines(errors), 1u) << errors;
    EXPECT_EQ(errors.rfind("SAVE: \"" + path_ + "\" is damaged", 0), 0u) << errors;
    const std::vector<fs::path> kept = KeptFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(errors.find(kept[0].string()), std::string::npos) << errors;
    EXPECT_TRUE(ReadBytes(kept[0]) == bytes);

    EXPECT_TRUE(store->All().empty());
    store->SaveInt("coins", 4);
    store.reset();
    testing::internal::CaptureStderr();
    auto reopened = OpenStore();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->LoadInt("coins", 0), 4);
    EXPECT_EQ(KeptFiles().size(), 1u);
  }
}

TEST_F(SqliteSaveStoreTest, ADatabaseWithAForeignTableOfOurNameIsKeptAside) {
  ExecRaw(path_, "CREATE TABLE save_values (name TEXT); INSERT INTO save_values VALUES ('x');");
  const std::string bytes = ReadBytes(path_);

  testing::internal::CaptureStderr();
  auto store = OpenStore();
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_NE(store, nullptr);
  EXPECT_NE(errors.find("not a save file"), std::string::npos) << errors;
  ASSERT_EQ(KeptFiles().size(), 1u);
  EXPECT_TRUE(ReadBytes(KeptFiles()[0]) == bytes);
  store->SaveBool("sound", true);
  EXPECT_TRUE(store->LoadBool("sound", false));
}

// A journal or log left beside a damaged file belongs to it: it stays with the kept copy rather
// than beside the fresh store, where SQLite would clear or replay it.
TEST_F(SqliteSaveStoreTest, LeftoverJournalAndLogMoveWithTheDamagedFile) {
  WriteBytes(path_, std::string(4096, 'x'));
  const std::string journal(1024, 'j');
  const std::string log(1024, 'w');
  WriteBytes(path_ + "-journal", journal);
  WriteBytes(path_ + "-wal", log);

  testing::internal::CaptureStderr();
  auto store = OpenStore();
  testing::internal::GetCapturedStderr();
  ASSERT_NE(store, nullptr);
  ASSERT_EQ(KeptFiles().size(), 1u);
  EXPECT_TRUE(ReadBytes(KeptFiles()[0].string() + "-journal") == journal);
  EXPECT_TRUE(ReadBytes(KeptFiles()[0].string() + "-wal") == log);
  store->SaveInt("coins", 1);
  EXPECT_EQ(store->LoadInt("coins", 0), 1);
  EXPECT_FALSE(fs::exists(path_ + "-wal"));
}

TEST_F(SqliteSaveStoreTest, SetAsideNamesCarryTheLocalTimeAndNeverReuseAName) {
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 8;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  const DateTime when = std::chrono::system_clock::from_time_t(std::mktime(&local)) + 600ms;

  const std::string first = SqliteSaveStore::SetAsideName(path_, when);
  EXPECT_EQ(first, path_ + ".damaged-20240305-070809");
  WriteBytes(first, "a");
  const std::string second = SqliteSaveStore::SetAsideName(path_, when);
  EXPECT_EQ(second, first + "-2");
  WriteBytes(second, "b");
  EXPECT_EQ(SqliteSaveStore::SetAsideName(path_, when), first + "-3");
}

TEST_F(SqliteSaveStoreTest, OpenCreatesMissingFolders) {
  path_ = (dir_ / "user" / "blockhop" / "save.db").string();
  OpenStore()->SaveInt("coins", 2);
  EXPECT_EQ(OpenStore()->LoadInt("coins", 0), 2);
}

TEST_F(SqliteSaveStoreTest, AnUnopenablePathFailsWithAReasonAndTouchesNothing) {
  const fs::path blocker = dir_ / "blocker";
  WriteBytes(blocker, "not a folder");
  fs::create_directory(dir_ / "folder");
  const std::string paths[] = {(blocker / "save.db").string(), (dir_ / "folder").string(), ""};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::string error;
    testing::internal::CaptureStderr();
    auto store = SqliteSaveStore::Open(path, error);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(store, nullptr);
    EXPECT_EQ(error.rfind("SAVE: ", 0), 0u) << error;
    EXPECT_NE(error.find(path.empty() ? "no save file" : fs::path(path).parent_path().string()),
              std::string::npos)
        << error;
  }
  EXPECT_EQ(ReadBytes(blocker), "not a folder");
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(SqliteSaveStoreTest, ASaveSurvivesTheProcessBeingKilledRightAfterIt) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::string error;
    auto store = SqliteSaveStore::Open(path_, error);
    if (!store) _exit(2);
    store->SaveInt("best", 41);
    store->SaveInt("best", 42);
    store->SaveMap("unlocked", {{2, true}, {5, false}});
    kill(getpid(), SIGKILL);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;

  testing::internal::CaptureStderr();
  auto store = OpenStore();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_NE(store, nullptr);
  ExpectHolds(*store, {{"best", 42}, {"unlocked", BoolMap{{2, true}, {5, false}}}});
}

}  // namespace
}  // namespace engine
