// The SQLite save store against real files: exact round trips, durability across instances and
// after a killed process, damaged files kept aside, undecodable rows reported and left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>

#include "CrashVfs.h"
#include "SaveFileTools.h"
#include "engine/SqliteSaveStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_tools::ExecRaw;
using testing_tools::ReadBytes;
using testing_tools::WriteBytes;
using namespace std::chrono_literals;
using DateTime = SaveStore::DateTime;
using BoolMap = SaveStore::BoolMap;
using Value = SaveStore::Value;

// Every row of `sql` as text (NULL as "NULL"), read with a connection of its own.
std::vector<std::vector<std::string>> QueryRows(const std::string& path, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* db = nullptr;
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
  // returns the rows.
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(
                db, sql.c_str(),
                [](void* out, int n, char** row, char**) {
                  // The callback has no captures, since SQLite takes a plain function pointer. The
                  // result list travels through the void pointer instead and is cast back here;
                  // each call adds one row.
                  auto& all = *static_cast<std::vector<std::vector<std::string>>*>(out);
                  all.emplace_back();
                  for (int i = 0; i < n; ++i) all.back().push_back(row[i] ? row[i] : "NULL");
                  // Any other value would make SQLite stop the query with an error.
                  return 0;
                },
                &rows, &message),
            SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
  return rows;
}

// Returns -1 when the count cannot be read, for example because the table does not exist: the
// statement then fails before the callback runs. That keeps a file without a table apart from an
// empty table, which gives 0.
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

// Counts line ends, so a last line without a newline is not counted. The tests use it to check
// that each problem is reported on one line and only once.
size_t CountLines(const std::string& text) {
  return std::count(text.begin(), text.end(), '\n');
}

// Every case runs over both writers: the thread and the in-call one must give the same results.
class SqliteSaveStoreTest : public testing::TestWithParam<SaveWriter::Mode> {
 protected:
  // Gives each test a folder of its own: the process id keeps parallel runs apart and the test
  // name keeps tests apart. The name of a parameterized test holds a slash, as in
  // OpenCreatesMissingFolders/Thread, so the path is nested and needs create_directories rather
  // than create_directory.
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("blockhop-save-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "save.db").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Opens path_ with the writer mode under test and records a failure on a null store or any error
  // text. It still returns null in that case, so a test that goes on to use the store asserts on
  // it first. The store locks its file, so an earlier one has to be closed before the next call.
  std::unique_ptr<SqliteSaveStore> OpenStore() {
    std::string error;
    auto store = SqliteSaveStore::Open(path_, error, {}, GetParam());
    EXPECT_NE(store, nullptr) << error;
    EXPECT_EQ(error, "");
    return store;
  }

  // The damaged files kept beside the save, without their sidecars.
  std::vector<fs::path> KeptFiles() const {
    std::vector<fs::path> kept;
    // The whole name must match, so save.db.damaged-20240305-070809-2 counts as a kept file, while
    // the same name with -journal or -wal behind it does not.
    const std::regex name(R"(save\.db\.damaged-\d{8}-\d{6}(-\d+)?)");
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (std::regex_match(entry.path().filename().string(), name)) kept.push_back(entry.path());
    }
    return kept;
  }

  // Checks every typed load and All() against `expected`, with fallbacks unlike the values.
  static void ExpectHolds(SaveStore& store, const std::map<std::string, Value>& expected) {
    // Compares the whole content first, so a key too many fails as well as one missing or changed;
    // the typed loads below then go through each value's own function.
    EXPECT_TRUE(store.All() == expected);
    for (const auto& [key, value] : expected) {
      SCOPED_TRACE(key);
      std::visit(
          [&store, &key = key](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) {
              // The fallback always differs from the expected value, 8 for a stored 7 and 7 for
              // anything else, so a load that wrongly falls back cannot pass.
              EXPECT_EQ(store.LoadInt(key, v == 7 ? 8 : 7), v);
            } else if constexpr (std::is_same_v<T, bool>) {
              EXPECT_EQ(store.LoadBool(key, !v), v);
            } else if constexpr (std::is_same_v<T, DateTime>) {
              const DateTime got = store.LoadDateTime(key, v + 1ns);
              EXPECT_EQ(got.time_since_epoch().count(), v.time_since_epoch().count());
            } else {
              // Builds a map unlike the expected one by starting one key higher: {1, 2} gives a
              // fallback with key 2, and an empty map gives key 1. The smallest key in an expected
              // map must be below INT_MAX for this addition.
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

TEST_P(SqliteSaveStoreTest, EveryTypeReadsBackExactlyAndSurvivesReopening) {
  // Holds the ends of each type's range, times before the epoch and with single nanoseconds, an
  // empty map and a key full of SQL punctuation, so any rounding, narrowing or pasting of keys
  // into a statement would show up.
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
            // The variant's type picks the save function at compile time; the branches for other
            // types are dropped, so an int cannot slip into SaveBool by conversion.
            if constexpr (std::is_same_v<T, int>) store->SaveInt(key, v);
            if constexpr (std::is_same_v<T, bool>) store->SaveBool(key, v);
            if constexpr (std::is_same_v<T, DateTime>) store->SaveDateTime(key, v);
            if constexpr (std::is_same_v<T, BoolMap>) store->SaveMap(key, v);
          },
          value);
    }
    // Checks the values through the store that saved them; the same check after reopening has only
    // the file to read from.
    ExpectHolds(*store, values);
  }
  auto reopened = OpenStore();
  ASSERT_NE(reopened, nullptr);
  ExpectHolds(*reopened, values);
}

TEST_P(SqliteSaveStoreTest, SavingAgainReplacesTheValueAndItsType) {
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
  // Closes the store before the raw query, because its lock keeps other connections out.
  reopened.reset();
  // Replacing the type kept the value it replaced; saving the same type kept nothing.
  const auto kept = QueryRows(path_, "SELECT key, type, value, reason FROM kept_values");
  // Going from 10 to 12 stays an int and keeps nothing. Going from 12 to a map changes the type,
  // so the one kept row holds 12, not 10.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0],
            (std::vector<std::string>{"best", "int", "12", "replaced by a value of type map"}));
}

