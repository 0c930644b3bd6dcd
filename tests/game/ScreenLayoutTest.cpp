// Every screen state of the real game on four phone shapes: no two shown elements overlap unless
// one sits on the other, nothing to read or press lies outside the safe area or under the banner,
// dimming layers cover the whole screen, and the UI leaves the world's key things in sight.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "PhoneSession.h"
#include "ScreenLayout.h"
#include "app/Bot.h"
#include "app/ScriptRunner.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/services/ServiceOverlay.h"
#include "play/BlockManager.h"
#include "play/BlockProperties.h"
#include "play/CharaCtr.h"
#include "play/PlayerController.h"
#include "scenery/EffectManager.h"
#include "screens/GameOverUICtr.h"

namespace game::testing {
namespace {

// One look at the screen: the faults found, each prefixed by when it was seen.
using Look = std::function<std::vector<std::string>(engine::Application&)>;

std::vector<std::string> LookAt(engine::Application& app, const std::vector<WorldMark>& marks) {
  const std::vector<LayoutElement> shown = ShownElements(app);
  if (shown.empty()) return {"nothing is shown"};
  return LayoutFaults(app, shown, marks);
}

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

struct State {
  const char* name;
  const char* script;
  Look look;
};

const char* const kGameOver = "wait 1\npress StartGame\nwait 11.5\n";

std::vector<std::string> Plain(engine::Application& app) {
  return LookAt(app, {});
}

// Every offer of the game-over screen at once, the most it ever shows.
std::vector<std::string> AllOffers(engine::Application& app) {
  GameOverUICtr& over = *app.FindComponent<GameOverUICtr>();
  over._itemGetBtn->SetActive(true);
  over._dailyRewardBtn->SetActive(true);
  app.StepFrame();
  return LookAt(app, TowerTop(app));
}

// The board shown at 50 blocks under the big score, then every frame of its swing out, while a
// bot goes on playing (the run must not end under the board).
std::vector<std::string> BoardShown(engine::Application& app) {
  const std::unique_ptr<Bot> bot = MakeBot("perfect", 1);
  auto play = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      bot->BeforeFrame(app);
      app.StepFrame();
    }
  };
  EffectManager::Instance()->StackShow(EffectManager::kStackBoardEvery);
  play(18);
  std::vector<std::string> faults = LookAt(app, {BoardNumber(app)});
  play(114);
  for (int frame = 0; frame < 25; ++frame) {
    play(1);
    // The header and the score step aside for the board, so the screen may show no UI at all.
    if (ShownElements(app).empty()) continue;
    for (const std::string& f : LookAt(app, {BoardFace(app)})) {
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

std::vector<std::string> Capsule(engine::Application& app) {
  app.FindComponent<GameOverUICtr>()->Btn_GachaUI();
  app.StepSeconds(0.5);
  std::vector<WorldMark> marks = Machine(app);
  if (marks.size() != 2) return {"the machine's body and globe are not shown"};
  return LookAt(app, marks);
}

const State kStates[] = {
    {"start", "wait 1\n", Plain},
    {"playing", "wait 1\npress StartGame\nbot perfect\nwait 1\n", BoardShown},
    {"game_over", kGameOver, AllOffers},
    {"settings", "wait 1\npress ShowSettingsUI\nframes 2\n", Plain},
    {"game_over_settings", "wait 1\npress StartGame\nwait 11.5\npress ShowSettingsUI\nframes 2\n",
     Plain},
    {"selection", "wait 1\npress ShowCharacterSelectionScene\nframes 2\n", Plain},
    {"capsule_machine", "save MRLO_COINS 150\nwait 1\npress StartGame\nwait 11.5\n", Capsule},
    {"coin_reward", "wait 1\npress StartGame\nwait 11.5\npress Btn_DailyReward\nwait 3.2\n", Plain},
    {"daily_reward", "save BeginnerCoin true\nwait 1\npress Btn_DailyGift\nwait 3.2\n", Plain},
};

const Phone kPhones[] = {
    {"p640x1136", {640, 1136, {0, 0, 640, 1136}}},
    {"p1080x1920", {1080, 1920, {0, 0, 1080, 1920}}},
    {"p1080x2340_notch", {1080, 2340, {0, 80, 1080, 2200}}},
    {"p1536x2048", {1536, 2048, {0, 0, 1536, 2048}}},
};

void PrintTo(const State& state, std::ostream* out) {
  *out << state.name;
}

class ScreenLayoutTest : public ::testing::TestWithParam<std::tuple<Phone, State>> {};

TEST_P(ScreenLayoutTest, NothingOverlapsOrHidesWhatThePlayerMustSee) {
  const auto& [phone, state] = GetParam();
  std::istringstream script(state.script);
  std::ostringstream out, err;
  ScriptRunner runner(PhoneOptions(phone.screen), out, err);
  ASSERT_EQ(runner.Run(script), 0) << err.str();
  for (const std::string& fault : state.look(runner.session().app())) {
    ADD_FAILURE() << state.name << " on " << phone.name << ": " << fault;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kPhones),
                                            ::testing::ValuesIn(kStates)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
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
