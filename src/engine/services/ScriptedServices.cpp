#include "engine/services/ScriptedServices.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/Application.h"
#include "engine/input/Input.h"
#include "engine/services/Ads.h"
#include "engine/services/GameService.h"
#include "engine/services/Links.h"
#include "engine/services/NativeAlert.h"
#include "engine/services/StoreReview.h"

namespace engine {
namespace {

std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The count includes the command word, so "review allow" is 2. The error is written only on a
// mismatch.
bool Expect(const std::vector<std::string>& words, size_t count, const std::string& usage,
            std::string& error) {
  if (words.size() == count) return true;
  error = "SERVICES: \"" + Join(words) + "\": expected " + usage;
  return false;
}

}  // namespace

// Both kinds of full-screen ad share adShowing_: from a Show until the next Update, a second one
// of either kind is ignored and not counted. Showing an ad does not use up its readiness; only a
// command changes that.
class ScriptedServices::ScriptedAds final : public Ads {
 public:
  explicit ScriptedAds(ScriptedServices& s) : s_(s) {}

  void ShowBanner(BannerPosition position) override {
    s_.bannerShown_ = true;
    // HideBanner leaves this value alone, so ToJson goes on reporting the last position after the
    // banner is gone.
    s_.bannerPosition_ = position == BannerPosition::Top ? "top" : "bottom";
  }
  void HideBanner() override { s_.bannerShown_ = false; }
  bool IsBannerShowing() const override { return s_.bannerShown_; }

  bool IsInterstitialReady() const override { return s_.interstitialReady_; }
  void ShowInterstitial() override {
    if (!s_.interstitialReady_ || s_.adShowing_) return;
    s_.adShowing_ = true;
    ++s_.interstitialsShown_;
    s_.calls_.Post([this] {
      // Cleared before the event is raised, so a handler can show another ad right away; that ad
      // then ends in the following Update.
      s_.adShowing_ = false;
      onInterstitialClosed.Raise();
    });
  }

  bool IsRewardedReady() const override { return s_.rewardedReady_; }
  void ShowRewarded() override {
    if (!s_.rewardedReady_ || s_.adShowing_) return;
    s_.adShowing_ = true;
    ++s_.rewardedRequested_;
    // Taken when the ad is shown: a "rewarded skip" that arrives before the next Update affects
    // later ads, not this one.
    const bool completes = s_.rewardedCompletes_;
    s_.calls_.Post([this, completes] {
      s_.adShowing_ = false;
      if (completes) {
        ++s_.rewardedCompleted_;
        onRewardedCompleted.Raise();
      } else {
        ++s_.rewardedClosed_;
        onRewardedClosed.Raise();
      }
    });
  }

 private:
  ScriptedServices& s_;
};

class ScriptedServices::ScriptedGameService final : public GameService {
 public:
  explicit ScriptedGameService(ScriptedServices& s) : s_(s) {}

  // The sign-in completes when the script says so ("signin").
  void Initialise() override {}
  bool IsInitialised() const override { return s_.signedIn_; }

  void ShowLeaderboardUI() override { s_.viewsOpened_.push_back("leaderboard"); }
  void ShowAchievementsUI() override { s_.viewsOpened_.push_back("achievements"); }

  void ReportScore(long score, const std::string& leaderboardName, ResultCallback done) override {
    s_.scoresReported_.emplace_back(leaderboardName, score);
    // Fixed at the time of the call, so a sign-in before the next Update does not turn this report
    // into a success.
    const bool ok = s_.signedIn_;
    if (ok) {
      // The first score of a board is stored as it is and later ones can only raise it: 40, 70, 50
      // leaves 70.
      auto [it, fresh] = s_.bestReported_.try_emplace(leaderboardName, score);
      if (!fresh) it->second = std::max(it->second, score);
    }
    if (done) s_.calls_.Post([done = std::move(done), ok] { done(ok); });
  }

  void UnlockAchievement(const std::string& id, ResultCallback done) override {
    s_.achievementRequests_.push_back(id);
    auto& list = s_.achievementsUnlocked_;
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
    const bool ok = s_.signedIn_;
    if (done) s_.calls_.Post([done = std::move(done), ok] { done(ok); });
  }

