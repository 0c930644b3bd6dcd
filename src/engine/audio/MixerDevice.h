// The SDL_mixer device. Each source owns one reserved channel for the clip Play starts (a
// streamed clip plays in the source's slot of the stream mixer instead, which keeps the places
// of the songs it left and crossfades between them); one-shots take free channels from a shared
// pool and are remembered as their source's, so pausing, stopping or muting a source touches
// only its own channels. Opening the sound card can take
// seconds (a sound server that never answers), so the window opens it in the background.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/StreamMixer.h"

struct Mix_Chunk;

namespace engine {

struct MixerLibrary;

class MixerDevice : public AudioDevice {
 public:
  static constexpr int kOneShotChannels = 32;

  // Null with `error` set ("AUDIO: ...") when SDL's audio or the mixer cannot start.
  static std::unique_ptr<MixerDevice> Open(std::string& error);
  // A device that opens at its first Poll, on a worker thread (in place on a build without
  // threads), so the game can show its first frame first. Until Poll finds it open it plays
  // silently, keeping clip timing as the silent device does; then the looping clips that should be
  // sounding start from their beginning. A failed open prints one "AUDIO: ..." line and the
  // device stays silent.
  static std::unique_ptr<MixerDevice> OpenInBackground();
  ~MixerDevice() override;

  bool IsSilent() const override { return !open_; }
  void SetMaster(float headroom, const LimiterSettings& limiter) override;
  // Finishes the background open and starts the clips that waited for their preparation. A
  // clip Play starts that is not ready yet (a streamed song measuring its peak, a lazy clip)
  // is prepared on a worker, or without threads a few milliseconds per Poll, and sounds from
  // the Poll that finds it ready; one-shots, short by nature, render in place. Streamed clips
  // play through the mixer's music hook, synthesised a block ahead of the card.
  void Poll() override;
  // Still waiting for the sound card (Poll has not seen the open end, well or badly).
  bool IsOpening() const { return !open_ && !failed_; }

 protected:
  void StartClip(AudioSource& source, bool whereLeft) override;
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
  // SDL_mixer's library, SDL's audio and the mixer, from any thread; false with `error` set.
  static bool OpenMixer(const MixerLibrary*& mix, std::string& error);
  // The rest of the start, on the game's thread once the mixer is open.
  void PollOpening();
  void FinishOpen();
  // Starts what waits for its clip to finish rendering, once it has.
  void StartRenderedClips();
  // Without threads: a few milliseconds of the preparation of the clips that wait.
  void PrepareWaitingClips();
  void PlayOnChannel(AudioSource& source, const AudioClipPtr& clip, bool whereLeft);
  // The source's crossfade in frames of the clips' rate.
  static int FadeFrames(const AudioSource& source);
  void ApplyMaster();
  Mix_Chunk* ChunkFor(const AudioClipPtr& clip);
  template <class Each>
  void ForChannelsOf(const AudioSource& source, Each each);

  static void PostMix(void* self, std::uint8_t* stream, int bytes);
  int Volume(const AudioSource& source, float scale) const;

  // Set by the opening thread before opened_ turns true.
  enum class Opening { Running, Succeeded, Failed };
  std::thread opener_;
  const MixerLibrary* mix_ = nullptr;
  std::atomic<Opening> opening_ = Opening::Running;
  std::string openError_;
  bool mixerOpen_ = false;  // Mix_OpenAudio succeeded (the destructor closes it)
  bool open_ = false;       // the device plays; false while opening and after a failure
  bool openStarted_ = false;
  bool failed_ = false;  // the open failed and was reported

  std::map<const AudioClip*, CachedChunk> chunks_;
  float headroom_ = 1;
  LimiterSettings limiterSettings_{};
  // Read by the mixer thread inside PostMix; replaced only while PostMix is unregistered.
  std::unique_ptr<Limiter> limiter_;
  int outputChannels_ = 2;
  std::array<Channel, kChannels> channels_{};
  // The clip each source's Play waits for while it renders, and those renders.
  std::array<AudioClipPtr, kMaxSources> waiting_{};
  std::array<bool, kMaxSources> waitingWhereLeft_{};
  std::vector<std::future<void>> renders_;
  // Read by the mixer thread inside the music hook, which is installed while the mixer is open.
  StreamMixer streams_;
};

}  // namespace engine
