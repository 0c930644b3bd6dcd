// The timer behind the daily reward: the moment from which the next reward may be claimed, on
// the device's local clock and in the save store. One per application: it survives scene
// reloads, and every query reads the store and the clock afresh, so a moved clock counts at once.
// The wait is never longer than one interval: a stored moment further ahead (a claim made while
// the clock ran far ahead, or a clock moved back) is brought back to one interval from now, and
// the wait counts down from there.
#pragma once

#include <chrono>

#include "engine/Component.h"
#include "engine/Random.h"
#include "engine/SingleInstance.h"

namespace game {

class DailyRewardController : public engine::Component,
                              public engine::SingleInstance<DailyRewardController> {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  using Duration = std::chrono::system_clock::duration;

  static constexpr const char* NextRewardTimePPK = "MRLO_NEXT_DAILY_REWARD_TIME";

  // The stored next reward time, or now when nothing is stored; at most one interval from now.
  TimePoint GetNextRewardTime() const;
  TimePoint NextRewardTime() const { return GetNextRewardTime(); }
  // Next reward time minus now; negative once the reward is overdue (held at the longest span
  // for a time far in the past).
  Duration TimeUntilReward() const;
  // Due when nothing remains (exactly zero counts as due).
  bool CanRewardNow() const;
  // Next reward one interval from now (not from the previous due moment).
  void ResetNextRewardTime();
  void StoreNextRewardTime(TimePoint time);
  // The designer's hours, minutes and seconds.
  Duration RewardInterval() const;
  // An amount from minRewardValue to maxRewardValue, both included, rounded down to a multiple
  // of 5.
  int DrawRewardAmount(engine::Random& random) const;
  static int RoundedReward(int drawn) { return drawn / kRewardStep * kRewardStep; }
  static constexpr int kRewardStep = 5;

  // Designer-set.
  int rewardIntervalHours = 6;
  int rewardIntervalMinutes = 0;
  int rewardIntervalSeconds = 0;
  int minRewardValue = 30;
  int maxRewardValue = 60;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  TimePoint Now() const;
  // The next reward time as read at `now`, brought back (and stored so) when it lies more than
  // one interval ahead.
  TimePoint NextRewardTimeAt(TimePoint now) const;
};

}  // namespace game
