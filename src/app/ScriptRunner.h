// Runs a headless game from a script: one command per line, blank lines and "#" comments
// skipped. Output (state lines) goes to `out`; an error stops the run with
// "error: line N: reason" on `err` and a non-zero result.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace engine {
class Renderer;
}

namespace game {

class GameSession;

class ScriptRunner {
 public:
  ScriptRunner(GameSession& session, std::ostream& out, std::ostream& err);
  ~ScriptRunner();

  // Runs every line of `script`; returns the process exit status (0 on success).
  int Run(std::istream& script);

 private:
  // Executes one command; returns false to stop (quit). Throws ScriptError on a bad line.
  bool Execute(const std::string& line);
  void StepFrames(long count);
  void Tap(float refX, float refY);
  void Screenshot(const std::string& path);

  GameSession& session_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<engine::Renderer> renderer_;
  bool releasePointer_ = false;  // the pointer goes up in the frame after a tap
  int releaseKey_ = -1;          // likewise for a key
};

}  // namespace game
