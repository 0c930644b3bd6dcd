// Input a careless or hostile user may give: script lines with numbers beyond what a run can do,
// binary junk and endless streams, and command lines with oversized seeds, screens and scripts
// that are not files. Each is refused with a message naming what is wrong, and nothing stored
// changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "ParsedCommandLine.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/SavedValueText.h"
#include "app/ScriptRunner.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

// One runner for the whole table: a refused line must leave the session as it found it, so
// the cases cannot disturb each other.
class HostileScriptLineTest : public ::testing::TestWithParam<std::pair<std::string, std::string>> {
 protected:
  // gtest calls this once per suite, not once per case. The warm-up moves the clock off its start
  // and stores 40 coins, so the cases' later "save MRLO_COINS 7" would show as a change if it ever
  // ran.
  static void SetUpTestSuite() {
    SessionOptions options;
    options.seed = 3;
    options.language = "en";
    runner_ = new ScriptRunner(options, out_, err_);
    std::istringstream warmUp("wait 1\nsave MRLO_COINS 40\n");
    ASSERT_EQ(runner_->Run(warmUp), 0) << err_.str();
  }
  static void TearDownTestSuite() {
    delete runner_;
    runner_ = nullptr;
  }

  // Runs `script`, returning its status; err_ holds what it printed.
  static int Run(std::istream& script) {
    // The stream keeps its text between runs; without the reset a case could match a message left
    // by an earlier one.
    err_.str("");
    return runner_->Run(script);
  }
  // The save store as JSON text, so one string comparison covers two moments and a mismatch prints
  // both.
  static std::string Store() { return StoreToJson(runner_->session().app().saveStore()).dump(); }

  // The runner is built on these two streams and writes to them during each Run, so they must
  // outlive it.
  static inline std::ostringstream out_, err_;
  // Owned by the suite: set in SetUpTestSuite, deleted in TearDownTestSuite, null outside them.
  static inline ScriptRunner* runner_ = nullptr;
};

TEST_P(HostileScriptLineTest, IsRefusedWithItsLineAndLeavesTheStoreAlone) {
  const auto& [line, message] = GetParam();
  const std::string before = Store();
  // Compared for exact equality below, since a clock that was never advanced has no rounding to
  // allow for.
  const double timeBefore = runner_->session().app().time().realtimeSinceStartup();
  // Joining std::string values keeps an embedded zero byte, so the 7-byte "state\0x" case reaches
  // the runner whole.
  std::istringstream script("# hostile\n" + line + "\nsave MRLO_COINS 7\n");
  EXPECT_NE(Run(script), 0);
  EXPECT_THAT(err_.str(), ::testing::StartsWith("error: line 2: "));
  EXPECT_THAT(err_.str(), ::testing::HasSubstr(message));
  EXPECT_EQ(Store(), before) << "the line after the refused one must not run either";
  EXPECT_EQ(runner_->session().app().time().realtimeSinceStartup(), timeBefore)
      << "no frame was played";
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, HostileScriptLineTest,
    ::testing::Values(
        std::pair{"frames 999999999999", "more frames than a run can play"},
        std::pair{"frames 648001", "more frames than a run can play (at most 648000"},
        std::pair{"frames -1", "whole number"},
        std::pair{"wait 10800.5", "longer than a run can play"},
        std::pair{"wait 1e400", "SECONDS 1e400 is out of range"},
        std::pair{"wait 1e-400", "out of range"}, std::pair{"wait nan", "SECONDS must be a number"},
        std::pair{"wait inf", "SECONDS must be a number"},
        std::pair{"drag 0 0 10 10 99999", "longer than a run can play"},
        std::pair{"tap 1e39 10", "tap position must lie on the 640 x 1136 screen (X 1e39)"},
        std::pair{"tap -0.5 10", "tap position must lie on the 640 x 1136 screen"},
        std::pair{"tap 10 1136.01", "(Y 1136.01)"},
        std::pair{"drag 0 0 -1e300 10 1", "drag position must lie on the 640 x 1136 screen"},
        std::pair{"clock +1e12", "moves the clock out of the years 1900 to 2200"},
        std::pair{"clock -1e10", "out of the years 1900 to 2200"},
        std::pair{"clock +1e300", "out of the years 1900 to 2200"},
        std::pair{"clock set 9999-01-01T00:00:00", "years 1900 to 2199"},
        std::pair{"save MRLO_NEXT_DAILY_REWARD_TIME 2262-04-12T00:00:00", "years 1900 to 2199"},
        std::pair{"save MRLO_COINS 2147483648", "does not fit in 32 bits"},
        std::pair{"save MRLO_COINS -99999999999999999999", "does not fit in 32 bits"},
        std::pair{"save Character_Unlock {\"0\": false, \"4294967296\": true}",
                  "map index 4294967296 does not fit in 32 bits"},
        std::pair{"signin 99999999999999999999999", "is not a score"},
        std::pair{std::string("state\0x", 7), "byte 0x00 at column 6 is not text"},
        std::pair{"\xff\xfe junk", "byte 0xFF at column 1"},
        std::pair{"tap \xc0\xaf", "byte 0xC0 at column 5"},    // an overlong '/'
        std::pair{"# \xed\xa0\x80", "byte 0xED at column 3"},  // a surrogate, even in a comment
        std::pair{"wait 1\x1b[2J", "byte 0x1B at column 7"},   // a terminal escape
        std::pair{std::string(9000, 'w'), "line longer than 8192 bytes"},
        std::pair{"wait 0x10", "SECONDS must be a number in decimal digits, got \"0x10\""},
        std::pair{"frames 0X1p4", "N must be a number in decimal digits"},
        std::pair{"tap 0x10 10", "X must be a number in decimal digits"},
        std::pair{"clock +0x10", "SECONDS must be a number in decimal digits"},
        std::pair{"wait +-1", "must be a number in decimal digits"},
        std::pair{"\xEF\xBB\xBFwait 1", "unknown command"}));  // a mark inside the script

