// MixerLibrary: dlopen and dlsym of SDL_mixer's functions, once per process.
#include "engine/audio/MixerLibrary.h"

#include <memory>
#include <mutex>
#include <vector>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace engine {
namespace {

#if defined(__EMSCRIPTEN__)

const MixerLibrary* Linked() {
  static const MixerLibrary library{
      .OpenAudio = &Mix_OpenAudio,
      .CloseAudio = &Mix_CloseAudio,
      .QuerySpec = &Mix_QuerySpec,
      .AllocateChannels = &Mix_AllocateChannels,
      .ReserveChannels = &Mix_ReserveChannels,
      .SetPostMix = &Mix_SetPostMix,
      .HookMusic = &Mix_HookMusic,
      .LoadWAV_RW = &Mix_LoadWAV_RW,
      .FreeChunk = &Mix_FreeChunk,
      .PlayChannelTimed = &Mix_PlayChannelTimed,
      .HaltChannel = &Mix_HaltChannel,
      .Pause = &Mix_Pause,
      .Resume = &Mix_Resume,
      .Playing = &Mix_Playing,
      .Volume = &Mix_Volume,
  };
  return &library;
}

#else

// SDL2_mixer's soname, the same for every SDL2_mixer release.
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// dlsym gives back a bare address, cast here to the type of the field passed as `out`. Nothing
// checks that `name` and the field belong together, so a mismatched pair compiles and then calls
// the wrong function.
template <class Function>
bool Find(void* handle, const char* name, Function& out, const std::string& file,
          std::string& error) {
  out = reinterpret_cast<Function>(dlsym(handle, name));
  if (!out) error = "AUDIO: " + file + " has no " + name + ": playing silently";
  return out != nullptr;
}

std::unique_ptr<MixerLibrary> Open(const std::string& file, std::string& error) {
  // Never closed: the mixer's thread and chunks live until the process ends.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error = "AUDIO: cannot load " + file + " (" + (why ? why : "unknown") + "): playing silently";
    return nullptr;
  }
  auto library = std::make_unique<MixerLibrary>();
  MixerLibrary& m = *library;
  const bool ok = Find(handle, "Mix_OpenAudio", m.OpenAudio, file, error) &&
                  Find(handle, "Mix_CloseAudio", m.CloseAudio, file, error) &&
                  Find(handle, "Mix_QuerySpec", m.QuerySpec, file, error) &&
                  Find(handle, "Mix_AllocateChannels", m.AllocateChannels, file, error) &&
                  Find(handle, "Mix_ReserveChannels", m.ReserveChannels, file, error) &&
                  Find(handle, "Mix_SetPostMix", m.SetPostMix, file, error) &&
                  Find(handle, "Mix_HookMusic", m.HookMusic, file, error) &&
                  Find(handle, "Mix_LoadWAV_RW", m.LoadWAV_RW, file, error) &&
                  Find(handle, "Mix_FreeChunk", m.FreeChunk, file, error) &&
                  Find(handle, "Mix_PlayChannelTimed", m.PlayChannelTimed, file, error) &&
                  Find(handle, "Mix_HaltChannel", m.HaltChannel, file, error) &&
                  Find(handle, "Mix_Pause", m.Pause, file, error) &&
                  Find(handle, "Mix_Resume", m.Resume, file, error) &&
                  Find(handle, "Mix_Playing", m.Playing, file, error) &&
                  Find(handle, "Mix_Volume", m.Volume, file, error);
  if (!ok) return nullptr;
  return library;
}

#endif

}  // namespace

const MixerLibrary* LoadMixerLibrary(std::string& error) {
#if defined(__EMSCRIPTEN__)
  (void)error;
  return Linked();
#else
  // Callers that arrive during the first load wait for it to end. `library` and `failure` are
  // written only inside call_once, so reading them afterwards needs no lock. A failed load counts
  // as done too: later calls repeat its message without trying again.
  static std::once_flag once;
  static std::unique_ptr<MixerLibrary> library;
  static std::string failure;
  std::call_once(once, [] { library = Open(kMixerLibrary, failure); });
  if (!library) error = failure;
  return library.get();
#endif
}

const MixerLibrary* LoadMixerLibraryFrom(const std::string& file, std::string& error) {
#if defined(__EMSCRIPTEN__)
  (void)file;
  // There is no file to open in this build, so each name leads to the same linked table.
  return LoadMixerLibrary(error);
#else
  // Kept for the process, as the real one is; tests load a handful at most.
  static std::mutex mutex;
  static std::vector<std::unique_ptr<MixerLibrary> > loaded;
  // Loading works on locals only, so the lock is needed just for the shared list.
  std::unique_ptr<MixerLibrary> library = Open(file, error);
  if (!library) return nullptr;
  const std::lock_guard lock(mutex);
  // The list holds pointers, so when it grows the tables stay where they are and those handed out
  // earlier remain valid.
  loaded.push_back(std::move(library));
  return loaded.back().get();
#endif
}

}  // namespace engine
