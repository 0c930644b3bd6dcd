// The whole game replayed from a fixed script by the real binary in two separate processes: both
// print the same bytes, and those bytes hash to the value pinned in tests/determinism/replay.hash,
// so a change that moves the game's course shows here and is taken on purpose.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace game::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kReplayDir = fs::path(BLOCKHOP_TEST_DIR) / "determinism";
const fs::path kScript = kReplayDir / "replay.txt";
const fs::path kHashFile = kReplayDir / "replay.hash";
// Set to refresh replay.hash from this build's output instead of checking it.
constexpr const char* kUpdateVariable = "BLOCKHOP_UPDATE_REPLAY_HASH";

std::string Slurp(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

// FNV-1a, 64 bits: small, and the same on every platform.
std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string Hex(std::uint64_t value) {
  std::array<char, 17> text{};
  std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(value));
  return text.data();
}

// The first line of the hash file that is not a comment, or "" when there is none.
std::string StoredHash() {
  std::istringstream in(Slurp(kHashFile));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') return line.substr(0, line.find_first_of(" \t\r"));
  }
  return "";
}

void StoreHash(const std::string& hash) {
  std::ofstream(kHashFile)
      << "# FNV-1a (64 bits) of everything blockhop prints for replay.txt (headless, seed 5, a\n"
         "# fresh save, English, 640x1136, TZ=UTC). Checked by DeterminismTest. When a change is\n"
         "# meant to move the game's course, refresh it with\n"
         "#   BLOCKHOP_UPDATE_REPLAY_HASH=1 build/debug/tests/game_tests "
         "--gtest_filter='DeterminismTest.*'\n"
      << hash << "\n";
}

// One run of the binary in a folder of its own: a fresh save file, output to files.
class Replay {
 public:
  explicit Replay(fs::path dir) : dir_(std::move(dir)) { fs::create_directories(dir_); }

  // Starts the process; false when it cannot be started.
  bool Start() {
    std::vector<std::string> args = {BLOCKHOP_EXE, "--headless",
                                     "--script",   kScript.string(),
                                     "--save",     (dir_ / "save.db").string(),
                                     "--seed",     "5",
                                     "--language", "en",
                                     "--screen",   "640x1136",
                                     "--platform", "other"};
    // Dates print as local time: the zone is pinned with the rest.
    std::vector<std::string> env = {"TZ=UTC"};
    for (char** e = environ; *e; ++e) {
      if (std::strncmp(*e, "TZ=", 3) != 0) env.emplace_back(*e);
    }
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, (dir_ / "out.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, (dir_ / "err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned = posix_spawn(&pid_, BLOCKHOP_EXE, &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    return spawned == 0;
  }

  // Waits for the end; true when it ended with success.
  bool Finish() {
    int status = -1;
    waitpid(pid_, &status, 0);
    out = Slurp(dir_ / "out.txt");
    err = Slurp(dir_ / "err.txt");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string out;
  std::string err;

 private:
  fs::path dir_;
  pid_t pid_ = 0;
};

// Line number (from 1) and text of the first line where `a` and `b` differ.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream ia(a), ib(b);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool moreA = static_cast<bool>(std::getline(ia, la));
    const bool moreB = static_cast<bool>(std::getline(ib, lb));
    if (!moreA && !moreB) return "none";
    if (la != lb || moreA != moreB)
      return "line " + std::to_string(n) + ":\n  " + la.substr(0, 300) + "\n  " + lb.substr(0, 300);
  }
}

class DeterminismTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("blockhop_replay_" + std::to_string(getpid()));
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(DeterminismTest, TwoProcessesPrintTheSameBytesAndThePinnedHash) {
  Replay first(root_ / "first"), second(root_ / "second");
  ASSERT_TRUE(first.Start()) << "cannot start " << BLOCKHOP_EXE;
  ASSERT_TRUE(second.Start()) << "cannot start " << BLOCKHOP_EXE;
  const bool firstOk = first.Finish();
  const bool secondOk = second.Finish();
  ASSERT_TRUE(firstOk) << first.err;
  ASSERT_TRUE(secondOk) << second.err;
  // Enough lines that the replay really went through the game.
  EXPECT_GE(std::count(first.out.begin(), first.out.end(), '\n'), 20) << first.out;
  // The diagnostics on standard error belong to the course as well.
  const std::string printed = first.out + "--- standard error\n" + first.err;
  ASSERT_TRUE(printed == second.out + "--- standard error\n" + second.err)
      << "first difference at "
      << FirstDifference(printed, second.out + "--- standard error\n" + second.err);

  const std::string hash = Hex(Fnv1a(printed));
  if (std::getenv(kUpdateVariable)) {
    StoreHash(hash);
    std::printf("replay hash stored: %s\n", hash.c_str());
    return;
  }
  EXPECT_EQ(StoredHash(), hash)
      << "the replay's course moved. If that is meant, refresh the hash:\n  " << kUpdateVariable
      << "=1 build/debug/tests/game_tests --gtest_filter='DeterminismTest.*'";
}

}  // namespace
}  // namespace game::testing
