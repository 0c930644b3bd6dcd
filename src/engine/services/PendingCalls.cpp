/*
 * Holds posted calls and runs them from a moved-out batch, so a call can Post without disturbing
 * the loop.
 */
#include "engine/services/PendingCalls.h"

#include <utility>

namespace engine {

void PendingCalls::Post(std::function<void()> call) {
  if (call) calls_.push_back(std::move(call));
}

void PendingCalls::Run() {
  auto batch = std::move(calls_);
  calls_.clear();
  for (auto& call : batch) call();
}

}  // namespace engine
