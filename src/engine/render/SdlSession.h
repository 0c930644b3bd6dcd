// Keeps SDL's libraries initialised while any backend uses them: SDL_ttf and SDL_image for every
// drawing backend, SDL's video subsystem as well for a window. Counted, so backends may come and
// go in any order; the last one out shuts the libraries down.
#pragma once

#include <memory>
#include <string>

namespace engine {

class SdlSession {
 public:
  // Null with `error` set when a library cannot start (no display for video).
  static std::unique_ptr<SdlSession> Open(bool withVideo, std::string& error);
  ~SdlSession();
  SdlSession(const SdlSession&) = delete;
  SdlSession& operator=(const SdlSession&) = delete;

 private:
  explicit SdlSession(bool withVideo) : withVideo_(withVideo) {}

  bool withVideo_;
};

}  // namespace engine
