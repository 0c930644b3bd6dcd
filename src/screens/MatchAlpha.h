// Keeps a caption as opaque as the badge it is printed on: every frame its object's text label
// takes the alpha of `source`, so a caption on an image that fades in fades in with it.
#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Image;
}

namespace game {

class MatchAlpha : public engine::Component {
 public:
  // Designer-set.
  engine::Ref<engine::Image> source;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace game
