// Where sources send their sound: the SDL_mixer backend (MixerDevice) or a silent one
// (SilentDevice) for headless runs and tests. Both run the same source logic, keep the same
// clip timing and log every play request, so game code cannot tell them apart except by ear.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Limiter.h"

namespace engine {

// One Play or PlayOneShot: `volume` is the source volume times the one-shot scale, as it would
// sound unmuted; `time` is the device clock at the request.
struct PlayRecord {
  std::string clip;
  std::string source;
  float volume = 1;
  bool muted = false;
  double time = 0;
};

class AudioDevice {
 public:
  static constexpr int kMaxSources = 8;
  // The play log keeps at most this many records; older ones go first.
  static constexpr std::size_t kMaxLog = 4096;

  virtual ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // A new source, alive as long as the device; at most kMaxSources.
  AudioSource& CreateSource(std::string name);
  AudioSource* FindSource(const std::string& name);

  virtual bool IsSilent() const = 0;

  // Called once a frame by the loop that owns the device, for backends that finish work
  // started earlier (opening the sound card in the background).
  virtual void Poll() {}

  // The master bus: every channel is scaled by `headroom` before the mixer sums them (its sum
  // saturates), and the summed output runs through a limiter. Silent devices ignore it.
  virtual void SetMaster(float headroom, const LimiterSettings& limiter) {
    (void)headroom;
    (void)limiter;
  }

  // The clock used for the log and clip timing: a function (say the app's game time) or a fixed
  // value set by the caller each frame. Starts at 0.
  void SetTimeSource(std::function<double()> now) { timeSource_ = std::move(now); }
  void SetTime(double seconds);
  double Now() const { return timeSource_ ? timeSource_() : fixedTime_; }

  // Returns the plays recorded since the last call, oldest first, and forgets them.
  std::vector<PlayRecord> TakePlayLog();
  const std::vector<PlayRecord>& PlayLog() const { return log_; }

 protected:
  AudioDevice() = default;

  // Backend work behind AudioSource's calls. Volume to use for a one-shot of `scale` on a
  // source: EffectiveVolume(source, scale).
  friend class AudioSource;
  // Starts the source's clip; `whereLeft`: a streamed clip goes on from where the source last
  // left it, if the device still holds that place.
  virtual void StartClip(AudioSource& source, bool whereLeft) = 0;
  virtual void StartOneShot(AudioSource& source, const AudioClipPtr& clip, float scale) = 0;
  virtual void PauseSource(AudioSource& source) = 0;
  virtual void ResumeSource(AudioSource& source) = 0;
  virtual void StopSource(AudioSource& source) = 0;
  virtual void ApplyVolume(AudioSource& source) = 0;
  // Whether the clip started by Play still sounds (the source is known to be started and not
  // paused).
  virtual bool IsClipSounding(const AudioSource& source) const = 0;

  AudioSource* SourceById(int id) {
    return id >= 0 && id < static_cast<int>(sources_.size()) ? sources_[id].get() : nullptr;
  }
  static float EffectiveVolume(const AudioSource& source, float scale);
  // The clip the last Play started and the seconds it has sounded (pauses left out).
  static const AudioClipPtr& StartedClip(const AudioSource& source) { return source.playing_; }
  static double Elapsed(const AudioSource& source) { return source.Elapsed(); }
  void Record(const AudioSource& source, const AudioClip& clip, float scale);

 private:
  std::vector<std::unique_ptr<AudioSource>> sources_;
  std::function<double()> timeSource_;
  double fixedTime_ = 0;
  std::vector<PlayRecord> log_;
};

// The SDL_mixer device when `wantSound` and one can be opened (SDL_AUDIODRIVER is respected,
// so the disk driver writes what is played), the silent device otherwise. A failed open prints
// one "AUDIO: ..." line and puts it in `error`; a silent device by choice leaves `error` empty.
std::unique_ptr<AudioDevice> OpenAudioDevice(bool wantSound, std::string& error);
// The SDL_mixer device opened without waiting for the sound card (MixerDevice::OpenInBackground).
std::unique_ptr<AudioDevice> OpenAudioDeviceInBackground();

}  // namespace engine
