// The streamed clips the SDL_mixer device plays, one slot per source. The mixer's music hook
// (Mix) reads every sounding stream a block at a time and adds it to the output, before the
// mixer adds its channels, exactly as a channel playing the clip's 16-bit samples would. A slot
// keeps the streams it left, parked where they stopped, so a clip asked for again can go on from
// there; a handover with a fade has the old stream fade out as the new one fades in, at equal
// power. The game thread opens and frees streams and only swaps them under the lock, so the hook
// never waits long and never allocates or frees. When the output is the clips' own format
// (44100 Hz 16-bit stereo, what the device asks for) the hook reads into buffers made when the
// output is set; otherwise SDL converts, buffering as it does.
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

// How a slot starts a clip.
struct StreamStart {
  bool loop = false;               // a clip that does not loop ends after its frames
  int volume = SDL_MIX_MAXVOLUME;  // 0..SDL_MIX_MAXVOLUME, as Mix_Volume
  // Frames (of the clip's rate) over which what the slot played fades out and this clip fades
  // in; 0 cuts. A slot that was silent starts the clip at full level.
  int fadeFrames = 0;
  // Go on from where the slot left this clip, when it still holds that place.
  bool whereLeft = false;
};

class StreamMixer {
 public:
  // Streams a slot holds at once, sounding or parked; the one left longest ago goes first.
  static constexpr int kStreamsPerSlot = 4;
  // Frames read from a stream per block.
  static constexpr int kBlockFrames = 1024;

  StreamMixer() = default;
  ~StreamMixer();
  StreamMixer(const StreamMixer&) = delete;
  StreamMixer& operator=(const StreamMixer&) = delete;

  // The format the mixer opened with; call before the hook is installed.
  void SetOutput(int rate, std::uint16_t format, int channels);
  // Plays `clip` (a streamed one) in `slot` in place of what the slot played, from its start or,
  // with `how.whereLeft`, from where the slot left it; a clip the slot plays already carries on
  // then. Starting clears the slot's pause.
  void Start(int slot, const AudioClipPtr& clip, const StreamStart& how);
  // The slot plays nothing more: what it played fades out over `fadeFrames` (at once while
  // paused) and is parked.
  void Stop(int slot, int fadeFrames = 0);
  void SetPaused(int slot, bool paused);
  void SetVolume(int slot, int volume);
  // Started, not stopped, and (not looping) not yet past its last frame. Paused counts.
  bool IsPlaying(int slot) const;
  // Frames of `clip` the slot has read: its place, wrapped at the clip's end; -1 when the slot
  // holds no stream of it.
  int PlaceOf(int slot, const AudioClip& clip) const;

  // Adds every sounding stream's next `bytes` of output to `out`.
  void Mix(std::uint8_t* out, int bytes);
  // Mix_HookMusic's form of Mix; `self` is the StreamMixer.
  static void Hook(void* self, std::uint8_t* out, int bytes);

 private:
  struct ConvertDeleter {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
  };
  // One clip's stream in a slot: sounding, fading, or parked at level 0.
  struct Stream {
    AudioClipPtr clip;  // never the last holder while the hook runs
    std::unique_ptr<ClipStream> stream;
    // From the clip's 16-bit frames to the output's, when they differ in rate or layout.
    std::unique_ptr<SDL_AudioStream, ConvertDeleter> convert;
    int channels = 2;
    int frames = 0;  // the clip's
    int read = 0;    // frames read from the stream, wrapped at the clip's end when looping
    bool loop = false;
    float level = 1;         // along the fade, 0..1; the gain is sin(level * pi / 2)
    int direction = 0;       // +1 fading in, -1 fading out, 0 steady (parked when level is 0)
    int fadeFrames = 0;      // of the fade under way
    int fadeAt = 0;          // frames of it at level 1: level is fadeAt / fadeFrames
    std::uint64_t left = 0;  // when the slot left it, in handovers; 0 while current
    bool Sounding() const { return stream && !Over() && (level > 0 || direction > 0); }
    bool Over() const { return !loop && read >= frames; }
  };
  struct Slot {
    std::array<Stream, kStreamsPerSlot> streams;
    int current = -1;  // the stream the slot plays, or none
    bool paused = false;
    int volume = 0;
  };

  bool Direct(int clipChannels) const;
  // Makes a stream of `clip` ready to play from its start; false (and a message) if it cannot.
  bool Open(Stream& fresh, const AudioClipPtr& clip, const StreamStart& how) const;
  // The slot's current stream starts its fade-out (at once when `fadeFrames` is 0).
  void Leave(Slot& slot, int fadeFrames);
  // `s` fades towards `direction` from its level over `fadeFrames` frames for the whole way.
  static void Fade(Stream& s, int direction, int fadeFrames);
  // A place for one more stream: a free one, else the parked stream left longest ago, else the
  // quietest; what was there is moved to `evicted`, to be freed outside the lock.
  int FreeEntry(Slot& slot, Stream& evicted);
  // The next `frames` frames of `s` (at most kBlockFrames) as 16-bit samples in pcm_, faded;
  // fewer at the end of a clip that does not loop. Returns the frames made.
  int ReadPcm(Stream& s, int frames);
  void MixStream(Stream& s, int volume, std::uint8_t* out, int bytes);

  int rate_ = AudioClip::kSampleRate;
  std::uint16_t format_ = AUDIO_S16SYS;
  int channels_ = 2;
  mutable std::mutex lock_;
  std::array<Slot, AudioDevice::kMaxSources> slots_;
  std::uint64_t handovers_ = 0;
  std::vector<float> floats_;
  std::vector<std::int16_t> pcm_;
  std::vector<std::uint8_t> converted_;
};

}  // namespace engine
