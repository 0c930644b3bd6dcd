// The script commands that reach past one application: `store` (the save store as a JSON line),
// `restart-app` (close and reopen on the same save file and device clock) and `kill` (die as a
// crash would, with every save already on disk).
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "collection/CharacterManager.h"
#include "engine/Application.h"
#include "engine/SqliteSaveStore.h"

extern char** environ;

namespace game::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A save file of its own per test, removed afterwards.
class ScriptCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("blockhop-commands-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  SessionOptions Options() const {
    SessionOptions options;
    options.seed = 11;
    options.language = "en";
    options.savePath = (dir_ / "save.db").string();
    return options;
  }

  // Runs `script` on `runner`; returns its output and expects success.
  std::string Run(ScriptRunner& runner, const std::string& script) {
    std::istringstream in(script);
    out_.str("");
    const int status = runner.Run(in);
    EXPECT_EQ(status, 0) << err_.str();
    return out_.str();
  }

  fs::path dir_;
  std::ostringstream out_, err_;
};

TEST_F(ScriptCommandsTest, StorePrintsEveryKeySortedOnOneLineWithItsTypedValue) {
  ScriptRunner runner(Options(), out_, err_);
  Run(runner, "wait 1\n");
  // 2026-12-22 21:32:07.123456 on this machine's clock, whatever its time zone.
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 11;
  local.tm_mday = 22;
  local.tm_hour = 21;
  local.tm_min = 32;
  local.tm_sec = 7;
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local)) +
                    std::chrono::microseconds(123456);
  engine::SaveStore& store = runner.session().app().saveStore();
  store.SaveInt("HIGHSCORE", 42);
  store.SaveBool("ZZ_SOUND", false);
  store.SaveDateTime("AA_DAILY", when);
  store.SaveMap("MM_OWNED", {{7, false}, {-3, true}, {0, false}});

  const std::vector<std::string> lines = Lines(Run(runner, "store\n"));
  ASSERT_EQ(lines.size(), 1u);
  const nlohmann::ordered_json all = nlohmann::ordered_json::parse(lines[0]);
  ASSERT_TRUE(all.is_object());
  EXPECT_EQ(all["HIGHSCORE"], 42);
  EXPECT_TRUE(all["HIGHSCORE"].is_number_integer());
  EXPECT_TRUE(all["ZZ_SOUND"].is_boolean());
  EXPECT_EQ(all["ZZ_SOUND"], false);
  EXPECT_EQ(all["AA_DAILY"], "2026-12-22T21:32:07.123456");
  EXPECT_EQ(all["MM_OWNED"].dump(), R"({"-3":true,"0":false,"7":false})");

  // Every key the store holds, the game's own included, in sorted order.
  std::vector<std::string> keys;
  for (const auto& [key, value] : all.items()) keys.push_back(key);
  std::vector<std::string> stored;
  for (const auto& [key, value] : store.All()) stored.push_back(key);
  EXPECT_EQ(keys, stored);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST_F(ScriptCommandsTest, RestartAppKeepsTheSaveFileAndStartsClassLevelStateAfresh) {
  ScriptRunner runner(Options(), out_, err_);
  const std::vector<std::string> before =
      Lines(Run(runner, "wait 1\npress StartGame\nwait 1\nstate\n"));
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(before[0])["state"], "Playing");
  runner.session().app().saveStore().SaveInt("HIGHSCORE", 42);
  const std::string storeBefore = Run(runner, "store\n");

  const std::vector<std::string> after =
      Lines(Run(runner, "restart-app\nstate\nstore\nwait 1\nstate\n"));
  ASSERT_EQ(after.size(), 3u);
  const nlohmann::json fresh = nlohmann::json::parse(after[0]);
  EXPECT_EQ(fresh["state"], "Init");
  EXPECT_EQ(fresh["time"], 0);
  EXPECT_EQ(fresh["gameCount"], 0);
  EXPECT_EQ(after[1] + "\n", storeBefore);
  EXPECT_EQ(nlohmann::json::parse(after[1])["HIGHSCORE"], 42);
  EXPECT_EQ(nlohmann::json::parse(after[2])["state"], "Prepare");  // and the new one runs on

  // The same start as a first run on that save file: same options, same seed.
  EXPECT_EQ(runner.session().options().savePath, Options().savePath);
  EXPECT_EQ(runner.session().options().seed, Options().seed);
}

