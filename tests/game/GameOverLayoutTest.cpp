// The game-over screen with every set of offers it can show, on five phone shapes and in all
// eleven languages: the shown rows stand in one centred column with even gaps and no holes,
// above the tower and the block that struck; nothing overlaps or leaves the safe area; every
// text fits its box on one go (no line wrapped out of it) at 18 reference pixels or more.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PhoneSession.h"
#include "ScreenLayout.h"
#include "core/GameManager.h"
#include "engine/render/Camera.h"
#include "engine/render/SdlSession.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextSurfaces.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayout.h"
#include "play/BlockProperties.h"
#include "play/CharaCtr.h"
#include "play/PlayerController.h"
#include "screens/DailyRewardController.h"
#include "screens/GameOverUICtr.h"

namespace game::testing {
namespace {

// The smallest text, in reference pixels (at 640 x 1136; it scales with the screen).
constexpr float kMinTextSize = 18;
// Rounding of the layout, in screen pixels.
constexpr float kSlack = 1;

const Phone kShapes[] = {
    {"p640x1136", {640, 1136, {0, 0, 640, 1136}}},
    {"p1080x1920", {1080, 1920, {0, 0, 1080, 1920}}},
    {"p1080x2340_notch", {1080, 2340, {0, 80, 1080, 2200}}},
    {"p1536x2048", {1536, 2048, {0, 0, 1536, 2048}}},
    {"p480x800", {480, 800, {0, 0, 480, 800}}},
};
// One device language per column of the text table.
const char* const kLanguages[] = {"en",    "ja", "fr", "de",      "it",     "ko",
                                  "pt-BR", "es", "ru", "zh-Hant", "zh-Hans"};

// The daily button: hidden, due (its scene caption), or waiting (the time left).
enum class Daily { Hidden, Due, Waiting };

// One set of shown offers, and whether the run beat the best.
struct Offers {
  bool continueGame, coins, capsule, newBest;
  Daily daily;
};

std::string Describe(const Offers& o) {
  std::ostringstream out;
  out << (o.continueGame ? "continue " : "") << (o.coins ? "coins " : "")
      << (o.capsule ? "capsule " : "")
      << (o.daily == Daily::Due       ? "daily "
          : o.daily == Daily::Waiting ? "daily-waiting "
                                      : "")
      << (o.newBest ? "new-best" : "");
  return out.str();
}

bool Intersect(engine::Rect a, engine::Rect b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > kSlack && h > kSlack;
}

std::string Describe(engine::Rect r) {
  std::ostringstream out;
  out << "[" << r.x << "," << r.y << " " << r.width << "x" << r.height << "]";
  return out.str();
}

// Screen rects of the tower's blocks (the sliding one that struck included) and the character.
std::vector<std::pair<std::string, engine::Rect>> WorldThings(engine::Application& app) {
  std::vector<std::pair<std::string, engine::Rect>> things;
  const engine::Camera& camera = *engine::Camera::Main(app);
  auto add = [&](const engine::GameObject& o, const std::string& name) {
    for (const auto* s : o.GetComponentsInChildren<engine::SpriteRenderer>()) {
      if (!s->sprite || !s->gameObject().IsActiveInHierarchy()) continue;
      const engine::Rect b = s->bounds();
      const engine::Vec2 p0 = camera.WorldToScreenPoint({b.x, b.y + b.height, 0});
      const engine::Vec2 p1 = camera.WorldToScreenPoint({b.x + b.width, b.y, 0});
      things.emplace_back(name, engine::Rect{p0.x, p0.y, p1.x - p0.x, p1.y - p0.y});
    }
  };
  for (const BlockProperties* block : app.FindComponents<BlockProperties>()) {
    if (block->gameObject().IsActiveInHierarchy()) add(block->gameObject(), "block");
  }
  if (const CharaCtr* chara = app.FindComponent<PlayerController>()->Chara())
    add(chara->gameObject(), "character");
  return things;
}

class GameOverLayout : public ::testing::Test {
 protected:
  // Text is measured as the painter draws it, with the fonts of the window.
  static void SetUpTestSuite() {
    std::string error;
    sdl_ = engine::SdlSession::Open(false, error).release();
    texts_ = new engine::TextSurfaces;
  }
  static void TearDownTestSuite() {
    delete texts_;
    delete sdl_;
    texts_ = nullptr;
    sdl_ = nullptr;
  }

