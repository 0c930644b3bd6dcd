// What the game asks of the operating system: the device language and the platform kind.
// Both can be given on the command line, so a desktop run can stand in for any phone.
#pragma once

#include <string>

namespace engine {

enum class PlatformKind { Android, IOS, Other };

// Whether the game can end itself when the player asks to leave. A web page cannot close its
// tab, so there the exit question is answered by staying.
#if defined(__EMSCRIPTEN__)
inline constexpr bool kCanCloseApp = false;
#else
inline constexpr bool kCanCloseApp = true;
#endif

class Platform {
 public:
  // `language`: a language tag such as "en", "pt-BR" or "zh-Hant"; empty asks the system.
  Platform(std::string language, PlatformKind kind);

  // The device's first preferred language as a tag: the ISO 639-1 code in lower case, then the
  // script (title case) and region (upper case) when known: "ja", "zh-Hant", "zh-TW".
  const std::string& DeviceLanguage() const { return language_; }
  PlatformKind Kind() const { return kind_; }

 private:
  std::string language_;
  PlatformKind kind_;
};

// A language code in the tag form above: "_" becomes "-", a POSIX ".UTF-8" or "@..." tail is
// dropped, "ZH_hant_tw" becomes "zh-Hant-TW". "en" for an empty code.
std::string NormaliseLanguageTag(const std::string& code);

// The system's first preferred language with its region (SDL_GetPreferredLocales), "en" when
// it reports none.
std::string SystemLanguage();

}  // namespace engine
