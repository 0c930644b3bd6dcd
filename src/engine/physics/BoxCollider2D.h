// A rectangle collider: `size` in the object's local units, centred at `offset`, turned and
// scaled with the object.
#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

struct BoxCollider2DDef {
  Vec2 size{1, 1};
  Vec2 offset{};
  bool isTrigger = false;
  float friction = 0.4f;
  float bounciness = 0;
};

class BoxCollider2D : public Collider2D {
 public:
  explicit BoxCollider2D(BoxCollider2DDef def = {});

  Vec2 size() const { return size_; }
  // Both sides positive; a bad size is reported and replaced by the smallest usable one.
  void SetSize(Vec2 size);
  Rect bounds() const override;

 protected:
  b2Fixture* CreateFixture(b2Body& body, const b2FixtureDef& def,
                           const ShapePose& pose) const override;
  void Reshape(b2Fixture& fixture, const ShapePose& pose) const override;

 private:
  // Half extents in world units for a given scale, never below what Box2D can handle.
  Vec2 HalfExtents(Vec2 scale) const;

  Vec2 size_;
};

}  // namespace engine