  void Show(GameOverUICtr& over, const Offers& o) {
    engine::SetActiveIfAlive(over._adsContinueBtn, o.continueGame);
    engine::SetActiveIfAlive(over._adsCoinBtn, o.coins);
    engine::SetActiveIfAlive(over._itemGetBtn, o.capsule);
    engine::SetActiveIfAlive(over._dailyRewardBtn, o.daily != Daily::Hidden);
    engine::SetActiveIfAlive(over._newBestMark, o.newBest);
    engine::SetActiveIfAlive(over._bestHalf, !o.newBest);
  }

  // The game-over screen of a run that just ended, on `options`.
  static GameOverUICtr& ToGameOver(engine::Application& app) {
    app.StepSeconds(1);
    GameManager::Instance()->StartGame();
    app.StepSeconds(1);
    GameManager::Instance()->GameOver();
    app.StepSeconds(2);
    return *app.FindComponent<GameOverUICtr>();
  }

  // Every fault of the screen as it stands.
  std::vector<std::string> Faults(engine::Application& app, GameOverUICtr& over) {
    std::vector<std::string> faults = LayoutFaults(app, ShownElements(app), {});
    for (std::string& fault : ColumnFaults(app, over)) faults.push_back(std::move(fault));
    return faults;
  }

  // The faults of the column alone, whatever lies over the screen.
  std::vector<std::string> ColumnFaults(engine::Application& app, GameOverUICtr& over) {
    std::vector<std::string> faults;
    auto* column = over.gameObject().GetComponentInChildren<engine::VerticalLayout>();
    if (!column) return {"the screen has no column"};
    const engine::Rect card = engine::PlaceUi(column->gameObject()).rect;
    // The rows: one gap between each two, all centred on the card.
    std::vector<std::pair<std::string, engine::Rect>> rows;
    for (const auto& child : column->gameObject().children()) {
      if (child->IsActiveInHierarchy() && child->GetComponent<engine::LayoutItem>())
        rows.emplace_back(child->name(), engine::PlaceUi(*child).rect);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto& [name, r] = rows[i];
      if (std::abs(r.x + r.width / 2 - (card.x + card.width / 2)) > kSlack)
        faults.push_back(name + " " + Describe(r) + " is off the card's centre " + Describe(card));
      if (r.y < card.y - kSlack || r.y + r.height > card.y + card.height + kSlack)
        faults.push_back(name + " " + Describe(r) + " is outside the card " + Describe(card));
      if (i < 2) continue;
      const float gap = r.y - (rows[i - 1].second.y + rows[i - 1].second.height);
      const float before =
          rows[i - 1].second.y - (rows[i - 2].second.y + rows[i - 2].second.height);
      if (std::abs(gap - before) > kSlack)
        faults.push_back("the gap above " + name + " is " + std::to_string(gap) + " px, above " +
                         rows[i - 1].first + " " + std::to_string(before));
    }
    // Nothing on the card pokes out of what it sits on.
    for (const engine::RectTransform* rect :
         column->gameObject().GetComponentsInChildren<engine::RectTransform>()) {
      const engine::GameObject& o = rect->gameObject();
      if (!o.IsActiveInHierarchy() || &o == &column->gameObject()) continue;
      const engine::Rect r = engine::PlaceUi(o).rect;
      const engine::Rect p = engine::PlaceUi(*o.parent()).rect;
      if (r.x < p.x - kSlack || r.y < p.y - kSlack || r.x + r.width > p.x + p.width + kSlack ||
          r.y + r.height > p.y + p.height + kSlack)
        faults.push_back(o.name() + " " + Describe(r) + " pokes out of " + o.parent()->name() +
                         " " + Describe(p));
    }
    for (const auto& [name, r] : WorldThings(app)) {
      if (Intersect(card, r))
        faults.push_back("the card " + Describe(card) + " sits on the " + name + " " + Describe(r));
    }
    for (const engine::Text* label : over.gameObject().GetComponentsInChildren<engine::Text>()) {
      if (!label->gameObject().IsActiveInHierarchy() || label->text.empty()) continue;
      const engine::UiPlacement at = engine::PlaceUi(label->gameObject());
      engine::TextStyle style;
      style.font = label->font;
      style.pixelSize = label->fontSize * at.pixelScale;
      style.shrinkToFit = label->shrinkToFit;
      const int wrap = static_cast<int>(at.rect.width);
      const engine::TextSurfaces::Ink ink = texts_->Find(label->text, style, wrap);
      const std::string what = "\"" + label->text + "\" in " + Describe(at.rect);
      // The canvas's scale: reference pixels to this screen's.
      const float minSize = kMinTextSize * at.pixelScale;
      if (!ink.pixels) {
        faults.push_back(what + " cannot be drawn");
        continue;
      }
      if (ink.layoutHeight > at.rect.height + kSlack || ink.layoutWidth > wrap)
        faults.push_back(what + " takes " + std::to_string(ink.layoutWidth) + "x" +
                         std::to_string(ink.layoutHeight) + " px");
      if (ink.pixelSize < minSize - kSlack)
        faults.push_back(what + " is drawn at " + std::to_string(ink.pixelSize) + " px, under " +
                         std::to_string(minSize));
    }
    return faults;
  }

