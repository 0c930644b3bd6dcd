// StreamMixer: streams read a block at a time, faded where a handover is under way, turned into
// 16-bit samples as a clip's WAV form would hold them, and mixed at the channel volume by SDL's
// own mixing function.
#include "engine/audio/StreamMixer.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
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

bool StreamMixer::Open(Stream& fresh, const AudioClipPtr& clip, const StreamStart& how) const {
  fresh.stream = clip->OpenStream();
  if (!fresh.stream) return false;
  fresh.clip = clip;
  fresh.channels = clip->channels();
  fresh.frames = clip->frameCount();
  fresh.loop = how.loop;
  if (Direct(clip->channels())) return true;
  fresh.convert.reset(SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip->channels()),
                                         AudioClip::kSampleRate, format_,
                                         static_cast<Uint8>(channels_), rate_));
  if (fresh.convert) return true;
  std::cerr << "AUDIO: clip " << clip->name() << " not played: " << SDL_GetError() << "\n";
  return false;
}

void StreamMixer::Leave(Slot& slot, int fadeFrames) {
  if (slot.paused) {
    // Nothing of a paused slot sounds, so nothing fades: every stream parks where it is.
    for (Stream& s : slot.streams) s.level = 0, s.direction = 0;
    slot.paused = false;
  }
  if (slot.current < 0) return;
  Stream& s = slot.streams[slot.current];
  s.left = ++handovers_;
  Fade(s, -1, fadeFrames);
  slot.current = -1;
}

void StreamMixer::Fade(Stream& s, int direction, int fadeFrames) {
  if (fadeFrames <= 0) {
    s.level = direction > 0 ? 1.0f : 0.0f;
    s.direction = 0;
    return;
  }
  s.fadeFrames = fadeFrames;
  s.fadeAt = static_cast<int>(std::lround(s.level * static_cast<float>(fadeFrames)));
  const bool there = direction > 0 ? s.fadeAt >= fadeFrames : s.fadeAt <= 0;
  s.direction = there ? 0 : direction;
}

int StreamMixer::FreeEntry(Slot& slot, Stream& evicted) {
  int pick = -1;
  auto worse = [&](const Stream& a, const Stream& b) {
    if (a.Sounding() != b.Sounding()) return !a.Sounding();
    return a.Sounding() ? a.level < b.level : a.left < b.left;
  };
  for (int i = 0; i < kStreamsPerSlot; ++i) {
    if (!slot.streams[i].stream) return i;
    if (pick < 0 || worse(slot.streams[i], slot.streams[pick])) pick = i;
  }
  std::swap(slot.streams[pick], evicted);
  return pick;
}

void StreamMixer::Start(int slot, const AudioClipPtr& clip, const StreamStart& how) {
  if (!clip) return;
  Stream fresh, evicted;
  const auto begin = [&](Slot& s, int index) {
    Leave(s, how.fadeFrames);
    Stream& t = s.streams[index];
    bool others = false;
    for (const Stream& o : s.streams) others = others || (&o != &t && o.Sounding());
    // Fade in over what sounds still, or into the middle of a clip; a lone start is at once.
    const bool fade = how.fadeFrames > 0 && (others || t.read > 0);
    // A parked stream's converter may still hold the frames read before it parked.
    if (t.level <= 0 && t.convert) SDL_AudioStreamClear(t.convert.get());
    Fade(t, 1, fade ? how.fadeFrames : 0);
    t.loop = how.loop;
    t.left = 0;
    s.current = index;
    s.volume = how.volume;
  };
  if (how.whereLeft) {
    const std::lock_guard lock(lock_);
    Slot& s = slots_[slot];
    int found = -1;
    for (int i = 0; i < kStreamsPerSlot; ++i) {
      const Stream& t = s.streams[i];
      if (!t.stream || t.clip != clip || t.Over()) continue;
      if (i == s.current) {
        found = i;
        break;
      }
      if (found < 0 || t.left > s.streams[found].left) found = i;
    }
    if (found >= 0 && found == s.current) {
      s.streams[found].loop = how.loop;
      s.volume = how.volume;
      s.paused = false;
      return;
    }
    if (found >= 0) {
      begin(s, found);
      return;
    }
  }
  if (!Open(fresh, clip, how)) return;
  {
    const std::lock_guard lock(lock_);
    Slot& s = slots_[slot];
    Leave(s, how.fadeFrames);
    const int index = FreeEntry(s, evicted);
    std::swap(s.streams[index], fresh);
    s.streams[index].level = 0;
    begin(s, index);
  }
  // What was evicted ends here, outside the lock.
}

