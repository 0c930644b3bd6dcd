// The class-level "new value" events of the score and coin managers. Each starts with one empty
// handler already attached, so raising it never finds it empty.
#pragma once

#include "engine/ClassLevel.h"
#include "engine/Event.h"

namespace game {

using ValueEvent = engine::ClassLevel<engine::Event<int>>;

inline engine::Event<int> EventWithEmptyHandler() {
  engine::Event<int> e;
  e.Subscribe([](int) {});
  return e;
}

}  // namespace game
