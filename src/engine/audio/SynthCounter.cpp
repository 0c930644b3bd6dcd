// SynthCounter: one thread-local count.
#include "engine/audio/SynthCounter.h"

namespace engine {
namespace {

thread_local std::uint64_t synthesis = 0;

}  // namespace

void CountSynthesis() {
  ++synthesis;
}

std::uint64_t SynthesisOnThisThread() {
  return synthesis;
}

}  // namespace engine
