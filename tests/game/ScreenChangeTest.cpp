// A screen change while the game runs (a phone turned, a page resized): after it, the game
// looks and plays as one started on the new screen. A session started on one shape runs a
// script, changes to another with the `screen` command, and runs on; a session started fresh on
// the second shape runs the same lines. Their shown elements (every button, text and picture of
// the screens), their cameras and their `screen` lines must agree, and so must their whole
// `state` lines when the change came before the run's drop (after it, the drop itself was made
// from the first screen's rig, a course of its own).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "PhoneSession.h"
#include "ScreenLayout.h"
#include "app/ScriptRunner.h"

namespace game::testing {
namespace {

struct Shape {
  const char* name;
  engine::Screen screen;
};

const Shape kReference{"640x1136", {640, 1136, {0, 0, 640, 1136}}};
const Shape kNotch{"1080x2340 notch", {1080, 2340, {0, 80, 1080, 2200}}};
const Shape kTablet{"1536x2048", {1536, 2048, {0, 0, 1536, 2048}}};
const Shape kPhone3x{"1170x2532 insets", {1170, 2532, {0, 102, 1170, 2289}}};
const Shape kSmall{"480x800", {480, 800, {0, 0, 480, 800}}};

struct Case {
  const char* name;
  Shape from;
  Shape to;
  const char* before;  // run on the first shape only, before the change
  const char* after;   // run by both sessions (the fresh one runs `before` first too)
  bool sameCourse;     // the change came before anything of the run the screen moves
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name << " (" << c.from.name << " -> " << c.to.name << ")";
}

const Case kCases[] = {
    {"StartScreen", kReference, kNotch, "wait 2\n", "wait 0.5\n", true},
    {"StartScreenToTablet", kNotch, kTablet, "wait 2\n", "wait 0.5\n", true},
    {"SettingsOpen", kPhone3x, kSmall, "wait 2\npress ShowSettingsUI\nwait 0.5\n", "wait 0.5\n",
     true},
    {"Characters", kReference, kPhone3x, "wait 2\npress ShowCharacterSelectionScene\nwait 1\n",
     "drag 500 600 200 600 0.3\nwait 1\n", true},
    {"TurnedThenPlayed", kSmall, kPhone3x, "wait 2\n",
     "press StartGame\nbot perfect\nwait 6\nbot off\n", true},
    {"DuringPlay", kTablet, kNotch, "wait 2\npress StartGame\nbot perfect\nwait 4\n",
     "wait 2\nbot off\n", false},
    {"GameOver", kNotch, kPhone3x, "wait 2\npress StartGame\nwait 12\n", "wait 1\n", false},
};

std::string ScreenLine(const engine::Screen& s) {
  std::ostringstream line;
  line << "screen " << s.width << "x" << s.height << " " << s.safeArea.x << "," << s.safeArea.y
       << "," << s.safeArea.width << "," << s.safeArea.height << "\n";
  return line.str();
}

// One session: runs `script` and keeps what it shows and prints at the end.
struct Outcome {
  std::vector<LayoutElement> shown;
  nlohmann::json state;
  nlohmann::json screen;
};

Outcome Play(const engine::Screen& start, const std::string& script) {
  std::ostringstream out, err;
  ScriptRunner runner(PhoneOptions(start), out, err);
  std::istringstream in(script + "state\nscreen\n");
  EXPECT_EQ(runner.Run(in), 0) << err.str();
  std::vector<nlohmann::json> lines;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) lines.push_back(nlohmann::json::parse(line));
  Outcome o;
  o.shown = ShownElements(runner.session().app());
  if (lines.size() >= 2) {
    o.state = lines[lines.size() - 2];
    o.screen = lines.back();
  }
  return o;
}

class ScreenChangeTest : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenChangeTest, LooksAsAGameStartedOnTheNewScreen) {
  const Case& c = GetParam();
  const Outcome turned = Play(c.from.screen, c.before + ScreenLine(c.to.screen) + c.after);
  const Outcome fresh = Play(c.to.screen, std::string(c.before) + c.after);

  EXPECT_EQ(turned.screen, fresh.screen);
  EXPECT_EQ(turned.state["camera"], fresh.state["camera"]);
  if (c.sameCourse) {
    EXPECT_EQ(turned.state, fresh.state);
  }
  ASSERT_EQ(turned.shown.size(), fresh.shown.size());
  constexpr float kPixel = 0.5f;
  for (size_t i = 0; i < fresh.shown.size(); ++i) {
    const LayoutElement& a = turned.shown[i];
    const LayoutElement& b = fresh.shown[i];
    SCOPED_TRACE(b.name);
    ASSERT_EQ(a.name, b.name);
    EXPECT_NEAR(a.rect.x, b.rect.x, kPixel);
    EXPECT_NEAR(a.rect.y, b.rect.y, kPixel);
    EXPECT_NEAR(a.rect.width, b.rect.width, kPixel);
    EXPECT_NEAR(a.rect.height, b.rect.height, kPixel);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenChangeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::testing