TEST_F(ScriptCommandsTest, RestartAppDropsTheScreenshotRendererOfTheOldApplication) {
  ScriptRunner runner(Options(), out_, err_);
  const fs::path a = dir_ / "a.png", b = dir_ / "b.png";
  Run(runner, "wait 1\nscreenshot " + a.string() + "\nrestart-app\nwait 1\nscreenshot " +
                  b.string() + "\n");
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
}

// A real device's clock goes on across an app restart, moved or not: a replay that set it keeps
// its dates after the restart too.
TEST_F(ScriptCommandsTest, RestartAppKeepsTheDevicesClockWhereItWas) {
  ScriptRunner runner(Options(), out_, err_);
  Run(runner, "wait 1\nclock set 2030-01-01T00:00:00\nwait 2\n");
  const auto before = runner.session().app().localClock().Now();
  Run(runner, "restart-app\n");
  EXPECT_EQ(runner.session().app().localClock().Now(), before);
  Run(runner, "wait 1\n");
  const std::chrono::duration<double> passed = runner.session().app().localClock().Now() - before;
  EXPECT_NEAR(passed.count(), 1, 0.02);
}

struct ChildRun {
  int status;  // as from waitpid
  std::string out;
  std::string err;
};

// Runs the real blockhop binary with `script` in dir/script.txt, which is also its standard input.
ChildRun RunBlockhop(const fs::path& dir, const std::vector<std::string>& args,
                     const std::string& script) {
  const fs::path in = dir / "script.txt", out = dir / "out.txt", err = dir / "err.txt";
  std::ofstream(in) << script;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all = {BLOCKHOP_EXE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, BLOCKHOP_EXE, &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  EXPECT_EQ(spawned, 0) << "cannot start " << BLOCKHOP_EXE;
  int status = -1;
  if (spawned == 0) waitpid(pid, &status, 0);
  auto slurp = [](const fs::path& p) {
    std::ostringstream text;
    text << std::ifstream(p).rdbuf();
    return text.str();
  };
  return {status, slurp(out), slurp(err)};
}

TEST_F(ScriptCommandsTest, KillEndsTheProcessAtOnceAndEverySaveIsStillThereNextRun) {
  const std::string save = (dir_ / "save.db").string();
  {
    // An earlier run left a block skin the table does not have: the game writes it back to
    // the first skin as it starts, so the killed run below has a save of its own.
    std::string error;
    auto store = engine::SqliteSaveStore::Open(save, error);
    ASSERT_TRUE(store) << error;
    store->SaveInt(CharacterManager::CURRENT_BLOCK_KEY, 99);
  }
  // From a file, as reading standard input would flush the output for the kill anyway.
  const ChildRun killed =
      RunBlockhop(dir_, {"--headless", "--script", (dir_ / "script.txt").string(), "--save", save},
                  "wait 1\nstore\nkill\nstate\n");
  ASSERT_TRUE(WIFSIGNALED(killed.status)) << "status " << killed.status << "\n" << killed.err;
  EXPECT_EQ(WTERMSIG(killed.status), SIGKILL);
  const std::vector<std::string> lines = Lines(killed.out);
  ASSERT_EQ(lines.size(), 1u) << killed.out;  // the store line, and no state after the kill
  const nlohmann::json stored = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(stored[CharacterManager::CURRENT_BLOCK_KEY], 0);

  const ChildRun next =
      RunBlockhop(dir_, {"--headless", "--script", "-", "--save", save}, "store\n");
  ASSERT_TRUE(WIFEXITED(next.status) && WEXITSTATUS(next.status) == 0) << next.err;
  EXPECT_EQ(nlohmann::json::parse(next.out), stored);
}

TEST_F(ScriptCommandsTest, TheBestScoreAndCoinsReachedBeforeAKillAreThereNextRun) {
  const std::string save = (dir_ / "save.db").string();
  const ChildRun killed = RunBlockhop(
      dir_,
      {"--headless", "--script", (dir_ / "script.txt").string(), "--save", save, "--seed", "4"},
      "wait 1\npress StartGame\nbot perfect\nwait 45\nstate\nkill\n");
  ASSERT_TRUE(WIFSIGNALED(killed.status)) << killed.err;
  const nlohmann::json state = nlohmann::json::parse(Lines(killed.out).at(0));
  ASSERT_GT(state["score"].get<int>(), 10);
  ASSERT_GT(state["coins"].get<int>(), 0);

  const ChildRun next =
      RunBlockhop(dir_, {"--headless", "--script", "-", "--save", save}, "store\n");
  const nlohmann::json stored = nlohmann::json::parse(next.out);
  EXPECT_EQ(stored["HIGHSCORE"], state["score"]);
  EXPECT_EQ(stored["MRLO_COINS"], state["coins"]);
}

// The first copy is this test holding the save open, as a running game does; the second is the
// real binary. Without the lock the second would save its smaller best score and coins over the
// first copy's.
TEST_F(ScriptCommandsTest, ASecondCopyOnTheSameSaveIsToldItIsInUseAndPlaysWithoutSaving) {
  const std::string save = (dir_ / "save.db").string();
  std::string error;
  auto first = engine::SqliteSaveStore::Open(save, error);
  ASSERT_TRUE(first) << error;
  first->SaveInt("HIGHSCORE", 500);
  first->SaveInt("MRLO_COINS", 700);

  const ChildRun second =
      RunBlockhop(dir_, {"--headless", "--script", "-", "--save", save, "--seed", "4"},
                  "wait 1\npress StartGame\nbot perfect\nwait 30\nstate\nstore\n");
  ASSERT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0) << second.err;
  EXPECT_EQ(second.err, "SAVE: \"" + save +
                            "\" is in use by another copy of the game (another copy holds the "
                            "lock file \"" +
                            save +
                            ".lock\"); playing without saving, nothing stored was changed\n");
  const std::vector<std::string> lines = Lines(second.out);
  ASSERT_EQ(lines.size(), 2u) << second.out;
  const nlohmann::json state = nlohmann::json::parse(lines[0]);
  EXPECT_GT(state["score"].get<int>(), 10) << "the second copy plays on";
  EXPECT_EQ(nlohmann::json::parse(lines[1])["HIGHSCORE"], state["score"]);

  EXPECT_EQ(first->LoadInt("HIGHSCORE", 0), 500);
  first->SaveInt("MRLO_COINS", 701);
  first.reset();
  const ChildRun next =
      RunBlockhop(dir_, {"--headless", "--script", "-", "--save", save}, "store\n");
  ASSERT_TRUE(WIFEXITED(next.status) && WEXITSTATUS(next.status) == 0) << next.err;
  const nlohmann::json stored = nlohmann::json::parse(next.out);
  EXPECT_EQ(stored["HIGHSCORE"], 500);
  EXPECT_EQ(stored["MRLO_COINS"], 701);
}

