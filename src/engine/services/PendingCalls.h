// Calls held back until the next Services::Update, so events and callbacks reach the game on the
// main thread inside a frame and never from within the call that caused them.
#pragma once

#include <functional>
#include <vector>

namespace engine {

class PendingCalls {
 public:
  void Post(std::function<void()> call);
  // Runs the calls posted so far, in order; those posted while running wait for the next Run.
  void Run();
  bool IsEmpty() const { return calls_.empty(); }

 private:
  std::vector<std::function<void()>> calls_;
};

}  // namespace engine
