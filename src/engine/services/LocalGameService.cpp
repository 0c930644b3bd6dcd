#include "engine/services/LocalGameService.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "engine/Application.h"
#include "engine/render/Painter.h"
#include "engine/services/PendingCalls.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const char* const kPlayer = "You";
const Color kTitleText = Color::Hex(0xffc83d);

// Reads the file's content into the two tables; the reason on failure.
bool Parse(const std::string& text, std::map<std::string, std::vector<long>>& boards,
           std::vector<std::string>& achievements, std::string& why) {
  // With exceptions turned off, bad JSON comes back as a discarded value; an empty file ends up
  // here too.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    why = "not valid JSON";
    return false;
  }
  if (!doc.is_object()) {
    why = "the top level is not an object";
    return false;
  }
  // Both keys are optional and a missing one leaves its table empty. The contains test is
  // required, since operator[] on a const object must not be given an absent key.
  if (doc.contains("leaderboards")) {
    const json& lb = doc["leaderboards"];
    if (!lb.is_object()) {
      why = "\"leaderboards\" is not an object";
      return false;
    }
    for (const auto& [name, scores] : lb.items()) {
      if (!scores.is_array()) {
        why = "leaderboard \"" + name + "\" is not a list";
        return false;
      }
      std::vector<long> list;
      for (const json& s : scores) {
        // 90 passes but 90.0 is refused, because the library holds it as a floating-point number.
        if (!s.is_number_integer()) {
          why = "leaderboard \"" + name + "\" holds a value that is not a whole number";
          return false;
        }
        list.push_back(s.get<long>());
      }
      // Best first whatever the order in the file: ReportScore does a binary search and
      // LoadPlayerScore takes the front.
      std::sort(list.begin(), list.end(), std::greater<>());
      boards[name] = std::move(list);
    }
  }
  if (doc.contains("achievements")) {
    const json& ach = doc["achievements"];
    if (!ach.is_array()) {
      why = "\"achievements\" is not a list";
      return false;
    }
    for (const json& a : ach) {
      if (!a.is_string()) {
        why = "\"achievements\" holds a value that is not a name";
        return false;
      }
      achievements.push_back(a.get<std::string>());
    }
  }
  return true;
}

}  // namespace

LocalGameService::LocalGameService(std::string path, PendingCalls& calls, FileWriter::Mode mode,
                                   FileOps& ops)
    : path_(std::move(path)), calls_(calls) {
  if (!path_.empty()) writer_ = std::make_unique<FileWriter>(path_, "SERVICES", mode, ops);
  Load();
}

void LocalGameService::Flush() {
  if (writer_) writer_->Flush();
}

