// Every screen state of the real game on six phone shapes in every language: no two shown
// elements overlap unless one sits on the other, nothing to read or press lies outside the safe
// area or under the banner, nothing of the world but the sky and the ground leaves the safe area,
// dimming layers cover the whole screen, the UI leaves the world's key things in sight, and every
// text fits its box at a readable size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "PhoneSession.h"
#include "ScreenLayout.h"
#include "app/ScriptRunner.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/services/DesktopAlert.h"
#include "engine/services/PendingCalls.h"
#include "engine/services/ServiceOverlay.h"
#include "play/BlockManager.h"
#include "play/BlockProperties.h"
#include "play/CharaCtr.h"
#include "play/PlayerController.h"
#include "scenery/EffectManager.h"
#include "screens/GameOverUICtr.h"
#include "services/AndroidBackButtonHandler.h"

namespace game::testing {
namespace {

WorldMark MarkOfBounds(const engine::Camera& camera, engine::Rect b, const std::string& name) {
  WorldMark mark{name, {}};
  const engine::Vec3 corners[4] = {{b.x, b.y, 0},
                                   {b.x + b.width, b.y, 0},
                                   {b.x + b.width, b.y + b.height, 0},
                                   {b.x, b.y + b.height, 0}};
  for (int i = 0; i < 4; ++i) mark.corners[i] = camera.WorldToScreenPoint(corners[i]);
  return mark;
}

// The character and the block that struck it: what a player looks at when the run ends.
std::vector<WorldMark> TowerTop(engine::Application& app) {
  std::vector<WorldMark> marks;
  const engine::Camera& camera = *engine::Camera::Main(app);
  const CharaCtr* chara = app.FindComponent<PlayerController>()->Chara();
  if (!chara) return marks;
  for (const auto* s : chara->gameObject().GetComponentsInChildren<engine::SpriteRenderer>()) {
    if (s->sprite) marks.push_back(MarkOfBounds(camera, s->bounds(), "character"));
  }
  const float x = chara->transform().position().x;
  const BlockProperties* striker = nullptr;
  for (const auto& block : BlockManager::Instance()->MovingBlockList) {
    if (!block) continue;
    const float d = std::abs(block->transform().position().x - x);
    if (!striker || d < std::abs(striker->transform().position().x - x)) striker = block.get();
  }
  if (striker) {
    for (const auto* s : striker->gameObject().GetComponentsInChildren<engine::SpriteRenderer>()) {
      if (s->sprite) marks.push_back(MarkOfBounds(camera, s->bounds(), "striking block"));
    }
  }
  return marks;
}

// The board's number, or its whole face while it swings.
WorldMark BoardNumber(engine::Application& app) {
  const engine::WorldText& text = *EffectManager::Instance()->_stackNumBoardText;
  return MarkOnScreen(app, text.gameObject(), text.size, "stack board number");
}

WorldMark BoardFace(engine::Application& app) {
  engine::GameObject& board = *EffectManager::Instance()->_stackNumBoard;
  const auto* face = board.GetComponentsInChildren<engine::SpriteRenderer>().front();
  return MarkOnScreen(app, face->gameObject(), {face->sprite->width(), face->sprite->height()},
                      "stack board");
}

// What one look at a state checks: the elements, the texts and the safe area, with the marks of
// the world's key things and any overlay drawn on top.
struct LookAt {
  std::vector<WorldMark> marks;
  std::function<void(engine::Renderer&)> overlay = {};
  bool elements = true;      // false: the screen below is unchanged, only the overlay's texts count
  bool mayShowNoUi = false;  // the state may show the world alone
};

std::vector<std::string> Check(engine::Application& app, const LookAt& look) {
  const std::vector<LayoutElement> shown = ShownElements(app);
  if (shown.empty() && !look.mayShowNoUi) return {"nothing is shown"};
  std::vector<std::string> faults;
  if (look.elements) {
    faults = LayoutFaults(app, shown, look.marks);
    for (std::string& f : OutsideSafeAreaFaults(app)) faults.push_back(std::move(f));
  }
  for (std::string& f : TextFaults(app, DrawnLabels(app, shown, look.overlay))) {
    faults.push_back(std::move(f));
  }
  return faults;
}

// Buttons keep this far from the drop rig's claw and the character it holds, in reference pixels:
// nearer, the claw looks squeezed in among them.
constexpr float kRigClearance = 16;

WorldMark Widened(const WorldMark& mark, float by) {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const engine::Vec2 p : mark.corners) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {mark.name + " with its clearance",
          {{x0 - by, y0 - by}, {x1 + by, y0 - by}, {x1 + by, y1 + by}, {x0 - by, y1 + by}}};
}

// Before play the character hangs from the rig's claw: the claw and the character, each with room
// around it, and the fault of a character whose body does not reach into the claw's jaws.
std::vector<std::string> HangingCharacter(engine::Application& app, std::vector<WorldMark>& marks) {
  const engine::GameObject* claw = app.FindObject("Claw");
  const CharaCtr* chara = app.FindComponent<PlayerController>()->Chara();
  if (!claw || !claw->IsActiveInHierarchy() || !chara) return {"the rig's claw is not shown"};
  const engine::Camera& camera = *engine::Camera::Main(app);
  const float clearance = kRigClearance * ScreenScale(app.screen());
  const engine::Rect jaws = claw->GetComponent<engine::SpriteRenderer>()->bounds();
  marks.push_back(Widened(MarkOfBounds(camera, jaws, "claw"), clearance));
  for (const auto* s : chara->gameObject().GetComponentsInChildren<engine::SpriteRenderer>()) {
    if (s->sprite)
      marks.push_back(Widened(MarkOfBounds(camera, s->bounds(), "character"), clearance));
  }
  const engine::Rect body = chara->gameObject().GetComponent<engine::BoxCollider2D>()->bounds();
  if (body.y + body.height <= jaws.y) {
    std::ostringstream out;
    out << "the character hangs " << jaws.y - (body.y + body.height)
        << " units below the claw's jaws, not held by them";
    return {out.str()};
  }
  return {};
}

// The start screen and its overlays, with the character waiting on the rig.
std::vector<std::string> OnTheRig(ScriptRunner& runner) {
  engine::Application& app = runner.session().app();
  std::vector<WorldMark> marks;
  std::vector<std::string> faults = HangingCharacter(app, marks);
  for (std::string& f : Check(app, {.marks = marks})) faults.push_back(std::move(f));
  return faults;
}

std::vector<std::string> Plain(ScriptRunner& runner) {
  engine::Application& app = runner.session().app();
  return Check(app, {});
}

// The exit question on the start screen, as the window draws it over the game.
std::vector<std::string> ExitQuestion(ScriptRunner& runner) {
  engine::Application& app = runner.session().app();
  const auto handlers = app.FindComponents<AndroidBackButtonHandler>();
  if (handlers.empty()) return {"no back key handler"};
  const AndroidBackButtonHandler& exit = *handlers.front();
  engine::PendingCalls calls;
  engine::DesktopAlert card(calls, [](const auto&, const auto&, const auto&) { return -1; });
  card.SetTextFont(exit.font);
  card.Show(exit.title, exit.message, exit.yesButton, exit.noButton);
  return Check(
      app, {.marks = {},
            .overlay =
                [&card](engine::Renderer& renderer) {
                  renderer.AddOverlay([&card](engine::Painter& painter) { card.Draw(painter); });
                },
            .elements = false});
}

// Every offer of the game-over screen at once, the most it ever shows.
std::vector<std::string> AllOffers(ScriptRunner& runner) {
  engine::Application& app = runner.session().app();
  GameOverUICtr& over = *app.FindComponent<GameOverUICtr>();
  over._itemGetBtn->SetActive(true);
  over._dailyRewardBtn->SetActive(true);
  app.StepFrame();
  return Check(app, {.marks = TowerTop(app)});
}

// The board shown at 50 blocks under the big score, then every frame of its swing out, while the
// bot plays on.
std::vector<std::string> BoardShown(ScriptRunner& runner) {
  engine::Application& app = runner.session().app();
  // Stepped through the runner, so the bot keeps the run alive.
  std::string error;
  EffectManager::Instance()->StackShow(EffectManager::kStackBoardEvery);
  if (!runner.RunLine("wait 0.3", error)) return {error};
  // The header and the score step aside for the board, so the screen may show no UI at all.
  std::vector<std::string> faults = Check(app, {.marks = {BoardNumber(app)}, .mayShowNoUi = true});
  if (!runner.RunLine("wait 1.9", error)) return {error};
  for (int frame = 0; frame < 25; ++frame) {
    if (!runner.RunLine("frames 1", error)) return {error};
    const std::vector<LayoutElement> shown = ShownElements(app);
    if (shown.empty()) continue;
    for (const std::string& f : LayoutFaults(app, shown, {BoardFace(app)})) {
      faults.push_back("swinging out: " + f);
    }
  }
  return faults;
}

// The machine's body and globe, as its own camera shows them.
std::vector<WorldMark> Machine(engine::Application& app) {
  std::vector<WorldMark> marks;
  const engine::Camera* camera = nullptr;
  for (const engine::Camera* c : app.FindComponents<engine::Camera>()) {
    if (c->IsActive() && c->gameObject().name() == "StaticCamera") camera = c;
  }
  engine::GameObject* machine = app.FindObject("GachaMachine");
  if (!camera || !machine) return marks;
  for (const auto* s : machine->GetComponentsInChildren<engine::SpriteRenderer>()) {
    const std::string& part = s->gameObject().name();
    if (s->sprite && (part == "Body" || part == "Globe")) {
      marks.push_back(MarkOfBounds(*camera, s->bounds(), "machine " + part));
    }
  }
  return marks;
}

std::vector<std::string> CapsuleMachine(ScriptRunner& runner) {
  engine::Application& app = runner.session().app();
  std::vector<WorldMark> marks = Machine(app);
  if (marks.size() != 2) return {"the machine's body and globe are not shown"};
  return Check(app, {.marks = marks});
}

// After a draw the prize stands in front of the machine: the prize is what must be seen.
std::vector<std::string> CapsulePrize(ScriptRunner& runner) {
  engine::Application& app = runner.session().app();
  const engine::Camera* camera = nullptr;
  for (const engine::Camera* c : app.FindComponents<engine::Camera>()) {
    if (c->IsActive() && c->gameObject().name() == "StaticCamera") camera = c;
  }
  engine::GameObject* prize = app.FindObject("Prize");
  if (!camera || !prize || !prize->IsActiveInHierarchy()) return {"the prize is not shown"};
  std::vector<WorldMark> marks;
  for (const auto* s : prize->GetComponentsInChildren<engine::SpriteRenderer>()) {
    if (s->IsVisible()) marks.push_back(MarkOfBounds(*camera, s->bounds(), "prize"));
  }
  if (marks.empty()) return {"the prize is not shown"};
  return Check(app, {.marks = marks});
}

// One state of the walk: the script lines that lead there from the state before, and the look.
struct State {
  const char* name;
  const char* script;
  std::vector<std::string> (*look)(ScriptRunner&);
};

// The walk through every screen state in one session, in an order the game allows: the start
// screen's overlays first, then a run, its game-over screen and the offers behind it.
const State kWalk[] = {
    {"start", "save MRLO_COINS 150\nsave BeginnerCoin true\nwait 1.2\n", OnTheRig},
    {"exit_question", "", ExitQuestion},
    {"daily_reward", "press Btn_DailyGift\nwait 3.2\n", Plain},
    {"settings", "wait 5\npress RewardUIClose\nwait 1\npress ShowSettingsUI\nframes 2\n", Plain},
    {"selection_characters",
     "press HideSettingsUI\nframes 2\npress ShowCharacterSelectionScene\nwait 1\n", Plain},
    {"selection_parts", "press CategoryCharaParts\nwait 1\n", Plain},
    {"selection_blocks", "press CategoryBlock\nwait 1\n", Plain},
    {"tap_hint", "press CloseCharacterSelectionScene\nframes 2\npress StartGame\nwait 0.8\n",
     Plain},
    {"playing", "bot perfect\nwait 1\n", BoardShown},
    {"game_over", "bot off\nwait 14\n", AllOffers},
    {"game_over_settings", "press ShowSettingsUI\nframes 2\n", Plain},
    {"coin_reward",
     "press HideSettingsUI\nframes 2\nads rewarded ready\nads rewarded complete\n"
     "press Btn_AdsCoin\nwait 3.2\n",
     Plain},
    {"capsule_machine", "wait 5\npress Btn_UIClose\nwait 1\npress Btn_GachaUI\nwait 2\n",
     CapsuleMachine},
    {"capsule_prize", "press Btn_BoxOpenClose\nwait 6\n", CapsulePrize},
};

const Phone kPhones[] = {
    {"p640x1136", {640, 1136, {0, 0, 640, 1136}}},
    {"p1080x1920", {1080, 1920, {0, 0, 1080, 1920}}},
    {"p1080x2340_notch", {1080, 2340, {0, 80, 1080, 2200}}},
    {"p1080x2340_indicator", {1080, 2340, {0, 80, 1080, 2180}}},
    {"p1536x2048", {1536, 2048, {0, 0, 1536, 2048}}},
    {"p480x800", {480, 800, {0, 0, 480, 800}}},
};

const char* const kLanguages[] = {"en", "ja", "fr", "de",      "it",     "ko",
                                  "pt", "es", "ru", "zh-Hant", "zh-Hans"};

class ScreenLayoutTest : public ::testing::TestWithParam<std::tuple<Phone, const char*>> {};

TEST_P(ScreenLayoutTest, NothingOverlapsOrHidesWhatThePlayerMustSee) {
  const auto& [phone, language] = GetParam();
  SessionOptions options = PhoneOptions(phone.screen);
  options.language = language;
  std::ostringstream out, err;
  ScriptRunner runner(options, out, err);
  for (const State& state : kWalk) {
    std::istringstream script(state.script);
    ASSERT_EQ(runner.Run(script), 0) << "on the way to " << state.name << ": " << err.str();
    for (const std::string& fault : state.look(runner)) {
      ADD_FAILURE() << state.name << " on " << phone.name << " [" << language << "]: " << fault;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kPhones),
                                            ::testing::ValuesIn(kLanguages)),
                         [](const auto& info) {
                           std::string name = std::string(std::get<0>(info.param).name) + "_" +
                                              std::get<1>(info.param);
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The exit question drawn in the game's own art: card and buttons inside the safe area, the
// buttons apart and on the card.
TEST(AlertCardLayoutTest, TheCardAndItsButtonsKeepInsideTheSafeArea) {
  for (const Phone& phone : kPhones) {
    SCOPED_TRACE(phone.name);
    const engine::Screen& s = phone.screen;
    const engine::OverlayLayout layout = engine::LayoutOverlay(s.width, s.height);
    const engine::Rect safe{s.safeArea.x, s.height - s.safeArea.y - s.safeArea.height,
                            s.safeArea.width, s.safeArea.height};
    auto inside = [](engine::Rect outer, engine::Rect r) {
      return r.x >= outer.x && r.y >= outer.y && r.x + r.width <= outer.x + outer.width &&
             r.y + r.height <= outer.y + outer.height;
    };
    EXPECT_TRUE(inside(safe, layout.panel));
    EXPECT_TRUE(inside(layout.panel, layout.left));
    EXPECT_TRUE(inside(layout.panel, layout.right));
    EXPECT_LE(layout.left.x + layout.left.width, layout.right.x);
  }
}

// The long-combo confetti bursts at the character's feet as it lands: drawn behind the character,
// it cannot cover the face.
TEST(EffectLayoutTest, TheLongComboBurstDrawsBehindTheCharacter) {
  GameSession session(PhoneOptions(kPhones[0].screen));
  engine::Application& app = session.app();
  app.StepSeconds(1);
  const engine::ParticleSystem* burst = EffectManager::Instance()->perfectFxPrefabEx.get();
  ASSERT_NE(burst, nullptr);
  const CharaCtr* chara = app.FindComponent<PlayerController>()->Chara();
  ASSERT_NE(chara, nullptr);
  const auto renderers = chara->gameObject().GetComponentsInChildren<engine::SpriteRenderer>();
  ASSERT_FALSE(renderers.empty());
  for (const engine::SpriteRenderer* s : renderers) {
    EXPECT_LT(burst->settings.sortingOrder, s->sortingOrder) << s->gameObject().name();
  }
}

}  // namespace
}  // namespace game::testing
