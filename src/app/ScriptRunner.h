// Runs a headless game from a script: one command per line, blank lines and "#" comments
// skipped. Output (state and store lines) goes to `out`; an error stops the run with
// "error: line N: reason" on `err` and a non-zero result.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "app/Bot.h"
#include "app/GameSession.h"
#include "engine/Math.h"

namespace engine {
class Renderer;
}

namespace game {

class ScriptRunner {
 public:
  // The reference screen that tap and drag coordinates are given in.
  static constexpr float kRefWidth = 640;
  static constexpr float kRefHeight = 1136;

  // Starts a session from `options` (throws DataError like GameSession).
  ScriptRunner(const SessionOptions& options, std::ostream& out, std::ostream& err);
  // Runs an already started session; `restart-app` starts the next one from its options.
  ScriptRunner(std::unique_ptr<GameSession> session, std::ostream& out, std::ostream& err);
  // Drives a session someone else owns and runs (the page's game); `restart-app` and `kill`
  // are refused, since the session is not the runner's to end.
  ScriptRunner(GameSession& session, std::ostream& out, std::ostream& err);
  ~ScriptRunner();

  // Runs every line of `script`; returns the process exit status (0 on success).
  int Run(std::istream& script);
  // Runs one line as Run would (blank and "#" lines do nothing); on a bad line returns false
  // with the reason in `error` (without Run's "error: line N: ").
  bool RunLine(const std::string& line, std::string& error);
  // Whether `frames`, `wait` and `drag` may step the game (a virtual clock); a game on the real
  // clock refuses them.
  bool CanStep() const;

  // The runner's part of a frame its owner runs: the bot's taps before, the release of a tapped
  // pointer or key after. StepFrames calls both around each frame it steps.
  void BeforeFrame();
  void AfterFrame();

  // The running session; a new one after each `restart-app` (none after one that failed).
  GameSession& session() { return *session_; }

 private:
  // Executes one command; returns false to stop (quit). Throws ScriptError on a bad line.
  bool Execute(const std::string& line);
  // Flushes `out_`; throws ScriptError when the output cannot be written.
  void FlushOutput();
  void StepFrames(long count);
  void Tap(float refX, float refY);
  void Drag(engine::Vec2 from, engine::Vec2 to, double seconds);
  // A point of the 640 x 1136 reference screen in the session's screen pixels.
  engine::Vec2 ToScreen(engine::Vec2 ref, const char* command) const;
  void Screenshot(const std::string& path);
  void SaveValue(const std::string& line);
  void RestartApp();
  [[noreturn]] void Kill();

  std::unique_ptr<GameSession> owned_;  // null when the session is borrowed
  GameSession* session_ = nullptr;
  std::ostream& out_;
  std::ostream& err_;
  // Draws screenshots of session_'s application, so it goes before the session does.
  std::unique_ptr<engine::Renderer> renderer_;
  std::unique_ptr<Bot> bot_;     // taps for the player when set
  bool releasePointer_ = false;  // the pointer goes up in the frame after a tap
  int releaseKey_ = -1;          // likewise for a key
};

}  // namespace game
