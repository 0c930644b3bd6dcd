// The desktop stand-in for the online game service: one local player ("You") whose scores and
// achievements live in a JSON file of their own (never the game's save store), and overlay views
// listing them. Sign-in succeeds at once. A damaged file is reported, kept aside as
// "<path>.damaged" and replaced by a fresh one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/services/GameService.h"
#include "engine/services/ServiceOverlay.h"

namespace engine {

class Application;
class PendingCalls;
class Painter;

class LocalGameService final : public GameService {
 public:
  // Scores kept per leaderboard, best first.
  static constexpr int kTopScores = 10;

  // `path`: the JSON file ("" keeps everything in memory). Callbacks and the sign-in event are
  // posted to `calls`.
  LocalGameService(std::string path, PendingCalls& calls);

  void Initialise() override;
  bool IsInitialised() const override { return signedIn_; }
  void ShowLeaderboardUI() override;
  void ShowAchievementsUI() override;
  void ReportScore(long score, const std::string& leaderboardName,
                   ResultCallback done = {}) override;
  void UnlockAchievement(const std::string& id, ResultCallback done = {}) override;
  void LoadPlayerScore(const std::string& leaderboardName, ScoreCallback done) override;

  // What went wrong reading the file ("" when it was fine or absent).
  const std::string& loadError() const { return loadError_; }
  // The leaderboard's scores, best first.
  std::vector<long> TopScores(const std::string& leaderboardName) const;
  const std::vector<std::string>& Achievements() const { return achievements_; }

  // A leaderboard or achievements view is open.
  bool IsViewOpen() const { return view_ != View::None; }
  // The view's close button and the back key; true when this frame's input closed the view.
  bool Update(Application& app, bool takesInput);
  void Draw(Painter& painter) const;

 private:
  enum class View { None, Leaderboard, Achievements };

  void Load();
  bool Save() const;

  std::string path_;
  PendingCalls& calls_;
  std::string loadError_;
  bool signedIn_ = false;
  std::map<std::string, std::vector<long>> boards_;
  std::vector<std::string> achievements_;  // in unlock order
  View view_ = View::None;
  OverlayPointer pointer_;
};

}  // namespace engine
