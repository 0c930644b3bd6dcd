// Per-frame advance of the top-level tweens. The list is never resized while it is walked;
// additions wait in `incoming_` and removals happen once the walk is over, so no callback can
// invalidate it.
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/Application.h"

namespace engine {

TweenManager::TweenManager(Application& app) : app_(app) {}

TweenManager::~TweenManager() {
  // Callbacks may hold TweenPtrs (even to their own tween); dropping them breaks such cycles.
  for (auto* list : {&tweens_, &incoming_}) {
    for (const TweenPtr& t : *list) t->ReleaseCallbacks();
  }
}

void TweenManager::Update(float scaledDt, float unscaledDt) {
  updating_ = true;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Tween& t = *tweens_[i];
    if (!t.killed_ && !t.nested_) t.Advance(t.ignoreTimeScale_ ? unscaledDt : scaledDt);
  }
  updating_ = false;
  lastUpdatedFrame_ = app_.time().frameCount();
  DropFinished();
  if (!incoming_.empty()) {
    for (TweenPtr& t : incoming_) tweens_.push_back(std::move(t));
    incoming_.clear();
  }
}

void TweenManager::DropFinished() {
  std::erase_if(tweens_, [](const TweenPtr& t) {
    if (t->nested_) return true;  // its sequence holds it now
    if (!t->killed_) return false;
    t->ReleaseCallbacks();
    return true;
  });
}

void TweenManager::Add(TweenPtr tween) {
  if (!tween || tween->nested_) return;
  // Inside a frame whose update is still to come, the frame's time was spent before the tween
  // existed: it waits for the next frame.
  const bool insideFrame = updating_ || app_.time().frameCount() > lastUpdatedFrame_;
  (insideFrame ? incoming_ : tweens_).push_back(std::move(tween));
}

void TweenManager::KillAll() {
  // Index loops: killing runs no user code, but stay safe if it ever does.
  for (auto* list : {&tweens_, &incoming_}) {
    for (size_t i = 0; i < list->size(); ++i) {
      Tween& t = *(*list)[i];
      if (!t.nested_) t.Kill();
    }
  }
}

std::size_t TweenManager::ActiveCount() const {
  std::size_t count = 0;
  for (const auto* list : {&tweens_, &incoming_}) {
    for (const TweenPtr& t : *list) {
      if (!t->nested_ && t->IsActive()) ++count;
    }
  }
  return count;
}

}  // namespace engine
