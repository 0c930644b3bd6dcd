// blockhop: the game in a window, headless from a script, or the simulator.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <streambuf>

#include "app/CommandLine.h"
#include "app/ScriptRunner.h"
#include "app/Simulator.h"
#include "app/WindowRunner.h"
#include "data/DataError.h"

namespace {

// Standard output through stdio that remembers why its first write failed: by the end of the
// run errno has long moved on.
class StdoutBuffer final : public std::streambuf {
 public:
  int error() const { return error_; }

 protected:
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    const auto done = std::fwrite(text, 1, static_cast<std::size_t>(size), stdout);
    if (done != static_cast<std::size_t>(size)) Fail();
    return static_cast<std::streamsize>(done);
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (std::fputc(traits_type::to_char_type(c), stdout) == EOF) {
      Fail();
      return traits_type::eof();
    }
    return c;
  }
  int sync() override {
    if (std::fflush(stdout) == 0) return 0;
    Fail();
    return -1;
  }

 private:
  void Fail() {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
  }
  int error_ = 0;
};

// The run's status once everything printed has reached standard output. Output that cannot be
// written (a full disk, a reader that went away) fails the run with the reason on standard
// error, so a caller never takes a cut-off result for a whole one.
int FinishOutput(int status, StdoutBuffer& out) {
  std::cout.flush();
  if (std::cout.good() && out.error() == 0) return status;
  std::fprintf(stderr, "error: cannot write the output: %s\n", std::strerror(out.error()));
  return status != 0 ? status : 1;
}

int Run(int argc, char** argv) {
  game::CommandLine cmd;
  int exitCode = 0;
  if (!game::ParseCommandLine(argc, argv, cmd, exitCode)) return exitCode;
  try {
    if (cmd.sim) {
      return game::RunSimulator(cmd.simOptions, cmd.simJson, std::cout, std::cerr,
                                isatty(STDERR_FILENO) != 0);
    }
    if (!cmd.headless) {
      const game::QuitAt quitAt = cmd.quitAfterFirstFrame ? game::QuitAt::FirstFrame
                                  : cmd.quitAtStartScreen ? game::QuitAt::StartScreen
                                                          : game::QuitAt::Never;
      return game::RunWindow(cmd.session, {.deviceScreenGiven = cmd.screenGiven,
                                           .exactSize = cmd.exactWindow,
                                           .bot = cmd.windowBot,
                                           .quitAt = quitAt,
                                           .quitAtStack = cmd.quitAtStack,
                                           .quitAfterFrames = cmd.quitAfterFrames,
                                           .frameTimes = cmd.frameTimes,
                                           .unpaced = cmd.unpaced,
                                           .script = cmd.script});
    }

    std::ifstream file;
    std::istream* script = &std::cin;
    if (cmd.script != "-") {
      file.open(cmd.script);
      if (!file) {
        std::fprintf(stderr, "error: cannot read script %s\n", cmd.script.c_str());
        return 2;
      }
      script = &file;
    }
    game::ScriptRunner runner(cmd.session, std::cout, std::cerr);
    return runner.Run(*script);
  } catch (const game::DataError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe is reported as EPIPE by the write that meets it, not by a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  StdoutBuffer out;
  std::streambuf* const standard = std::cout.rdbuf(&out);
  const int status = FinishOutput(Run(argc, argv), out);
  std::cout.rdbuf(standard);
  return status;
}
