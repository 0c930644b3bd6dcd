// A particle effect on a scene object: Play emits a burst at the object's position, Update moves
// the particles with the scaled frame time, and the Renderer draws them in world space among
// the sprites by sortingOrder. Randomness comes from the system's own generator, so effects never
// change the application's random sequence (scripted runs stay the same with or without them).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/particles/ParticleSettings.h"

namespace engine {

struct Particle {
  Vec2 position;  // world space, or relative to the system in local space
  Vec2 velocity;  // world units / s
  float age = 0;  // seconds
  float lifetime = 1;
  float startSize = 0;
  float endSize = 0;
  float rotation = 0;  // degrees, counter-clockwise
  float rotationSpeed = 0;
  Color tint = Color::White();  // the palette colour, white without a palette
  // Current looks from the settings' curves, kept up to date by every step.
  float size = 0;
  Color color = Color::White();
};

class ParticleSystem : public Component {
 public:
  ParticleSystem();

  // Emits a burst now at the system's world position and starts the rate emission; calling it
  // again while particles live adds another burst.
  void Play();
  // Ends the emission; `clear` also removes the living particles.
  void Stop(bool clear);
  bool IsPlaying() const { return playing_; }
  // Whether any particle lives.
  bool IsAlive() const { return !particles_.empty(); }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  Vec2 WorldPosition(const Particle& p) const;
  // The picture particles are drawn with: the settings' sprite or the soft dot (null when even
  // the dot cannot be read; the renderer then draws squares).
  SpritePtr DrawnSprite() const;
  // Whether it is drawn: particles, an enabled component on an object active in the hierarchy.
  bool IsVisible() const;
  // Increases with every system made; breaks ties of sortingOrder among systems.
  std::uint64_t creationOrder() const { return creationOrder_; }

  ParticleSettings settings;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void SeedOnce();
  void Emit(int count, bool burst);
  void Refresh(Particle& p) const;

  std::vector<Particle> particles_;
  Random random_;
  bool seeded_ = false;
  bool playing_ = false;
  float emitTime_ = 0;   // seconds since Play, for the rate emission
  float emitCarry_ = 0;  // fraction of a particle owed by the rate emission
  std::uint64_t creationOrder_;
};

// The picture of particles whose settings name none, set by the game for each application; null
// (particles drawn as squares) until then.
SpritePtr DefaultParticleSprite();
void SetDefaultParticleSprite(SpritePtr sprite);

}  // namespace engine
