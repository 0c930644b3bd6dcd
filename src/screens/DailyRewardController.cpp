#include "screens/DailyRewardController.h"

#include "engine/Application.h"
#include "engine/LocalClock.h"
#include "engine/SaturatingTime.h"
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
  return NextRewardTimeAt(Now());
}

DailyRewardController::TimePoint DailyRewardController::NextRewardTimeAt(TimePoint now) const {
  engine::SaveStore& store = app().saveStore();
  const TimePoint stored = store.LoadDateTime(NextRewardTimePPK, now);
  const TimePoint latest = engine::SaturatingAdvance(now, RewardInterval());
  if (stored <= latest) return stored;
  store.SaveDateTime(NextRewardTimePPK, latest);
  return latest;
}

DailyRewardController::Duration DailyRewardController::TimeUntilReward() const {
  // One reading of the clock for both sides, so a fresh installation reads exactly zero.
  const TimePoint now = Now();
  return engine::SaturatingDifference(NextRewardTimeAt(now), now);
}

bool DailyRewardController::CanRewardNow() const {
  return TimeUntilReward() <= Duration::zero();
}

DailyRewardController::Duration DailyRewardController::RewardInterval() const {
  const auto interval = std::chrono::hours(rewardIntervalHours) +
                        std::chrono::minutes(rewardIntervalMinutes) +
                        std::chrono::seconds(rewardIntervalSeconds);
  return std::chrono::duration_cast<Duration>(interval);
}

void DailyRewardController::ResetNextRewardTime() {
  StoreNextRewardTime(engine::SaturatingAdvance(Now(), RewardInterval()));
}

void DailyRewardController::StoreNextRewardTime(TimePoint time) {
  app().saveStore().SaveDateTime(NextRewardTimePPK, time);
}

int DailyRewardController::DrawRewardAmount(engine::Random& random) const {
  // Range(int) leaves out its upper bound: + 1 lets the largest amount come out.
  return RoundedReward(random.Range(minRewardValue, maxRewardValue + 1));
}

}  // namespace game
