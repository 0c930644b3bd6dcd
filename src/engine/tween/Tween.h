// A tween: something that plays over time, with an ease, loops, a delay and callbacks. Value
// tweens (ValueTween) and sequences (Sequence) derive from it; a bare Tween only measures time,
// which is all a delayed call needs. Tweens are always held by TweenPtr and are created through
// the shortcuts in Tweens.h, which register them with the application's TweenManager.
//
//   Tweens::Move(tf, {0, 3, 0}, 0.4f)->SetEase(Ease::OutBack)->OnComplete([] { ... });
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

class GameObject;
class Tween;
using TweenPtr = std::shared_ptr<Tween>;

// What happens at the end of each loop but the last: start over, play backwards, or start over
// from where the last loop ended (value tweens; a sequence treats Incremental as Restart).
enum class LoopType { Restart, Yoyo, Incremental };

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  // `duration` is one loop, in seconds.
  explicit Tween(float duration = 0);
  virtual ~Tween();
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  // Settings; each returns this tween so calls chain. Set them before the tween is added to a
  // sequence: the sequence measures the tween when it is added.
  TweenPtr SetEase(Ease ease);
  // `loops` passes in all; -1 loops for ever (inside a sequence: once).
  TweenPtr SetLoops(int loops, LoopType type = LoopType::Restart);
  // The end value is an offset from the start value captured when the tween starts.
  TweenPtr SetRelative(bool relative = true);
  // With false the tween stays alive after completing, so it can be restarted.
  TweenPtr SetAutoKill(bool autoKill);
  // With true the tween advances by real time, unaffected by the time scale.
  TweenPtr SetUpdate(bool ignoreTimeScale);
  TweenPtr SetDelay(float seconds);
  // The tween is killed when `object` is destroyed (or asked to be).
  TweenPtr SetLink(GameObject& object);
  TweenPtr OnComplete(std::function<void()> call);
  // Called after every change of the tween's value.
  TweenPtr OnUpdate(std::function<void()> call);

  // Control. Play resumes a paused tween (a completed one needs Restart). Restart plays again
  // from the beginning, delay included, from the start values captured at the first start.
  // Kill stops the tween for good, optionally completing it first. Complete jumps to the end
  // (for endless loops: the end of the current loop) and calls OnComplete; callbacks placed
  // inside a sequence that the jump skips are not called. Goto jumps to `seconds` after the
  // delay (loops included) without calling them either, and keeps the play state; a jump to
  // the end completes the tween.
  void Play();
  void Pause();
  void Restart();
  void Kill(bool complete = false);
  void Complete();
  void Goto(float seconds);

  // Active: not killed and its linked objects alive (a completed tween that is not auto-killed
  // stays active).
  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  // One loop, in seconds.
  float Duration() const { return duration_; }
  // Seconds played since the delay ended, loops included.
  float Elapsed() const;

 protected:
  // Called once, the first time the tween starts playing: capture start values here.
  virtual void Capture() {}
  // Shows the tween at `position` seconds into its timeline (0..Duration, already eased and
  // reversed for a yoyo pass) in loop `loop` (counted from 0).
  virtual void Show(float position, int loop, bool fireCallbacks);
  // Shows the very start again (the values captured at the first start), calling nothing.
  virtual void Rewind() {}
  // True when the next loop must start from a rewound state (a sequence resets its children);
  // a value tween simply shows its next value.
  virtual bool RewindsBetweenLoops() const { return false; }
  virtual void OnKill() {}
  // Drops every stored function; the tween is never played again.
  virtual void ReleaseCallbacks();

  // The object the tween writes to: the tween dies with it (shortcuts set it).
  void SetTarget(GameObject& object);
  void SetDuration(float seconds) { duration_ = seconds; }
  bool relative() const { return relative_; }
  LoopType loopType() const { return loopType_; }

  // Seconds within which accumulated times count as equal: 30 frames of 1/60 s make 0.5 s.
  static constexpr float kTimeEpsilon = 1e-5f;

 private:
  friend class Sequence;
  friend class TweenManager;

  // One frame of a top-level tween.
  void Advance(float dt);
  // Driven by a parent sequence: `time` seconds after this tween's place in it (delay included).
  void DriveTo(float time, bool fireCallbacks);
  // Jumps to `elapsed` seconds after the delay.
  void MoveTo(float elapsed, bool fireCallbacks);
  // Shows `loopTime` seconds into loop `loop`; false when the tween was killed, restarted or
  // moved meanwhile (by a callback, or because a linked object is gone).
  bool ShowAt(float loopTime, int loop, bool fireCallbacks);
  void Finish();
  // Back to the very start, if it ever started; for a parent sequence's rewind.
  void ResetToStart();
  void StartIfNeeded();
  // Kills the tween when a linked object is gone.
  bool EnsureLinksAlive();
  bool LinksAlive() const;
  // Passes in all: -1 endless (only outside a sequence).
  int PassCount() const;
  // Seconds this tween covers inside a sequence: delay and every pass.
  float Span() const;
  bool RewindsEachLoop() const;

  float duration_ = 0;
  float delay_ = 0;
  Ease ease_ = kDefaultEase;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  bool relative_ = false;
  bool autoKill_ = true;
  bool ignoreTimeScale_ = false;
  std::function<void()> onComplete_;
  std::function<void()> onUpdate_;
  Ref<GameObject> link_;
  Ref<GameObject> target_;
  bool hasLink_ = false;
  bool hasTarget_ = false;

  // Play state. loopTime_ is in 0..duration_ within loop loop_.
  float delayLeft_ = 0;
  float loopTime_ = 0;
  int loop_ = 0;
  bool started_ = false;  // start values captured
  bool playing_ = true;
  bool complete_ = false;
  bool killed_ = false;
  bool nested_ = false;  // inside a sequence, which drives it
  // Bumped by every jump, restart and kill, so a loop that fired a callback can tell whether
  // the callback moved the tween under it.
  std::uint32_t epoch_ = 0;
};

}  // namespace engine
