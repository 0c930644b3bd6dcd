// The rectangle collider: a Box2D box polygon sized by the object's scale.
#include "engine/physics/BoxCollider2D.h"

#include <box2d/box2d.h>

#include <cmath>
#include <iostream>

#include "engine/GameObject.h"

namespace engine {
namespace {

// Box2D cannot handle boxes thinner than its collision slop; an object scaled to zero (say, at
// the start of a pop-in tween) gets a box this small.
constexpr float kMinHalfExtent = b2_linearSlop;

// Turns a size, an offset and a pose computed by Collider2D into a Box2D polygon. CreateFixture
// builds it once and Reshape rewrites it in place afterwards; both go through HalfExtents, so they
// agree on the smallest box. The bounds are worked out separately, from the transform alone, and
// so need no fixture.
bool IsUsableSize(Vec2 size) {
  return std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0 && size.y > 0;
}

}  // namespace

BoxCollider2D::BoxCollider2D(BoxCollider2DDef def)
    : Collider2D(def.offset, def.isTrigger, def.friction, def.bounciness), size_(def.size) {}

void BoxCollider2D::SetSize(Vec2 size) {
  // Stored first because ShapeChanged ends up in Reshape, which reads it. Without a fixture the
  // new size simply waits for CreateFixture.
  size_ = size;
  ShapeChanged();
}

Vec2 BoxCollider2D::HalfExtents(Vec2 scale) const {
  auto half = [](float side, float s) {
    const float h = side * s * 0.5f;
    // Infinity and NaN are caught before the comparison; zero and negative products are raised to
    // the minimum.
    return std::isfinite(h) ? std::max(h, kMinHalfExtent) : kMinHalfExtent;
  };
  return {half(size_.x, scale.x), half(size_.y, scale.y)};
}

Rect BoxCollider2D::bounds() const {
  const Transform& t = transform();
  const Vec3 s = t.lossyScale();
  const float angle = t.eulerAngles().z;
  // The offset is scaled with its sign before it is turned, so a mirrored object mirrors its
  // offset as well.
  const Vec2 center = t.position().xy() + RotateZ({offset().x * s.x, offset().y * s.y}, angle);
  const float hx = std::fabs(size_.x * s.x) * 0.5f;
  const float hy = std::fabs(size_.y * s.y) * 0.5f;
  const float c = std::fabs(std::cos(angle * kDegToRad));
  const float n = std::fabs(std::sin(angle * kDegToRad));
  // Half extents of the upright rectangle around the turned box. A 2 by 1 box at 90 degrees has hx
  // 1, hy 0.5, c 0 and n 1, giving ex 0.5 and ey 1: one wide, two tall.
  const float ex = hx * c + hy * n;
  const float ey = hx * n + hy * c;
  return {center.x - ex, center.y - ey, 2 * ex, 2 * ey};
}

b2Fixture* BoxCollider2D::CreateFixture(b2Body& body, const b2FixtureDef& def,
                                        const ShapePose& pose) const {
  if (!IsUsableSize(size_)) {
    std::cerr << "PHYSICS: BoxCollider2D on '" << gameObject().name() << "': size (" << size_.x
              << ", " << size_.y << ") must be positive; using the smallest box\n";
  }
  // May live on the stack, since Box2D clones the shape while creating the fixture.
  b2PolygonShape shape;
  const Vec2 h = HalfExtents(pose.scale);
  shape.SetAsBox(h.x, h.y, b2Vec2(pose.center.x, pose.center.y), pose.angle * kDegToRad);
  b2FixtureDef withShape = def;
  withShape.shape = &shape;
  return body.CreateFixture(&withShape);
}

void BoxCollider2D::Reshape(b2Fixture& fixture, const ShapePose& pose) const {
  // The cast holds because CreateFixture makes nothing but polygons. Box2D does not notice this
  // edit, so the caller has to resynchronize the body and update its mass, as ShapeChanged and
  // Refresh do.
  auto& shape = static_cast<b2PolygonShape&>(*fixture.GetShape());
  const Vec2 h = HalfExtents(pose.scale);
  shape.SetAsBox(h.x, h.y, b2Vec2(pose.center.x, pose.center.y), pose.angle * kDegToRad);
}

}  // namespace engine
