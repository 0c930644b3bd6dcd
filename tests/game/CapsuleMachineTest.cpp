// The capsule machine on the game scene: paying for a draw, what is drawn and saved, the opening
// show and its hooks, the close press, the balance rule and the way in from the game-over screen.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "RecordingSaveStore.h"
#include "SceneFixture.h"
#include "collection/GachaDirection.h"
#include "collection/GachaUICtr.h"
#include "collection/PartsCtr.h"
#include "core/CoinManager.h"
#include "data/LangData.h"
#include "engine/audio/AudioDevice.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "play/CharaCtr.h"
#include "screens/GameOverUICtr.h"

namespace game::testing {
namespace {

// Builds a silent clip of 0.2 s. The play log reports clips by name, so no real sound data is
// needed.
engine::AudioClipPtr Clip(const std::string& name) {
  return std::make_shared<engine::AudioClip>(
      name, 1, std::vector<float>(static_cast<size_t>(0.2f * engine::AudioClip::kSampleRate)));
}

// Both key lists are indexed with the prize's category cast to int, so their order must match the
// Category values.
const char* const kUnlockKeys[] = {"Character_Unlock", "Parts_Unlock", "Block_Unlock"};
const char* const kCurrentKeys[] = {"MRLO_CURRENT_CHARACTER", "MRLO_CURRENT_PARTS",
                                    "MRLO_CURRENT_BLOCK"};
// Item 0 is not drawn, which leaves indices 1 to 3 as possible prizes in each category.
constexpr int kItemsPerCategory = 4;

class CapsuleMachineTest : public SceneFixture {
 protected:
  // Replaces the catalogues before any scene is built, so all three categories have the same
  // number of items and an even draw can be checked.
  CapsuleMachineTest() {
    data_.blocks.Items.clear();
    data_.characters.Items.clear();
    data_.parts.Items.clear();
    for (int i = 0; i < kItemsPerCategory; ++i) {
      const std::string n = std::to_string(i);
      data_.blocks.Items.push_back({"Block" + n, TestSprite(160, 80)});
      data_.characters.Items.push_back({"Chara" + n, TestSprite(80, 80), {}});
      data_.parts.Items.push_back({"Parts" + n, TestSprite(80, 80), {}});
    }
    // Done after the lists are filled, so it covers the new items.
    AttachTemplates(data_);
    for (const char* name : {"dialRotate", "ballFall", "gachaOpen", "itemGet"}) {
      data_.sounds[name] = Clip(name);
    }
  }

  // A scene with `coins` in the wallet and the capsule panel open; with `ownAll` every item is
  // unlocked beforehand.
  void OpenPanel(int coins, bool ownAll = false) {
    Build();
    // Written after Build but before the first frame, so the wallet starts with this balance.
    app().saveStore().SaveInt(CoinManager::PPK_COINS, coins);
    if (ownAll) {
      // Item 0 is flagged as well, so the saved map holds an entry for every index.
      std::map<int, bool> flags;
      for (int i = 0; i < kItemsPerCategory; ++i) flags[i] = true;
      for (const char* key : kUnlockKeys) app().saveStore().SaveMap(key, flags);
    }
    app().StepFrame();
    // Opens the panel through the game-over screen's own button handler, the same way in that a
    // player takes.
    gameOver().Btn_GachaUI();
    app().StepFrame();
  }

