// A panel that answers the back key while it is shown. The key goes to one panel only, the one
// drawn on top: of the shown targets, the one whose canvas (or place inside a canvas) is drawn
// last. A target sits on a canvas's object, above it (a panel whose canvas is a child) or on an
// object inside it (a panel drawn within a screen's canvas).
#pragma once

#include <functional>

#include "engine/Component.h"

namespace engine {

class Application;

class BackTarget final : public Component {
 public:
  // What one press of the key does now: close the panel, finish what it is busy with, or nothing
  // (the press is still the panel's: nothing under it gets it).
  std::function<void()> onBack;
};

// The enabled target of an active object drawn on top, or null when no panel is shown.
BackTarget* TopBackTarget(const Application& app);

}  // namespace engine