  void LoadPlayerScore(const std::string& leaderboardName, ScoreCallback done) override {
    if (!done) return;
    std::optional<long> best;
    if (s_.signedIn_) {
      // The sign-in entry applies to every leaderboard. With an entry of 100, a best report of 80
      // gives 100 and one of 120 gives 120. Without an entry, value_or makes the report compare
      // with itself, so it wins; with neither, done receives false and 0.
      best = s_.signInEntry_;
      auto it = s_.bestReported_.find(leaderboardName);
      if (it != s_.bestReported_.end()) best = std::max(best.value_or(it->second), it->second);
    }
    s_.calls_.Post([done = std::move(done), best] { done(best.has_value(), best.value_or(0)); });
  }

 private:
  ScriptedServices& s_;
};

class ScriptedServices::ScriptedAlert final : public NativeAlert {
 public:
  explicit ScriptedAlert(ScriptedServices& s) : s_(s) {}

  std::shared_ptr<Alert> Show(const std::string&, const std::string&, const std::string& button0,
                              const std::string& button1) override {
    // Without a first button nothing is recorded or counted, and the caller must be ready for
    // null.
    if (button0.empty()) return nullptr;
    auto alert = std::make_shared<Alert>();
    // The shared pointer keeps the alert alive until it is answered, even if the caller lets go of
    // it. The button count lets AlertCommand choose a valid index.
    s_.openAlerts_.push_back({alert, button1.empty() ? 1 : 2});
    ++s_.alertsShown_;
    return alert;
  }

 private:
  ScriptedServices& s_;
};

class ScriptedServices::ScriptedReview final : public StoreReview {
 public:
  explicit ScriptedReview(ScriptedServices& s) : s_(s) {}

  bool CanRequestReview() const override { return s_.reviewAllowed_; }
  // Counts the request even while reviewAllowed_ is false.
  void RequestReview() override { ++s_.reviewPromptsRequested_; }

 private:
  ScriptedServices& s_;
};

class ScriptedServices::ScriptedLinks final : public Links {
 public:
  explicit ScriptedLinks(ScriptedServices& s) : s_(s) {}

  void OpenURL(const std::string& url) override { s_.linksOpened_.push_back(url); }

 private:
  ScriptedServices& s_;
};

// The adapters receive *this before the later members are initialised. That works because their
// constructors only store the reference and touch no field.
ScriptedServices::ScriptedServices()
    : ads_(std::make_unique<ScriptedAds>(*this)),
      gameService_(std::make_unique<ScriptedGameService>(*this)),
      alert_(std::make_unique<ScriptedAlert>(*this)),
      review_(std::make_unique<ScriptedReview>(*this)),
      links_(std::make_unique<ScriptedLinks>(*this)) {}

// Defined here, where the nested classes are complete, because unique_ptr needs the full type to
// delete its object.
ScriptedServices::~ScriptedServices() = default;

Ads& ScriptedServices::ads() {
  return *ads_;
}
GameService& ScriptedServices::gameService() {
  return *gameService_;
}
NativeAlert& ScriptedServices::nativeAlert() {
  return *alert_;
}
StoreReview& ScriptedServices::storeReview() {
  return *review_;
}
Links& ScriptedServices::links() {
  return *links_;
}

void ScriptedServices::Update(Application& app) {
  cancelledByBack_ = false;
  const bool back = app.input().IsBackReleased();
  std::erase_if(openAlerts_, [this, back](OpenAlert& open) {
    const bool cancel = back && !open.shownThisFrame;
    open.shownThisFrame = false;
    if (!cancel) return false;
    calls_.Post([alert = open.alert, last = open.buttons - 1] { alert->onComplete.Raise(last); });
    cancelledByBack_ = true;
    return true;
  });
  calls_.Run();
}

// Dispatches on the first word. The handlers check the whole command before they change anything,
// so a false result leaves the state as it was.
bool ScriptedServices::Command(const std::vector<std::string>& words, std::string& error) {
  if (words.empty()) {
    error = "SERVICES: empty command";
    return false;
  }
  if (words[0] == "ads") {
    // Starts over without the first word: "ads rewarded skip" is handled as "rewarded skip", and
    // "ads" alone ends as an empty command.
    return Command(std::vector<std::string>(words.begin() + 1, words.end()), error);
  }
  if (words[0] == "rewarded" || words[0] == "interstitial") return AdsCommand(words, error);
  if (words[0] == "signin") return SignInCommand(words, error);
  if (words[0] == "alert") return AlertCommand(words, error);
  if (words[0] == "review") return ReviewCommand(words, error);
  error = "SERVICES: unknown command \"" + Join(words) +
          "\" (rewarded, interstitial, signin, alert or review)";
  return false;
}

bool ScriptedServices::AdsCommand(const std::vector<std::string>& words, std::string& error) {
  const bool rewarded = words[0] == "rewarded";
  const std::string usage =
      rewarded ? "rewarded ready|unavailable|complete|skip" : "interstitial ready|unavailable";
  if (!Expect(words, 2, usage, error)) return false;
  const std::string& what = words[1];
  if (what == "ready" || what == "unavailable") {
    (rewarded ? rewardedReady_ : interstitialReady_) = what == "ready";
    return true;
  }
  // These two words belong to rewarded ads only; "interstitial skip" falls through to the usage
  // error.
  if (rewarded && (what == "complete" || what == "skip")) {
    rewardedCompletes_ = what == "complete";
    return true;
  }
  error = "SERVICES: \"" + Join(words) + "\": expected " + usage;
  return false;
}

bool ScriptedServices::SignInCommand(const std::vector<std::string>& words, std::string& error) {
  if (words.size() > 2) {
    error = "SERVICES: \"" + Join(words) + "\": expected signin [SCORE|fail]";
    return false;
  }
  if (words.size() == 2 && words[1] == "fail") {
    // The earlier entry and the best reports are kept, but LoadPlayerScore does not look at them
    // while this is false.
    signedIn_ = false;
    calls_.Post([this] { gameService_->onSignIn.Raise(false); });
    return true;
  }
  std::optional<long> entry;
  if (words.size() == 2) {
    const std::string& text = words[1];
    long score = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), score);
    // The end test refuses trailing characters, as in "12x", and ec catches text that is no number
    // or does not fit a long. "-5" does parse, so the sign needs its own test.
    if (ec != std::errc() || end != text.data() + text.size() || score < 0) {
      error = "SERVICES: signin: \"" + text + "\" is not a score (a whole number, 0 or more)";
      return false;
    }
    entry = score;
  }
  signedIn_ = true;
  // Assigned even when empty, so a plain "signin" removes the entry left by an earlier "signin
  // 500".
  signInEntry_ = entry;
  calls_.Post([this] { gameService_->onSignIn.Raise(true); });
  return true;
}

