// StreamMixer: streams read a block at a time, turned into 16-bit samples as a clip's WAV form
// would hold them, and mixed at the channel volume by SDL's own mixing function.
#include "engine/audio/StreamMixer.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace engine {

namespace {

constexpr int kMaxOutputChannels = 8;

}  // namespace

StreamMixer::~StreamMixer() = default;

void StreamMixer::SetOutput(int rate, std::uint16_t format, int channels) {
  rate_ = rate;
  format_ = format;
  channels_ = std::clamp(channels, 1, kMaxOutputChannels);
  floats_.assign(2 * static_cast<std::size_t>(kBlockFrames), 0.0f);
  pcm_.assign(2 * static_cast<std::size_t>(kBlockFrames), 0);
  converted_.assign(static_cast<std::size_t>(kBlockFrames) * kMaxOutputChannels * 4, 0);
}

bool StreamMixer::Direct(int clipChannels) const {
  return rate_ == AudioClip::kSampleRate && format_ == AUDIO_S16SYS && channels_ == 2 &&
         clipChannels == 2;
}

void StreamMixer::Start(int slot, const AudioClip& clip, bool loop, int volume) {
  Slot fresh;
  fresh.stream = clip.OpenStream();
  fresh.channels = clip.channels();
  fresh.frames = clip.frameCount();
  fresh.loop = loop;
  fresh.volume = volume;
  if (!fresh.stream) return;
  if (!Direct(clip.channels())) {
    fresh.convert.reset(SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip.channels()),
                                           AudioClip::kSampleRate, format_,
                                           static_cast<Uint8>(channels_), rate_));
    if (!fresh.convert) {
      std::cerr << "AUDIO: clip " << clip.name() << " not played: " << SDL_GetError() << "\n";
      return;
    }
  }
  {
    const std::lock_guard lock(lock_);
    std::swap(slots_[slot], fresh);
  }
  // What the slot played before ends here, outside the lock.
}

void StreamMixer::Stop(int slot) {
  Slot old;
  const std::lock_guard lock(lock_);
  std::swap(slots_[slot], old);
}

void StreamMixer::SetPaused(int slot, bool paused) {
  const std::lock_guard lock(lock_);
  slots_[slot].paused = paused;
}

void StreamMixer::SetVolume(int slot, int volume) {
  const std::lock_guard lock(lock_);
  slots_[slot].volume = volume;
}

bool StreamMixer::IsPlaying(int slot) const {
  const std::lock_guard lock(lock_);
  const Slot& s = slots_[slot];
  return s.stream && (s.loop || s.read < s.frames);
}

void StreamMixer::Hook(void* self, std::uint8_t* out, int bytes) {
  static_cast<StreamMixer*>(self)->Mix(out, bytes);
}

void StreamMixer::Mix(std::uint8_t* out, int bytes) {
  const std::lock_guard lock(lock_);
  for (Slot& slot : slots_) {
    if (slot.stream && !slot.paused) MixSlot(slot, out, bytes);
  }
}

int StreamMixer::ReadPcm(Slot& slot, int frames) {
  const int n = slot.loop ? frames : std::min(frames, slot.frames - slot.read);
  if (n <= 0) return 0;
  slot.stream->Read(floats_.data(), n);
  const int count = n * slot.channels;
  for (int i = 0; i < count; ++i) pcm_[i] = ToPcm16(floats_[i]);
  if (!slot.loop) slot.read += n;
  return n;
}

void StreamMixer::MixSlot(Slot& slot, std::uint8_t* out, int bytes) {
  if (Direct(slot.channels)) {
    constexpr int kFrameBytes = 2 * sizeof(std::int16_t);
    for (int done = 0; done + kFrameBytes <= bytes;) {
      const int got = ReadPcm(slot, std::min(kBlockFrames, (bytes - done) / kFrameBytes));
      if (got == 0) return;
      SDL_MixAudioFormat(out + done, reinterpret_cast<const Uint8*>(pcm_.data()), format_,
                         static_cast<Uint32>(got * kFrameBytes), slot.volume);
      done += got * kFrameBytes;
    }
    return;
  }
  SDL_AudioStream* convert = slot.convert.get();
  for (int done = 0; done < bytes;) {
    if (SDL_AudioStreamAvailable(convert) <= 0) {
      const int got = ReadPcm(slot, kBlockFrames);
      if (got > 0) {
        SDL_AudioStreamPut(convert, pcm_.data(),
                           got * slot.channels * static_cast<int>(sizeof(std::int16_t)));
        continue;
      }
      SDL_AudioStreamFlush(convert);
      if (SDL_AudioStreamAvailable(convert) <= 0) return;
    }
    const int want = std::min(bytes - done, static_cast<int>(converted_.size()));
    const int got = SDL_AudioStreamGet(convert, converted_.data(), want);
    if (got <= 0) return;
    SDL_MixAudioFormat(out + done, converted_.data(), format_, static_cast<Uint32>(got),
                       slot.volume);
    done += got;
  }
}

}  // namespace engine