// A picture written over the save file would end every saved value; whatever the spelling of
// the path (another form of it, a symbolic or a hard link), the screenshot is refused.
TEST_F(ScriptCommandsTest, AScreenshotOntoTheSaveOrAFileBesideItIsRefusedAndTheSaveIsKept) {
  const fs::path save = dir_ / "save.db";
  ScriptRunner runner(Options(), out_, err_);
  Run(runner, "save MRLO_COINS 321\nstore\n");
  fs::create_symlink(save, dir_ / "soft.png");
  fs::create_hard_link(save, dir_ / "hard.png");
  const std::string spellings[] = {save.string(), (dir_ / "." / "save.db").string(),
                                   (dir_ / "soft.png").string(), (dir_ / "hard.png").string()};
  for (const std::string& path : spellings) {
    SCOPED_TRACE(path);
    std::istringstream script("screenshot " + path + "\n");
    err_.str("");
    EXPECT_NE(runner.Run(script), 0);
    EXPECT_THAT(err_.str(), ::testing::HasSubstr("is the save file"));
  }
  for (const char* companion : {"-wal", ".lock", ".scores.json", "-journal"}) {
    const std::string path = save.string() + companion;
    SCOPED_TRACE(path);
    std::istringstream script("screenshot " + path + "\n");
    err_.str("");
    EXPECT_NE(runner.Run(script), 0);
    EXPECT_THAT(err_.str(), ::testing::HasSubstr("is a file of the save"));
  }
  const std::string picture = (dir_ / "frame.png").string();
  Run(runner, "screenshot " + picture + "\nrestart-app\n");
  EXPECT_TRUE(fs::exists(picture));
  EXPECT_EQ(nlohmann::json::parse(Run(runner, "store\n"))["MRLO_COINS"], 321);
}

TEST_F(ScriptCommandsTest, AnEmptySavePathIsRefusedRatherThanTakenForTheRealSave) {
  const ChildRun run = RunBlockhop(dir_, {"--headless", "--script", "-", "--save", ""}, "store\n");
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "--save: expected a file path, got an empty one\n");
}

