// A clip of key-framed transform values for an animated object and its descendants, with named
// events at moments of the clip (hooks such as "Anim_BallFall"). Clips are data: an Animator
// plays them through the states of its controller.
#pragma once

#include <string>
#include <vector>

#include "engine/tween/Ease.h"

namespace engine {

// The local transform values a track can drive. Angles are in degrees.
enum class AnimProperty { PositionX, PositionY, EulerZ, ScaleX, ScaleY };

// `ease` shapes the segment from this key to the next one.
struct Keyframe {
  float time = 0;
  float value = 0;
  Ease ease = Ease::Linear;
};

// One property of one object. `path` names the target by child names from the animated object:
// "" is the object itself, "Body/Face" the child Face of its child Body.
struct AnimationTrack {
  std::string path;
  AnimProperty property = AnimProperty::PositionX;
  std::vector<Keyframe> keys;  // in time order

  // The value at `time`: the first key's before it, the last key's after it, 0 with no keys.
  float Evaluate(float time) const;
};

struct ClipEvent {
  float time = 0;
  std::string name;
};

class AnimationClip {
 public:
  AnimationClip() = default;
  // A negative or non-finite length is reported and taken as 0.
  AnimationClip(std::string name, float length, bool loop = false);

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  bool IsLooping() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }

  // Adds a key to the track of (path, property), creating the track. Keys at the same time keep
  // the order they were added in, which makes a step. A negative or non-finite time or value is
  // reported and the key skipped.
  AnimationClip& AddKey(const std::string& path, AnimProperty property, float time, float value,
                        Ease ease = Ease::Linear);
  // An event outside 0..length could never fire: it is reported and skipped.
  AnimationClip& AddEvent(float time, std::string name);

  const std::vector<AnimationTrack>& tracks() const { return tracks_; }
  const std::vector<ClipEvent>& events() const { return events_; }  // in time order
  const AnimationTrack* FindTrack(const std::string& path, AnimProperty property) const;

  // The clip time shown after playing for `played` seconds: wrapped for a looping clip, held at
  // the end otherwise.
  float TimeAt(double played) const;
  // Events passed when playback goes from `from` to `to` played seconds (from < t <= to, or
  // from <= t with `includeFrom`), in order, once for each loop pass. At most kMaxPassesPerCall
  // passes are looked at, so a tiny looping clip cannot flood a long frame.
  std::vector<const ClipEvent*> EventsBetween(double from, double to, bool includeFrom) const;

  static constexpr int kMaxPassesPerCall = 64;

 private:
  std::string name_;
  float length_ = 0;
  bool loop_ = false;
  std::vector<AnimationTrack> tracks_;
  std::vector<ClipEvent> events_;
};

}  // namespace engine
