// AudioDevice: the sources, the clock and the play log shared by every backend, and the choice
// of backend at start-up.
#include "engine/audio/AudioDevice.h"

#include <cassert>
#include <iostream>

#include "engine/audio/MixerDevice.h"
#include "engine/audio/SilentDevice.h"

namespace engine {

// Holds what the backends share: the sources, a clock that is either a function or a fixed number,
// and a bounded log of plays. AudioSource records each play here after handing it to the backend.
// The free functions at the end choose the backend.
AudioDevice::~AudioDevice() = default;

AudioSource& AudioDevice::CreateSource(std::string name) {
  assert(static_cast<int>(sources_.size()) < kMaxSources);
  const int id = static_cast<int>(sources_.size());
  // The id is the index in `sources_`, which SourceById relies on. Each source has its own
  // allocation, so references survive growth of the vector.
  sources_.push_back(std::unique_ptr<AudioSource>(new AudioSource(*this, id, std::move(name))));
  return *sources_.back();
}

AudioSource* AudioDevice::FindSource(const std::string& name) {
  for (auto& s : sources_) {
    if (s->name() == name) return s.get();
  }
  return nullptr;
}

void AudioDevice::SetTime(double seconds) {
  // Now() prefers the function, so a fixed time would have no effect while one is set.
  timeSource_ = nullptr;
  fixedTime_ = seconds;
}

std::vector<PlayRecord> AudioDevice::TakePlayLog() {
  std::vector<PlayRecord> out;
  out.swap(log_);
  return out;
}

float AudioDevice::EffectiveVolume(const AudioSource& source, float scale) {
  return source.mute() ? 0.0f : source.volume() * scale;
}

void AudioDevice::Record(const AudioSource& source, const AudioClip& clip, float scale) {
  // A full log drops its oldest 2048 records in one go, so the shifting is not repeated on every
  // later play.
  if (log_.size() >= kMaxLog) log_.erase(log_.begin(), log_.begin() + kMaxLog / 2);
  log_.push_back({.clip = clip.name(),
                  .source = source.name(),
                  .volume = source.volume() * scale,
                  .muted = source.mute(),
                  .time = Now()});
}

std::unique_ptr<AudioDevice> OpenAudioDevice(bool wantSound, std::string& error) {
  error.clear();
  if (wantSound) {
    if (auto mixer = MixerDevice::Open(error)) return mixer;
    std::cerr << error << "\n";
  }
  return std::make_unique<SilentDevice>();
}

std::unique_ptr<AudioDevice> OpenAudioDeviceInBackground() {
  return MixerDevice::OpenInBackground();
}

}  // namespace engine
