/*
 * Ties the desktop services together and settles which overlay gets the input. Update goes from
 * the topmost overlay down, passing on whether the input is still free, then runs the pending
 * calls; Draw goes the other way, so what is drawn last is asked first.
 */
#include "engine/services/DesktopServices.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

namespace engine {

SystemLinks::SystemLinks(std::function<void(const std::string& url)> open)
    : open_(std::move(open)) {}

void SystemLinks::OpenURL(const std::string& url) {
  if (open_) {
    open_(url);
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    std::fprintf(stderr, "SERVICES: cannot open \"%s\": %s\n", url.c_str(), SDL_GetError());
  }
}

// The members built here keep references to calls_ or are handed links_, so both must stay
// declared before them.
DesktopServices::DesktopServices(DesktopServicesOptions options)
    : links_(std::move(options.openUrl)),
      gameService_(std::move(options.gameServicePath), calls_),
      alert_(calls_, std::move(options.messageBox)),
      review_(std::move(options.gameName), std::move(options.storeUrl), links_) {}

void DesktopServices::Initialise() {
  if (initialised_) return;
  initialised_ = true;
  if (!gameService_.IsInitialised()) gameService_.Initialise();
}

void DesktopServices::Update(Application& app) {
  // An overlay open at the start of the frame holds the input for everything below it.
  bool inputFree = true;
  bool closed = false;
  // Openness is read before each update: an overlay closed by this frame's click still blocks
  // those below, so one click cannot act twice.
  const bool adWasOpen = ads_.IsAdOpen();
  closed |= ads_.Update(app, inputFree);
  inputFree = !adWasOpen;
  const bool alertWasOpen = alert_.IsOpen();
  closed |= alert_.Update(app, inputFree);
  inputFree = inputFree && !alertWasOpen;
  const bool reviewWasOpen = review_.IsOpen();
  closed |= review_.Update(app, inputFree);
  inputFree = inputFree && !reviewWasOpen;
  closed |= gameService_.Update(app, inputFree);
  // Keeps IsOverlayOpen true until the next Update, so the input that closed an overlay still
  // counts as taken.
  closedByInput_ = closed;
  // Runs last, so an answer the alert card has just posted need not wait for another frame.
  calls_.Run();
}

void DesktopServices::Draw(Painter& painter) {
  ads_.DrawBanner(painter);
  gameService_.Draw(painter);
  review_.Draw(painter);
  alert_.Draw(painter);
  ads_.DrawAd(painter);
}

bool DesktopServices::IsOverlayOpen() const {
  return closedByInput_ || ads_.IsAdOpen() || alert_.IsOpen() || review_.IsOpen() ||
         gameService_.IsViewOpen();
}

}  // namespace engine
