/*
 * Ties one callback to one completion event and runs it only if no newer request has begun on that
 * event.
 */
#include "screens/RewardedRequest.h"

#include <map>

#include "engine/ClassLevel.h"

namespace game {
namespace {

// The latest request's ticket for each completion event.
engine::ClassLevel<std::map<const engine::Event<>*, unsigned long>> g_latest;

}  // namespace

void RewardedRequest::Begin(engine::Event<>& completed, std::function<void()> onComplete) {
  Drop();
  event_ = &completed;
  // If one screen takes ticket 1 and another then takes 2, the first finds 2 at completion and
  // stays silent.
  ticket_ = ++(*g_latest)[&completed];
  id_ = completed.Subscribe([this, onComplete = std::move(onComplete)] {
    // Compared before Drop(), which clears event_.
    const bool latest = event_ && (*g_latest)[event_] == ticket_;
    Drop();
    if (latest) onComplete();
  });
}

void RewardedRequest::Drop() {
  if (event_) event_->Unsubscribe(id_);
  event_ = nullptr;
  id_ = 0;
}

}  // namespace game
