// The desktop stand-in for the online game service: one local player ("You") whose scores and
// achievements live in a JSON file of their own (never the game's save store), and overlay views
// listing them. Sign-in succeeds at once. The file is written as the saves are: off the game
// thread, whole (FileWriter). A damaged file is reported, kept aside as "<path>.damaged" (or
// "<path>.damaged-2", ... when that is taken) and replaced by a fresh one; one that cannot be
// kept aside is left alone, and the scores stay in memory.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/FileWriter.h"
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
  LocalGameService(std::string path, PendingCalls& calls,
                   FileWriter::Mode mode = FileWriter::kDefaultMode,
                   FileOps& ops = FileOps::System());

  void Initialise() override;
  bool IsInitialised() const override { return signedIn_; }
  void ShowLeaderboardUI() override;
  void ShowAchievementsUI() override;
  void ReportScore(long score, const std::string& leaderboardName,
                   ResultCallback done = {}) override;
  void UnlockAchievement(const std::string& id, ResultCallback done = {}) override;
  void LoadPlayerScore(const std::string& leaderboardName, ScoreCallback done) override;

  // Returns once the file holds everything reported so far (or its writing has failed).
  void Flush();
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
  // Moves the damaged file to the first free "<path>.damaged" name; the reason on failure.
  bool KeepAside(std::string& aside, std::string& why) const;
  void Save();

  std::string path_;
  PendingCalls& calls_;
  std::unique_ptr<FileWriter> writer_;  // null when nothing is written
  std::string loadError_;
  bool signedIn_ = false;
  std::map<std::string, std::vector<long>> boards_;
  std::vector<std::string> achievements_;  // in unlock order
  View view_ = View::None;
  OverlayPointer pointer_;
};

}  // namespace engine
