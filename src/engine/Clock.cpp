/*
 * Reads seconds elapsed since this clock was constructed, unaffected by system time changes.
 */
#include "engine/Clock.h"

namespace engine {

double RealClock::Now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
}

}  // namespace engine
