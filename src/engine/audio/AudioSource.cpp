// AudioSource: play state and clip timing by the device clock; the sound itself is the device's.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"

namespace engine {

// Tracks what a source plays and for how long, leaving the sound to the device. The position is
// derived from the clock rather than counted: Elapsed measures from `startedAt_` to now, or to
// `pausedAt_` during a pause. Fields are updated before the device is called, so a backend reading
// the source sees the new state.
AudioSource::AudioSource(AudioDevice& device, int id, std::string name)
    : device_(device), id_(id), name_(std::move(name)) {}

void AudioSource::SetVolume(float volume) {
  // NaN would pass through clamp, so non-finite volumes become 0 first.
  volume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
  device_.ApplyVolume(*this);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  device_.ApplyVolume(*this);
}

void AudioSource::SetCrossfade(float seconds) {
  crossfade_ = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
}

void AudioSource::Play() {
  Start(false);
}

void AudioSource::PlayWhereLeft() {
  if (clip_ && started_ && playing_ == clip_ && IsPlaying()) return;
  Start(true);
}

void AudioSource::Start(bool whereLeft) {
  if (!clip_) return;
  if (paused_) UnPause();
  if (started_) Leave();
  const double place = TakePlace(clip_);
  playing_ = clip_;
  started_ = true;
  startedAt_ = device_.Now() - (whereLeft ? place : 0.0);
  device_.StartClip(*this, whereLeft);
  device_.Record(*this, *clip_, 1);
}

void AudioSource::Leave() {
  if (!playing_) return;
  TakePlace(playing_);
  const double length = playing_->length();
  double place = Elapsed() + (playing_->IsStreamed() ? crossfade_ : 0.0f);
  // A clip that does not loop and is over starts again from its beginning.
  place = loop_ ? std::fmod(place, std::max(length, 1e-9)) : (place < length ? place : 0.0);
  // The source remembers a few clips; a place of a clip it has not played for long goes first.
  constexpr std::size_t kPlacesKept = 8;
  if (places_.size() == kPlacesKept) places_.erase(places_.begin());
  places_.emplace_back(playing_, place);
}

double AudioSource::TakePlace(const AudioClipPtr& clip) {
  for (auto it = places_.begin(); it != places_.end(); ++it) {
    if (it->first != clip) continue;
    const double place = it->second;
    places_.erase(it);
    return place;
  }
  return 0;
}

void AudioSource::Pause() {
  if (paused_) return;
  paused_ = true;
  pausedAt_ = device_.Now();
  device_.PauseSource(*this);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // Started at 10, paused at 14 and resumed at 20, the start moves to 16, so 4 seconds have
  // elapsed.
  startedAt_ += device_.Now() - pausedAt_;
  device_.ResumeSource(*this);
}

void AudioSource::Stop() {
  if (started_) Leave();
  started_ = false;
  paused_ = false;
  playing_.reset();
  device_.StopSource(*this);
}

bool AudioSource::IsPlaying() const {
  return started_ && !paused_ && device_.IsClipSounding(*this);
}

double AudioSource::Elapsed() const {
  if (!started_) return 0;
  // Stays at 0 if the clock is set back before the start.
  return std::max((paused_ ? pausedAt_ : device_.Now()) - startedAt_, 0.0);
}

float AudioSource::time() const {
  if (!started_ || !playing_) return 0;
  const double length = playing_->length();
  const double elapsed = Elapsed();
  // A zero length would make fmod return NaN.
  if (length <= 0) return 0;
  return static_cast<float>(loop_ ? std::fmod(elapsed, length) : std::min(elapsed, length));
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!clip) return;
  const float scale = std::max(std::isfinite(volumeScale) ? volumeScale : 0.0f, 0.0f);
  device_.StartOneShot(*this, clip, scale);
  device_.Record(*this, *clip, scale);
}

}  // namespace engine
