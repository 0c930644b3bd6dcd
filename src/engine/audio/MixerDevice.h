// The SDL_mixer device. Each source owns one reserved channel for the clip Play starts; one-shots
// take free channels from a shared pool and are remembered as their source's, so pausing,
// stopping or muting a source touches only its own channels.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

struct Mix_Chunk;

namespace engine {

class MixerDevice : public AudioDevice {
 public:
  static constexpr int kOneShotChannels = 32;

  // Null with `error` set ("AUDIO: ...") when SDL's audio or the mixer cannot start.
  static std::unique_ptr<MixerDevice> Open(std::string& error);
  ~MixerDevice() override;

  bool IsSilent() const override { return false; }
  void SetMaster(float headroom, const LimiterSettings& limiter) override;

 protected:
  void StartClip(AudioSource& source) override;
  void StartOneShot(AudioSource& source, const AudioClipPtr& clip, float scale) override;
  void PauseSource(AudioSource& source) override;
  void ResumeSource(AudioSource& source) override;
  void StopSource(AudioSource& source) override;
  void ApplyVolume(AudioSource& source) override;
  bool IsClipSounding(const AudioSource& source) const override;

 private:
  static constexpr int kChannels = kMaxSources + kOneShotChannels;

  // Who plays on a channel and at what one-shot scale. Channels below kMaxSources belong to the
  // source of that id.
  struct Channel {
    int source = -1;
    float scale = 1;
  };
  struct CachedChunk {
    AudioClipPtr clip;  // keeps the key alive
    Mix_Chunk* chunk = nullptr;
  };

  MixerDevice() = default;
  Mix_Chunk* ChunkFor(const AudioClipPtr& clip);
  template <class Each>
  void ForChannelsOf(const AudioSource& source, Each each);

  static void PostMix(void* self, std::uint8_t* stream, int bytes);
  int Volume(const AudioSource& source, float scale) const;

  std::map<const AudioClip*, CachedChunk> chunks_;
  float headroom_ = 1;
  // Read by the mixer thread inside PostMix; replaced only while PostMix is unregistered.
  std::unique_ptr<Limiter> limiter_;
  int outputChannels_ = 2;
  std::array<Channel, kChannels> channels_{};
};

}  // namespace engine