TEST_P(SqliteSaveStoreTest, LoadingAMissingKeyNeverWritesTheDefault) {
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->LoadInt("missing", 7), 7);
    EXPECT_TRUE(store->LoadBool("missing", true));
    EXPECT_EQ(store->LoadMap("missing", {{1, false}}), (BoolMap{{1, false}}));
    EXPECT_FALSE(store->HasKey("missing"));
  }
  // CountRows gives -1 without a table and 0 for an empty one; either shows that the loads and
  // HasKey above wrote no row.
  EXPECT_LE(CountRows(path_), 0) << "no table yet, or an empty one";
}

TEST_P(SqliteSaveStoreTest, ATypeMismatchReadsTheDefaultAndKeepsTheValue) {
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

  // Each of the three loads with the wrong type reports itself once. The loads after this point
  // use the right types and show that the stored values are still there.
  EXPECT_EQ(CountLines(errors), 3u) << errors;
  EXPECT_NE(errors.find("SAVE: key \"coins\" holds another type"), std::string::npos) << errors;
  EXPECT_EQ(store->LoadInt("coins", 0), 3);
  EXPECT_EQ(store->LoadMap("unlocked", {}), (BoolMap{{1, true}}));
}

TEST_P(SqliteSaveStoreTest, UnreadableRowsAreMovedAsideWithTheTimeAndTheReason) {
  struct Case {
    const char* key;
    const char* type;
    const char* valueSql;
  };
  // Each row is unreadable in one way of its own. The number 4294967296 is 2 to the power of 32,
  // which would turn into 0 if it were cut down to 32 bits, so a reader has to check the range
  // instead of converting.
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
  // The temporary store makes the file and its tables, and closes at the end of the statement,
  // which releases the lock for the raw inserts below.
  OpenStore()->SaveInt("good", 5);
  std::string sql;
  for (const Case& c : cases) {
    // valueSql goes in as an SQL literal, quotes included, so the stored type is the one written
    // in the case: '12' is inserted as text and 5 as a number. The same literal serves for the
    // comparison with quote(value) later.
    sql += std::string("INSERT INTO save_values VALUES ('") + c.key + "', '" + c.type + "', " +
           c.valueSql + ");";
  }
  ExecRaw(path_, sql);

  testing::internal::CaptureStderr();
  auto store = OpenStore();
  const std::string moved = testing::internal::GetCapturedStderr();
  ASSERT_NE(store, nullptr);
  // The move happens while the store opens, with one line per bad row; the good row causes none.
  EXPECT_EQ(CountLines(moved), std::size(cases)) << moved;
  const DateTime fallbackTime = DateTime(9s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_NE(moved.find(std::string("SAVE: key \"") + c.key + "\": "), std::string::npos);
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
    // Once moved, the key counts as missing, so its loads return the fallback without a further
    // message.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  EXPECT_TRUE(store->All() == (std::map<std::string, Value>{{"good", 5}}));
  // A new value under a moved key leaves the kept one alone.
  store->SaveInt("int_as_text", 3);
  store.reset();

  testing::internal::CaptureStderr();
  store = OpenStore();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "nothing is left to move";
  store.reset();
  // The two rows are "good" and the new value of "int_as_text"; the unreadable ones are no longer
  // in this table.
  EXPECT_EQ(CountRows(path_), 2);
  const auto kept = QueryRows(path_,
                              "SELECT key, type, quote(value), kept_at, reason "
                              "FROM kept_values ORDER BY key");
  // Saving a new int under "int_as_text" added no row here and replaced none, so there is still
  // exactly one kept row per case.
  ASSERT_EQ(kept.size(), std::size(cases));
  for (const auto& row : kept) {
    SCOPED_TRACE(row[0]);
    const auto c = std::find_if(std::begin(cases), std::end(cases),
                                [&](const Case& x) { return row[0] == x.key; });
    ASSERT_NE(c, std::end(cases));
    EXPECT_EQ(row[1], c->type);
    // quote() writes the value back as an SQL literal, which shows its storage type too: '12' with
    // quotes is text, 12 without them would be a number.
    EXPECT_EQ(row[2], c->valueSql) << "kept exactly as it was stored";
    EXPECT_TRUE(std::regex_match(row[3], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
        << row[3];
    // The text in the reason column must occur in what was printed at opening, so the message and
    // the table cannot drift apart.
    EXPECT_NE(moved.find(row[4]), std::string::npos) << "the reason reported is the one kept";
  }
}

// Each case makes the bytes of a file that must not be taken for a sound save.
struct Damage {
  const char* name;
  // Receives the bytes of a sound save and returns those to test. It is a plain function pointer,
  // so the lambdas in the table cannot capture anything.
  std::string (*make)(const std::string& soundSave);
};

const Damage kDamages[] = {
    {"random bytes",
     [](const std::string&) {
       // A fixed seed gives the same bytes in each run, so a failure can be repeated.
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
       // Overwrites bytes 4096 to 8191, which is the second page at SQLite's usual page size of
       // 4096. The file header in the first page stays whole, so a look at the header alone would
       // take this file for a sound one.
       for (size_t i = 4096; i < 8192 && i < bytes.size(); ++i) bytes[i] = '\xA5';
       return bytes;
     }},
};

TEST_P(SqliteSaveStoreTest, ADamagedFileIsKeptAsideAndAFreshStoreStarts) {
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    BoolMap big;
    // The maps are made large so that the file spans many pages; otherwise cutting it in half or
    // overwriting its second page might miss the stored data. The size check below guards this.
    for (int i = 0; i < 400; ++i) big[i * 7] = i % 3 == 0;
    for (int i = 0; i < 40; ++i) store->SaveMap("level" + std::to_string(i), big);
  }
  // Read after the store has closed, when the log has been folded into the main file and these
  // bytes are the complete save.
  const std::string sound = ReadBytes(path_);
  ASSERT_GT(sound.size(), 16384u);

  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    // Empties the folder between cases so that exactly one kept file can be expected each time.
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove(entry.path());
    const std::string bytes = damage.make(sound);
    WriteBytes(path_, bytes);

    testing::internal::CaptureStderr();
    auto store = OpenStore();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(store, nullptr);

    EXPECT_EQ(CountLines(errors), 1u) << errors;
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // beginning of the message.
    EXPECT_EQ(errors.rfind("SAVE: \"" + path_ + "\" is damaged", 0), 0u) << errors;
    const std::vector<fs::path> kept = KeptFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(errors.find(kept[0].string()), std::string::npos) << errors;
    EXPECT_TRUE(ReadBytes(kept[0]) == bytes);

    EXPECT_TRUE(store->All().empty());
    store->SaveInt("coins", 4);
    store.reset();
    testing::internal::CaptureStderr();
    // The fresh store must be an ordinary sound file: opening it again is silent, finds the saved
    // value and sets nothing else aside.
    auto reopened = OpenStore();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->LoadInt("coins", 0), 4);
    EXPECT_EQ(KeptFiles().size(), 1u);
  }
}