// A byte-order mark is how some editors begin a UTF-8 file: before the first line it is not
// part of the command, and the script runs as written.
TEST_F(HostileScriptLineTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  std::istringstream script("\xEF\xBB\xBFsave MRLO_COINS 41\nwait +0.5\n");
  EXPECT_EQ(Run(script), 0) << err_.str();
  EXPECT_THAT(Store(), ::testing::HasSubstr("\"MRLO_COINS\":41"));
}

// Hands out `pattern` over and over without end, holding nothing but the pattern itself.
class EndlessBuffer : public std::streambuf {
 public:
  // The pattern must not be empty, because underflow() promises that its first character is there
  // to read.
  explicit EndlessBuffer(std::string pattern) : pattern_(std::move(pattern)) {}

 protected:
  // Called when the get area is used up. Pointing it back at the start of the pattern means the
  // end of the stream is never reported. to_int_type keeps a byte such as 0xFF from being taken
  // for the end marker.
  int_type underflow() override {
    setg(pattern_.data(), pattern_.data(), pattern_.data() + pattern_.size());
    return traits_type::to_int_type(pattern_[0]);
  }

 private:
  // The get area points into this string, so it must not be changed while a stream is reading.
  std::string pattern_;
};

// A suite of its own, so the inherited SetUpTestSuite builds it a fresh runner. Its tests are
// TEST_F and have no parameter: GetParam() must not be called here.
class EndlessScriptTest : public HostileScriptLineTest {};

