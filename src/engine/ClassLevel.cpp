/*
 * Holds the counter whose every bump makes ClassLevel values rebuild on their next access.
 */
#include "engine/ClassLevel.h"

namespace engine {
namespace {
unsigned g_generation = 0;
}

unsigned ApplicationGeneration() {
  return g_generation;
}
void BeginApplicationGeneration() {
  ++g_generation;
}

}  // namespace engine
