// The window's measuring options: how they parse, and what a real window run (SDL's dummy
// video and audio drivers, so no display is needed) writes and where it stops.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ParsedCommandLine.h"
#include "app/CommandLine.h"

namespace game {
namespace {

namespace fs = std::filesystem;

TEST(WindowRunOptionsTest, MeasuringOptionsReachTheCommandLine) {
  const ParsedCommandLine p = ParseArgs(
      {"--autoplay", "perfect", "--quit-at-stack", "400", "--quit-after-frames", "36000",
       "--frame-times", "/tmp/f.txt", "--unpaced", "--exact-window", "--screen", "1080x2340"});
  ASSERT_TRUE(p.ok) << p.err;
  EXPECT_EQ(p.cmd.quitAtStack, 400);
  EXPECT_EQ(p.cmd.quitAfterFrames, 36000);
  EXPECT_EQ(p.cmd.frameTimes, "/tmp/f.txt");
  EXPECT_TRUE(p.cmd.unpaced);
  EXPECT_TRUE(p.cmd.exactWindow);
  const ParsedCommandLine none = ParseArgs({});
  ASSERT_TRUE(none.ok) << none.err;
  EXPECT_EQ(none.cmd.quitAtStack, 0);
  EXPECT_EQ(none.cmd.quitAfterFrames, 0);
  EXPECT_EQ(none.cmd.frameTimes, "");
  EXPECT_FALSE(none.cmd.unpaced);
  EXPECT_FALSE(none.cmd.exactWindow);
}

TEST(WindowRunOptionsTest, BadMeasuringOptionsAreRefusedWithTheOptionNamed) {
  const std::string script = (fs::temp_directory_path() / "blockhop-window-opts.txt").string();
  std::ofstream(script) << "quit\n";
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--quit-at-stack", "0"}, "--quit-at-stack"},
      {{"--quit-at-stack", "-4"}, "--quit-at-stack"},
      {{"--quit-at-stack", "many"}, "--quit-at-stack"},
      {{"--quit-after-frames", "0"}, "--quit-after-frames"},
      {{"--frame-times", ""}, "--frame-times: expected a value, got an empty one"},
      {{"--headless", "--script", script, "--frame-times", "f.txt"},
       "--frame-times: only for the window"},
      {{"--headless", "--script", script, "--unpaced"}, "--unpaced: only for the window"},
      {{"--headless", "--script", script, "--quit-at-stack", "3"},
       "--quit-at-stack: only for the window"},
      {{"--headless", "--script", script, "--exact-window"}, "--exact-window: only for the window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ParsedCommandLine p = ParseArgs(c.args);
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.exitCode, 0);
    EXPECT_THAT(p.err, ::testing::HasSubstr(c.message));
  }
  fs::remove(script);
}

struct FrameLine {
  long frame;
  int stack;
  long micros;
};

struct WindowRunResult {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<FrameLine> frames;
};

// Real window runs of the game on SDL's dummy drivers, each on a fresh save in a folder of
// the test's own.
class WindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("blockhop-window-run-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  WindowRunResult Run(const std::string& args, const std::string& framesFile = "frames.txt") {
    const fs::path frames = dir_ / framesFile;
    const std::string command =
        "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(BLOCKHOP_EXE) +
        " --seed 5 --save " + (dir_ / ("save" + std::to_string(runs_++) + ".db")).string() +
        " --frame-times " + frames.string() + " " + args + " 2>" + (dir_ / "err.txt").string();
    WindowRunResult r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) r.out += buffer;
    r.status = pclose(pipe);
    std::ifstream errors(dir_ / "err.txt");
    r.err.assign(std::istreambuf_iterator<char>(errors), {});
    std::ifstream in(frames);
    for (FrameLine f{}; in >> f.frame >> f.stack >> f.micros;) r.frames.push_back(f);
    return r;
  }

  fs::path dir_;
  int runs_ = 0;
};

TEST_F(WindowRunTest, UnpacedBotRunStopsAtTheStackWithOneLinePerFrame) {
  const WindowRunResult r = Run("--autoplay perfect --unpaced --quit-at-stack 2");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "stack 2 reached\n");
  ASSERT_FALSE(r.frames.empty());
  // The bot needs more than its delay on the start screen and two landings: seconds of frames.
  EXPECT_GT(r.frames.size(), 120u);
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r.frames[i].frame, static_cast<long>(i + 1));
    EXPECT_GT(r.frames[i].micros, 0);
    if (i > 0) {
      EXPECT_GE(r.frames[i].stack, r.frames[i - 1].stack);
    }
  }
  EXPECT_EQ(r.frames.back().stack, 2);
  EXPECT_LT(r.frames[r.frames.size() - 2].stack, 2) << "the run goes on after the stack";

  // On the virtual clock the run's course does not hang on the machine's speed: the same seed
  // lands on the same frames.
  const WindowRunResult again = Run("--autoplay perfect --unpaced --quit-at-stack 2");
  ASSERT_EQ(again.status, 0) << again.err;
  ASSERT_EQ(again.frames.size(), r.frames.size());
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    EXPECT_EQ(again.frames[i].stack, r.frames[i].stack) << "frame " << i + 1;
  }
}

TEST_F(WindowRunTest, RunStopsAfterItsFramesAtTheDeviceSize) {
  const WindowRunResult r = Run("--unpaced --quit-after-frames 30 --screen 320x568 --exact-window");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "30 frames presented\n");
  ASSERT_EQ(r.frames.size(), 30u);
  EXPECT_EQ(r.frames.back().frame, 30);
}

TEST_F(WindowRunTest, AFrameFileThatCannotBeWrittenIsNamedBeforeTheWindowOpens) {
  fs::create_directories(dir_ / "folder");
  const WindowRunResult r = Run("--unpaced --quit-after-frames 5", "folder");
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 2) << r.status;
  EXPECT_THAT(r.err, ::testing::HasSubstr("--frame-times: cannot write \"" +
                                          (dir_ / "folder").string() + "\""));
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace game
