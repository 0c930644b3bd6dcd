// The selection carousel on a small scene: the row built around the stored choice, swipes that
// follow the finger's speed, the snap with its tick, category switches, the select button.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "SceneFixture.h"
#include "collection/CharacterScroller.h"
#include "collection/SelectItem.h"
#include "data/LangData.h"
#include "engine/audio/AudioDevice.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "play/CharaCtr.h"
#include "screens/UIManager.h"

namespace game::testing {
namespace {

constexpr float kSpace = 3.0f;  // the carousel's default spacing

class CarouselTest : public SceneFixture {
 protected:
  CarouselTest() {
    data_.characters.Items.clear();
    for (const char* name : {"A", "B", "C", "D", "E"}) {
      data_.characters.Items.push_back({name, TestSprite(80, 80), {}});
    }
    data_.blocks.Items = {{"W", TestSprite(160, 80)},
                          {"X", TestSprite(160, 80)},
                          {"Y", TestSprite(160, 80)},
                          {"Z", TestSprite(160, 80)}};
    AttachTemplates(data_);
    data_.sounds = {
        {"tick", std::make_shared<engine::AudioClip>(
                     "tick", 1, std::vector<float>(engine::AudioClip::kSampleRate / 10))}};
  }

  // Builds the scene and opens the selection screen.
  void Open() {
    Build();
    app().StepFrame();
    app().FindComponent<UIManager>()->ShowCharacterSelectionScene();
    app().StepFrame();
    carousel_ = app().FindComponent<CharacterScroller>();
  }

  CharacterScroller& carousel() { return *carousel_; }
  SelectItem& Entry(int i) { return *carousel().listCharacter().at(i).get(); }
  float X(int i) { return Entry(i).transform().localPosition().x; }

  // The pointer at screen x (pixels), on the row's height.
  void Down(float x) {
    app().input().PointerDown({x, 568});
    app().StepFrame();
  }
  void MoveTo(float x) {
    app().input().PointerMove({x, 568});
    app().StepFrame();
  }
  void Up(float x) {
    app().input().PointerUp({x, 568});
    app().StepFrame();
  }
  // From `from` to `to` in `frames` equal steps, the pointer still held at the end.
  void Drag(float from, float to, int frames) {
    Down(from);
    for (int i = 1; i <= frames; ++i) MoveTo(from + (to - from) * i / frames);
  }
  int Ticks() {
    int ticks = 0;
    for (const auto& play : app().audio().TakePlayLog()) ticks += play.clip == "tick";
    return ticks;
  }

