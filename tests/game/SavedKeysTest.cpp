// The saved-key list against the game itself: a recording store notes every key the game reads
// or saves while it plays (a tap past the hint, the settings switches, a daily claim, a capsule
// draw, rating requests of both rule sets), and the list must name exactly those keys, each
// with the type of the value the game stores under it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "RecordingSaveStore.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "core/SavedKeys.h"
#include "engine/Application.h"
#include "engine/SaveStore.h"
#include "services/RatingRequester.h"

namespace game::testing {
namespace {

// The type a `store` line shows for a value of each saved type.
bool ShowsType(const nlohmann::json& value, SavedType type) {
  switch (type) {
    case SavedType::Int:
      return value.is_number_integer();
    case SavedType::Bool:
      return value.is_boolean();
    case SavedType::DateTime:
      return value.is_string();
    case SavedType::Map:
      return value.is_object();
  }
  return false;
}

TEST(SavedKeysTest, ListsExactlyTheKeysTheGameReadsAndSavesWithTheirTypes) {
  SessionOptions options;
  options.seed = 5;
  options.language = "en";
  GameSession session(options);
  auto disk = std::make_shared<RecordingSaveStore::Disk>();
  session.app().SetSaveStore(std::make_unique<RecordingSaveStore>(disk));
  // From here on the scene is a first start on the recording store.
  session.app().LoadSceneNow(GameSession::kSceneName);

  std::ostringstream out, err;
  ScriptRunner runner(session, out, err);
  const auto run = [&](const std::string& script) {
    std::istringstream in(script);
    ASSERT_EQ(runner.Run(in), 0) << err.str();
  };
  run("review allow\nwait 1\n"
      "press ShowSettingsUI\nframes 2\npress ToggleMusic\nframes 2\npress ToggleSound\n"
      "frames 2\npress HideSettingsUI\nwait 1\n"
      // First game: a jump past the hint, then the daily reward (the beginner's coins).
      "press StartGame\nwait 0.5\ntap\nwait 14\npress Btn_DailyReward\nwait 3.2\n"
      "press Btn_UIClose\nframes 2\n"
      // A capsule with those coins; its end reloads the scene.
      "press Btn_GachaUI\nframes 2\npress Btn_BoxOpenClose\nwait 4\npress Btn_BoxOpenClose\n"
      "wait 2\n"
      // Second game: its game over asks for a rating, counted in games.
      "press StartGame\nwait 14\nwait 4\n");
  // The other rule set counts days: fifteen days on, the next game over asks again.
  run("clock +1296000\npress RestartGame\nwait 1\n");
  RatingRequester* requester = RatingRequester::Instance();
  ASSERT_NE(requester, nullptr);
  requester->requestMode = RequestMode::TimeBased;
  out.str("");
  run("review allow\npress StartGame\nwait 14\nwait 4\nstore\n");
  const nlohmann::json stored = nlohmann::json::parse(out.str());

  std::set<std::string> listed;
  for (const SavedKey& key : SavedKeys()) listed.insert(std::string(key.key));
  for (const auto& [key, value] : stored.items()) {
    const SavedKey* entry = FindSavedKey(key);
    ASSERT_NE(entry, nullptr) << "the game stores " << key << ", which the list lacks";
    EXPECT_TRUE(ShowsType(value, entry->type))
        << key << " is listed as " << SavedTypeName(entry->type) << " but holds " << value;
  }
  EXPECT_EQ(disk->touched, listed) << "every key the game reads or saves, and no other, is listed";
}

}  // namespace
}  // namespace game::testing