TEST_F(ScriptCommandsTest, AFirstStartWritesOnlyTheSwitchesTheUnlockMapsAndTheInstallTime) {
  ScriptRunner runner(Options(), out_, err_);
  const nlohmann::json stored = nlohmann::json::parse(Run(runner, "frames 2\nstore\n"));
  std::vector<std::string> keys;
  for (const auto& [key, value] : stored.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"Block_Unlock", "Character_Unlock", "MRLO_INSTALL_TIMESTAMP",
                                      "MusicPreference", "Parts_Unlock", "SoundPreference"}));
  EXPECT_EQ(stored["MusicPreference"], 1);
  EXPECT_EQ(stored["SoundPreference"], 1);
  for (const auto& [index, unlocked] : stored["Character_Unlock"].items()) EXPECT_FALSE(unlocked);
  EXPECT_EQ(stored["Block_Unlock"].size(), 8u);
}

TEST_F(ScriptCommandsTest, TheNewCommandsTakeNoArguments) {
  for (const char* line : {"store now", "restart-app 2", "kill -9"}) {
    SCOPED_TRACE(line);
    std::ostringstream out, err;
    ScriptRunner runner(Options(), out, err);
    std::istringstream in(std::string(line) + "\nstate\n");
    EXPECT_NE(runner.Run(in), 0);
    EXPECT_THAT(err.str(), ::testing::StartsWith("error: line 1: usage: "));
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// `save` writes each type as `store` prints it, so a value round-trips through the two commands;
// a restarted game starts from what was saved.
TEST_F(ScriptCommandsTest, SaveWritesOneKeyOfEachTypeAsStorePrintsIt) {
  ScriptRunner runner(Options(), out_, err_);
  const std::vector<std::string> lines =
      Lines(Run(runner,
                "save MRLO_COINS 500\n"
                "save BeginnerCoin true\n"
                "save MRLO_NEXT_DAILY_REWARD_TIME 2026-12-24T08:30:00.25\n"
                "save Parts_Unlock {\"0\": false, \"3\": true}\n"
                "store\n"
                "restart-app\n"
                "wait 1\n"
                "state\n"));
  ASSERT_EQ(lines.size(), 2u);
  const nlohmann::json stored = nlohmann::json::parse(lines[0]);
  EXPECT_EQ(stored["MRLO_COINS"], 500);
  EXPECT_EQ(stored["BeginnerCoin"], true);
  EXPECT_EQ(stored["MRLO_NEXT_DAILY_REWARD_TIME"], "2026-12-24T08:30:00.250000");
  EXPECT_EQ(stored["Parts_Unlock"].dump(), R"({"0":false,"3":true})");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["coins"], 500);
}

TEST_F(ScriptCommandsTest, SaveRefusesKeysOutsideTheTableAndValuesOfTheWrongType) {
  struct Case {
    const char* line;
    const char* reason;
  };
  const Case cases[] = {
      {"save MRLO_GEMS 5", "the game saves nothing under \"MRLO_GEMS\""},
      {"save MRLO_COINS many", "must be a whole number"},
      {"save MRLO_COINS 4294967296", "does not fit in 32 bits"},
      {"save MRLO_COINS 1.5", "must be a whole number"},
      {"save BeginnerCoin 1", "true or false"},
      {"save MRLO_LAST_REQUEST_TIME yesterday", "YYYY-MM-DDTHH:MM:SS"},
      {"save MRLO_LAST_REQUEST_TIME 2026-02-31T10:00:00", "not a local date-time that exists"},
      {"save Block_Unlock [true]", "JSON object"},
      {"save Block_Unlock {\"a\": true}", "map index"},
      {"save Block_Unlock {\"2\": 1}", "must be true or false"},
      {"save MRLO_COINS", "usage: save KEY VALUE"},
  };
  ScriptRunner runner(Options(), out_, err_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    err_.str("");
    std::istringstream in(std::string(c.line) + "\n");
    EXPECT_NE(runner.Run(in), 0);
    EXPECT_THAT(err_.str(), ::testing::StartsWith("error: line 1: "));
    EXPECT_THAT(err_.str(), ::testing::HasSubstr(c.reason));
    // Nothing was written: the key keeps whatever it held.
    EXPECT_FALSE(runner.session().app().saveStore().HasKey("MRLO_GEMS"));
    EXPECT_EQ(runner.session().app().saveStore().LoadInt("MRLO_COINS", -1), -1);
  }
}

}  // namespace
}  // namespace game::testing
