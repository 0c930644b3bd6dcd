// MixerDevice: SDL_mixer channels driven by the sources. Clips become chunks once, through an
// in-memory WAV so the mixer converts them to whatever format the device opened with.
#include "engine/audio/MixerDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace engine {

namespace {

int MixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<MixerDevice> MixerDevice::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("AUDIO: no sound (") + SDL_GetError() + "): playing silently";
    return nullptr;
  }
  if (Mix_OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    error = std::string("AUDIO: no sound device (") + Mix_GetError() + "): playing silently";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  // Reserved channels are never handed out by Mix_PlayChannel(-1, ...).
  Mix_ReserveChannels(kMaxSources);
  return std::unique_ptr<MixerDevice>(new MixerDevice());
}

MixerDevice::~MixerDevice() {
  Mix_HaltChannel(-1);
  for (auto& [key, cached] : chunks_) Mix_FreeChunk(cached.chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

Mix_Chunk* MixerDevice::ChunkFor(const AudioClipPtr& clip) {
  auto it = chunks_.find(clip.get());
  if (it != chunks_.end()) return it->second.chunk;
  const std::vector<std::uint8_t> wav = clip->ToWav(clip->channels());
  Mix_Chunk* chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
  if (!chunk) {
    std::cerr << "AUDIO: clip " << clip->name() << " not loaded: " << Mix_GetError() << "\n";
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

void MixerDevice::StartClip(AudioSource& source) {
  const int ch = source.id();
  Mix_HaltChannel(ch);
  Mix_Chunk* chunk = ChunkFor(StartedClip(source));
  if (!chunk) return;
  channels_[ch] = {.source = source.id(), .scale = 1};
  Mix_Volume(ch, MixVolume(EffectiveVolume(source, 1)));
  Mix_PlayChannel(ch, chunk, source.loop() ? -1 : 0);
}

void MixerDevice::StartOneShot(AudioSource& source, const AudioClipPtr& clip, float scale) {
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return;
  // A free pool channel, picked here rather than by the mixer so its volume is set before the
  // first sample plays. Mix_Playing counts paused channels, which are kept.
  for (int ch = kMaxSources; ch < kChannels; ++ch) {
    if (Mix_Playing(ch)) continue;
    channels_[ch] = {.source = source.id(), .scale = scale};
    Mix_Volume(ch, MixVolume(EffectiveVolume(source, scale)));
    Mix_PlayChannel(ch, chunk, 0);
    return;
  }
}

void MixerDevice::PauseSource(AudioSource& source) {
  ForChannelsOf(source, [](int ch, Channel&) { Mix_Pause(ch); });
}

void MixerDevice::ResumeSource(AudioSource& source) {
  ForChannelsOf(source, [](int ch, Channel&) { Mix_Resume(ch); });
}

void MixerDevice::StopSource(AudioSource& source) {
  ForChannelsOf(source, [](int ch, Channel&) { Mix_HaltChannel(ch); });
}

void MixerDevice::ApplyVolume(AudioSource& source) {
  ForChannelsOf(source, [&source](int ch, Channel& c) {
    Mix_Volume(ch, MixVolume(EffectiveVolume(source, c.scale)));
  });
}

bool MixerDevice::IsClipSounding(const AudioSource& source) const {
  return Mix_Playing(source.id()) != 0;
}

}  // namespace engine
