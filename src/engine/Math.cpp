/*
 * Colour and vector arithmetic that works channel by channel or axis by axis; the contrast ratio
 * builds on the luminance of both colours.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Color Color::Hex(unsigned rgb, float alpha) {
  // 0xFF8000 gives red 255/255 = 1, green 128/255 ≈ 0.502 and blue 0.
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
          alpha};
}

float RelativeLuminance(Color c) {
  auto linear = [](float v) {
    v = Clamp01(v);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float ContrastRatio(Color a, Color b) {
  const float la = RelativeLuminance(a);
  const float lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// `t` is not clamped: 1.5 goes half the distance beyond `b`.
Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return {LerpUnclamped(a.x, b.x, t), LerpUnclamped(a.y, b.y, t), LerpUnclamped(a.z, b.z, t)};
}

Color Lerp(Color a, Color b, float t) {
  return {LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
          LerpUnclamped(a.a, b.a, t)};
}

Vec2 RotateZ(Vec2 v, float degrees) {
  // Unrotated vectors come back exactly, without trigonometry. Positive angles turn x towards y:
  // (1, 0) by 90 becomes about (0, 1).
  if (degrees == 0) return v;
  const float c = std::cos(degrees * kDegToRad);
  const float s = std::sin(degrees * kDegToRad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace engine