  CharacterScroller* carousel_ = nullptr;
};

// Items 2 and 4 are owned besides item 0. A stored index the player does not own is shown as item
// 0, as the game wears it.
TEST_F(CarouselTest, BuildsTheRowAroundTheStoredIndexClampedWithoutRewritingIt) {
  struct Case {
    int stored;
    int centred;
  };
  for (const Case c : {Case{2, 2}, Case{-3, 0}, Case{99, 4}, Case{3, 0}, Case{1, 0}}) {
    SCOPED_TRACE(c.stored);
    data_.characters.Items.resize(5);
    app_.reset();
    Build();
    app().saveStore().SaveMap("Character_Unlock",
                              {{0, false}, {1, false}, {2, true}, {3, false}, {4, true}});
    app().StepFrame();
    // Written after the scene start, which corrects an index outside the table (as a debug
    // panel could): the carousel shows it clamped and leaves it as it is.
    app().saveStore().SaveInt(CharacterManager::CURRENT_CHARACTER_KEY, c.stored);
    app().FindComponent<UIManager>()->ShowCharacterSelectionScene();
    carousel_ = app().FindComponent<CharacterScroller>();

    ASSERT_EQ(carousel().listCharacter().size(), 5u);
    EXPECT_EQ(carousel().currentCharacter(), &Entry(c.centred));
    const float baseZ = Entry(c.centred == 0 ? 1 : 0).transform().localPosition().z;
    for (int i = 0; i < 5; ++i) {
      EXPECT_FLOAT_EQ(X(i), kSpace * (i - c.centred)) << i;
      const float scale = i == c.centred ? 2.25f : 1.5f;
      EXPECT_FLOAT_EQ(Entry(i).transform().localScale().x, scale) << i;
      EXPECT_FLOAT_EQ(Entry(i).transform().localPosition().z, baseZ + (i == c.centred ? 2 : 0))
          << i;
      // Item 0 by rule and items 2 and 4 by their flags are unlocked: their covers are clear.
      const bool unlocked = i == 0 || i == 2 || i == 4;
      EXPECT_EQ(Entry(i).IsUnlocked(), unlocked) << i;
      EXPECT_FLOAT_EQ(Entry(i).coverSprite->color.a, unlocked ? 0 : 1) << i;
    }
    EXPECT_EQ(carousel().selectBtnStatus(), SelectBtnStatus::Select);
    EXPECT_TRUE(carousel().IsBobbing());
    EXPECT_EQ(app().saveStore().LoadInt(CharacterManager::CURRENT_CHARACTER_KEY, 0), c.stored);
  }
}

// Each frame the row moves by the finger's speed since the last move times the frame time: a
// fast swipe moves every frame, a slow one only when its travel passes the threshold, each time
// by a fifth as much.
TEST_F(CarouselTest, TheRowMovesWithTheFingersSpeedNotItsDistance) {
  struct Case {
    int frames;
    float expected;  // units moved by 300 pixels of travel
  };
  for (const Case c : {Case{6, 300 * 0.025f}, Case{300, 300 * 0.005f}}) {
    SCOPED_TRACE(c.frames);
    Open();
    const float before = X(0);
    Drag(100, 400, c.frames);
    EXPECT_NEAR(X(0) - before, c.expected, 1e-3f);
    EXPECT_FALSE(carousel().IsBobbing());
    EXPECT_FLOAT_EQ(Entry(0).transform().localPosition().y, 0);  // the bob was reset
    Up(400);
  }
}

TEST_F(CarouselTest, ReleaseSnapsTheNearestEntryAtConstantSpeedWithOneTick) {
  Open();
  Ticks();
  Drag(400, 120, 6);  // 7 units left: entry 2 lies at -1, entry 3 at +2
  ASSERT_NEAR(X(2), -1, 1e-3f);
  Up(120);
  EXPECT_TRUE(carousel().IsSnapping());
  EXPECT_EQ(carousel().currentCharacter(), &Entry(2));
  app().StepFrames(8);  // 9 of the 18 frames of the snap
  EXPECT_NEAR(X(2), -0.5f, 1e-3f);
  app().StepFrames(10);
  EXPECT_NEAR(X(2), 0, 1e-5f);
  EXPECT_NEAR(X(0), -2 * kSpace, 1e-5f);
  EXPECT_FLOAT_EQ(Entry(2).transform().localScale().x, 2.25f);
  EXPECT_FALSE(carousel().IsSnapping());
  EXPECT_TRUE(carousel().IsBobbing());
  EXPECT_EQ(carousel().selectBtnStatus(), SelectBtnStatus::Lock);
  EXPECT_EQ(Ticks(), 1);
  // Only the entry centred when the row was built keeps the push forward.
  EXPECT_FLOAT_EQ(Entry(0).transform().localPosition().z - Entry(2).transform().localPosition().z,
                  2);
}

TEST_F(CarouselTest, ATapWithoutMovementSnapsInPlaceWithoutATick) {
  Open();
  Ticks();
  Down(320);
  Up(320);
  app().StepFrames(30);
  EXPECT_FLOAT_EQ(X(0), 0);
  EXPECT_EQ(Ticks(), 0);
  EXPECT_TRUE(carousel().IsBobbing());
  EXPECT_EQ(carousel().selectBtnStatus(), SelectBtnStatus::Select);
}

TEST_F(CarouselTest, SwipingPastTheEndSnapsTheLastEntry) {
  Open();
  Drag(600, 0, 6);  // 15 units left: the last entry lies at -3
  Up(0);
  app().StepFrames(40);
  EXPECT_EQ(carousel().currentCharacter(), &Entry(4));
  EXPECT_NEAR(X(4), 0, 1e-5f);
}

TEST_F(CarouselTest, SwitchingCategoryRebuildsTheRowOnceAndTintsItsTab) {
  Open();
  carousel().CategoryBlock();
  ASSERT_EQ(carousel().listCharacter().size(), 4u);
  EXPECT_EQ(carousel().currentChoseType(), ChoseType::Block);
  EXPECT_FLOAT_EQ(Entry(0).transform().localScale().x, 1.5f);  // blocks: base scale 1
  EXPECT_FLOAT_EQ(Entry(1).transform().localScale().x, 1);
  EXPECT_EQ(Entry(3).gameObject().GetComponent<engine::SpriteRenderer>()->sprite,
            data_.blocks.Items[3].img);
  EXPECT_EQ(carousel().CateBlock->color, CharacterScroller::kChosenTint);
  EXPECT_EQ(carousel().CateChara->color, engine::Color::White());
  const engine::Ref<SelectItem> first(&Entry(0));
  carousel().CategoryBlock();  // already on show
  EXPECT_EQ(first.get(), &Entry(0));
  carousel().CategoryCharaParts();
  app().StepFrame();
  EXPECT_FALSE(first);  // the old row is gone
  EXPECT_EQ(carousel().listCharacter().size(), data_.parts.Items.size());
}

TEST_F(CarouselTest, SelectWritesTheIndexAndRestartsOnlyForAnUnlockedEntry) {
  Build();
  app().saveStore().SaveMap("Character_Unlock", {{0, false}, {1, true}});
  app().StepFrame();
  app().FindComponent<UIManager>()->ShowCharacterSelectionScene();
  carousel_ = app().FindComponent<CharacterScroller>();
  Drag(300, 240, 3);  // 2 units left: entry 1 comes nearest
  Up(240);
  app().StepFrames(30);
  ASSERT_EQ(carousel().currentCharacter(), &Entry(1));
  GameManager* before = &game();
  carousel().Btn_Select();
  EXPECT_EQ(app().saveStore().LoadInt(CharacterManager::CURRENT_CHARACTER_KEY, 0), 1);
  app().StepSeconds(0.4);
  EXPECT_EQ(GameManager::Instance(), before);
  app().StepSeconds(0.2);
  ASSERT_NE(GameManager::Instance(), before);
  // The reloaded game wears the choice.
  const auto* player = app().FindComponent<PlayerController>();
  const auto* body = player->Chara()->gameObject().GetComponentInChildren<engine::SpriteRenderer>();
  EXPECT_EQ(body->sprite, data_.characters.Items[1].sprite);

  app().FindComponent<UIManager>()->ShowCharacterSelectionScene();
  carousel_ = app().FindComponent<CharacterScroller>();
  Drag(300, 200, 3);
  Up(200);
  app().StepFrames(30);
  ASSERT_EQ(carousel().currentCharacter(), &Entry(2));  // locked
  before = &game();
  carousel().Btn_Select();
  app().StepSeconds(1);
  EXPECT_EQ(GameManager::Instance(), before);
  EXPECT_EQ(app().saveStore().LoadInt(CharacterManager::CURRENT_CHARACTER_KEY, 0), 1);
}

// The marks and the name describe the entry passing the centre in every frame of a drag across
// the whole row and of the snap that follows: the select mark only under an owned entry, the lock
// under a locked one, the name in the device's language or the locked wording. Items 0 and 2 are
// owned.
struct MarksCase {
  const char* language;
  LangColumn column;
};

void PrintTo(const MarksCase& c, std::ostream* os) {
  *os << c.language;
}

class CarouselMarksTest : public CarouselTest, public ::testing::WithParamInterface<MarksCase> {};

TEST_P(CarouselMarksTest, TheMarksAndTheNameFollowTheEntryAtTheCentreInEveryFrame) {
  const MarksCase c = GetParam();
  for (int i = 0; i < 5; ++i) {
    for (int col = 0; col < LangData::kColumns; ++col) {
      data_.characters.Items[i].name.texts[col] = std::string(1, static_cast<char>('A' + i)) + " " +
                                                  ColumnName(static_cast<LangColumn>(col));
    }
  }
  data_.lang = LoadLangData(std::string(BLOCKHOP_ASSET_DIR) + "/data/lang.json");
  std::string lockedWording;
  for (const LangData::Item& row : data_.lang.Items) {
    if (row.key == "locked_name") lockedWording = row.Text(c.column);
  }
  ASSERT_FALSE(lockedWording.empty());
  language_ = c.language;
  Build();
  app().saveStore().SaveMap("Character_Unlock",
                            {{0, false}, {1, false}, {2, true}, {3, false}, {4, false}});
  app().StepFrame();
  app().FindComponent<UIManager>()->ShowCharacterSelectionScene();
  app().StepFrame();
  carousel_ = app().FindComponent<CharacterScroller>();
  const engine::Text& name = *carousel()._itemNameText;
  int framesOwned = 0, framesLocked = 0;
  auto check = [&](const char* when) {
    // The entry a release now would centre: the nearest to the centre point in space (the one
    // centred at the start stands a little forward of the row). Frames of a near tie are left out.
    std::vector<std::pair<float, int>> distances;
    for (int i = 0; i < 5; ++i) {
      const engine::Vec3 d = Entry(i).transform().position() - carousel().centerPoint;
      distances.emplace_back(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), i);
    }
    std::sort(distances.begin(), distances.end());
    if (distances[1].first - distances[0].first < 0.1f) return;
    const int at = distances[0].second;
    SCOPED_TRACE(::testing::Message() << when << ", entry " << at << " at the centre");
    const bool owned = at == 0 || at == 2;
    (owned ? framesOwned : framesLocked)++;
    EXPECT_EQ(carousel().selectMark->IsActiveInHierarchy(), owned);
    EXPECT_EQ(carousel().lockMark->IsActiveInHierarchy(), !owned);
    EXPECT_EQ(carousel()._selectBtn->interactable, owned);
    EXPECT_EQ(name.text, owned ? data_.characters.Items[at].name.In(c.column) : lockedWording);
  };
  check("at rest");
  // 520 pixels at 13 a frame: 13 units left, so entry 4 passes the centre and ends a unit left of
  // it; the release snaps it back.
  Down(560);
  for (int frame = 1; frame <= 40; ++frame) {
    MoveTo(560 - 13.0f * frame);
    check("dragging");
  }
  Up(40);
  for (int frame = 0; frame < 25; ++frame) {
    check("settling");
    app().StepFrame();
  }
  EXPECT_FALSE(carousel().IsSnapping());
  EXPECT_EQ(carousel().currentCharacter(), &Entry(4));
  check("settled");
  EXPECT_GT(framesOwned, 0);
  EXPECT_GT(framesLocked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, CarouselMarksTest,
    ::testing::Values(MarksCase{"en", LangColumn::en}, MarksCase{"ru", LangColumn::ru},
                      MarksCase{"ja-JP", LangColumn::jp}, MarksCase{"zh-Hans", LangColumn::c_sc}),
    [](const auto& info) { return std::string(ColumnName(info.param.column)); });

// The tab of the category on show is tinted from the moment the screen opens, and stays so when
// it opens again.
TEST_F(CarouselTest, TheOpenTabIsTintedFromTheFirstOpening) {
  Open();
  auto tinted = [this] {
    std::string out;
    for (const auto* tab : {&carousel().CateChara, &carousel().CateParts, &carousel().CateBlock}) {
      out += (*tab)->color == CharacterScroller::kChosenTint ? "x" : "-";
    }
    return out;
  };
  EXPECT_EQ(tinted(), "x--");
  carousel().CategoryBlock();
  EXPECT_EQ(tinted(), "--x");
  UIManager& ui = *app().FindComponent<UIManager>();
  ui.CloseCharacterSelectionScene();
  app().StepFrame();
  ui.ShowCharacterSelectionScene();
  app().StepFrame();
  EXPECT_EQ(tinted(), "--x");
}

// A tab pressed at any frame of a snap shows the new row evenly spaced around its current item,
// and the row stays so once the old snap's time has passed.
TEST_F(CarouselTest, ATabPressedDuringASnapBuildsAnEvenRow) {
  data_.parts.Items.resize(4, data_.parts.Items.front());
  for (const bool blocks : {true, false}) {
    for (int frame = 0; frame <= 19; ++frame) {
      SCOPED_TRACE(::testing::Message() << (blocks ? "blocks" : "parts") << " frame " << frame);
      Open();
      Drag(400, 120, 6);  // entry 2 lies at -1: a snap of 18 frames
      Up(120);
      app().StepFrames(frame);
      blocks ? carousel().CategoryBlock() : carousel().CategoryCharaParts();
      for (int check = 0; check < 2; ++check) {
        ASSERT_EQ(carousel().listCharacter().size(), 4u);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(X(i), kSpace * i, 1e-5f) << i;
        EXPECT_FALSE(carousel().IsSnapping());
        app().StepFrames(30);
      }
    }
  }
}

// The select button acts on the entry nearest the centre, and only when the catalogue says it is
// owned at the press, whenever it comes: during the swipe, at finger-up, in any frame of the snap
// or after it. From item 0 the row is swiped onto item 1 (locked) or item 2 (owned).
class CarouselSelectTest : public CarouselTest,
                           public ::testing::WithParamInterface<std::tuple<ItemCategory, int>> {
 protected:
  static constexpr int kDuringSwipe = -2, kAtFingerUp = -1;

  void OpenOn(ItemCategory category) {
    Build();
    for (const char* key : {CharacterManager::kCharacterUnlockKey,
                            CharacterManager::kPartsUnlockKey, CharacterManager::kBlockUnlockKey})
      app().saveStore().SaveMap(key, {{0, false}, {1, false}, {2, true}, {3, false}});
    app().StepFrame();
    app().FindComponent<UIManager>()->ShowCharacterSelectionScene();
    app().StepFrame();
    carousel_ = app().FindComponent<CharacterScroller>();
    if (category == ItemCategory::Parts) carousel().CategoryCharaParts();
    if (category == ItemCategory::Block) carousel().CategoryBlock();
    app().StepFrame();
  }
};

TEST_P(CarouselSelectTest, SelectActsOnlyOnAnOwnedCentredEntryWhateverTheTiming) {
  const auto [category, target] = GetParam();
  data_.parts.Items.resize(4, data_.parts.Items.front());
  const bool owned = target == 2;
  // 0.025 units per pixel at this speed: the target ends the swipe half a unit right of centre,
  // the nearest entry from the swipe's last frame on; the snap takes 18 frames.
  const float pixels = (kSpace * target - 0.5f) / 0.025f;
  for (int when = kDuringSwipe; when <= 20; ++when) {
    SCOPED_TRACE(::testing::Message() << "press at " << when);
    OpenOn(category);
    ASSERT_EQ(carousel().currentCharacter(), &Entry(0));
    Drag(400, 400 - pixels, 6);
    ASSERT_NEAR(X(target), 0.5f, 1e-3f);
    if (when != kDuringSwipe) Up(400 - pixels);
    if (when > 0) app().StepFrames(when);
    GameManager* before = &game();
    carousel().Btn_Select();
    if (when == kDuringSwipe) Up(400 - pixels);
    app().StepSeconds(0.6);
    CharacterManager& catalogue = *CharacterManager::Instance();
    EXPECT_EQ(catalogue.CurrentIndex(category), owned ? target : 0);
    EXPECT_EQ(GameManager::Instance() != before, owned);  // restarted
    EXPECT_EQ(catalogue.WornIndex(category), owned ? target : 0);
  }
}

std::string SelectCaseName(const ::testing::TestParamInfo<std::tuple<ItemCategory, int>>& info) {
  static const char* const kNames[] = {"Character", "Parts", "Block"};
  return std::string(kNames[static_cast<int>(std::get<0>(info.param))]) +
         (std::get<1>(info.param) == 2 ? "OntoOwned" : "OntoLocked");
}

INSTANTIATE_TEST_SUITE_P(EachCategory, CarouselSelectTest,
                         ::testing::Combine(::testing::Values(ItemCategory::Character,
                                                              ItemCategory::Parts,
                                                              ItemCategory::Block),
                                            ::testing::Values(1, 2)),
                         SelectCaseName);

// Closing the screen while a snap runs finishes the snap, so the row is centred and answers
// touches when the screen opens again.
TEST_F(CarouselTest, ClosingTheScreenMidSnapFinishesTheSnap) {
  Open();
  Drag(400, 120, 6);
  Up(120);
  app().StepFrames(3);
  UIManager& ui = *app().FindComponent<UIManager>();
  ui.CloseCharacterSelectionScene();
  app().StepFrame();
  EXPECT_FALSE(carousel().IsSnapping());
  EXPECT_NEAR(X(2), 0, 1e-5f);
  ui.ShowCharacterSelectionScene();
  app().StepFrame();
  EXPECT_TRUE(carousel().IsBobbing());
  Drag(320, 440, 6);
  EXPECT_GT(X(2), 2);
}

}  // namespace
}  // namespace game::testing