void LocalGameService::Load() {
  if (path_.empty()) return;
  std::error_code ec;
  if (!fs::exists(path_, ec)) return;
  std::ifstream in(path_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  if (!in) {
    why = "cannot be read";
  } else if (Parse(text.str(), boards_, achievements_, why)) {
    return;
  }
  boards_.clear();
  achievements_.clear();
  std::string aside, failure;
  if (KeepAside(aside, failure)) {
    loadError_ = "SERVICES: \"" + path_ + "\" is damaged (" + why + "); kept it as \"" + aside +
                 "\" and started a fresh leaderboard";
    Save();
  } else {
    // Writing now would put a fresh file over the only copy of the damaged one.
    writer_.reset();
    loadError_ = "SERVICES: \"" + path_ + "\" is damaged (" + why + "); could not keep it aside (" +
                 failure + "), so it is left as it is and this run's scores are not kept";
  }
  std::fprintf(stderr, "%s\n", loadError_.c_str());
}

bool LocalGameService::KeepAside(std::string& aside, std::string& why) const {
  std::error_code ec;
  for (int n = 1;; ++n) {
    aside = path_ + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
    if (!fs::exists(fs::symlink_status(aside, ec))) break;
  }
  fs::rename(path_, aside, ec);
  if (ec) why = ec.message();
  return !ec;
}

void LocalGameService::Save() {
  if (!writer_) return;
  nlohmann::ordered_json doc;
  doc["player"] = kPlayer;
  doc["leaderboards"] = nlohmann::ordered_json::object();
  for (const auto& [name, scores] : boards_) doc["leaderboards"][name] = scores;
  doc["achievements"] = achievements_;
  writer_->Write(doc.dump(2) + "\n");
}

void LocalGameService::Initialise() {
  signedIn_ = true;
  // signedIn_ is already true when the event arrives. The lambda holds this, so the service must
  // outlive the queued call.
  calls_.Post([this] { onSignIn.Raise(true); });
}

void LocalGameService::ShowLeaderboardUI() {
  view_ = View::Leaderboard;
  // Forgets a press made before the view opened, so its release cannot close the view.
  pointer_.Reset();
}

void LocalGameService::ShowAchievementsUI() {
  view_ = View::Achievements;
  pointer_.Reset();
}

void LocalGameService::ReportScore(long score, const std::string& leaderboardName,
                                   ResultCallback done) {
  bool ok = false;
  if (signedIn_) {
    std::vector<long>& scores = boards_[leaderboardName];
    scores.insert(std::upper_bound(scores.begin(), scores.end(), score, std::greater<>()), score);
    if (scores.size() > static_cast<size_t>(kTopScores)) scores.resize(kTopScores);
    Save();
    ok = true;
  }
  if (done) calls_.Post([done = std::move(done), ok] { done(ok); });
}

void LocalGameService::UnlockAchievement(const std::string& id, ResultCallback done) {
  bool ok = false;
  if (signedIn_) {
    ok = true;
    if (std::find(achievements_.begin(), achievements_.end(), id) == achievements_.end()) {
      achievements_.push_back(id);
      Save();
    }
  }
  if (done) calls_.Post([done = std::move(done), ok] { done(ok); });
}

void LocalGameService::LoadPlayerScore(const std::string& leaderboardName, ScoreCallback done) {
  if (!done) return;
  // The answer is fixed now: a score reported before the queue runs does not alter it. No scores
  // or no sign-in gives false and 0.
  const std::vector<long> scores = TopScores(leaderboardName);
  const bool found = signedIn_ && !scores.empty();
  const long best = found ? scores.front() : 0;
  calls_.Post([done = std::move(done), found, best] { done(found, best); });
}

std::vector<long> LocalGameService::TopScores(const std::string& leaderboardName) const {
  auto it = boards_.find(leaderboardName);
  return it == boards_.end() ? std::vector<long>{} : it->second;
}

bool LocalGameService::Update(Application& app, bool takesInput) {
  if (!IsViewOpen() || !takesInput) return false;
  const OverlayLayout layout = LayoutOverlay(app.screen().width, app.screen().height);
  if (pointer_.Click(app.input(), {layout.close}) == 0 || app.input().IsBackReleased()) {
    view_ = View::None;
    pointer_.Reset();
    return true;
  }
  return false;
}

void LocalGameService::Draw(Painter& painter) const {
  if (!IsViewOpen()) return;
  const OverlayLayout layout = LayoutOverlay(painter.Width(), painter.Height());
  const float s = layout.scale;
  DrawOverlayCard(painter, layout);
  const Rect& p = layout.panel;
  const bool board = view_ == View::Leaderboard;
  DrawOverlayText(painter, board ? "Leaderboard" : "Achievements",
                  {p.x, p.y + 20 * s, p.width, 90 * s}, 56, s, kTitleText);

  std::string list;
  if (board) {
    for (const auto& [name, scores] : boards_) {
      // Each line ends in a newline, so this extra one puts an empty line between two boards and
      // none before the first.
      if (!list.empty()) list += "\n";
      list += name + "\n";
      int rank = 1;
      for (long score : scores) {
        list += std::to_string(rank++) + ".  " + kPlayer + "   " + std::to_string(score) + "\n";
      }
    }
    if (list.empty()) list = "No scores yet";
  } else {
    for (const std::string& id : achievements_) list += id + "\n";
    if (list.empty()) list = "No achievements unlocked yet";
  }
  DrawOverlayText(painter, list,
                  {p.x + 30 * s, p.y + 130 * s, p.width - 60 * s, p.height - 160 * s}, 30, s,
                  Color::White());
  DrawCloseButton(painter, layout);
}

}  // namespace engine
