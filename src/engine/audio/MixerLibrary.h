// SDL_mixer's functions, looked up when the first mixer device opens instead of linked into the
// program: the library and the codecs it drags in (some thirty more libraries) cost every start
// about ten milliseconds of dynamic linking, headless runs included, which never play a sound.
// A build without dlopen (the browser) links SDL_mixer and fills the table directly.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace engine {

struct MixerLibrary {
  decltype(&Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_QuerySpec) QuerySpec = nullptr;
  decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&Mix_ReserveChannels) ReserveChannels = nullptr;
  decltype(&Mix_SetPostMix) SetPostMix = nullptr;
  decltype(&Mix_HookMusic) HookMusic = nullptr;
  decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
  decltype(&Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
  decltype(&Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&Mix_Pause) Pause = nullptr;
  decltype(&Mix_Resume) Resume = nullptr;
  decltype(&Mix_Playing) Playing = nullptr;
  decltype(&Mix_Volume) Volume = nullptr;
};

// The process's SDL_mixer, loaded on the first call (from any thread) and kept; null with
// `error` set ("AUDIO: ...") when it cannot be loaded or lacks a function.
const MixerLibrary* LoadMixerLibrary(std::string& error);
// The same from the library file `file`, loaded afresh each call (for tests).
const MixerLibrary* LoadMixerLibraryFrom(const std::string& file, std::string& error);

}  // namespace engine