TEST_P(SqliteSaveStoreTest, ADatabaseWithAForeignTableOfOurNameIsKeptAside) {
  ExecRaw(path_, "CREATE TABLE save_values (name TEXT); INSERT INTO save_values VALUES ('x');");
  // The file is a valid SQLite database whose table merely has other columns, so it must be
  // recognised by its layout and kept byte for byte.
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
TEST_P(SqliteSaveStoreTest, LeftoverJournalAndLogMoveWithTheDamagedFile) {
  // A run of one letter is no database, so opening has to set this file aside together with the
  // two files placed next to it.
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
  store->Flush();
  EXPECT_EQ(store->LoadInt("coins", 0), 1);
  // The store may have a log of its own under this name by now; what matters is that it is not the
  // old one.
  EXPECT_FALSE(ReadBytes(path_ + "-wal") == log);
  store.reset();
  EXPECT_FALSE(fs::exists(path_ + "-wal")) << "closing folds the store's own log in";
  EXPECT_EQ(OpenStore()->LoadInt("coins", 0), 1);
}

TEST_P(SqliteSaveStoreTest, SetAsideNamesCarryTheLocalTimeAndNeverReuseAName) {
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 8;
  local.tm_sec = 9;
  // Lets mktime work out whether daylight saving applies on that day, so the hour stays 7 in any
  // time zone.
  local.tm_isdst = -1;
  // The extra 600 milliseconds check that the name cuts to the whole second: 9.6 seconds must give
  // 09, not 10.
  const DateTime when = std::chrono::system_clock::from_time_t(std::mktime(&local)) + 600ms;

  const std::string first = SqliteSaveStore::SetAsideName(path_, when);
  EXPECT_EQ(first, path_ + ".damaged-20240305-070809");
  WriteBytes(first, "a");
  const std::string second = SqliteSaveStore::SetAsideName(path_, when);
  // SetAsideName only picks a free name and makes no file, which is why the test writes one after
  // each call. The first clash gives -2 and the next -3.
  EXPECT_EQ(second, first + "-2");
  WriteBytes(second, "b");
  EXPECT_EQ(SqliteSaveStore::SetAsideName(path_, when), first + "-3");
}

TEST_P(SqliteSaveStoreTest, OpenCreatesMissingFolders) {
  // OpenStore reads path_, so changing it here sends both openings to a folder two levels down
  // that does not exist yet.
  path_ = (dir_ / "user" / "blockhop" / "save.db").string();
  OpenStore()->SaveInt("coins", 2);
  EXPECT_EQ(OpenStore()->LoadInt("coins", 0), 2);
}

TEST_P(SqliteSaveStoreTest, AnUnopenablePathFailsWithAReasonAndTouchesNothing) {
  const fs::path blocker = dir_ / "blocker";
  WriteBytes(blocker, "not a folder");
  fs::create_directory(dir_ / "folder");
  // Three ways to fail: a plain file where a folder is needed, a folder where the file should be,
  // and no path at all. The first two must name the parent folder in the message, the empty one
  // has no folder to name.
  const std::string paths[] = {(blocker / "save.db").string(), (dir_ / "folder").string(), ""};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::string error;
    testing::internal::CaptureStderr();
    auto store = SqliteSaveStore::Open(path, error, {}, GetParam());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(store, nullptr);
    EXPECT_EQ(error.rfind("SAVE: ", 0), 0u) << error;
    EXPECT_NE(error.find(path.empty() ? "no save file" : fs::path(path).parent_path().string()),
              std::string::npos)
        << error;
  }
  EXPECT_EQ(ReadBytes(blocker), "not a folder");
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  // Only the blocker and the folder made above are there, so the failed openings left no file
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// A tight loop of saves, a flush half way, more saves, then the process dies: the next opening
// finds at least everything flushed, and the loop's later saves only in order, without gaps.
TEST_P(SqliteSaveStoreTest, AKilledProcessLeavesEveryFlushedSaveAndOnlyAFirstPartOfTheRest) {
  constexpr int kFlushedUpTo = 500, kLast = 1000;
  // The child opens the store itself after the fork, because only the forking thread lives on in a
  // child and a writer thread started earlier would be gone.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::string error;
    auto store = SqliteSaveStore::Open(path_, error, {}, GetParam());
    // _exit skips the test framework's cleanup, which belongs to the parent; returning normally
    // would let the child run TearDown and remove the folder the parent still needs.
    if (!store) _exit(2);
    store->SaveInt("best", 41);
    store->SaveInt("best", 42);
    store->SaveMap("unlocked", {{2, true}, {5, false}});
    for (int i = 1; i <= kLast; ++i) {
      store->SaveInt("loop", i);
      store->SaveInt("loop_twin", i);
      if (i == kFlushedUpTo) store->Flush();
    }
    // SIGKILL cannot be caught, so no destructor or flush runs and only what has already reached
    // the file counts. The _exit below is reached only if the signal could not be sent, and the
    // parent then fails on the status.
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
  const int loop = store->LoadInt("loop", 0);
  // Everything up to 500 was flushed before the kill. In Thread mode the later saves may or may
  // not have been committed, so any value from 500 to 1000 is right.
  EXPECT_GE(loop, kFlushedUpTo);
  EXPECT_LE(loop, kLast);
  if (GetParam() == SaveWriter::Mode::InCall) {
    EXPECT_EQ(loop, kLast) << "every call was durable";
  }
  // The twin is saved after its loop value: it is that value or the one before.
  const int twin = store->LoadInt("loop_twin", 0);
  // The saves go in pairs, so a cut between the two leaves, for example, loop at 700 and its twin
  // at 699. A larger gap, or a twin ahead of its loop value, would mean that saves were lost or
  // reordered.
  EXPECT_TRUE(twin == loop || twin == loop - 1) << loop << " " << twin;
  ExpectHolds(*store, {{"best", 42},
                       {"unlocked", BoolMap{{2, true}, {5, false}}},
                       {"loop", loop},
                       {"loop_twin", twin}});
}

// The browser build copies the file to its durable storage from the commit hook: a copy taken
// there must hold every save made so far, and the hook runs after the first job and each commit.
TEST_P(SqliteSaveStoreTest, TheCommitHookSeesEachSaveInTheFile) {
  int calls = 0;
  const fs::path snapshot = dir_ / "snapshot.db";
  const auto copy = [&] {
    ++calls;
    // Copies the log along with the main file, since a fresh commit may so far be only in the log.
    // The old snapshot is removed first, so a log from an earlier copy cannot end up beside a
    // newer file.
    for (const char* tail : {"", "-wal"}) {
      std::error_code ec;
      fs::remove(snapshot.string() + tail, ec);
      if (fs::exists(path_ + tail)) fs::copy_file(path_ + tail, snapshot.string() + tail);
    }
  };
  std::string error;
  auto store = SqliteSaveStore::Open(path_, error, {}, GetParam(), copy);
  ASSERT_NE(store, nullptr) << error;
  store->Flush();
  EXPECT_EQ(calls, 0) << "a new file is made with its first save";
  for (int best : {5, 9}) {
    store->SaveInt("best", best);
    store->Flush();
    // Read after Flush, which waits for the queued commit, so the counter and the snapshot are
    // settled even when the hook runs on the writer's thread.
    const int seen = calls;
    EXPECT_GE(seen, 2);
    if (GetParam() == SaveWriter::Mode::InCall) {
      // The first save counts 2, one for the job that makes the file and one for its commit. The
      // second save adds a single commit and makes it 3.
      EXPECT_EQ(seen, best == 5 ? 2 : 3);
    }
    EXPECT_EQ(QueryRows(snapshot.string(), "SELECT value FROM save_values WHERE key = 'best'"),
              (std::vector<std::vector<std::string>>{{std::to_string(best)}}));
  }
}

TEST_P(SqliteSaveStoreTest, ABatchIsSeenAtOnceAndReachesTheFileWholeOrNotAtAll) {
  // Every commit's file is copied and read: a prize is never on disk without its payment.
  const fs::path snapshot = dir_ / "snapshot.db";
  std::vector<std::vector<std::vector<std::string>>> seen;
  const auto copy = [&] {
    for (const char* tail : {"", "-wal"}) {
      std::error_code ec;
      fs::remove(snapshot.string() + tail, ec);
      if (fs::exists(path_ + tail)) fs::copy_file(path_ + tail, snapshot.string() + tail);
    }
    seen.push_back(QueryRows(snapshot.string(),
                             "SELECT key, value FROM save_values WHERE key IN ('paid', 'prize') "
                             "ORDER BY key"));
  };
  std::string error;
  auto store = SqliteSaveStore::Open(path_, error, {}, GetParam(), copy);
  ASSERT_NE(store, nullptr) << error;
  for (int n = 1; n <= 20; ++n) {
    SaveStore::Batch outer(*store);
    store->SaveInt("paid", n);
    {
      SaveStore::Batch inner(*store);  // a nested batch commits with the outermost one
      store->SaveInt("prize", n);
    }
    EXPECT_EQ(store->LoadInt("paid", 0), n);
    EXPECT_EQ(store->LoadInt("prize", 0), n);
    EXPECT_EQ(std::get<int>(store->All().at("prize")), n);
  }
  store->Flush();
  store.reset();
  ASSERT_FALSE(seen.empty());
  for (const auto& rows : seen) {
    if (rows.empty()) continue;  // the first job's commit, before any save
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], rows[1][1]) << "paid and prize committed apart";
  }
  EXPECT_EQ(seen.back(), (std::vector<std::vector<std::string>>{{"paid", "20"}, {"prize", "20"}}));
}