  GachaUICtr& panel() { return *app().FindComponent<GachaUICtr>(); }
  GachaDirection& machine() { return *panel()._gachaDirection; }
  GameOverUICtr& gameOver() { return *app().FindComponent<GameOverUICtr>(); }
  int Coins() { return CoinManager::Instance()->Coins(); }
  // False for an empty reference, and also when the object is active but one of its parents is
  // not.
  bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->IsActiveInHierarchy(); }
  float MarkAlpha() { return panel()._newMark->color.a; }
  bool MarkShown() { return panel()._newMark->gameObject().IsActiveInHierarchy(); }
  std::map<int, bool> Unlocks(int category) {
    // Gives an empty map while nothing has been saved for the category.
    return app().saveStore().LoadMap(kUnlockKeys[category], {});
  }
  // Steps until the reveal has handed the button back.
  bool UntilRevealed() {
    // The button is hidden while the show runs, so its return marks the end. False after five
    // seconds without it.
    return Until([&] { return Shown(panel()._btn); }, 5);
  }
};

TEST_F(CapsuleMachineTest, OnePressSpendsOneHundredCoinsAndDrawsAtOnce) {
  OpenPanel(250);
  EXPECT_TRUE(Shown(panel()._btnOpen));
  EXPECT_FALSE(Shown(panel()._btnClose));
  EXPECT_FALSE(MarkShown());
  panel().Btn_BoxOpenClose();
  EXPECT_EQ(Coins(), 150);
  // The state changes with the press itself, although the button stays hidden until the reveal.
  EXPECT_EQ(panel().State(), GachaUICtr::BtnState::Close);
  ASSERT_TRUE(machine().LastPrize().has_value());
  const auto prize = *machine().LastPrize();
  // Stored before the show ends.
  EXPECT_EQ(app().saveStore().LoadInt(kCurrentKeys[static_cast<int>(prize.category)], 0),
            prize.index);
  // The reduced balance is saved at the press too, so payment and prize are stored together.
  EXPECT_EQ(app().saveStore().LoadInt(CoinManager::PPK_COINS, 0), 150);
  EXPECT_EQ(machine()._boxContent->children().size(), 1u);
}

TEST_F(CapsuleMachineTest, CategoriesComeUpAboutAThirdEachAndItemZeroNever) {
  OpenPanel(100);
  constexpr int kDraws = 3000;
  int perCategory[3] = {};
  std::map<int, int> perIndex;
  for (int i = 0; i < kDraws; ++i) {
    // Calls the machine directly and so goes round the payment, which allows 3000 draws with 100
    // coins.
    machine().BoxOpen();
    const auto prize = *machine().LastPrize();
    ++perCategory[static_cast<int>(prize.category)];
    ++perIndex[prize.index];
  }
  // Expects 1000 draws per category, give or take 120. An even draw has a standard deviation of
  // about 26, so chance alone will hardly leave that range.
  for (int count : perCategory) EXPECT_NEAR(count, kDraws / 3, kDraws * 0.04);
  // Uses count() because operator[] would insert the missing key.
  EXPECT_EQ(perIndex.count(0), 0u);
  for (int i = 1; i < kItemsPerCategory; ++i) {
    EXPECT_NEAR(perIndex[i], kDraws / (kItemsPerCategory - 1), kDraws * 0.04) << "index " << i;
  }
}

// Every item unlocked beforehand, or none: the draw is new exactly when its flag was false.
class CapsuleOwnershipTest : public CapsuleMachineTest,
                             public ::testing::WithParamInterface<bool> {};

TEST_P(CapsuleOwnershipTest, ALockedPrizeIsUnlockedAndMarkedNewAnOwnedOneIsOnlyMadeCurrent) {
  const bool owned = GetParam();
  OpenPanel(100, owned);
  panel().Btn_BoxOpenClose();
  const auto prize = *machine().LastPrize();
  const int c = static_cast<int>(prize.category);
  // The flag is settled during the draw and must describe the item as it was before being
  // unlocked.
  EXPECT_EQ(prize.isNew, !owned);
  // Compares the whole map, so the draw may neither unlock a second item nor leave out the false
  // entries. If item 2 is drawn while all are locked, just entry 2 turns true.
  std::map<int, bool> expected;
  for (int i = 0; i < kItemsPerCategory; ++i) expected[i] = owned;
  expected[prize.index] = true;
  EXPECT_EQ(Unlocks(c), expected);
  EXPECT_EQ(app().saveStore().LoadInt(kCurrentKeys[c], 0), prize.index);

  ASSERT_TRUE(UntilRevealed());
  // The button comes back with its close face in place of the open one.
  EXPECT_FALSE(Shown(panel()._btnOpen));
  EXPECT_TRUE(Shown(panel()._btnClose));
  EXPECT_EQ(MarkShown(), !owned);
  // An owned prize shows no mark, so there is no fade to check.
  if (owned) return;
  // The mark is active at the reveal but still transparent; it is partly faded in after 0.2 s and
  // solid by 0.45 s.
  EXPECT_FLOAT_EQ(MarkAlpha(), 0);
  app().StepSeconds(0.2);
  EXPECT_GT(MarkAlpha(), 0.05f);
  EXPECT_LT(MarkAlpha(), 0.95f);
  app().StepSeconds(0.25);
  EXPECT_FLOAT_EQ(MarkAlpha(), 1);
}

// The price, the unlock flag and the current item reach the store as one commit at the press: a
// game closed at any moment of the show keeps the whole draw, paid and worn.
TEST_P(CapsuleOwnershipTest, ThePriceAndThePrizeAreOneCommitThatOutlivesAClosedShow) {
  auto disk = std::make_shared<RecordingSaveStore::Disk>();
  makeSaveStore_ = [disk] { return std::make_unique<RecordingSaveStore>(disk); };
  OpenPanel(250, GetParam());
  const size_t before = disk->commits.size();
  panel().Btn_BoxOpenClose();
  const auto prize = *machine().LastPrize();
  const int c = static_cast<int>(prize.category);
  ASSERT_EQ(disk->commits.size(), before + 1);
  EXPECT_EQ(RecordingSaveStore::Keys(disk->commits.back()),
            (std::set<std::string>{CoinManager::PPK_COINS, kCurrentKeys[c], kUnlockKeys[c]}));

  app().StepSeconds(1);  // the capsule is still on its way
  app_.reset();          // the game is closed
  Build();
  app().StepFrame();
  EXPECT_EQ(Coins(), 150);
  const CharacterManager& catalogue = *CharacterManager::Instance();
  const int current[] = {catalogue.CurrentCharacterIndex(), catalogue.CurrentPartsIndex(),
                         catalogue.CurrentBlockIndex()};
  EXPECT_EQ(current[c], prize.index);
  EXPECT_TRUE(Unlocks(c).at(prize.index));
}

INSTANTIATE_TEST_SUITE_P(OwnedOrLocked, CapsuleOwnershipTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Owned" : "Locked"; });

// The reveal names the prize in the device's language: "NAME — NEW!" in that language's wording
// for a new one, the name alone for one already owned; nothing is named before the reveal.
struct PrizeNameCase {
  const char* language;
  LangColumn column;
  const char* newWording;  // around "{}" for the name
};

void PrintTo(const PrizeNameCase& c, std::ostream* os) {
  *os << c.language;
}

class CapsulePrizeNameTest : public CapsuleMachineTest,
                             public ::testing::WithParamInterface<std::tuple<PrizeNameCase, bool>> {
};

TEST_P(CapsulePrizeNameTest, TheRevealNamesThePrizeInTheDevicesLanguage) {
  const auto& [c, owned] = GetParam();
  // Each item named apart in every language, so a wrong column shows.
  auto named = [](const std::string& base) {
    LocalName name;
    for (int i = 0; i < LangData::kColumns; ++i) {
      name.texts[i] = base + " " + ColumnName(static_cast<LangColumn>(i));
    }
    return name;
  };
  for (int i = 0; i < kItemsPerCategory; ++i) {
    const std::string n = std::to_string(i);
    data_.characters.Items[i].name = named("Chara" + n);
    data_.parts.Items[i].name = named("Parts" + n);
    data_.blocks.Items[i].name = named("Block" + n);
  }
  data_.lang = LoadLangData(std::string(BLOCKHOP_ASSET_DIR) + "/data/lang.json");
  language_ = c.language;
  OpenPanel(100, owned);
  engine::Text& caption = *panel()._prizeName;
  panel().Btn_BoxOpenClose();
  const auto prize = *machine().LastPrize();
  static const char* const kBases[] = {"Chara", "Parts", "Block"};
  const std::string name = kBases[static_cast<int>(prize.category)] + std::to_string(prize.index) +
                           " " + ColumnName(c.column);
  app().StepSeconds(3);
  EXPECT_FALSE(caption.gameObject().IsActiveInHierarchy());
  ASSERT_TRUE(UntilRevealed());
  EXPECT_TRUE(caption.gameObject().IsActiveInHierarchy());
  std::string expected = owned ? "{}" : c.newWording;
  expected.replace(expected.find("{}"), 2, name);
  EXPECT_EQ(caption.text, expected);
}

INSTANTIATE_TEST_SUITE_P(
    LanguagesNewOrOwned, CapsulePrizeNameTest,
    ::testing::Combine(::testing::Values(PrizeNameCase{"en", LangColumn::en, "{} — NEW!"},
                                         PrizeNameCase{"ru-RU", LangColumn::ru, "{} — НОВИНКА!"},
                                         PrizeNameCase{"ja", LangColumn::jp, "{} — 初ゲット！"},
                                         PrizeNameCase{"zh-TW", LangColumn::c_tc,
                                                       "{} — 首次獲得！"}),
                       ::testing::Bool()),
    [](const auto& info) {
      return std::string(ColumnName(std::get<0>(info.param).column)) +
             (std::get<1>(info.param) ? "Owned" : "New");
    });

TEST_F(CapsuleMachineTest, TheShowPlaysItsSoundsInOrderAndHidesTheButtonUntilTheReveal) {
  OpenPanel(100);
  EXPECT_TRUE(Shown(panel()._closeBtn)) << "the way out before a draw";
  app().audio().TakePlayLog();
  panel().Btn_BoxOpenClose();
  EXPECT_FALSE(Shown(panel()._btn));
  EXPECT_FALSE(Shown(panel()._closeBtn));
  panel().Btn_GachaClose();  // paid for: the draw goes on
  EXPECT_TRUE(panel().gameObject().IsActiveInHierarchy());
  std::vector<std::string> plays;
  double revealedAt = -1;
  const double pressedAt = app().time().time();
  for (double t = 0; t < 5 && revealedAt < 0; t += app().FrameLength()) {
    app().StepFrame();
    for (const engine::PlayRecord& r : app().audio().TakePlayLog()) plays.push_back(r.clip);
    if (Shown(panel()._btn)) revealedAt = app().time().time() - pressedAt;
  }
  // The reveal comes after every sound of the show.
  EXPECT_EQ(plays, (std::vector<std::string>{"dialRotate", "ballFall", "gachaOpen", "itemGet"}));
  EXPECT_GE(revealedAt, 3.0);
  EXPECT_LE(revealedAt, 4.0);
  EXPECT_FALSE(Shown(panel()._closeBtn)) << "after the reveal the panel's button leaves";
}

TEST_F(CapsuleMachineTest, EachCategoryShowsItsPrizeInsideTheCapsuleOutOfThePhysics) {
  OpenPanel(100);
  bool seen[3] = {};
  // With three equal chances, the likelihood of missing a category in 60 draws is below one in a
  // billion.
  for (int draw = 0; draw < 60; ++draw) {
    machine().BoxOpen();
    const auto prize = *machine().LastPrize();
    const auto& shown = machine()._boxContent->children();
    ASSERT_FALSE(shown.empty());
    // The previous prize is still a child until the frame ends, so the new one is the last in the
    // list.
    engine::GameObject& piece = *shown.back();
    EXPECT_EQ(piece.transform().localPosition(), (engine::Vec3{0, 0, 0}));
    switch (prize.category) {
      case GachaDirection::Category::Character:
        ASSERT_NE(piece.GetComponent<engine::Rigidbody2D>(), nullptr);
        // The character piece keeps its body but takes no part in the simulation, so it stays
        // where the capsule holds it.
        EXPECT_FALSE(piece.GetComponent<engine::Rigidbody2D>()->IsSimulated());
        EXPECT_EQ(piece.GetComponentInChildren<engine::SpriteRenderer>()->sprite,
                  data_.characters.Items[prize.index].sprite);
        break;
      case GachaDirection::Category::Parts: {
        auto* frame = piece.GetComponent<SelectParts>();
        ASSERT_NE(frame, nullptr);
        // The frame normally used for selecting an item has a cover; it must be fully transparent
        // so that the prize can be seen.
        EXPECT_EQ(frame->coverSprite->color.a, 0);
        ASSERT_NE(piece.GetComponentInChildren<PartsCtr>(), nullptr);
        EXPECT_EQ(piece.GetComponentInChildren<PartsCtr>()->_partsSpr.front()->sprite,
                  data_.parts.Items[prize.index].sprite);
        break;
      }
      case GachaDirection::Category::Block: {
        auto* frame = piece.GetComponent<SelectBlock>();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->coverSprite->color.a, 0);
        EXPECT_EQ(piece.GetComponent<engine::SpriteRenderer>()->sprite,
                  data_.blocks.Items[prize.index].img);
        break;
      }
    }
    seen[static_cast<int>(prize.category)] = true;
    app().StepFrame();  // the earlier prize goes at the end of the frame
    EXPECT_EQ(machine()._boxContent->children().size(), 1u);
  }
  // The checks above depend on the category drawn, so all three must have come up.
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST_F(CapsuleMachineTest, OpeningNarrowsTheCameraToTheMachineLayers) {
  OpenPanel(100);
  engine::Camera& camera = *panel()._staticCamera;
  // Shows that layer 8 was visible before the press, so its absence afterwards is the press's
  // doing.
  EXPECT_TRUE(camera.SeesLayer(8));
  panel().Btn_BoxOpenClose();
  // 35 is 1 + 2 + 32, so layers 0, 1 and 5 remain and layer 8 is switched off.
  EXPECT_EQ(camera.cullingMask, 35u);
}

TEST_F(CapsuleMachineTest, TheClosePressRestartsHalfASecondLaterWearingThePrize) {
  OpenPanel(100);
  panel().Btn_BoxOpenClose();
  // Copied, because the restart replaces the scene together with its machine.
  const auto prize = *machine().LastPrize();
  ASSERT_TRUE(UntilRevealed());
  // Kept for comparing addresses; it must not be dereferenced once the restart has happened.
  GameManager* before = GameManager::Instance();
  panel().Btn_BoxOpenClose();
  app().StepSeconds(0.4);
  EXPECT_EQ(GameManager::Instance(), before);
  // 0.6 s after the press in all, past the half-second delay, so a different manager must be in
  // place.
  app().StepSeconds(0.2);
  ASSERT_NE(GameManager::Instance(), before);
  // Gives the new scene a few frames to load the saved choices and create its character.
  app().StepSeconds(0.1);
  const CharacterManager& catalogue = *CharacterManager::Instance();
  // Listed in category order, so the prize's category picks the matching index.
  const int current[] = {catalogue.CurrentCharacterIndex(), catalogue.CurrentPartsIndex(),
                         catalogue.CurrentBlockIndex()};
  EXPECT_EQ(current[static_cast<int>(prize.category)], prize.index);
  // For a character prize the saved index is not enough; the character on the scene must wear its
  // sprite.
  if (prize.category == GachaDirection::Category::Character) {
    const CharaCtr* chara = app().FindComponent<PlayerController>()->Chara();
    ASSERT_NE(chara, nullptr);
    EXPECT_EQ(chara->gameObject().GetComponentInChildren<engine::SpriteRenderer>()->sprite,
              data_.characters.Items[prize.index].sprite);
  }
}

TEST_F(CapsuleMachineTest, BelowThePriceAPressDoesNothingAndTheFaceShowsIt) {
  OpenPanel(99);
  // The face shows the shortage as soon as the panel opens, before any press.
  EXPECT_EQ(panel()._btnOpenImage->color, panel().unaffordableTint);
  EXPECT_EQ(panel()._priceText->color, panel().unaffordablePriceColour);
  const auto unlocksBefore = Unlocks(0);
  panel().Btn_BoxOpenClose();
  // As long as the longest show allowed above, so a show started by mistake would have run its
  // course.
  app().StepSeconds(4);
  EXPECT_EQ(Coins(), 99);
  EXPECT_EQ(panel().State(), GachaUICtr::BtnState::Open);
  EXPECT_FALSE(machine().LastPrize().has_value());
  EXPECT_TRUE(Shown(panel()._btnOpen));
  // Bit 8 is still set in the mask, so the camera was not narrowed.
  EXPECT_EQ(panel()._staticCamera->cullingMask & (1u << 8), 1u << 8);
  EXPECT_EQ(Unlocks(0), unlocksBefore);
  // The fallback is 0, so this holds whether the entry is absent or was left at item 0.
  for (const char* key : kCurrentKeys) EXPECT_EQ(app().saveStore().LoadInt(key, 0), 0);
  // One coin makes exactly 100. The tint is read without a frame, so it has to follow the balance
  // change itself.
  CoinManager::Instance()->AddCoins(1);
  EXPECT_EQ(panel()._btnOpenImage->color, panel().affordableTint);
}

TEST_F(CapsuleMachineTest, TheGameOverButtonOpensThePanelAndShowsOnlyWithEnoughCoins) {
  // 100 must come last, because the checks after the loop use the scene that the final pass leaves
  // behind.
  for (int coins : {99, 100}) {
    Build();
    app().saveStore().SaveInt(CoinManager::PPK_COINS, coins);
    StartPlaying();
    game().GameOver();
    // The screen appears some time after the game ends, so the test waits for it, for three
    // seconds at most.
    ASSERT_TRUE(Until([&] { return gameOver().gameObject().IsActiveInHierarchy(); }, 3));
    EXPECT_EQ(Shown(gameOver()._itemGetBtn), coins >= 100) << coins << " coins";
    EXPECT_FALSE(Shown(gameOver()._gachaUI));
  }
  gameOver().Btn_GachaUI();
  // Opening the panel hides the button that led to it.
  EXPECT_FALSE(Shown(gameOver()._itemGetBtn));
  EXPECT_TRUE(Shown(gameOver()._gachaUI));
  EXPECT_TRUE(panel().gameObject().IsActiveInHierarchy());
}

}  // namespace
}  // namespace game::testing
