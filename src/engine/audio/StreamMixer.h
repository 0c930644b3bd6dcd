// The streamed clips the SDL_mixer device plays, one slot per source. The mixer's music hook
// (Mix) reads every playing stream a block at a time and adds it to the output, before the
// mixer adds its channels, exactly as a channel playing the clip's 16-bit samples would. The
// game thread only swaps slots under the lock, so the hook never waits long. When the output is
// the clips' own format (44100 Hz 16-bit stereo, what the device asks for) the hook reads into
// buffers made when the output is set and never allocates; otherwise SDL converts, buffering
// as it does.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

namespace engine {

class StreamMixer {
 public:
  StreamMixer() = default;
  ~StreamMixer();
  StreamMixer(const StreamMixer&) = delete;
  StreamMixer& operator=(const StreamMixer&) = delete;

  // The format the mixer opened with; call before the hook is installed.
  void SetOutput(int rate, std::uint16_t format, int channels);
  // Plays `clip` (a streamed one) from its start in `slot`, in place of what the slot played, at
  // `volume` (0..SDL_MIX_MAXVOLUME, as Mix_Volume). A clip that does not loop ends after its
  // frames.
  void Start(int slot, const AudioClip& clip, bool loop, int volume);
  void Stop(int slot);
  void SetPaused(int slot, bool paused);
  void SetVolume(int slot, int volume);
  // Started, not stopped, and (not looping) not yet past its last frame. Paused counts.
  bool IsPlaying(int slot) const;

  // Adds every playing stream's next `bytes` of output to `out`.
  void Mix(std::uint8_t* out, int bytes);
  // Mix_HookMusic's form of Mix; `self` is the StreamMixer.
  static void Hook(void* self, std::uint8_t* out, int bytes);

  // Frames read from a stream per block.
  static constexpr int kBlockFrames = 1024;

 private:
  struct ConvertDeleter {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
  };
  struct Slot {
    std::unique_ptr<ClipStream> stream;
    // From the clip's 16-bit frames to the output's, when they differ in rate or layout.
    std::unique_ptr<SDL_AudioStream, ConvertDeleter> convert;
    int channels = 2;
    int frames = 0;  // the clip's
    int read = 0;    // frames read from the stream
    bool loop = false;
    bool paused = false;
    int volume = 0;
  };

  bool Direct(int clipChannels) const;
  // The next `frames` frames of `slot` (at most kBlockFrames) as 16-bit samples in pcm_; fewer at
  // the end of a clip that does not loop. Returns the frames made.
  int ReadPcm(Slot& slot, int frames);
  void MixSlot(Slot& slot, std::uint8_t* out, int bytes);

  int rate_ = AudioClip::kSampleRate;
  std::uint16_t format_ = AUDIO_S16SYS;
  int channels_ = 2;
  mutable std::mutex lock_;
  std::array<Slot, AudioDevice::kMaxSources> slots_;
  std::vector<float> floats_;
  std::vector<std::int16_t> pcm_;
  std::vector<std::uint8_t> converted_;
};

}  // namespace engine