TEST_P(SqliteSaveStoreTest, ASecondStoreOnTheSameFileIsRefusedAndNeitherLosesAValue) {
  auto first = OpenStore();
  ASSERT_NE(first, nullptr);
  first->SaveInt("best", 30);
  first->Flush();  // a new file is made, and locked, with its first save

  std::string error;
  EXPECT_EQ(SqliteSaveStore::Open(path_, error, {}, GetParam()), nullptr);
  EXPECT_EQ(error, "SAVE: \"" + path_ + "\" is in use by another copy of the game (" +
                       "another copy holds the lock file \"" + path_ + ".lock\")");
  // The first store goes on saving, and a raw reader cannot see past its lock either.
  first->SaveInt("best", 31);
  first->SaveInt("coins", 4);
  ExpectHolds(*first, {{"best", 31}, {"coins", 4}});
  first.reset();

  auto second = OpenStore();
  ASSERT_NE(second, nullptr);
  ExpectHolds(*second, {{"best", 31}, {"coins", 4}});
}

// Two copies of the game on one save file that does not exist yet, each opening, saving and
// closing, in every order of those steps: a copy that opens while the other holds the save is
// refused with one "in use" line and saves nothing; every value a holder saved survives, and a
// copy that opens after the other closed starts from its values.
TEST_P(SqliteSaveStoreTest, ALinkAndTheFileItLeadsToAreOneSaveWithOneLock) {
  const std::string link = (dir_ / "link.db").string();
  fs::create_symlink(path_, link);
  for (const auto& [first, second] : {std::pair{path_, link}, std::pair{link, path_}}) {
    SCOPED_TRACE(first);
    std::string error;
    auto holder = SqliteSaveStore::Open(first, error, {}, GetParam());
    ASSERT_NE(holder, nullptr) << error;
    // Refused before the first copy has made the file, as well as after.
    EXPECT_EQ(SqliteSaveStore::Open(second, error, {}, GetParam()), nullptr);
    EXPECT_NE(error.find("is in use by another copy of the game"), std::string::npos) << error;
    holder->SaveInt("coins", first == link ? 2 : 1);
    holder->Flush();
    EXPECT_EQ(SqliteSaveStore::Open(second, error, {}, GetParam()), nullptr);
    holder.reset();
    auto next = SqliteSaveStore::Open(second, error, {}, GetParam());
    ASSERT_NE(next, nullptr) << error;
    EXPECT_EQ(next->LoadInt("coins", 0), first == link ? 2 : 1);
  }
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_P(SqliteSaveStoreTest, TwoCopiesOnOneNewFileInEveryOrderLeaveItToTheHolder) {
  std::string order =
      "AAABBB";  // a copy's first letter opens it, the second saves, the third closes
  int orders = 0;
  do {
    SCOPED_TRACE(order);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::map<char, std::unique_ptr<SqliteSaveStore>> copies;
    std::map<char, int> steps;
    std::map<std::string, Value> expected;
    testing::internal::CaptureStderr();
    for (const char copy : order) {
      const char other = copy == 'A' ? 'B' : 'A';
      std::unique_ptr<SqliteSaveStore>& store = copies[copy];
      switch (steps[copy]++) {
        case 0: {
          std::string error;
          store = SqliteSaveStore::Open(path_, error, {}, GetParam());
          if (copies[other]) {
            EXPECT_EQ(store, nullptr);
            EXPECT_EQ(error, "SAVE: \"" + path_ +
                                 "\" is in use by another copy of the game (another copy holds "
                                 "the lock file \"" +
                                 path_ + ".lock\")");
          } else {
            EXPECT_NE(store, nullptr) << error;
            if (store) ExpectHolds(*store, expected);
          }
          break;
        }
        case 1:
          if (!store) break;
          store->SaveInt("best", copy == 'A' ? 30 : 5);
          store->SaveInt(std::string("coins of ") + copy, 4);
          store->Flush();
          expected["best"] = copy == 'A' ? 30 : 5;
          expected[std::string("coins of ") + copy] = 4;
          break;
        default:
          store.reset();
      }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ExpectHolds(*OpenStore(), expected);
    ++orders;
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(orders, 20);
}

// A file kept in the rollback-journal mode (an older version's, or another tool's) opens with its
// values, gets the tables it lacks and goes on in the write-ahead log.
TEST_P(SqliteSaveStoreTest, ARollbackJournalFileKeepsItsValuesAndMovesToTheLog) {
  // Builds a file with a save table but no kept_values table and with the old journal mode, so
  // opening has to add the one and change the other without losing rows.
  ExecRaw(
      path_,
      "PRAGMA journal_mode=DELETE;"
      "CREATE TABLE save_values (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
      "value NOT NULL);"
      "INSERT INTO save_values VALUES ('best', 'int', 12), ('unlocked', 'map', '{\"0\":true}');");
  // Checks the starting point first: if the file were already in the log mode, the later check
  // would prove nothing.
  ASSERT_EQ(QueryRows(path_, "PRAGMA journal_mode"),
            (std::vector<std::vector<std::string>>{{"delete"}}));
  {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    ExpectHolds(*store, {{"best", 12}, {"unlocked", BoolMap{{0, true}}}});
    store->SaveInt("best", 13);
  }
  // The write-ahead mode is stored in the file itself, so a new connection still reports it after
  // the store has closed.
  EXPECT_EQ(QueryRows(path_, "PRAGMA journal_mode"),
            (std::vector<std::vector<std::string>>{{"wal"}}));
  EXPECT_EQ(QueryRows(path_, "SELECT COUNT(*) FROM kept_values"),
            (std::vector<std::vector<std::string>>{{"0"}}));
  auto reopened = OpenStore();
  ASSERT_NE(reopened, nullptr);
  ExpectHolds(*reopened, {{"best", 13}, {"unlocked", BoolMap{{0, true}}}});
}

// Counted through the power-cut file system, which never cuts here: a save flushed on its own
// costs one sync (the first in a new log one more, for the log's header), and the thread writer
// makes none on the caller's thread, opening and closing included, on a new file and on one that
// exists.
TEST_P(SqliteSaveStoreTest, ACommitSyncsOnceAndTheThreadWriterNeverSyncsOnTheCaller) {
  constexpr int kSaves = 50;
  CrashVfs& vfs = CrashVfs::Instance();
  // Both rounds use the same path: the first makes the file and the second finds it there.
  for (const char* file : {"new file", "existing file"}) {
    SCOPED_TRACE(file);
    vfs.Arm(-1);
    std::string error;
    auto store = SqliteSaveStore::Open(path_, error, CrashVfs::kName, GetParam());
    ASSERT_NE(store, nullptr) << error;
    // A new file is made with its first save.
    store->SaveInt("best", -1);
    // Flushes a first save before counting, so the cost of making the file falls into the opening
    // figure and not into that of the 50 saves.
    store->Flush();
    const int64_t opening = vfs.Syncs();
    for (int i = 0; i < kSaves; ++i) {
      store->SaveInt("best", i);
      store->Flush();
    }
    // One each, so each is durable when flushed; a log started afresh syncs its header once too.
    EXPECT_GE(vfs.Syncs() - opening, kSaves);
    // Flushing after each save keeps the writer from gathering several into one commit. That gives
    // 50 syncs for 50 saves, or 51 when a new log's header is synced as well.
    EXPECT_LE(vfs.Syncs() - opening, kSaves + 1);
    const int64_t beforeClose = vfs.Syncs();
    store.reset();
    std::printf("%s: %lld syncs opening, %d for %d saves, %lld closing, %lld on the caller\n", file,
                static_cast<long long>(opening), static_cast<int>(beforeClose - opening), kSaves,
                static_cast<long long>(vfs.Syncs() - beforeClose),
                static_cast<long long>(vfs.SyncsOnArmingThread()));
    // Checked for the thread writer alone: the in-call writer commits inside the caller's own
    // call, so its syncs belong on that thread.
    if (GetParam() == SaveWriter::Mode::Thread) {
      EXPECT_EQ(vfs.SyncsOnArmingThread(), 0);
    }
    // The loop counts from 0, so the last value saved is 49.
    EXPECT_EQ(OpenStore()->LoadInt("best", -1), kSaves - 1);
  }
}

// Places a save file cannot live in or files it must not trust, and what opening does there.
enum class Outcome {
  Refused,    // no store, one line naming the path and the reason, nothing in the folder changed
  KeptAside,  // the file is kept under a new name and a fresh store starts
  RowMoved,   // the store opens; the unreadable row is in kept_values
  SavesFail,  // the store opens and reads; each save says why it failed and changes nothing
  NotMade,    // a new file could not be made: the store opens, says so once, every save says it
              // failed, and the folder is left as it was
};

// A tmpfs of `kilobytes` at `dir`, for a full disk or a read-only folder even as root.
bool MountTmpfs(const fs::path& dir, int kilobytes) {
  const std::string size = "size=" + std::to_string(kilobytes) + "k";
  // Mounting needs privileges; false tells the caller that this machine cannot make the place, so
  // the case is skipped or made another way.
  return mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

bool MakeReadOnly(const fs::path& dir) {
  // Remounting only works where a file system was mounted on this folder before; otherwise the
  // call fails and the permissions below are tried.
  if (mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0) return true;
  // Without mounting, permissions do it, except for root, whom they do not stop.
  return geteuid() != 0 && chmod(dir.c_str(), 0555) == 0;
}

// Writes blocks until one fails. The flush after each block sends it to the disk at once, so the
// loop sees the full disk instead of filling the stream's buffer.
void FillDisk(const fs::path& dir) {
  std::ofstream filler(dir / "filler", std::ios::binary);
  const std::string block(4096, 'f');
  while (filler.write(block.data(), block.size()) && filler.flush()) {
  }
}

// Makes a sound save holding coins = 5. The store closes on return, so the file is complete and
// unlocked before the caller damages it, fills the disk or takes away the right to write.
void SaveCoins(const fs::path& file) {
  std::string error;
  auto store = SqliteSaveStore::Open(file.string(), error);
  ASSERT_NE(store, nullptr) << error;
  store->SaveInt("coins", 5);
}

struct Place {
  const char* name;
  // Makes the place for `file` inside its own folder `dir`; false when this machine cannot.
  bool (*make)(const fs::path& dir, const fs::path& file);
  Outcome outcome;
  const char* says;  // part of the message
  // KeptAside: the saved coins still read, and the fresh store starts with them.
  bool keepsCoins = false;
};

const Place kPlaces[] = {
    {"a folder", [](const fs::path&, const fs::path& f) { return fs::create_directory(f); },
     Outcome::Refused, "it is a folder"},
    {"a pipe", [](const fs::path&, const fs::path& f) { return mkfifo(f.c_str(), 0644) == 0; },
     Outcome::Refused, "it is a pipe"},
    {"a link to a device",
     [](const fs::path&, const fs::path& f) { return symlink("/dev/null", f.c_str()) == 0; },
     Outcome::Refused, "it is a device"},
    {"a link to nothing",
     [](const fs::path& d, const fs::path& f) {
       return symlink((d / "gone" / "save.db").c_str(), f.c_str()) == 0;
     },
     Outcome::Refused, "it is a link to a missing file"},
    {"a folder in the lock file's place",
     [](const fs::path&, const fs::path& f) { return fs::create_directory(f.string() + ".lock"); },
     Outcome::Refused, "cannot open the lock file"},
    {"a read-only folder, no save yet",
     [](const fs::path& d, const fs::path&) { return MountTmpfs(d, 256) && MakeReadOnly(d); },
     Outcome::Refused, "cannot write in the folder"},
    {"a read-only folder with a save",
     [](const fs::path& d, const fs::path& f) {
       const bool mounted = MountTmpfs(d, 256);
       SaveCoins(f);
       return (mounted || geteuid() != 0) && MakeReadOnly(d);
     },
     Outcome::Refused, "cannot write in the folder"},
    {"a full disk, no save yet",
     [](const fs::path& d, const fs::path&) {
       if (!MountTmpfs(d, 64)) return false;
       FillDisk(d);
       return true;
     },
     Outcome::NotMade, "disk is full"},
    {"a full disk with a save",
     [](const fs::path& d, const fs::path& f) {
       if (!MountTmpfs(d, 64)) return false;
       SaveCoins(f);
       FillDisk(d);
       return true;
     },
     Outcome::SavesFail, "disk is full"},
    {"a text file",
     [](const fs::path&, const fs::path& f) {
       WriteBytes(f, "coins=5\n");
       return true;
     },
     Outcome::KeptAside, "not a database file"},
    {"a save table without a unique key",
     [](const fs::path&, const fs::path& f) {
       ExecRaw(f,
               "CREATE TABLE save_values (key TEXT, type TEXT, value);"
               "INSERT INTO save_values VALUES ('coins', 'int', 5);");
       return true;
     },
     Outcome::KeptAside, "table \"save_values\" has no unique key on \"key\"", true},
    {"a view of our name",
     [](const fs::path&, const fs::path& f) {
       ExecRaw(f, "CREATE VIEW save_values AS SELECT 'coins' AS key, 'int' AS type, 5 AS value");
       return true;
     },
     Outcome::KeptAside, "\"save_values\" is a view, not a table"},
    {"a kept table of another shape",
     [](const fs::path&, const fs::path& f) {
       SaveCoins(f);
       ExecRaw(f, "DROP TABLE kept_values; CREATE TABLE kept_values (note TEXT)");
       return true;
     },
     Outcome::KeptAside, "table \"kept_values\" has the columns (note)", true},
    {"a row of the wrong type",
     [](const fs::path&, const fs::path& f) {
       SaveCoins(f);
       ExecRaw(f, "UPDATE save_values SET value = 'five' WHERE key = 'coins'");
       return true;
     },
     Outcome::RowMoved, "stored int is not an integer"},
    // Shapes that take saves and do not give them back.
    {"a value column of text",
     [](const fs::path&, const fs::path& f) {
       ExecRaw(f,
               "CREATE TABLE save_values (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
               "value TEXT NOT NULL)");
       return true;
     },
     Outcome::KeptAside, "column \"save_values.value\" is declared as TEXT"},
    {"a strict table",
     [](const fs::path&, const fs::path& f) {
       ExecRaw(f,
               "CREATE TABLE save_values (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
               "value ANY NOT NULL) STRICT; INSERT INTO save_values VALUES ('coins', 'int', 5)");
       return true;
     },
     Outcome::KeptAside, "column \"save_values.value\" is declared as ANY", true},
    {"a table without rowids",
     [](const fs::path&, const fs::path& f) {
       ExecRaw(f,
               "CREATE TABLE save_values (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
               "value NOT NULL) WITHOUT ROWID");
       return true;
     },
     Outcome::KeptAside, "tables WITHOUT ROWID \"save_values\""},
    {"a trigger that deletes each save",
     [](const fs::path&, const fs::path& f) {
       SaveCoins(f);
       ExecRaw(f,
               "CREATE TRIGGER forget AFTER INSERT ON save_values BEGIN "
               "DELETE FROM save_values WHERE key = NEW.key; END");
       return true;
     },
     Outcome::KeptAside, "it has a trigger \"forget\"", true},
    {"a unique index on the type",
     [](const fs::path&, const fs::path& f) {
       SaveCoins(f);
       ExecRaw(f, "CREATE UNIQUE INDEX one_per_type ON save_values (type)");
       return true;
     },
     Outcome::KeptAside, "it has an index \"one_per_type\"", true},
    {"a view beside the tables",
     [](const fs::path&, const fs::path& f) {
       SaveCoins(f);
       ExecRaw(f, "CREATE VIEW coins AS SELECT value FROM save_values WHERE key = 'coins'");
       return true;
     },
     Outcome::KeptAside, "it has a view \"coins\"", true},
    // Other programs' databases: never written, never moved.
    {"another program's marked database",
     [](const fs::path&, const fs::path& f) {
       ExecRaw(f, "PRAGMA application_id = 1234; CREATE TABLE notes (text TEXT)");
       return true;
     },
     Outcome::Refused, "it is another program's database (its application id is 0x000004d2)"},
    {"an unmarked database with tables of its own",
     [](const fs::path&, const fs::path& f) {
       ExecRaw(f,
               "PRAGMA journal_mode=DELETE; CREATE TABLE notes (text TEXT);"
               "CREATE TABLE save_values (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
               "value NOT NULL); INSERT INTO notes VALUES ('keep me')");
       return true;
     },
     Outcome::Refused, "another program's database (it holds the tables \"notes\")"},
    {"another program's database with its log",
     [](const fs::path&, const fs::path& f) {
       // Copied while its program has it open, as a copy of that program would find it.
       const fs::path open = f.string() + ".open";
       sqlite3* db = nullptr;
       EXPECT_EQ(sqlite3_open(open.c_str(), &db), SQLITE_OK);
       EXPECT_EQ(sqlite3_exec(db,
                              "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                              "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('a')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
       fs::copy_file(open, f);
       fs::copy_file(open.string() + "-wal", f.string() + "-wal");
       sqlite3_close(db);
       fs::remove(open);
       return true;
     },
     Outcome::Refused, "it is another program's database (it holds the tables \"notes\")"},
    {"another program's damaged database",
     [](const fs::path&, const fs::path& f) {
       ExecRaw(f, "PRAGMA application_id = 99; CREATE TABLE notes (text TEXT)");
       std::string bytes = ReadBytes(f);
       bytes.resize(bytes.size() - 100);
       WriteBytes(f, bytes);
       return true;
     },
     Outcome::Refused, "its application id is 0x00000063"},
};

// What a folder holds: each name with its kind and, for files, its bytes. The save's empty lock
// file is left out: an opening makes it and it stays, by design.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const auto name = entry.path().filename().string();
    if (name == "save.db.lock" && entry.is_regular_file() && fs::file_size(entry.path()) == 0) {
      continue;
    }
    if (entry.is_symlink()) {
      all[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      all[name] = "file " + ReadBytes(entry.path());
    } else {
      all[name] = "other";
    }
  }
  return all;
}

TEST_P(SqliteSaveStoreTest, EachBadPlaceOrFileEndsAsItShouldAndTouchesNothingStored) {
  for (size_t i = 0; i < std::size(kPlaces); ++i) {
    const Place& place = kPlaces[i];
    SCOPED_TRACE(place.name);
    const fs::path dir = dir_ / std::to_string(i);
    const fs::path file = dir / "save.db";
    fs::create_directories(dir);
    struct Cleanup {
      fs::path dir;
      ~Cleanup() {
        chmod(dir.c_str(), 0755);
        umount2(dir.c_str(), MNT_DETACH);
      }
    } cleanup{dir};
    if (!place.make(dir, file)) {
      std::printf("skipped \"%s\": this machine cannot make it\n", place.name);
      continue;
    }
    const auto before = Snapshot(dir);

    std::string error;
    testing::internal::CaptureStderr();
    auto store = SqliteSaveStore::Open(file.string(), error, {}, GetParam());
    if (place.outcome == Outcome::NotMade && store) {
      store->SaveInt("coins", 6);
      store->Flush();
      EXPECT_EQ(store->LoadInt("coins", 0), 6);
      store.reset();
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(CountLines(said), 2u) << said;
      EXPECT_NE(said.find("SAVE: cannot prepare the new save file \"" + file.string() + "\""),
                std::string::npos)
          << said;
      EXPECT_NE(said.find(place.says), std::string::npos) << said;
      EXPECT_NE(said.find("SAVE: key \"coins\": could not be saved"), std::string::npos) << said;
      EXPECT_TRUE(Snapshot(dir) == before);
      continue;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(place.outcome, Outcome::NotMade) << error;

    if (place.outcome == Outcome::Refused) {
      EXPECT_EQ(store, nullptr);
      EXPECT_EQ(said, "");
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      EXPECT_EQ(error.rfind("SAVE: ", 0), 0u) << error;
      EXPECT_NE(error.find(file.string()), std::string::npos) << error;
      EXPECT_NE(error.find(place.says), std::string::npos) << error;
      EXPECT_TRUE(Snapshot(dir) == before);
      continue;
    }
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(CountLines(said), place.outcome == Outcome::SavesFail ? 0u : 1u) << said;
    if (place.outcome == Outcome::KeptAside) {
      EXPECT_NE(said.find("is damaged"), std::string::npos) << said;
      EXPECT_NE(said.find(place.says), std::string::npos) << said;
      std::vector<fs::path> kept;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
          kept.push_back(entry.path());
        }
      }
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ("file " + ReadBytes(kept[0]), before.at("save.db"));
      ExpectHolds(*store, place.keepsCoins ? std::map<std::string, Value>{{"coins", 5}}
                                           : std::map<std::string, Value>{});
      // The fresh file gives back what is saved in it.
      store->SaveInt("coins", 6);
      store->SaveMap("unlocked", {{1, true}});
      store.reset();
      testing::internal::CaptureStderr();
      auto again = SqliteSaveStore::Open(file.string(), error, {}, GetParam());
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      ASSERT_NE(again, nullptr) << error;
      ExpectHolds(*again, {{"coins", 6}, {"unlocked", BoolMap{{1, true}}}});
      continue;
    }
    if (place.outcome == Outcome::RowMoved) {
      EXPECT_NE(said.find("key \"coins\": " + std::string(place.says)), std::string::npos) << said;
      EXPECT_EQ(store->LoadInt("coins", 0), 0);
      store.reset();
      EXPECT_EQ(QueryRows(file.string(), "SELECT key, quote(value) FROM kept_values"),
                (std::vector<std::vector<std::string>>{{"coins", "'five'"}}));
      continue;
    }
    EXPECT_EQ(store->LoadInt("coins", 0), 5);
    testing::internal::CaptureStderr();
    store->SaveInt("coins", 6);
    store->SaveMap("unlocked", {{1, true}});
    store->Flush();
    const std::string failed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(failed), 2u) << failed;
    EXPECT_NE(failed.find("SAVE: key \"coins\": could not be saved"), std::string::npos) << failed;
    EXPECT_NE(failed.find(place.says), std::string::npos) << failed;
    // This session goes on with what the player did; the file keeps what it had.
    EXPECT_EQ(store->LoadInt("coins", 0), 6);
    store.reset();
    fs::remove(dir / "filler");
    std::string again;
    auto after = SqliteSaveStore::Open(file.string(), again, {}, GetParam());
    ASSERT_NE(after, nullptr) << again;
    ExpectHolds(*after, {{"coins", 5}});
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, SqliteSaveStoreTest,
                         testing::Values(SaveWriter::Mode::Thread, SaveWriter::Mode::InCall),
                         [](const testing::TestParamInfo<SaveWriter::Mode>& info) {
                           // Gives the last part of each test's name, which SetUp also uses in the
                           // folder's path, so the two modes never share a folder.
                           return info.param == SaveWriter::Mode::Thread ? "Thread" : "InCall";
                         });

}  // namespace
}  // namespace engine
