/*
 * Keeps one stored moment, the next reward time, and compares it with the local clock to tell
 * whether a reward is due. Claiming is left to the callers, in this order: ask CanRewardNow(),
 * draw an amount, reset the time.
 */
#include "screens/DailyRewardController.h"

#include "engine/Application.h"
#include "engine/LocalClock.h"
#include "engine/SaveStore.h"

namespace game {

void DailyRewardController::Awake() {
  if (!ClaimInstance(this)) return;
  app().KeepAcrossLoads(gameObject());
}

void DailyRewardController::OnDestroy() {
  ReleaseInstance(this);
}

DailyRewardController::TimePoint DailyRewardController::Now() const {
  return app().localClock().Now();
}

DailyRewardController::TimePoint DailyRewardController::GetNextRewardTime() const {
  // The default is the current time, so with nothing stored a reward is due at once.
  return app().saveStore().LoadDateTime(NextRewardTimePPK, Now());
}

DailyRewardController::Duration DailyRewardController::TimeUntilReward() const {
  // One reading of the clock for both sides, so a fresh installation reads exactly zero.
  const TimePoint now = Now();
  return app().saveStore().LoadDateTime(NextRewardTimePPK, now) - now;
}

bool DailyRewardController::CanRewardNow() const {
  return TimeUntilReward() <= Duration::zero();
}

void DailyRewardController::ResetNextRewardTime() {
  // The parts add up in seconds and are then cast to the clock's own tick: 6 h, 0 min and 0 s make
  // 21600 s.
  const auto interval = std::chrono::hours(rewardIntervalHours) +
                        std::chrono::minutes(rewardIntervalMinutes) +
                        std::chrono::seconds(rewardIntervalSeconds);
  StoreNextRewardTime(Now() + std::chrono::duration_cast<Duration>(interval));
}

void DailyRewardController::StoreNextRewardTime(TimePoint time) {
  app().saveStore().SaveDateTime(NextRewardTimePPK, time);
}

int DailyRewardController::DrawRewardAmount(engine::Random& random) const {
  // Range(int) leaves out its upper bound: + 1 lets the largest amount come out.
  return RoundedReward(random.Range(minRewardValue, maxRewardValue + 1));
}

}  // namespace game