void StreamMixer::Stop(int slot, int fadeFrames) {
  const std::lock_guard lock(lock_);
  Leave(slots_[slot], fadeFrames);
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
  return s.current >= 0 && s.streams[s.current].stream && !s.streams[s.current].Over();
}

int StreamMixer::PlaceOf(int slot, const AudioClip& clip) const {
  const std::lock_guard lock(lock_);
  const Slot& s = slots_[slot];
  if (s.current >= 0 && s.streams[s.current].clip.get() == &clip) return s.streams[s.current].read;
  const Stream* newest = nullptr;
  for (const Stream& t : s.streams) {
    if (t.stream && t.clip.get() == &clip && (!newest || t.left > newest->left)) newest = &t;
  }
  return newest ? newest->read : -1;
}

void StreamMixer::Hook(void* self, std::uint8_t* out, int bytes) {
  static_cast<StreamMixer*>(self)->Mix(out, bytes);
}

void StreamMixer::Mix(std::uint8_t* out, int bytes) {
  const std::lock_guard lock(lock_);
  for (Slot& slot : slots_) {
    if (slot.paused) continue;
    for (Stream& s : slot.streams) {
      if (s.Sounding()) MixStream(s, slot.volume, out, bytes);
    }
  }
}

int StreamMixer::ReadPcm(Stream& s, int frames) {
  int n = s.loop ? frames : std::min(frames, s.frames - s.read);
  // A fade-out reads up to its last frame, so the stream parks exactly where it ended.
  if (s.direction < 0) n = std::min(n, s.fadeAt);
  if (n <= 0) return 0;
  s.stream->Read(floats_.data(), n);
  const int channels = s.channels;
  if (s.direction == 0) {
    // Steady at full level: the clip's own samples, bit for bit.
    for (int i = 0; i < n * channels; ++i) pcm_[i] = ToPcm16(floats_[i]);
  } else {
    for (int f = 0; f < n; ++f) {
      s.fadeAt = std::clamp(s.fadeAt + s.direction, 0, s.fadeFrames);
      if (s.fadeAt == 0 || s.fadeAt == s.fadeFrames) s.direction = 0;
      s.level = static_cast<float>(s.fadeAt) / static_cast<float>(s.fadeFrames);
      const float gain = std::sin(s.level * std::numbers::pi_v<float> / 2);
      for (int c = 0; c < channels; ++c)
        pcm_[f * channels + c] = ToPcm16(floats_[f * channels + c] * gain);
    }
  }
  s.read += n;
  if (s.loop && s.frames > 0) s.read %= s.frames;
  return n;
}

void StreamMixer::MixStream(Stream& s, int volume, std::uint8_t* out, int bytes) {
  if (Direct(s.channels)) {
    constexpr int kFrameBytes = 2 * sizeof(std::int16_t);
    for (int done = 0; done + kFrameBytes <= bytes && s.Sounding();) {
      const int got = ReadPcm(s, std::min(kBlockFrames, (bytes - done) / kFrameBytes));
      if (got == 0) return;
      SDL_MixAudioFormat(out + done, reinterpret_cast<const Uint8*>(pcm_.data()), format_,
                         static_cast<Uint32>(got * kFrameBytes), volume);
      done += got * kFrameBytes;
    }
    return;
  }
  SDL_AudioStream* convert = s.convert.get();
  for (int done = 0; done < bytes;) {
    if (SDL_AudioStreamAvailable(convert) <= 0) {
      const int got = s.Sounding() ? ReadPcm(s, kBlockFrames) : 0;
      if (got > 0) {
        SDL_AudioStreamPut(convert, pcm_.data(),
                           got * s.channels * static_cast<int>(sizeof(std::int16_t)));
        continue;
      }
      SDL_AudioStreamFlush(convert);
      if (SDL_AudioStreamAvailable(convert) <= 0) return;
    }
    const int want = std::min(bytes - done, static_cast<int>(converted_.size()));
    const int got = SDL_AudioStreamGet(convert, converted_.data(), want);
    if (got <= 0) return;
    SDL_MixAudioFormat(out + done, converted_.data(), format_, static_cast<Uint32>(got), volume);
    done += got;
  }
}

}  // namespace engine