// An endless stream stands for a script of any size (a 100 MB file, /dev/zero): reading stops
// at the limit with an error instead of holding or playing it all.
TEST_F(EndlessScriptTest, EndsWithAnErrorAtTheSizeLimit) {
  struct Case {
    std::string pattern;
    const char* message;
  };
  // The first two patterns have no newline, so the line limit stops them; for zero bytes the
  // length is reported rather than the byte. The third is 32 bytes with its newline, so no line is
  // too long and only the total can stop it, after 16 MiB / 32 = 524288 lines.
  const Case cases[] = {
      {"w", "error: line 1: line longer than 8192 bytes"},
      {std::string(1, '\0'), "error: line 1: line longer than 8192 bytes"},
      {"# a comment that runs on and on\n", "script longer than 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EndlessBuffer buffer(c.pattern);
    std::istream script(&buffer);
    EXPECT_NE(Run(script), 0);
    EXPECT_THAT(err_.str(), ::testing::HasSubstr(c.message));
  }
}

// A folder, a missing file and a fifo for --script, made per test and removed after it.
class HostileCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("blockhop-cli-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder");
    // Opening a fifo to read normally blocks until a writer appears, and none ever does here, so a
    // parser that opened it would hang the test.
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    std::ofstream(dir_ / "script.txt") << "state\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string At(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(HostileCommandLineTest, BadValuesAreRefusedWithTheOptionNamed) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::string seedRange = "expected a whole number from 0 to 18446744073709551615";
  const Case cases[] = {
      {{"--seed", "18446744073709551616"}, seedRange.c_str()},
      {{"--seed", "99999999999999999999999999999"}, seedRange.c_str()},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "0x10"}, seedRange.c_str()},
      {{"sim", "--seed", "18446744073709551616"}, seedRange.c_str()},
      {{"sim", "--runs", "0"}, "--runs"},
      {{"sim", "--runs", "1000001"}, "--runs"},
      {{"sim", "--runs", "99999999999"}, "--runs"},
      {{"--screen", "100000x100000"}, "--screen: 100000x100000 cannot be drawn"},
      {{"--screen", "4097x1136"}, "each side must be 64 to 4096 pixels"},
      {{"--screen", "640x63"}, "each side must be 64 to 4096 pixels"},
      {{"--screen", "99999999999x10"}, "--screen: expected WxH"},
      {{"--screen", "0x0"}, "--screen: expected WxH"},
      {{"--safe-area", "0,0,1e9,10"}, "--safe-area: expected X,Y,W,H inside the 640x1136 screen"},
      {{"--headless", "--script", At("folder")}, "is a folder, not a script file"},
      {{"--headless", "--script", At("missing.txt")}, "--script: cannot read"},
      {{"--headless", "--script", At("fifo")}, "is not a regular file (a fifo or a device)"},
      // An option given with nothing after it (an unset shell variable) or one that only the
      // window uses is a mistake, not a quiet way to the default.
      {{"--screen", ""}, "--screen: expected a value, got an empty one"},
      {{"--screen="}, "--screen"},
      {{"--safe-area", ""}, "--safe-area: expected a value, got an empty one"},
      {{"--language", ""}, "--language: expected a value, got an empty one"},
      {{"--headless", "--script", At("script.txt"), "--language", ""},
       "--language: expected a value"},
      {{"--headless", "--script", At("script.txt"), "--autoplay", "perfect"},
       "--autoplay: only the window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const ParsedCommandLine p = ParseArgs(c.args);
    EXPECT_FALSE(p.ok);
    EXPECT_NE(p.exitCode, 0);
    EXPECT_THAT(p.err, ::testing::HasSubstr(c.message));
  }
}

TEST_F(HostileCommandLineTest, ValuesAtTheEdgesAreKeptExactly) {
  const ParsedCommandLine seed =
      ParseArgs({"--seed", "18446744073709551615", "--screen", "4096x64"});
  ASSERT_TRUE(seed.ok) << seed.err;
  EXPECT_EQ(seed.cmd.session.seed, UINT64_MAX);
  EXPECT_EQ(seed.cmd.session.screen.width, 4096);
  EXPECT_EQ(seed.cmd.session.screen.height, 64);
  const ParsedCommandLine sim =
      ParseArgs({"sim", "--seed", "18446744073709551615", "--runs", "1000000"});
  ASSERT_TRUE(sim.ok) << sim.err;
  EXPECT_EQ(sim.cmd.simOptions.seed, UINT64_MAX);
  EXPECT_EQ(sim.cmd.simOptions.runs, 1000000);
  const ParsedCommandLine script =
      ParseArgs({"--headless", "--script", At("script.txt"), "--seed", "0"});
  ASSERT_TRUE(script.ok) << script.err;
  EXPECT_EQ(script.cmd.session.seed, 0u);
}

}  // namespace
}  // namespace game::testing
