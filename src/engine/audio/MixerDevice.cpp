// MixerDevice: SDL_mixer channels driven by the sources. Clips become chunks once, through an
// in-memory WAV so the mixer converts them to whatever format the device opened with.
#include "engine/audio/MixerDevice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>

#include "engine/Threading.h"
#include "engine/audio/MixerLibrary.h"

namespace engine {

namespace {

int MixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

bool MixerDevice::OpenMixer(const MixerLibrary*& mix, std::string& error) {
  mix = LoadMixerLibrary(error);
  if (!mix) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("AUDIO: no sound (") + SDL_GetError() + "): playing silently";
    return false;
  }
  if (mix->OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    error = std::string("AUDIO: no sound device (") + SDL_GetError() + "): playing silently";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

std::unique_ptr<MixerDevice> MixerDevice::Open(std::string& error) {
  const MixerLibrary* mix = nullptr;
  if (!OpenMixer(mix, error)) return nullptr;
  auto device = std::unique_ptr<MixerDevice>(new MixerDevice());
  device->mix_ = mix;
  device->openStarted_ = true;
  device->opening_ = Opening::Succeeded;
  device->mixerOpen_ = true;
  device->FinishOpen();
  return device;
}

std::unique_ptr<MixerDevice> MixerDevice::OpenInBackground() {
  return std::unique_ptr<MixerDevice>(new MixerDevice());
}

void MixerDevice::Poll() {
  if (IsOpening()) PollOpening();
  if (!open_) return;
  if constexpr (!kThreadsAvailable) PrepareWaitingClips();
  StartRenderedClips();
}

void MixerDevice::PrepareWaitingClips() {
  const auto until = std::chrono::steady_clock::now() + kPrepareTimePerFrame;
  for (const AudioClipPtr& clip : waiting_) {
    while (clip && !clip->PrepareStep()) {
      if (std::chrono::steady_clock::now() >= until) return;
    }
  }
}

void MixerDevice::PollOpening() {
  if (!openStarted_) {
    // The first Poll comes after the first frame is shown, so the card never holds it up.
    openStarted_ = true;
    if constexpr (kThreadsAvailable) {
      opener_ = std::thread([this] {
        const bool ok = OpenMixer(mix_, openError_);
        // SDL keeps its error text per thread; a thread SDL did not start must free it.
        SDL_TLSCleanup();
        opening_ = ok ? Opening::Succeeded : Opening::Failed;
      });
    } else {
      opening_ = OpenMixer(mix_, openError_) ? Opening::Succeeded : Opening::Failed;
    }
  }
  const Opening state = opening_;
  if (state == Opening::Running) return;
  if (opener_.joinable()) opener_.join();
  if (state == Opening::Failed) {
    std::cerr << openError_ << "\n";
    failed_ = true;
    return;
  }
  mixerOpen_ = true;
  FinishOpen();
  // What the game started while the card was opening: looping clips (the music) start now
  // from their beginning; one-shots and short clips have passed.
  for (int id = 0; id < kMaxSources; ++id) {
    AudioSource* source = SourceById(id);
    if (!source || !StartedClip(*source) || !source->loop() || source->IsPaused()) continue;
    StartClip(*source, false);
  }
}

void MixerDevice::StartRenderedClips() {
  for (int ch = 0; ch < kMaxSources; ++ch) {
    if (!waiting_[ch] || !waiting_[ch]->IsRendered()) continue;
    AudioSource* source = SourceById(ch);
    if (source && source->IsPaused()) continue;  // starts once resumed
    const AudioClipPtr clip = std::move(waiting_[ch]);
    waiting_[ch].reset();
    if (source && StartedClip(*source) == clip) PlayOnChannel(*source, clip, waitingWhereLeft_[ch]);
  }
  std::erase_if(renders_, [](std::future<void>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
}

void MixerDevice::FinishOpen() {
  mix_->AllocateChannels(kChannels);
  // Reserved channels are never handed out by Mix_PlayChannel(-1, ...).
  mix_->ReserveChannels(kMaxSources);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  mix_->QuerySpec(&rate, &format, &channels);
  outputChannels_ = channels;
  streams_.SetOutput(rate, format, channels);
  mix_->HookMusic(&StreamMixer::Hook, &streams_);
  open_ = true;
  ApplyMaster();
}

void MixerDevice::PostMix(void* self, std::uint8_t* stream, int bytes) {
  auto* device = static_cast<MixerDevice*>(self);
  const auto frames = static_cast<std::size_t>(bytes) / sizeof(std::int16_t) /
                      static_cast<std::size_t>(std::max(device->outputChannels_, 1));
  device->limiter_->Process(reinterpret_cast<std::int16_t*>(stream), frames,
                            device->outputChannels_);
}

void MixerDevice::SetMaster(float headroom, const LimiterSettings& limiter) {
  headroom_ = std::clamp(headroom, 0.0f, 1.0f);
  limiterSettings_ = limiter;
  if (open_) ApplyMaster();
}

void MixerDevice::ApplyMaster() {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  mix_->QuerySpec(&rate, &format, &channels);
  // Mix_SetPostMix takes the mixer's own lock, so once it returns the callback is not running
  // and the limiter can be replaced safely.
  mix_->SetPostMix(nullptr, nullptr);
  limiter_ = std::make_unique<Limiter>(limiterSettings_, rate);
  // The limiter works on 16-bit output only, which is what Open asks for and the mixer keeps.
  if (format == AUDIO_S16SYS) mix_->SetPostMix(&MixerDevice::PostMix, this);
  for (int ch = 0; ch < kChannels; ++ch) {
    if (channels_[ch].source < 0) continue;
    if (AudioSource* s = SourceById(channels_[ch].source))
      mix_->Volume(ch, Volume(*s, channels_[ch].scale));
  }
  for (int id = 0; id < kMaxSources; ++id) {
    if (AudioSource* s = SourceById(id)) streams_.SetVolume(id, Volume(*s, 1));
  }
}

int MixerDevice::Volume(const AudioSource& source, float scale) const {
  return MixVolume(EffectiveVolume(source, scale) * headroom_);
}

MixerDevice::~MixerDevice() {
  if (opener_.joinable()) opener_.join();
  if (opening_ == Opening::Succeeded) mixerOpen_ = true;
  if (!mixerOpen_) return;
  mix_->SetPostMix(nullptr, nullptr);
  mix_->HookMusic(nullptr, nullptr);
  mix_->HaltChannel(-1);
  for (auto& [key, cached] : chunks_) mix_->FreeChunk(cached.chunk);
  mix_->CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

Mix_Chunk* MixerDevice::ChunkFor(const AudioClipPtr& clip) {
  auto it = chunks_.find(clip.get());
  if (it != chunks_.end()) return it->second.chunk;
  const std::vector<std::uint8_t> wav = clip->ToWav(clip->channels());
  Mix_Chunk* chunk =
      mix_->LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  if (!chunk) {
    std::cerr << "AUDIO: clip " << clip->name() << " not loaded: " << SDL_GetError() << "\n";
    return nullptr;
  }
  chunks_[clip.get()] = {clip, chunk};
  return chunk;
}

template <class Each>
void MixerDevice::ForChannelsOf(const AudioSource& source, Each each) {
  for (int ch = 0; ch < kChannels; ++ch) {
    if (channels_[ch].source == source.id()) each(ch, channels_[ch]);
  }
}

int MixerDevice::FadeFrames(const AudioSource& source) {
  return static_cast<int>(std::lround(source.crossfade() * AudioClip::kSampleRate));
}

void MixerDevice::StartClip(AudioSource& source, bool whereLeft) {
  if (!open_) return;
  const int ch = source.id();
  mix_->HaltChannel(ch);
  waiting_[ch].reset();
  const AudioClipPtr& clip = StartedClip(source);
  if (!clip->IsRendered()) {
    // A clip Play starts may be a song still measuring its peak: that goes on on a worker (or
    // in Poll's pieces) and the clip starts at the Poll that finds it ready, instead of
    // holding up the frame. What the source streamed fades out meanwhile.
    streams_.Stop(ch, FadeFrames(source));
    waiting_[ch] = clip;
    waitingWhereLeft_[ch] = whereLeft;
    if constexpr (kThreadsAvailable) {
      renders_.push_back(std::async(std::launch::async, [clip] { clip->Prepare(); }));
    }
    return;
  }
  PlayOnChannel(source, clip, whereLeft);
}

void MixerDevice::PlayOnChannel(AudioSource& source, const AudioClipPtr& clip, bool whereLeft) {
  const int ch = source.id();
  if (clip->IsStreamed()) {
    channels_[ch] = {.source = source.id(), .scale = 1};
    streams_.Start(ch, clip,
                   {.loop = source.loop(),
                    .volume = Volume(source, 1),
                    .fadeFrames = FadeFrames(source),
                    .whereLeft = whereLeft});
    return;
  }
  streams_.Stop(ch, FadeFrames(source));
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return;
  channels_[ch] = {.source = source.id(), .scale = 1};
  mix_->Volume(ch, Volume(source, 1));
  mix_->PlayChannelTimed(ch, chunk, source.loop() ? -1 : 0, -1);
}

void MixerDevice::StartOneShot(AudioSource& source, const AudioClipPtr& clip, float scale) {
  if (!open_) return;
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return;
  // A free pool channel, picked here rather than by the mixer so its volume is set before the
  // first sample plays. Mix_Playing counts paused channels, which are kept.
  for (int ch = kMaxSources; ch < kChannels; ++ch) {
    if (mix_->Playing(ch)) continue;
    channels_[ch] = {.source = source.id(), .scale = scale};
    mix_->Volume(ch, Volume(source, scale));
    mix_->PlayChannelTimed(ch, chunk, 0, -1);
    return;
  }
}

void MixerDevice::PauseSource(AudioSource& source) {
  if (!open_) return;
  ForChannelsOf(source, [this](int ch, Channel&) { mix_->Pause(ch); });
  streams_.SetPaused(source.id(), true);
}

void MixerDevice::ResumeSource(AudioSource& source) {
  if (!open_) return;
  ForChannelsOf(source, [this](int ch, Channel&) { mix_->Resume(ch); });
  streams_.SetPaused(source.id(), false);
}

void MixerDevice::StopSource(AudioSource& source) {
  if (!open_) return;
  if (source.id() < kMaxSources) waiting_[source.id()].reset();
  ForChannelsOf(source, [this](int ch, Channel&) { mix_->HaltChannel(ch); });
  streams_.Stop(source.id(), FadeFrames(source));
}

void MixerDevice::ApplyVolume(AudioSource& source) {
  if (!open_) return;
  ForChannelsOf(source,
                [this, &source](int ch, Channel& c) { mix_->Volume(ch, Volume(source, c.scale)); });
  streams_.SetVolume(source.id(), Volume(source, 1));
}

bool MixerDevice::IsClipSounding(const AudioSource& source) const {
  if (!open_ || waiting_[source.id()]) {
    // Timed as the silent device times it until the card is open and the clip rendered.
    const AudioClipPtr& clip = StartedClip(source);
    return clip && (source.loop() || Elapsed(source) < clip->length());
  }
  if (StartedClip(source) && StartedClip(source)->IsStreamed())
    return streams_.IsPlaying(source.id());
  return mix_->Playing(source.id()) != 0;
}

}  // namespace engine
