// The services of headless runs and tests: nothing is shown or opened outside the process. What
// the game asks for (ads, views, links, alerts, reviews, scores) is recorded for ToJson, and a
// script decides what the platform answers through Command. Every event and callback is raised
// by the next Update, as on a phone.
//
// Commands (the words of a script line; a leading "ads" is optional):
//   rewarded ready|unavailable      whether a rewarded ad is ready (ready at start)
//   rewarded complete|skip          what the rewarded ads shown from now on do: raise
//                                   onRewardedCompleted, or onRewardedClosed (complete at start)
//   interstitial ready|unavailable  whether an interstitial is ready (ready at start)
//   signin [SCORE|fail]             the sign-in succeeds, the player's entry on every leaderboard
//                                   being SCORE or none; "fail" reports a failed sign-in
//   alert answer yes|no             answers every open alert: yes = the first button (0), no =
//                                   the second (1; 0 on a one-button alert)
//   review allow|refuse             what CanRequestReview answers (allow at start)
// As a phone's dialogs do, an open alert holds the pointer and the keys, and a release of the
// back key cancels it (its last button), except the release that opened it.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/NativeAlert.h"
#include "engine/services/PendingCalls.h"
#include "engine/services/Services.h"

namespace engine {

class ScriptedServices final : public Services {
 public:
  ScriptedServices();
  ~ScriptedServices() override;

  void Initialise() override { initialised_ = true; }
  bool IsInitialised() const override { return initialised_; }

  Ads& ads() override;
  GameService& gameService() override;
  NativeAlert& nativeAlert() override;
  StoreReview& storeReview() override;
  Links& links() override;

  // Raises what is pending: ad ends, the sign-in, callbacks, alert answers.
  void Update(Application& app) override;
  void Draw(Painter&) override {}
  bool IsOverlayOpen() const override { return cancelledByBack_ || !openAlerts_.empty(); }
  void Quit() override { quitRequested_ = true; }

  // Applies one command (see above); false with `error` ("SERVICES: ...") when it is not one.
  bool Command(const std::vector<std::string>& words, std::string& error);
  // initialised, signedIn, banner {shown, position}, interstitialsShown, rewardedRequested
  // (rewarded ads shown), rewardedCompleted, rewardedClosed, scoresReported [{leaderboard,
  // score}], achievementsUnlocked (each name once), achievementRequests (every unlock call, in
  // order), viewsOpened, linksOpened, alertsOpen, alertsShown,
  // reviewPromptsRequested, quitRequested.
  nlohmann::ordered_json ToJson() const;

 private:
  class ScriptedAds;
  class ScriptedGameService;
  class ScriptedAlert;
  class ScriptedReview;
  class ScriptedLinks;

  struct OpenAlert {
    std::shared_ptr<Alert> alert;
    int buttons = 1;
    bool shownThisFrame = true;  // until the next Update
  };

  bool AdsCommand(const std::vector<std::string>& words, std::string& error);
  bool SignInCommand(const std::vector<std::string>& words, std::string& error);
  bool AlertCommand(const std::vector<std::string>& words, std::string& error);
  bool ReviewCommand(const std::vector<std::string>& words, std::string& error);

  PendingCalls calls_;
  std::unique_ptr<ScriptedAds> ads_;
  std::unique_ptr<ScriptedGameService> gameService_;
  std::unique_ptr<ScriptedAlert> alert_;
  std::unique_ptr<ScriptedReview> review_;
  std::unique_ptr<ScriptedLinks> links_;

  bool initialised_ = false;
  bool quitRequested_ = false;

  // Ads.
  bool rewardedReady_ = true;
  bool rewardedCompletes_ = true;
  bool interstitialReady_ = true;
  bool adShowing_ = false;  // until the next Update ends it
  bool bannerShown_ = false;
  std::optional<std::string> bannerPosition_;
  int interstitialsShown_ = 0;
  int rewardedRequested_ = 0;
  int rewardedCompleted_ = 0;
  int rewardedClosed_ = 0;

  // Game service.
  bool signedIn_ = false;
  std::optional<long> signInEntry_;  // the player's entry as the sign-in found it
  std::vector<std::pair<std::string, long>> scoresReported_;  // every report, signed in or not
  std::map<std::string, long> bestReported_;                  // reports that succeeded
  std::vector<std::string> achievementsUnlocked_;
  std::vector<std::string> achievementRequests_;
  std::vector<std::string> viewsOpened_;

  // Alerts, the review, links.
  std::vector<OpenAlert> openAlerts_;
  bool cancelledByBack_ =
      false;  // this frame's back key cancelled alerts (it reaches nothing else)
  int alertsShown_ = 0;
  bool reviewAllowed_ = true;
  int reviewPromptsRequested_ = 0;
  std::vector<std::string> linksOpened_;
};

}  // namespace engine
