// What one particle effect looks like: how many particles a burst makes, how they fly, grow,
// fade and turn. Designer data (see ParticleEffects.h for the JSON form); every field has a
// default, so code sets only the fields it needs by name.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Ease.h"

namespace engine {

// Inclusive range of a per-particle random value; min == max gives that value.
struct FloatRange {
  float min = 0;
  float max = 0;
};

struct IntRange {
  int min = 0;
  int max = 0;
};

// World: particles stay where they were emitted when the system moves. Local: they follow the
// system's position (its rotation and scale are not applied).
enum class ParticleSpace { World, Local };

struct ParticleSettings {
  // Emission. A burst makes burstCount particles at once; rate adds particles per second for
  // `duration` seconds after Play (0 = until Stop).
  IntRange burstCount{10, 10};
  float rate = 0;
  float duration = 0;
  // Particles start at a random point of a box this size (world units) centred on the system.
  Vec2 area{0, 0};
  int maxParticles = 200;

  // Flight. direction in degrees (0 = right, 90 = up); spread is the full cone around it.
  FloatRange lifetime{1, 1};    // seconds
  FloatRange startSpeed{2, 2};  // world units / s
  float direction = 90;
  float spread = 360;
  // Burst particles spaced evenly across the cone (a ring) instead of at random angles.
  bool evenSpread = false;
  float gravity = 0;  // world units / s², pulls velocities down (negative lifts)
  float drag = 0;     // per second: velocities shrink by e^(-drag t)

  // Looks. A particle's size is its picture's larger side in world units; a random start size
  // goes with the matching end size (a big particle stays big).
  FloatRange startSize{0.2f, 0.2f};
  FloatRange endSize{0.2f, 0.2f};
  Ease sizeEase = Ease::Linear;
  // Colour over life, alpha included; each particle is further tinted by a random colour of the
  // palette when there is one (confetti).
  Color startColor = Color::White();
  Color endColor = Color::White();
  Ease colorEase = Ease::Linear;
  std::vector<Color> palette;
  FloatRange startRotation{0, 0};  // degrees, counter-clockwise
  FloatRange rotationSpeed{0, 0};  // degrees / s
  SpritePtr sprite;                // null: a soft round dot
  float glow = 0;                  // 0..3, brightens the picture as a sprite's glow does

  int sortingOrder = 0;
  ParticleSpace space = ParticleSpace::World;
  bool playOnAwake = false;
  // Seed of the system's own generator; 0 derives one from the object's name.
  std::uint64_t seed = 0;
};

}  // namespace engine
