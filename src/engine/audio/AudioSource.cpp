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

void AudioSource::Play() {
  if (!clip_) return;
  // Comes before `startedAt_` is set; resuming later would add the old pause to the new start.
  if (paused_) UnPause();
  playing_ = clip_;
  started_ = true;
  startedAt_ = device_.Now();
  device_.StartClip(*this);
  device_.Record(*this, *clip_, 1);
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
