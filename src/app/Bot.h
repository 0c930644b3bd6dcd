// Bots that tap for the player, for scripted runs and the simulator. A bot looks at the scene
// before each frame (the next block to land on, its speed, the character) and presses Space
// when it decides to jump.
//
//   perfect  predicts the jump and the block, and jumps so the block comes to rest at the centre
//            (or within the snap range) just before the character comes down on it.
//   casual   plays like a person: it watches the incoming block and means to jump a moment
//            before it reaches the character, but its moment varies from block to block (timing
//            noise) and it reacts late (reaction delay).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Random.h"

namespace engine {
class Application;
}  // namespace engine

namespace game {

// The jump as the bot knows it: when the feet rise above one block height after the take-off,
// and when they come back down to it.
struct JumpWindow {
  float above = 0;
  float back = 0;
};
JumpWindow JumpWindowFor(float jumpForce, float mass, float gravity, float blockHeight);

// The block sliding in, seen from the character now, in seconds at its speed.
struct BlockApproach {
  float toEdge = -1;    // until the block's edge reaches the character
  float toCentre = -1;  // until the block would stop at the centre line
  JumpWindow jump;      // the jump as it stands, over this block's height
};
// The approach of the oldest block still sliding, or none when no block slides in or there is
// no character.
std::optional<BlockApproach> ApproachNow(engine::Application& app);
// Until a jump asked for now lifts off: the next physics step, half a frame on average.
inline constexpr float kTakeOffDelay = 1.0f / 120;

class Bot {
 public:
  // The bot's own generator, so its noise leaves the game's random sequence alone.
  explicit Bot(unsigned long long seed) : random_(seed) {}
  virtual ~Bot() = default;
  // Called before every frame; may press or release Space through app.input().
  void BeforeFrame(engine::Application& app);

 protected:
  using Approach = BlockApproach;
  // Whether to jump now, given the approach of the incoming block.
  virtual bool WantsJump(const Approach& approach) = 0;
  engine::Random& random() { return random_; }

 private:
  engine::Random random_;
  bool released_ = true;
};

// "perfect" or "casual"; null for an unknown name. `seed` drives the casual bot's noise.
std::unique_ptr<Bot> MakeBot(const std::string& name, unsigned long long seed);

}  // namespace game
