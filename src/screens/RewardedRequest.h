// One screen's wait for a rewarded ad's completion event. The subscription is taken just before
// the request and held by id; it is dropped when the completion arrives, when the screen asks
// again and when the owner says so (on close or destruction). Requests of one event are
// numbered application-wide: a completion answers only the latest request, so a subscription
// left behind by a skipped ad can never act on a later ad that another screen asked for.
#pragma once

#include <functional>

#include "engine/Event.h"

namespace game {

class RewardedRequest {
 public:
  RewardedRequest() = default;
  RewardedRequest(const RewardedRequest&) = delete;
  RewardedRequest& operator=(const RewardedRequest&) = delete;
  ~RewardedRequest() { Drop(); }

  // Subscribes `onComplete` to `completed` in place of any earlier wait; call right before the
  // request. It runs at most once, for this request alone.
  void Begin(engine::Event<>& completed, std::function<void()> onComplete);
  void Drop();
  bool IsWaiting() const { return event_ != nullptr; }

 private:
  engine::Event<>* event_ = nullptr;
  engine::SubscriptionId id_ = 0;
  unsigned long ticket_ = 0;
};

}  // namespace game
