// A timeline of tweens and callbacks played as one tween: items are placed one after another
// (Append), side by side (Join, Insert) or at a time, with intervals between them. The sequence
// drives its items itself, so it can loop, yoyo and restart them; its own ease (Linear unless
// set) bends the whole timeline.
//
//   auto seq = Tweens::NewSequence(app);
//   seq->Append(Tweens::MoveY(tf, 2, 0.3f))->AppendInterval(0.1f)->AppendCallback([] { ... });
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

class Sequence;
using SequencePtr = std::shared_ptr<Sequence>;

class Sequence final : public Tween {
 public:
  Sequence();

  // Building, before the sequence first plays. An added tween leaves the TweenManager: from
  // then on only this sequence plays it. It occupies its delay plus all its loops.
  SequencePtr Append(TweenPtr tween);
  // Starts with the tween added last by Append, Join or Insert.
  SequencePtr Join(TweenPtr tween);
  SequencePtr Insert(float atTime, TweenPtr tween);
  SequencePtr AppendInterval(float seconds);
  // Moves everything placed so far later by `seconds`.
  SequencePtr PrependInterval(float seconds);
  SequencePtr AppendCallback(std::function<void()> call);
  SequencePtr InsertCallback(float atTime, std::function<void()> call);

 protected:
  void Show(float position, int loop, bool fireCallbacks) override;
  void Rewind() override;
  bool RewindsBetweenLoops() const override { return true; }
  void OnKill() override;
  void ReleaseCallbacks() override;

 private:
  // A tween or a callback at a time on the timeline.
  struct Item {
    float at = 0;
    float span = 0;
    TweenPtr tween;
    // Shared, so a call can be made from a copy while the item list may change under it.
    std::shared_ptr<std::function<void()>> call;
  };

  void Place(Item item);
  SequencePtr Self();

  // Sorted by time; items at the same time keep the order they were added in.
  std::vector<Item> items_;
  float lastTweenAt_ = 0;
  // Timeline position shown last; negative before the first show of a pass, so items at 0
  // play and callbacks at 0 fire.
  float playhead_ = -1;
};

}  // namespace engine
