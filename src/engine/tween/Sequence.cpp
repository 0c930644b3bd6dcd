// Sequence playback: sweeps the timeline from the last shown position to the new one, driving
// every tween the sweep touches and firing the callbacks it crosses, in timeline order going
// forwards and in reverse order going backwards (yoyo).
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <cassert>

namespace engine {

Sequence::Sequence() {
  ease_ = Ease::Linear;
}

SequencePtr Sequence::Self() {
  return std::static_pointer_cast<Sequence>(shared_from_this());
}

void Sequence::Place(Item item) {
  SetDuration(std::max(Duration(), item.at + item.span));
  const auto at = std::upper_bound(items_.begin(), items_.end(), item.at,
                                   [](float t, const Item& i) { return t < i.at; });
  items_.insert(at, std::move(item));
}

SequencePtr Sequence::Insert(float atTime, TweenPtr tween) {
  assert(tween && tween.get() != this && !tween->nested_ && "a tween belongs to one sequence");
  if (!tween || tween.get() == this || tween->nested_) return Self();
  tween->nested_ = true;
  lastTweenAt_ = std::max(0.0f, atTime);
  const float span = tween->Span();
  Place({lastTweenAt_, span, std::move(tween), nullptr});
  return Self();
}

SequencePtr Sequence::Append(TweenPtr tween) {
  return Insert(Duration(), std::move(tween));
}

SequencePtr Sequence::Join(TweenPtr tween) {
  return Insert(lastTweenAt_, std::move(tween));
}

SequencePtr Sequence::AppendInterval(float seconds) {
  SetDuration(Duration() + std::max(0.0f, seconds));
  return Self();
}

SequencePtr Sequence::PrependInterval(float seconds) {
  seconds = std::max(0.0f, seconds);
  for (Item& item : items_) item.at += seconds;
  lastTweenAt_ += seconds;
  SetDuration(Duration() + seconds);
  return Self();
}

SequencePtr Sequence::AppendCallback(std::function<void()> call) {
  return InsertCallback(Duration(), std::move(call));
}

SequencePtr Sequence::InsertCallback(float atTime, std::function<void()> call) {
  if (call) {
    Place({std::max(0.0f, atTime), 0, nullptr,
           std::make_shared<std::function<void()>>(std::move(call))});
  }
  return Self();
}

void Sequence::Show(float position, int, bool fireCallbacks) {
  const float from = playhead_;
  const float to = std::clamp(position, 0.0f, Duration());  // overshooting eases stay inside
  playhead_ = to;
  const std::uint32_t epoch = epoch_;
  // The index is re-checked each step: a callback may add items or kill the sequence.
  if (to >= from) {
    for (size_t i = 0; i < items_.size() && epoch_ == epoch; ++i) {
      const Item& item = items_[i];
      if (item.tween) {
        if (item.at <= to + kTimeEpsilon && item.at + item.span > from + kTimeEpsilon) {
          TweenPtr tween = item.tween;
          tween->DriveTo(std::clamp(to - item.at, 0.0f, item.span), fireCallbacks);
        }
      } else if (fireCallbacks) {
        const float key = item.at - kTimeEpsilon;
        if (from < key && key <= to) {
          const auto call = item.call;
          (*call)();
        }
      }
    }
    return;
  }
  for (size_t i = items_.size(); i-- > 0 && epoch_ == epoch;) {
    if (i >= items_.size()) continue;
    const Item& item = items_[i];
    if (item.tween) {
      if (item.at + kTimeEpsilon < from && item.at + item.span > to + kTimeEpsilon) {
        TweenPtr tween = item.tween;
        tween->DriveTo(std::clamp(to - item.at, 0.0f, item.span), fireCallbacks);
      }
    } else if (fireCallbacks) {
      const float key = item.at + kTimeEpsilon;
      if (to <= key && key < from) {
        const auto call = item.call;
        (*call)();
      }
    }
  }
}

void Sequence::Rewind() {
  if (playhead_ >= 0) {
    // Latest first, so where items share a target the earliest start value is written last.
    for (size_t i = items_.size(); i-- > 0;) {
      if (items_[i].tween) items_[i].tween->ResetToStart();
    }
  }
  playhead_ = -1;
}

void Sequence::OnKill() {
  for (const Item& item : items_) {
    if (item.tween) item.tween->Kill();
  }
}

void Sequence::ReleaseCallbacks() {
  Tween::ReleaseCallbacks();
  for (const Item& item : items_) {
    if (item.tween) item.tween->ReleaseCallbacks();
  }
  items_.clear();
}

}  // namespace engine
