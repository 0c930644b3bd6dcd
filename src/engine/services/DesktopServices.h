// The services of the desktop build: visible stand-ins for each phone service (sample ads,
// a local leaderboard with its views, alerts drawn as cards, an in-game review dialog) and links
// opened by the system. Overlays take the pointer and the back key while open.
#pragma once

#include <functional>
#include <string>

#include "engine/services/DesktopAds.h"
#include "engine/services/DesktopAlert.h"
#include "engine/services/Links.h"
#include "engine/services/LocalGameService.h"
#include "engine/services/PendingCalls.h"
#include "engine/services/ReviewDialog.h"
#include "engine/services/Services.h"

namespace engine {

struct DesktopServicesOptions {
  // The local leaderboard's own JSON file, beside the save file ("" keeps it in memory).
  std::string gameServicePath;
  // Named by the review dialog.
  std::string gameName = "this game";
  // Opened by the review dialog's "Rate" button ("" opens nothing).
  std::string storeUrl;
  // A system message box for the alerts (none: they are drawn as cards), and a replacement for
  // SDL_OpenURL (tests).
  DesktopAlert::MessageBox messageBox;
  std::function<void(const std::string& url)> openUrl;
};

// Hands links to the system (SDL_OpenURL, failures reported on standard error) or to `open`.
class SystemLinks final : public Links {
 public:
  explicit SystemLinks(std::function<void(const std::string& url)> open = {});
  void OpenURL(const std::string& url) override;

 private:
  std::function<void(const std::string& url)> open_;
};

class DesktopServices final : public Services {
 public:
  explicit DesktopServices(DesktopServicesOptions options = {});

  // Also signs the local player in, once, as a phone's services sign in silently at launch: the
  // scores of runs played before any view is opened then reach the local leaderboard.
  void Initialise() override;
  bool IsInitialised() const override { return initialised_; }

  DesktopAds& ads() override { return ads_; }
  LocalGameService& gameService() override { return gameService_; }
  DesktopAlert& nativeAlert() override { return alert_; }
  ReviewDialog& storeReview() override { return review_; }
  Links& links() override { return links_; }

  // Only the topmost open overlay (ad, then alert card, then review dialog, then views) takes
  // the input.
  void Update(Application& app) override;
  // The banner, the views, the review dialog, the alert card, then a full-screen ad on top.
  void Draw(Painter& painter) override;
  bool IsOverlayOpen() const override;
  void Quit() override {}

 private:
  bool initialised_ = false;
  bool closedByInput_ = false;
  PendingCalls calls_;
  SystemLinks links_;
  DesktopAds ads_;
  LocalGameService gameService_;
  DesktopAlert alert_;
  ReviewDialog review_;
};

}  // namespace engine
