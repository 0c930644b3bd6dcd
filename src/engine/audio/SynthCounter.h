// Counts the synthesiser's work per thread, so a test can check that a thread (the game's)
// rendered no sound while it ran frames: every piece of samples a tone renders counts one.
#pragma once

#include <cstdint>

namespace engine {

void CountSynthesis();
// Pieces rendered on the calling thread since it started.
std::uint64_t SynthesisOnThisThread();

}  // namespace engine
