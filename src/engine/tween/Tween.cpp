// Timing of a tween: delay, loops, yoyo, ease, completion, and the links that end it.
#include "engine/tween/Tween.h"

#include <algorithm>
#include <limits>

#include "engine/GameObject.h"

namespace engine {
namespace {

// Keeps a tween's clock and turns it into positions to show. Advance adds frame time for top-level
// tweens, while DriveTo (for a parent sequence) and Goto jump to an absolute time through MoveTo.
// These paths and Complete meet in ShowAt, which applies yoyo and ease, calls Show and then
// OnUpdate; Finish follows at the end. User callbacks can run inside ShowAt and Finish, so code
// that continues after them first compares epoch_ with the value saved before the call.
bool IsAlive(const Ref<GameObject>& ref) {
  const GameObject* object = ref.get();
  return object && !object->IsDestroyRequested();
}

}  // namespace

Tween::Tween(float duration) : duration_(std::max(0.0f, duration)) {}

Tween::~Tween() = default;

TweenPtr Tween::SetEase(Ease ease) {
  ease_ = ease;
  return shared_from_this();
}

TweenPtr Tween::SetLoops(int loops, LoopType type) {
  // Any negative count becomes -1, the endless marker, and 0 becomes one pass.
  loops_ = loops < 0 ? -1 : std::max(1, loops);
  loopType_ = type;
  return shared_from_this();
}

TweenPtr Tween::SetRelative(bool relative) {
  relative_ = relative;
  return shared_from_this();
}

TweenPtr Tween::SetAutoKill(bool autoKill) {
  autoKill_ = autoKill;
  return shared_from_this();
}

TweenPtr Tween::SetUpdate(bool ignoreTimeScale) {
  ignoreTimeScale_ = ignoreTimeScale;
  return shared_from_this();
}

TweenPtr Tween::SetDelay(float seconds) {
  delay_ = std::max(0.0f, seconds);
  if (!started_) delayLeft_ = delay_;
  return shared_from_this();
}

TweenPtr Tween::SetLink(GameObject& object) {
  link_ = Ref<GameObject>(&object);
  // The flag tells a tween that was never linked from one whose object is gone; the reference
  // alone is empty in both cases.
  hasLink_ = true;
  return shared_from_this();
}

TweenPtr Tween::OnComplete(std::function<void()> call) {
  onComplete_ = std::move(call);
  return shared_from_this();
}

TweenPtr Tween::OnUpdate(std::function<void()> call) {
  onUpdate_ = std::move(call);
  return shared_from_this();
}

void Tween::SetTarget(GameObject& object) {
  target_ = Ref<GameObject>(&object);
  hasTarget_ = true;
}

void Tween::Show(float, int, bool) {}

void Tween::ReleaseCallbacks() {
  onComplete_ = nullptr;
  onUpdate_ = nullptr;
}

void Tween::Play() {
  if (!killed_ && !complete_) playing_ = true;
}

void Tween::Pause() {
  playing_ = false;
}

void Tween::Restart() {
  if (killed_) return;
  // Bumped before anything else, so a ShowAt or Advance that is running the calling callback stops
  // instead of stepping the restarted state.
  ++epoch_;
  if (!EnsureLinksAlive()) return;
  // started_ stays true, so Capture does not run again and the first start values are reused.
  if (started_) Rewind();
  loop_ = 0;
  loopTime_ = 0;
  complete_ = false;
  delayLeft_ = delay_;
  playing_ = true;
}

void Tween::Kill(bool complete) {
  if (killed_) return;
  if (complete) Complete();
  if (killed_) return;  // completing it auto-killed it
  ++epoch_;
  killed_ = true;
  playing_ = false;
  OnKill();
}

void Tween::Complete() {
  if (killed_ || complete_ || !EnsureLinksAlive()) return;
  ++epoch_;
  delayLeft_ = 0;
  StartIfNeeded();
  const int passes = PassCount();
  // An endless tween completes its current loop, others their last: a two-pass yoyo lands on loop
  // 1, which is reversed, and so ends on its start value.
  const int loop = passes < 0 ? loop_ : passes - 1;
  if (loop != loop_ && RewindsEachLoop()) Rewind();
  loop_ = loop;
  loopTime_ = duration_;
  if (ShowAt(duration_, loop_, false)) Finish();
}

void Tween::Goto(float seconds) {
  if (killed_ || !EnsureLinksAlive()) return;
  ++epoch_;
  delayLeft_ = 0;
  StartIfNeeded();
  MoveTo(seconds, false);
}

bool Tween::IsActive() const {
  return !killed_ && LinksAlive();
}

bool Tween::IsPlaying() const {
  return playing_ && !complete_ && IsActive();
}

bool Tween::IsComplete() const {
  return complete_;
}

float Tween::Elapsed() const {
  return static_cast<float>(loop_) * duration_ + loopTime_;
}

void Tween::Advance(float dt) {
  // Links first: a paused or completed tween whose object is gone is killed too, so the manager
  // drops it instead of holding it (and what its callbacks capture) for ever.
  if (killed_ || !EnsureLinksAlive() || !playing_ || complete_) return;
  dt = std::max(0.0f, dt);
  if (delayLeft_ > 0) {
    delayLeft_ -= dt;
    if (delayLeft_ > kTimeEpsilon) return;
    // What is left of the frame plays on; a float-error remainder counts as none.
    dt = -delayLeft_ > kTimeEpsilon ? -delayLeft_ : 0.0f;
    delayLeft_ = 0;
  }
  const std::uint32_t epoch = epoch_;
  StartIfNeeded();
  if (duration_ <= kTimeEpsilon) {
    loopTime_ = duration_;
    if (ShowAt(duration_, loop_, true)) Finish();
    return;
  }
  loopTime_ += dt;
  // One frame may cross several loop ends; each is shown so sequences fire their callbacks.
  while (loopTime_ + kTimeEpsilon >= duration_) {
    if (!ShowAt(duration_, loop_, true) || epoch_ != epoch || !playing_) return;
    const int passes = PassCount();
    if (passes >= 0 && loop_ + 1 >= passes) {
      loopTime_ = duration_;
      Finish();
      return;
    }
    loopTime_ = std::max(0.0f, loopTime_ - duration_);
    ++loop_;
    if (RewindsEachLoop()) Rewind();
  }
  ShowAt(loopTime_, loop_, true);
}

void Tween::DriveTo(float time, bool fireCallbacks) {
  // A parent sequence drives by absolute time, so delayLeft_ plays no part here; the delay is
  // subtracted instead. With a delay of 0.2 s, time 0.3 shows 0.1 s into the tween.
  if (killed_ || !EnsureLinksAlive()) return;
  if (time + kTimeEpsilon < delay_) {
    // Swept back to before its start: show the start, if it ever played.
    if (started_) MoveTo(0, fireCallbacks);
    return;
  }
  StartIfNeeded();
  MoveTo(time - delay_, fireCallbacks);
}

// Unlike Advance, this shows only the destination; loops jumped over are not shown one by one.
void Tween::MoveTo(float elapsed, bool fireCallbacks) {
  const int passes = PassCount();
  elapsed = std::max(0.0f, elapsed);
  bool atEnd = false;
  int loop = 0;
  float time = 0;
  if (duration_ <= kTimeEpsilon) {
    atEnd = true;
    loop = std::max(0, passes - 1);
    time = duration_;
  } else if (passes >= 0 && elapsed + kTimeEpsilon >= duration_ * static_cast<float>(passes)) {
    // The end belongs to the last loop: three passes of 0.5 s at 1.5 s give loop 2 at 0.5 s, not
    // loop 3 at 0.
    atEnd = true;
    loop = passes - 1;
    time = duration_;
  } else {
    // Capped while still a float, since converting a value beyond the range of int is undefined.
    const float loops =
        std::min(elapsed / duration_, static_cast<float>(std::numeric_limits<int>::max() / 2));
    loop = static_cast<int>(loops);
    if (passes >= 0) loop = std::min(loop, passes - 1);
    time = std::clamp(elapsed - static_cast<float>(loop) * duration_, 0.0f, duration_);
  }
  if (loop != loop_ && RewindsEachLoop()) Rewind();
  loop_ = loop;
  loopTime_ = time;
  // Moving back from the end clears this, so reaching the end again calls OnComplete again, while
  // being driven repeatedly at the end does not.
  if (!atEnd) complete_ = false;
  if (!ShowAt(time, loop, fireCallbacks)) return;
  if (atEnd && !complete_) Finish();
}

bool Tween::ShowAt(float loopTime, int loop, bool fireCallbacks) {
  if (!EnsureLinksAlive()) return false;
  const std::uint32_t epoch = epoch_;
  const bool reversed = loopType_ == LoopType::Yoyo && loop % 2 == 1;
  // A tween of no length shows its end, which also avoids dividing by zero below.
  float position = duration_;
  if (duration_ > kTimeEpsilon) {
    loopTime = std::clamp(loopTime, 0.0f, duration_);
    if (ease_ == Ease::Linear) {
      // Kept exact, so a sequence's callbacks fire on the frame their time is reached.
      position = reversed ? duration_ - loopTime : loopTime;
    } else {
      const float t = loopTime / duration_;
      // A reversed pass retraces the same curve backwards: with OutQuad, a quarter of the way into
      // it, t is mirrored to 0.75 and the position is 0.9375 of the duration.
      position = duration_ * Evaluate(ease_, reversed ? 1 - t : t);
    }
  }
  Show(position, loop, fireCallbacks);
  if (epoch_ != epoch || !EnsureLinksAlive()) return false;
  if (onUpdate_) onUpdate_();
  return epoch_ == epoch;
}

// The flags are set before OnComplete so that a Restart made there is not overwritten. A nested
// tween is not auto-killed, because its sequence may loop or rewind and need it again.
void Tween::Finish() {
  complete_ = true;
  playing_ = false;
  const std::uint32_t epoch = epoch_;
  if (onComplete_) onComplete_();
  // OnComplete may have restarted the tween; then it lives on.
  if (epoch_ == epoch && complete_ && autoKill_ && !nested_) Kill();
}

void Tween::ResetToStart() {
  if (killed_ || !started_ || !EnsureLinksAlive()) return;
  Rewind();
  loop_ = 0;
  loopTime_ = 0;
  complete_ = false;
}

void Tween::StartIfNeeded() {
  if (started_) return;
  started_ = true;
  Capture();
}

// Kills without completing, so a tween whose object is gone ends without OnComplete, and Kill does
// not call back into this method.
bool Tween::EnsureLinksAlive() {
  if (LinksAlive()) return true;
  Kill();
  return false;
}

bool Tween::LinksAlive() const {
  return (!hasLink_ || IsAlive(link_)) && (!hasTarget_ || IsAlive(target_));
}

// A sequence needs a finite length for each item, so an endless tween counts as one pass there,
// matching Span.
int Tween::PassCount() const {
  if (loops_ < 0) return nested_ ? 1 : -1;
  return loops_;
}

// For example, a delay of 0.2 s and three passes of 0.5 s span 1.7 s.
float Tween::Span() const {
  const int passes = loops_ < 0 ? 1 : loops_;
  return delay_ + duration_ * static_cast<float>(passes);
}

// A yoyo pass begins where the previous one ended, so rewinding would make it jump.
bool Tween::RewindsEachLoop() const {
  return loopType_ != LoopType::Yoyo && RewindsBetweenLoops();
}

}  // namespace engine
