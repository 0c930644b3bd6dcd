// A copy of the real game as a child process, headless (or in a window on SDL's dummy drivers),
// its script fed line by line through a pipe and its printed lines read back as they come: a test
// decides what each copy does when, and may kill or terminate it at any moment. Also the quick
// data folder the process tests play on.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace game::testing {

struct GameProcessOptions {
  std::filesystem::path save;    // --save
  std::filesystem::path data;    // --data; empty: the installed assets
  std::filesystem::path errors;  // where its standard error goes
  uint64_t seed = 1;
  // The window game on the real clock, its script's lines run between frames as they arrive.
  bool window = false;
};

class GameProcess {
 public:
  explicit GameProcess(const GameProcessOptions& options);
  // Kills a copy still running.
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool IsStarted() const { return pid_ > 0; }
  // Writes script lines (each ended by '\n') to the game's input.
  void Send(const std::string& lines);
  // The next printed line, without its '\n'; none when the game ended or `timeout` passed.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Sends one command and reads the JSON line it prints; none when no such line came.
  std::optional<nlohmann::json> Ask(const std::string& command);
  // Ends the script and waits for the game; returns its wait status.
  int Quit();
  // SIGKILL now; returns the wait status (of an earlier end, when it had ended by itself).
  int Kill();
  // SIGTERM now, then waits up to `timeout` for the end; its wait status, none while it runs on.
  std::optional<int> Terminate(std::chrono::milliseconds timeout);
  // Everything it wrote on standard error so far.
  std::string Errors() const;

 private:
  int Wait();

  pid_t pid_ = -1;
  int in_ = -1;          // the game's standard input
  int out_ = -1;         // its standard output
  std::string pending_;  // read, not yet returned
  std::filesystem::path errors_;
};

// A copy of the game's data with each song cut to one bar of one track: the songs are rendered
// at start-up and would take most of a run's time in the sanitizer build. Nothing saved depends
// on them. Made under `dir`, which is returned.
std::filesystem::path QuickData(const std::filesystem::path& dir);

}  // namespace game::testing
