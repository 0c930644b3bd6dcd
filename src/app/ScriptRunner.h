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
  // Starts a session from `options` (throws DataError like GameSession).
  ScriptRunner(const SessionOptions& options, std::ostream& out, std::ostream& err);
  // Runs an already started session; `restart-app` starts the next one from its options.
  ScriptRunner(std::unique_ptr<GameSession> session, std::ostream& out, std::ostream& err);
  ~ScriptRunner();

  // Runs every line of `script`; returns the process exit status (0 on success).
  int Run(std::istream& script);

  // The running session; a new one after each `restart-app` (none after one that failed).
  GameSession& session() { return *session_; }

 private:
  // Executes one command; returns false to stop (quit). Throws ScriptError on a bad line.
  bool Execute(const std::string& line);
  void StepFrames(long count);
  void Tap(float refX, float refY);
  void Drag(engine::Vec2 from, engine::Vec2 to, double seconds);
  // A point of the 640 x 1136 reference screen in the session's screen pixels.
  engine::Vec2 ToScreen(engine::Vec2 ref, const char* command) const;
  void Screenshot(const std::string& path);
  void SaveValue(const std::string& line);
  void RestartApp();
  [[noreturn]] void Kill();

  std::unique_ptr<GameSession> session_;
  std::ostream& out_;
  std::ostream& err_;
  // Draws screenshots of session_'s application, so it goes before the session does.
  std::unique_ptr<engine::Renderer> renderer_;
  std::unique_ptr<Bot> bot_;     // taps for the player when set
  bool releasePointer_ = false;  // the pointer goes up in the frame after a tap
  int releaseKey_ = -1;          // likewise for a key
};

}  // namespace game
