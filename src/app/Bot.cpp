#include "app/Bot.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "play/BlockManager.h"
#include "play/BlockMovement.h"
#include "play/CharaCtr.h"
#include "play/PlayerController.h"

namespace game {
namespace {

struct Scene {
  CharaCtr* chara = nullptr;
  BlockProperties* incoming = nullptr;
  float charaHalfWidth = 0;
};

Scene Look(engine::Application& app) {
  Scene s;
  const PlayerController* player = app.FindComponent<PlayerController>();
  s.chara = player ? player->Chara() : nullptr;
  BlockManager* blocks = BlockManager::Instance();
  if (!s.chara || !blocks) return s;
  for (const auto& ref : blocks->MovingBlockList) {
    BlockProperties* b = ref.get();
    if (b && b->GetBlockMovement()->ShouldMove()) {
      s.incoming = b;
      break;
    }
  }
  if (const auto* box = s.chara->gameObject().GetComponent<engine::BoxCollider2D>()) {
    s.charaHalfWidth = box->size().x / 2;
  }
  return s;
}

class PerfectBot final : public Bot {
 public:
  using Bot::Bot;

 protected:
  bool WantsJump(const Approach& a) override {
    // Off the top block before the block's edge arrives, and down on it only after it stopped.
    const float takeOff = kTakeOffDelay;
    return a.toEdge >= takeOff + a.jump.above && a.toCentre <= takeOff + a.jump.back - kMargin;
  }

 private:
  static constexpr float kMargin = 0.03f;
};

// A person who means to jump kAimLead seconds before the block reaches them, reacts kReaction
// seconds late, and misses their moment by a different amount for every block (normal, sd
// kTimingNoise).
class CasualBot final : public Bot {
 public:
  using Bot::Bot;

 protected:
  bool WantsJump(const Approach& a) override {
    if (!planned_) {
      plan_ = kAimLead - kReaction + Gaussian(random()) * kTimingNoise;
      planned_ = true;
    }
    if (a.toEdge > plan_) return false;
    planned_ = false;
    return true;
  }

 private:
  static constexpr float kAimLead = 0.55f;      // seconds before contact the player aims for
  static constexpr float kReaction = 0.22f;     // a person's visual reaction time
  static constexpr float kTimingNoise = 0.11f;  // spread of the moment, block to block

  static float Gaussian(engine::Random& random) {
    // Box-Muller from two uniform draws; (0, 1] avoids log(0).
    const float u1 = std::max(random.Value(), 1e-7f);
    const float u2 = random.Value();
    return std::sqrt(-2 * std::log(u1)) * std::cos(6.2831853f * u2);
  }

  bool planned_ = false;
  float plan_ = 0;
};

}  // namespace

JumpWindow JumpWindowFor(float jumpForce, float mass, float gravity, float blockHeight) {
  const float v = jumpForce / mass;
  const float root = std::sqrt(std::max(0.0f, v * v - 2 * gravity * blockHeight));
  return {(v - root) / gravity, (v + root) / gravity};
}

std::optional<BlockApproach> ApproachNow(engine::Application& app) {
  const Scene s = Look(app);
  if (!s.chara || !s.incoming) return std::nullopt;
  const BlockMovement& mover = *s.incoming->GetBlockMovement();
  const float distance = std::fabs(s.incoming->transform().position().x);
  const float edge = s.incoming->getWidth() / 2 + s.charaHalfWidth;
  BlockApproach a;
  if (const engine::Rigidbody2D* rb = s.chara->_rb.get()) {
    const float gravity = -app.physics().gravity().y * rb->gravityScale();
    a.jump = JumpWindowFor(s.chara->jumpForce, rb->mass(), gravity, s.incoming->getHeight());
  }
  a.toCentre = distance / mover.speed;
  a.toEdge = (distance - edge) / mover.speed;
  return a;
}

void Bot::BeforeFrame(engine::Application& app) {
  engine::Input& input = app.input();
  if (!released_) {
    input.KeyUp(engine::Key::Space);
    released_ = true;
  }
  if (!PlayerController::isPlay()) return;
  const PlayerController* player = app.FindComponent<PlayerController>();
  const CharaCtr* chara = player ? player->Chara() : nullptr;
  if (!chara || !chara->isGround()) return;
  const std::optional<BlockApproach> a = ApproachNow(app);
  if (!a || a->toEdge < 0) return;  // nothing coming, or already beside the character
  if (WantsJump(*a)) {
    input.KeyDown(engine::Key::Space);
    released_ = false;
  }
}

std::unique_ptr<Bot> MakeBot(const std::string& name, unsigned long long seed) {
  if (name == "perfect") return std::make_unique<PerfectBot>(seed);
  if (name == "casual") return std::make_unique<CasualBot>(seed);
  return nullptr;
}

}  // namespace game
