// What the game asks of the operating system: the device language and the platform kind.
// Both can be given on the command line, so a desktop run can stand in for any phone.
#pragma once

#include <string>

namespace engine {

enum class PlatformKind { Android, IOS, Other };

class Platform {
 public:
  // `language`: an ISO 639-1 code such as "en" or "ja"; empty asks the system.
  Platform(std::string language, PlatformKind kind);

  // Lower-case ISO 639-1 code of the device's first preferred language; "en" when unknown.
  const std::string& DeviceLanguage() const { return language_; }
  PlatformKind Kind() const { return kind_; }

 private:
  std::string language_;
  PlatformKind kind_;
};

// The system's first preferred language (SDL_GetPreferredLocales), "en" when it reports none.
std::string SystemLanguage();

}  // namespace engine
