/*
 * Brings language codes to one tag form: the constructor sends the given language, or SDL's first
 * preference when that is empty, through the same normaliser.
 */
#include "engine/Platform.h"

#include <SDL.h>

#include <cctype>

namespace engine {

Platform::Platform(std::string language, PlatformKind kind)
    : language_(NormaliseLanguageTag(language.empty() ? SystemLanguage() : language)),
      kind_(kind) {}

std::string NormaliseLanguageTag(const std::string& code) {
  std::string out;
  std::string subtag;
  bool first = true;
  auto flush = [&] {
    // Doubled, leading or trailing separators add no stray "-": "zh__TW_" gives "zh-TW".
    if (subtag.empty()) return;
    for (size_t i = 0; i < subtag.size(); ++i) {
      // toupper and tolower are undefined for negative values, which a plain char may hold.
      const auto c = static_cast<unsigned char>(subtag[i]);
      // The language in lower case, a four-letter script in title case, a region in upper case.
      const bool upper = !first && (subtag.size() != 4 || i == 0);
      subtag[i] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    }
    if (!first) out += '-';
    out += subtag;
    subtag.clear();
    first = false;
  };
  for (char c : code) {
    if (c == '.' || c == '@') break;
    if (c == '-' || c == '_') {
      flush();
    } else {
      subtag += c;
    }
  }
  flush();
  return out.empty() ? "en" : out;
}

std::string SystemLanguage() {
  std::string out = "en";
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) {
      out = locales[0].language;
      if (locales[0].country) out += std::string("-") + locales[0].country;
    }
    // The caller frees the list SDL returns; the strings in it were copied into `out` first.
    SDL_free(locales);
  }
  return out;
}

}  // namespace engine
