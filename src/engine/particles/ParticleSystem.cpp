// Emission and simulation of particles: semi-implicit Euler steps of gravity and drag, sizes and
// colours from the settings' curves over each particle's life.
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

#include "engine/Application.h"
#include "engine/ClassLevel.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {
namespace {

// Play emits a burst and arms the rate emission; Update then ages and moves the living particles,
// drops the expired ones and emits those the rate owes. Both paths end in Emit, which rolls a
// particle's random values once and stores them in it. Refresh derives the current size and colour
// from those values and the age, so a particle is ready to draw from the moment it is added.
std::atomic<std::uint64_t> gNextCreationOrder{0};

// FNV-1a: the same seed for the same name on every platform (std::hash makes no such promise).
std::uint64_t HashName(const std::string& name) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char c : name) {
    // Whether plain char is signed differs between platforms; the cast makes bytes above 127 hash
    // alike on all of them.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

float Pick(Random& random, FloatRange range) {
  return random.Range(range.min, range.max);
}

Color Multiply(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

ParticleSystem::ParticleSystem() : creationOrder_(gNextCreationOrder++) {}

void ParticleSystem::Awake() {
  if (settings.playOnAwake) Play();
}

// Runs at the first Play, not in the constructor, because it needs the settings and the object's
// name. A seed changed after that has no effect, and later Plays continue the same random
// sequence.
void ParticleSystem::SeedOnce() {
  if (seeded_) return;
  seeded_ = true;
  const std::uint64_t seed = settings.seed != 0 ? settings.seed : HashName(gameObject().name());
  random_.Seed(seed);
}

void ParticleSystem::Play() {
  SeedOnce();
  const IntRange count = settings.burstCount;
  // Random::Range(int) leaves out its upper bound; the settings' range includes it.
  Emit(count.max > count.min ? random_.Range(count.min, count.max + 1) : count.min, true);
  // With a rate of 0 a played burst leaves this false while its particles still live; IsAlive
  // tells about those.
  playing_ = settings.rate > 0;
  emitTime_ = 0;
  emitCarry_ = 0;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count, bool burst) {
  // Cut to the free places before the ring is laid out, so a shortened burst is still evenly
  // spaced. The result is negative when maxParticles was lowered below the living count, hence the
  // <= 0 test.
  count = std::min(count, settings.maxParticles - ParticleCount());
  if (count <= 0) return;
  const ParticleSettings& s = settings;
  const Vec2 origin = s.space == ParticleSpace::World ? transform().position().xy() : Vec2{};
  const bool fullCircle = s.spread >= 360;
  // Evenly spaced rings turn by a random part of one step, so repeated rings differ.
  const float ringOffset = random_.Value();
  for (int i = 0; i < count; ++i) {
    Particle p;
    p.position =
        origin + Vec2{(random_.Value() - 0.5f) * s.area.x, (random_.Value() - 0.5f) * s.area.y};
    float fraction = random_.Value();
    if (burst && s.evenSpread && fullCircle) {
      // Divided by count, since 0 and 1 are the same direction on a full circle. Four particles
      // with ringOffset 0.5 get 0.125, 0.375, 0.625 and 0.875: with direction 90, that is -45, 45,
      // 135 and 225 degrees.
      fraction = (static_cast<float>(i) + ringOffset) / static_cast<float>(count);
    } else if (burst && s.evenSpread) {
      // An open cone has two distinct edges, so the first and last particle sit on them: direction
      // 90, spread 60 and three particles give 60, 90 and 120 degrees. A lone particle flies down
      // the middle.
      fraction = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.5f;
    }
    const float degrees = s.direction + (fraction - 0.5f) * std::min(s.spread, 360.0f);
    const float speed = Pick(random_, s.startSpeed);
    p.velocity = RotateZ({speed, 0}, degrees);
    p.lifetime = Pick(random_, s.lifetime);
    // One roll serves both ranges, which is what pairs a large start with a large end.
    const float sizeAt = random_.Value();
    p.startSize = Lerp(s.startSize.min, s.startSize.max, sizeAt);
    p.endSize = Lerp(s.endSize.min, s.endSize.max, sizeAt);
    p.rotation = Pick(random_, s.startRotation);
    p.rotationSpeed = Pick(random_, s.rotationSpeed);
    if (!s.palette.empty())
      p.tint =
          s.palette[static_cast<std::size_t>(random_.Range(0, static_cast<int>(s.palette.size())))];
    Refresh(p);
    particles_.push_back(p);
  }
}

void ParticleSystem::Refresh(Particle& p) const {
  // A lifetime of 0 counts as fully lived, which avoids the division and shows the end look until
  // the next Update removes the particle.
  const float life = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1;
  p.size = Lerp(p.startSize, p.endSize, Evaluate(settings.sizeEase, life));
  p.color = Multiply(
      Lerp(settings.startColor, settings.endColor, Evaluate(settings.colorEase, life)), p.tint);
}

void ParticleSystem::Update() {
  const float dt = app().time().deltaTime();
  // Written as a negation so that a NaN step is refused too.
  if (!(dt > 0)) return;  // a time scale of 0 freezes the effect

  // The exponential makes the damping independent of frame rate: two steps of dt / 2 shrink a
  // velocity as much as one of dt.
  const float damping = std::exp(-settings.drag * dt);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity.y -= settings.gravity * dt;
    p.velocity = p.velocity * damping;
    p.position = p.position + p.velocity * dt;
    p.rotation += p.rotationSpeed * dt;
    Refresh(p);
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

  // Comes after the movement, so new particles are first drawn where they were emitted and start
  // ageing in the next frame.
  if (playing_) {
    emitTime_ += dt;
    emitCarry_ += settings.rate * dt;
    // Only whole particles can be emitted; the rest is carried over. At rate 30 and dt 0.025 the
    // carry is 0.75 and nothing is due, then 1.5: one is emitted and 0.5 stays.
    const int due = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(due);
    Emit(due, false);
    if (settings.duration > 0 && emitTime_ >= settings.duration) playing_ = false;
  }
}

Vec2 ParticleSystem::WorldPosition(const Particle& p) const {
  if (settings.space == ParticleSpace::World) return p.position;
  return transform().position().xy() + p.position;
}

SpritePtr ParticleSystem::DrawnSprite() const {
  return settings.sprite ? settings.sprite : DefaultParticleSprite();
}

bool ParticleSystem::IsVisible() const {
  return !particles_.empty() && enabled() && gameObject().IsActiveInHierarchy();
}

namespace {
ClassLevel<SpritePtr> defaultSprite;
}  // namespace

SpritePtr DefaultParticleSprite() {
  return *defaultSprite;
}

void SetDefaultParticleSprite(SpritePtr sprite) {
  defaultSprite = std::move(sprite);
}

}  // namespace engine
