// Output that cannot be written (a full disk, a reader that has gone) fails the run: the real
// binary ends with a non-zero status and names the reason on standard error, and is never
// killed silently by SIGPIPE.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace game::testing {
namespace {

namespace fs = std::filesystem;

enum class Output { DevFull, ClosedPipe };

struct Case {
  const char* name;
  Output output;
  std::vector<std::string> args;  // "SAVE" stands for a save file of the test's own
  std::string script;             // standard input
  const char* reason;             // what standard error must name
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class OutputFailureTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("blockhop-output-" + std::to_string(getpid()) + "-" +
                                        std::to_string(GetParam().output == Output::DevFull));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_P(OutputFailureTest, EndsWithAnErrorNamingTheReason) {
  const Case& c = GetParam();
  const fs::path in = dir_ / "script.txt", err = dir_ / "err.txt";
  std::ofstream(in) << c.script;
  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
  if (c.output == Output::DevFull) {
    posix_spawn_file_actions_addopen(&files, 1, "/dev/full", O_WRONLY, 0);
  } else {
    ASSERT_EQ(pipe(pipeFds), 0);
    close(pipeFds[0]);  // nobody will ever read
    posix_spawn_file_actions_adddup2(&files, pipeFds[1], 1);
  }
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all = {BLOCKHOP_EXE};
  all.insert(all.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (std::string& a : all) {
    if (a == "SAVE") a = (dir_ / "save.db").string();
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, BLOCKHOP_EXE, &files, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  int status = -1;
  waitpid(pid, &status, 0);
  std::ostringstream printed;
  printed << std::ifstream(err).rdbuf();

  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status) << "\n"
                                 << printed.str();
  EXPECT_NE(WEXITSTATUS(status), 0) << printed.str();
  EXPECT_THAT(printed.str(), ::testing::HasSubstr("cannot write the output"));
  EXPECT_THAT(printed.str(), ::testing::HasSubstr(c.reason));
}

// A script long enough that its output overflows any pipe buffer before the run ends.
std::string ManyStateLines() {
  std::string script = "wait 1\n";
  for (int i = 0; i < 400; ++i) script += "state\n";
  return script;
}

INSTANTIATE_TEST_SUITE_P(
    Output, OutputFailureTest,
    ::testing::Values(
        Case{"ScriptOnAFullDisk",
             Output::DevFull,
             {"--headless", "--script", "-", "--save", "SAVE"},
             "wait 1\nstate\n",
             "No space left on device"},
        Case{"ScriptIntoAClosedPipe",
             Output::ClosedPipe,
             {"--headless", "--script", "-", "--save", "SAVE"},
             ManyStateLines(),
             "Broken pipe"},
        Case{"VersionOnAFullDisk", Output::DevFull, {"--version"}, "", "No space left on device"},
        Case{"SimulatorOnAFullDisk",
             Output::DevFull,
             {"sim", "--runs", "1", "--jobs", "1", "--max-stack", "2"},
             "",
             "No space left on device"},
        Case{"SimulatorIntoAClosedPipe",
             Output::ClosedPipe,
             {"sim", "--runs", "1", "--jobs", "1", "--max-stack", "2", "--json"},
             "",
             "Broken pipe"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::testing
