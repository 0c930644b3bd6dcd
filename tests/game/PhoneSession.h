// The real game on a phone of a given shape, for the layout checks: seed 1, English texts.
#pragma once

#include <ostream>

#include "app/GameSession.h"
#include "engine/Screen.h"

namespace game::testing {

struct Phone {
  const char* name;
  engine::Screen screen;
};

inline void PrintTo(const Phone& phone, std::ostream* out) {
  *out << phone.name;
}

inline SessionOptions PhoneOptions(const engine::Screen& screen) {
  SessionOptions options;
  options.seed = 1;
  options.language = "en";
  options.screen = screen;
  return options;
}

}  // namespace game::testing