  static engine::SdlSession* sdl_;
  static engine::TextSurfaces* texts_;
};

engine::SdlSession* GameOverLayout::sdl_ = nullptr;
engine::TextSurfaces* GameOverLayout::texts_ = nullptr;

class GameOverLayoutTest : public GameOverLayout,
                           public ::testing::WithParamInterface<std::tuple<Phone, const char*>> {};

TEST_P(GameOverLayoutTest, EverySetOfOffersStandsInOneColumnThatFits) {
  ASSERT_NE(sdl_, nullptr);
  const auto& [phone, language] = GetParam();
  SessionOptions options = PhoneOptions(phone.screen);
  options.language = language;
  GameSession session(options);
  engine::Application& app = session.app();
  GameOverUICtr& over = ToGameOver(app);
  ASSERT_TRUE(over.gameObject().IsActiveInHierarchy());

  for (const Daily daily : {Daily::Hidden, Daily::Due, Daily::Waiting}) {
    if (daily == Daily::Waiting) {
      // A claim made 30 s ago: the next set-up writes the time left on the daily button.
      DailyRewardController::Instance()->ResetNextRewardTime();
      app.localClock().Shift(30);
      over.gameObject().SetActive(false);
      over.gameObject().SetActive(true);
      const std::string caption = over._dailyRewardText->text;
      EXPECT_NE(caption.find("05:59"), std::string::npos) << caption;
      EXPECT_NE(caption, "05:59") << "the time left says not what it counts down to";
    }
    for (int mask = 0; mask < 16; ++mask) {
      const Offers offers{bool(mask & 1), bool(mask & 2), bool(mask & 4), bool(mask & 8), daily};
      Show(over, offers);
      for (const std::string& fault : Faults(app, over)) {
        ADD_FAILURE() << phone.name << " " << language << " with " << Describe(offers) << ": "
                      << fault;
      }
    }
  }
}

// The offers' own buttons hide and show offers while the screen is up: the column closes up at
// once. The first daily claim hides the daily button and brings the capsule machine's.
TEST_F(GameOverLayout, PressedOffersLeaveNoHole) {
  ASSERT_NE(sdl_, nullptr);
  GameSession session(PhoneOptions(kShapes[0].screen));
  engine::Application& app = session.app();
  GameOverUICtr& over = ToGameOver(app);
  ASSERT_TRUE(over._adsCoinBtn->activeSelf());
  ASSERT_TRUE(over._dailyRewardBtn->activeSelf());
  ASSERT_FALSE(over._itemGetBtn->activeSelf());
  over.Btn_AdsCoin();
  EXPECT_FALSE(over._adsCoinBtn->activeSelf());
  for (const std::string& fault : Faults(app, over)) ADD_FAILURE() << "after the coins: " << fault;
  over.Btn_DailyReward();
  EXPECT_FALSE(over._dailyRewardBtn->activeSelf());
  EXPECT_TRUE(over._itemGetBtn->activeSelf());
  // The coin reward screen now lies over the game-over screen; the column is checked alone.
  for (const std::string& fault : ColumnFaults(app, over))
    ADD_FAILURE() << "after the daily claim: " << fault;
}

INSTANTIATE_TEST_SUITE_P(Shapes, GameOverLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kShapes),
                                            ::testing::ValuesIn(kLanguages)),
                         [](const auto& info) {
                           std::string language = std::get<1>(info.param);
                           std::erase(language, '-');
                           return std::string(std::get<0>(info.param).name) + "_" + language;
                         });

// The time left takes the place of "{0}" wherever the language puts it; a row without one (or no
// row) leaves the time alone.
TEST(CountdownCaptionTest, TheTimeTakesThePlaceholdersPlace) {
  const std::pair<const char*, const char*> cases[] = {
      {"Next gift in {0}", "Next gift in 05:59"},
      {"{0} until the gift", "05:59 until the gift"},
      {"距下次礼物 {0}", "距下次礼物 05:59"},
      {"Soon", "05:59"},
      {"", "05:59"},
  };
  for (const auto& [pattern, caption] : cases) {
    EXPECT_EQ(GameOverUICtr::CountdownCaption(pattern, "05:59"), caption) << pattern;
  }
}

}  // namespace
}  // namespace game::testing
