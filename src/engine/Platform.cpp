#include "engine/Platform.h"

#include <SDL.h>

#include <cctype>

namespace engine {

Platform::Platform(std::string language, PlatformKind kind)
    : language_(language.empty() ? SystemLanguage() : std::move(language)), kind_(kind) {
  for (char& c : language_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string SystemLanguage() {
  std::string out = "en";
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) out = locales[0].language;
    SDL_free(locales);
  }
  return out;
}

}  // namespace engine
