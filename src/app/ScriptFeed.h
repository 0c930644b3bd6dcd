// The lines of a script for the window, taken as they arrive (from standard input or a file)
// without waiting: the window keeps its frames going between them, so a script can press keys and
// print states while the game runs on the real clock.
#pragma once

#include <optional>
#include <string>

namespace game {

class ScriptFeed {
 public:
  ScriptFeed() = default;
  ScriptFeed(const ScriptFeed&) = delete;
  ScriptFeed& operator=(const ScriptFeed&) = delete;
  ~ScriptFeed();

  // "-" reads standard input, anything else that file. False with `error` when it cannot.
  bool Open(const std::string& path, std::string& error);
  // The next whole line that has arrived, without its line break (the last one also without);
  // none while no whole line is waiting, and at the end.
  std::optional<std::string> NextLine();

 private:
  // Reads what is there; false when nothing more came.
  bool ReadMore();

  int fd_ = -1;
  bool owned_ = false;  // a file of its own (not standard input)
  bool ended_ = false;
  std::string pending_;
};

}  // namespace game
