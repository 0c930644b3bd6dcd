// Key evaluation, clip time wrapping and event windows of animation clips.
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

namespace engine {

namespace {

// Tolerance on event windows, so an event keyed at a frame boundary (0.5 s at 60 frames a
// second) fires on that frame despite float sums of frame times.
constexpr double kEventSlack = 1e-6;

// The slack shifts both ends the same way, so back-to-back windows do not raise an event twice.
// With an event at 0.5, a window ending at 0.4999995 takes it, and the next one, starting there,
// leaves it out.
bool InWindow(double t, double from, double to, bool includeFrom) {
  const bool afterStart = includeFrom ? t + kEventSlack >= from : t > from + kEventSlack;
  return afterStart && t <= to + kEventSlack;
}

}  // namespace

float AnimationTrack::Evaluate(float time) const {
  if (keys.empty()) return 0;
  // These two returns also guard the search below: past them `time` lies strictly between the
  // first and last key, so both `next - 1` and `next` are valid keys.
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // The first key after `time`; keys before it share a time only in a step, which this skips.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& a = *(next - 1);
  const Keyframe& b = *next;
  const float span = b.time - a.time;
  // The qualifier is needed because the member Evaluate hides the easing function. Linear keys (1
  // s, 10) and (3 s, 20) at 2 s give progress 0.5 and the value 15.
  const float progress = span > 0 ? engine::Evaluate(a.ease, (time - a.time) / span) : 1;
  return a.value + (b.value - a.value) * progress;
}

AnimationClip::AnimationClip(std::string name, float length, bool loop)
    : name_(std::move(name)), length_(length), loop_(loop) {
  if (!std::isfinite(length) || length < 0) {
    std::cerr << "ANIM: clip '" << name_ << "': length " << length
              << " must be a number of seconds, not negative; using 0\n";
    length_ = 0;
  }
}

AnimationClip& AnimationClip::AddKey(const std::string& path, AnimProperty property, float time,
                                     float value, Ease ease) {
  if (!std::isfinite(time) || time < 0 || !std::isfinite(value)) {
    std::cerr << "ANIM: clip '" << name_ << "': key (" << time << ", " << value << ") on '" << path
              << "' needs a finite time of 0 or more and a finite value; skipped\n";
    return *this;
  }
  auto track = std::find_if(tracks_.begin(), tracks_.end(), [&](const AnimationTrack& t) {
    return t.path == path && t.property == property;
  });
  if (track == tracks_.end()) {
    AnimationTrack fresh;
    fresh.path = path;
    fresh.property = property;
    tracks_.push_back(std::move(fresh));
    track = tracks_.end() - 1;
  }
  Keyframe key;
  key.time = time;
  key.value = value;
  key.ease = ease;
  // Inserting after keys of equal time keeps the list sorted, which the binary search in Evaluate
  // relies on, and lets the key added last start the segment after a step.
  auto at = std::upper_bound(track->keys.begin(), track->keys.end(), time,
                             [](float t, const Keyframe& k) { return t < k.time; });
  track->keys.insert(at, key);
  return *this;
}

AnimationClip& AnimationClip::AddEvent(float time, std::string name) {
  if (!std::isfinite(time) || time < 0 || time > length_) {
    std::cerr << "ANIM: clip '" << name_ << "': event '" << name << "' at " << time
              << " s lies outside the clip (0.." << length_ << " s); skipped\n";
    return *this;
  }
  ClipEvent event;
  event.time = time;
  event.name = std::move(name);
  auto at = std::upper_bound(events_.begin(), events_.end(), time,
                             [](float t, const ClipEvent& e) { return t < e.time; });
  events_.insert(at, std::move(event));
  return *this;
}

const AnimationTrack* AnimationClip::FindTrack(const std::string& path,
                                               AnimProperty property) const {
  for (const auto& t : tracks_) {
    if (t.path == path && t.property == property) return &t;
  }
  return nullptr;
}

float AnimationClip::TimeAt(double played) const {
  // Settles a length of 0 here, so that fmod below never divides by it.
  if (played <= 0 || length_ <= 0) return played <= 0 ? 0 : length_;
  if (!loop_) return static_cast<float>(std::min(played, static_cast<double>(length_)));
  // A looping clip of 2 s played for 5 s shows 1 s. At exactly 2 s it shows 0, the start of the
  // next pass, not the end pose.
  return static_cast<float>(std::fmod(played, static_cast<double>(length_)));
}

// The pointers refer to this clip's own event list: they are valid only while the clip lives and
// no event is added.
std::vector<const ClipEvent*> AnimationClip::EventsBetween(double from, double to,
                                                           bool includeFrom) const {
  std::vector<const ClipEvent*> out;
  if (events_.empty() || to < from) return out;
  const double length = length_;
  if (!loop_ || length <= 0) {
    // Once playback is past the end, both bounds equal the length, and the open start then keeps
    // an event at the very end from being raised again on each later frame.
    from = std::min(from, length);
    to = std::min(to, length);
    for (const auto& e : events_) {
      if (InWindow(e.time, from, to, includeFrom)) out.push_back(&e);
    }
    return out;
  }
  // Passes are numbered from 0 in played time. For a 2 s clip going from 1.5 to 4.5, passes 0 to 2
  // are looked at, and an event at 0.5 is found at 2.5 and 4.5.
  const double firstPass = std::floor(from / length);
  // The loop includes both ends, hence the - 1: starting in pass 10, it goes no further than pass
  // 73. Events of later passes are dropped, not postponed.
  const double lastPass = std::min(std::floor(to / length), firstPass + kMaxPassesPerCall - 1);
  for (double pass = firstPass; pass <= lastPass; ++pass) {
    for (const auto& e : events_) {
      if (InWindow(pass * length + e.time, from, to, includeFrom)) out.push_back(&e);
    }
  }
  return out;
}

}  // namespace engine
