#include "screens/RewardUIController.h"

#include <string>

#include "engine/Application.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "scenery/SoundManager.h"

namespace game {
namespace {

constexpr double kShakeSeconds = 2;
constexpr float kShakeStep = 0.07f;
constexpr float kShakeAngle = 10;
constexpr float kShakeScaleMin = 0.9f;
constexpr float kShakeScaleMax = 1.3f;
// The swell stops at 0.15 s of a 0.2 s ramp: three quarters of the way to 20 times.
constexpr double kSwellSeconds = 0.15;
constexpr float kSwellRamp = 0.2f;
constexpr engine::Vec3 kSwellTarget{20, 20, 20};
constexpr float kCountStep = 0.03f;
constexpr float kCreditPause = 0.2f;
constexpr float kCongratsSeconds = 3;

}  // namespace

void RewardUIController::Reward(int rewardValue) {
  if (isRewarding) return;
  // The coins are the player's from the start: stored now, shown when the count-up ends.
  if (rewardValue > 0) owed_.Store(rewardValue);
  rewardValue_ = rewardValue;
  counted_ = false;
  routine_ = StartRoutine(CRReward(rewardValue));
}

void RewardUIController::Close() {
  gameObject().SetActive(false);
}

void RewardUIController::Back() {
  if (!isRewarding || counted_) {
    Close();
    return;
  }
  StopRoutine(routine_);
  isRewarding = false;
  if (engine::GameObject* box = animatedGiftBox.get()) box->SetActive(false);
  engine::SetActiveIfAlive(reward, true);
  ShowRewarded();
  ShowCongratulation();
}

void RewardUIController::ShowRewarded() {
  engine::Text* text = rewardText.get();
  if (text && rewardValue_ > 0) text->text = std::to_string(rewardValue_);
  owed_.Show();
  counted_ = true;
}

void RewardUIController::ShowCongratulation() {
  engine::SetActiveIfAlive(congratsText, true);
  engine::SetActiveIfAlive(sunburst, true);
  if (engine::GameObject* shown = reward.get()) {
    if (auto* animator = shown->GetComponent<engine::Animator>()) animator->SetTrigger("Reward");
  }
}

// Deactivation ends the routine, so neither the flag nor the coins still to show outlive it.
void RewardUIController::OnDisable() {
  isRewarding = false;
  owed_.Show();
}

engine::Routine RewardUIController::CRReward(int rewardValue) {
  isRewarding = true;
  engine::SetActiveIfAlive(congratsText, false);
  engine::SetActiveIfAlive(reward, false);
  engine::SetActiveIfAlive(sunburst, false);
  engine::SetActiveIfAlive(animatedGiftBox, true);
  engine::Random& random = app().random();

  double start = app().time().time();
  while (app().time().time() - start < kShakeSeconds) {
    if (engine::GameObject* box = animatedGiftBox.get()) {
      box->transform().SetLocalEulerAngles({0, 0, random.Range(-kShakeAngle, kShakeAngle)});
      const float x = random.Range(kShakeScaleMin, kShakeScaleMax);
      const float y = random.Range(kShakeScaleMin, kShakeScaleMax);
      const float z = random.Range(kShakeScaleMin, kShakeScaleMax);
      box->transform().SetLocalScale({x, y, z});
    }
    co_await engine::WaitSeconds{kShakeStep};
  }

  start = app().time().time();
  const engine::Vec3 from =
      animatedGiftBox ? animatedGiftBox->transform().localScale() : engine::Vec3{1, 1, 1};
  while (app().time().time() - start < kSwellSeconds) {
    const float t = static_cast<float>(app().time().time() - start) / kSwellRamp;
    if (engine::GameObject* box = animatedGiftBox.get()) {
      box->transform().SetLocalScale(engine::Lerp(from, kSwellTarget, t));
    }
    co_await engine::NextFrame{};
  }

  engine::SetActiveIfAlive(animatedGiftBox, false);
  engine::SetActiveIfAlive(reward, true);
  for (int i = 1; i <= rewardValue; ++i) {
    if (engine::Text* text = rewardText.get()) text->text = std::to_string(i);
    PlayEffect(&SoundManager::tick);
    co_await engine::WaitSeconds{kCountStep};
  }

  ShowRewarded();
  co_await engine::WaitSeconds{kCreditPause};

  ShowCongratulation();
  co_await engine::WaitSeconds{kCongratsSeconds};
  isRewarding = false;
}

}  // namespace game
