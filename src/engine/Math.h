// Small value types shared by every engine module: vectors, colours, rectangles.
// World units throughout; angles in degrees (z is the in-plane rotation).
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0;
  float y = 0;

  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;

  Vec2 xy() const { return {x, y}; }
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend bool operator==(Vec3, Vec3) = default;
};

// Linear colour with straight (not premultiplied) alpha, each channel 0..1.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  static Color White() { return {1, 1, 1, 1}; }
  static Color Black() { return {0, 0, 0, 1}; }
  static Color Clear() { return {0, 0, 0, 0}; }
  // From 0xRRGGBB and an alpha.
  static Color Hex(unsigned rgb, float alpha = 1);
  friend bool operator==(Color, Color) = default;
};

// Axis-aligned rectangle; origin at its minimum corner.
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  bool Contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  friend bool operator==(Rect, Rect) = default;
};

inline float Clamp01(float t) {
  return std::clamp(t, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
inline float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}
Vec3 Lerp(Vec3 a, Vec3 b, float t);
Color Lerp(Color a, Color b, float t);
// How bright a colour looks (sRGB, alpha ignored): 0 black to 1 white, as WCAG 2 defines it.
float RelativeLuminance(Color c);
// WCAG 2 contrast ratio of two colours, 1 (the same) to 21 (black on white); order free.
float ContrastRatio(Color a, Color b);

// Rotates v by `degrees` about the z axis.
Vec2 RotateZ(Vec2 v, float degrees);

inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

}  // namespace engine
