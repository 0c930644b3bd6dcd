// The collection as a player reaches it, by script on the real game: the carousel through its
// touches, the capsule machine from the game-over screen, and what the restarted game wears.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/ScriptRunner.h"

namespace game::testing {
namespace {

// Plays whole game sessions from text scripts and checks the JSON they print. RunScript hands a
// script to a ScriptRunner and returns the status, the parsed output lines and the error text. The
// tests then pick lines by position: in these scripts state, audio and store print one line
// apiece, in script order, so adding or removing such a command shifts the indexes after it.
struct ScriptResult {
  int status;
  std::vector<nlohmann::json> lines;
  std::string err;
};

// The fixed seed makes the capsule's draw repeatable. An output line that is not valid JSON makes
// parse throw, which fails the test.
ScriptResult RunScript(const std::string& script) {
  SessionOptions options;
  options.seed = 5;
  options.language = "en";
  std::istringstream in(script);
  std::ostringstream out, err;
  ScriptRunner runner(options, out, err);
  // Braced initializers are evaluated left to right, so err.str() is read only after Run has
  // finished.
  ScriptResult run{runner.Run(in), {}, err.str()};
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    run.lines.push_back(nlohmann::json::parse(line));
  return run;
}

int Plays(const nlohmann::json& audio, const std::string& entry) {
  int n = 0;
  for (const auto& play : audio["plays"]) n += play["entry"] == entry;
  return n;
}

TEST(CollectionScriptTest, ATapOnTheRowPlaysNoTickADragSnapsWithOne) {
  const ScriptResult run = RunScript(
      "wait 1\npress ShowCharacterSelectionScene\nframes 2\naudio\n"
      "tap 320 568\nwait 1\nstate\naudio\n"
      "drag 420 568 260 568 0.2\nwait 1\nstate\naudio\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.lines.size(), 5u);
  const nlohmann::json& tapped = run.lines[1]["carousel"];
  EXPECT_EQ(tapped["category"], "Chara");
  EXPECT_EQ(tapped["centred"], 0);
  EXPECT_EQ(tapped["status"], "Select");
  EXPECT_EQ(tapped["bobbing"], true);
  EXPECT_EQ(Plays(run.lines[2], "tick"), 0);
  // At the fast swipe's 0.025 units a pixel, 160 pixels move the row 4 units left. Entries stand 3
  // apart, so entry 1 lies at -1 and entry 2 at 2, and the snap takes entry 1.
  const nlohmann::json& dragged = run.lines[3]["carousel"];
  EXPECT_EQ(dragged["centred"], 1);
  EXPECT_EQ(dragged["status"], "Lock");  // a first run owns only item 0
  EXPECT_EQ(dragged["snapping"], false);
  EXPECT_EQ(dragged["entries"][1]["x"], 0);
  EXPECT_EQ(Plays(run.lines[4], "tick"), 1);
}

// Every accessory owned beforehand, so the last one may be shown as the current choice.
TEST(CollectionScriptTest, AStoredIndexBeyondTheTableShowsClampedAndStaysStored) {
  std::ifstream table(std::string(BLOCKHOP_ASSET_DIR) + "/data/parts.json");
  const size_t parts = nlohmann::json::parse(table)["Items"].size();
  nlohmann::json owned = nlohmann::json::object();
  for (size_t i = 0; i < parts; ++i) owned[std::to_string(i)] = true;
  const ScriptResult run = RunScript("save Parts_Unlock " + owned.dump() +
                                     "\nwait 1\nsave MRLO_CURRENT_PARTS 99\n"
                                     "press ShowCharacterSelectionScene\n"
                                     "press CategoryCharaParts\nframes 2\nstate\nstore\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json& carousel = run.lines[0]["carousel"];
  EXPECT_EQ(carousel["category"], "CharaParts");
  ASSERT_EQ(carousel["entries"].size(), parts);
  EXPECT_EQ(carousel["centred"], parts - 1);
  EXPECT_EQ(run.lines[1]["MRLO_CURRENT_PARTS"], 99);
}

// The row dragged onto a locked entry and still snapping, in each category: the button already
// describes the entry passing the centre, so it shows the lock and refuses the press.
TEST(CollectionScriptTest, SelectDuringTheSnapOntoALockedEntryChoosesNothing) {
  struct Case {
    const char* tab;
    const char* category;
  };
  for (const Case c : {Case{"CategoryChara", "Chara"}, Case{"CategoryCharaParts", "CharaParts"},
                       Case{"CategoryBlock", "Block"}}) {
    SCOPED_TRACE(c.tab);
    const ScriptResult run =
        RunScript(std::string("wait 1\npress ShowCharacterSelectionScene\nframes 2\npress ") +
                  c.tab + "\nframes 2\ndrag 420 568 260 568 0.2\nstate\npress Btn_Select\n");
    ASSERT_EQ(run.lines.size(), 1u) << run.err;
    const nlohmann::json& snapping = run.lines[0]["carousel"];
    EXPECT_EQ(snapping["category"], c.category);
    EXPECT_EQ(snapping["centred"], 1);
    EXPECT_EQ(snapping["snapping"], true);
    EXPECT_EQ(snapping["entries"][1]["unlocked"], false);  // a first run owns only item 0
    EXPECT_EQ(snapping["status"], "Lock");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("cannot press Btn_Select: not interactable"), std::string::npos)
        << run.err;
  }
}

// A save before the first frame is what the scene starts from. 150 coins buy one capsule.
TEST(CollectionScriptTest, ACapsuleBoughtAtGameOverIsWornAfterTheClose) {
  const ScriptResult run = RunScript(
      "save MRLO_COINS 150\nwait 1\npress StartGame\nwait 14\nstate\n"
      "press Btn_GachaUI\nframes 2\nstate\n"
      "press Btn_BoxOpenClose\nframes 2\nstate\nwait 4\nstate\n"
      "press Btn_BoxOpenClose\nwait 1\nstate\nstore\n");
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.lines.size(), 6u);
  // Nobody taps during the 14 seconds, so an arriving block strikes the standing character and
  // ends the run.
  EXPECT_EQ(run.lines[0]["state"], "GameOver");
  const nlohmann::json& ready = run.lines[1]["capsule"];
  EXPECT_EQ(run.lines[1]["screens"]["_gachaUI"], true);
  EXPECT_EQ(ready["btnState"], "Open");
  EXPECT_EQ(ready["face"], "open");
  EXPECT_EQ(ready["prize"], nullptr);

  const nlohmann::json& running = run.lines[2]["capsule"];
  // The price of 100 is taken and the prize drawn as soon as the capsule starts; the button stays
  // off until the reveal.
  EXPECT_EQ(run.lines[2]["coins"], 50);
  EXPECT_EQ(running["btnState"], "Close");
  EXPECT_EQ(running["button"], false);
  const nlohmann::json prize = running["prize"];
  ASSERT_TRUE(prize.is_object());
  EXPECT_GE(prize["index"], 1);
  EXPECT_EQ(prize["new"], true);  // nothing but item 0 was owned

  const nlohmann::json& revealed = run.lines[3]["capsule"];
  EXPECT_EQ(revealed["button"], true);
  EXPECT_EQ(revealed["face"], "close");
  EXPECT_EQ(revealed["newMark"], 1);

  const nlohmann::json& next = run.lines[4];
  EXPECT_EQ(next["state"], "Init");  // the restarted scene
  // The prize's category number indexes both this array and maps below, so the two must keep the
  // same order.
  const char* const kinds[] = {"character", "parts", "block"};
  EXPECT_EQ(next["current"][kinds[prize["category"].get<int>()]], prize["index"]);
  const char* const maps[] = {"Character_Unlock", "Parts_Unlock", "Block_Unlock"};
  EXPECT_EQ(
      run.lines[5][maps[prize["category"].get<int>()]][std::to_string(prize["index"].get<int>())],
      true);
}

TEST(CollectionScriptTest, BelowOneHundredCoinsTheGameOverScreenOffersNoCapsule) {
  const ScriptResult run = RunScript(
      "save MRLO_COINS 99\nwait 1\npress StartGame\nwait 14\nstate\n"
      "press Btn_GachaUI\n");
  // 99 is one coin short of the price. The press fails the script, yet the state line printed
  // before it is still there to check.
  EXPECT_NE(run.status, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0]["coins"], 99);
  EXPECT_EQ(run.lines[0]["screens"]["_groupGameOverUI"], true);
  EXPECT_THAT(run.err, ::testing::HasSubstr("cannot press Btn_GachaUI: not active"));
}

}  // namespace
}  // namespace game::testing