bool ScriptedServices::AlertCommand(const std::vector<std::string>& words, std::string& error) {
  if (words.size() != 3 || words[1] != "answer" || (words[2] != "yes" && words[2] != "no")) {
    error = "SERVICES: \"" + Join(words) + "\": expected alert answer yes|no";
    return false;
  }
  if (openAlerts_.empty()) {
    error = "SERVICES: alert answer: no alert is open";
    return false;
  }
  const bool yes = words[2] == "yes";
  for (const OpenAlert& open : openAlerts_) {
    const int index = yes || open.buttons < 2 ? 0 : 1;
    // The lambda has its own shared pointer, so the alert outlives the clear below until its event
    // is raised.
    calls_.Post([alert = open.alert, index] { alert->onComplete.Raise(index); });
  }
  openAlerts_.clear();
  return true;
}

bool ScriptedServices::ReviewCommand(const std::vector<std::string>& words, std::string& error) {
  if (!Expect(words, 2, "review allow|refuse", error)) return false;
  if (words[1] != "allow" && words[1] != "refuse") {
    error = "SERVICES: \"" + Join(words) + "\": expected review allow|refuse";
    return false;
  }
  reviewAllowed_ = words[1] == "allow";
  return true;
}

nlohmann::ordered_json ScriptedServices::ToJson() const {
  nlohmann::ordered_json out;
  out["initialised"] = initialised_;
  out["signedIn"] = signedIn_;
  // The position starts as null, so the key is present even before the first banner.
  out["banner"] = {{"shown", bannerShown_}, {"position", nullptr}};
  if (bannerPosition_) out["banner"]["position"] = *bannerPosition_;
  out["interstitialsShown"] = interstitialsShown_;
  out["rewardedRequested"] = rewardedRequested_;
  out["rewardedCompleted"] = rewardedCompleted_;
  out["rewardedClosed"] = rewardedClosed_;
  out["scoresReported"] = nlohmann::ordered_json::array();
  for (const auto& [board, score] : scoresReported_) {
    out["scoresReported"].push_back({{"leaderboard", board}, {"score", score}});
  }
  out["achievementsUnlocked"] = achievementsUnlocked_;
  out["achievementRequests"] = achievementRequests_;
  out["viewsOpened"] = viewsOpened_;
  out["linksOpened"] = linksOpened_;
  out["alertsOpen"] = openAlerts_.size();
  out["alertsShown"] = alertsShown_;
  out["reviewPromptsRequested"] = reviewPromptsRequested_;
  out["quitRequested"] = quitRequested_;
  return out;
}

}  // namespace engine
