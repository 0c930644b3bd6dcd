// The language of the fixed texts on a small fixture: the device language picks the column and
// the font, the managed labels are filled in order, a repeated or missing key stops as the game
// expects, unassigned labels are skipped, and captions follow through LocalizedText.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "data/LangFonts.h"
#include "engine/Application.h"
#include "engine/ui/Text.h"
#include "screens/LangManager.h"
#include "screens/LocalizedText.h"

namespace game::testing {
namespace {

// Checks how a device language code becomes a text column and a font, and how the ten managed
// labels are filled from a table. A test first edits `table_` if it needs to, then calls `Build`,
// which creates the application, the labels and last the manager; the labels are already filled
// when `Build` returns, so table edits must come before it. The results are read back through
// `Label` and `Lang`. Every cell names its own column and key and every font carries a made-up
// path, so a wrong choice shows in the compared strings.
constexpr LangColumn kAllColumns[] = {LangColumn::en,   LangColumn::jp,  LangColumn::fr,
                                      LangColumn::de,   LangColumn::it,  LangColumn::kr,
                                      LangColumn::pt,   LangColumn::es,  LangColumn::ru,
                                      LangColumn::c_tc, LangColumn::c_sc};

// A row whose every cell names its column and key: "pt:sound".
LangData::Item Row(const std::string& key) {
  LangData::Item item;
  item.key = key;
  for (LangColumn column : kAllColumns) {
    const std::string text = std::string(ColumnName(column)) + ":" + key;
    // Each column needs its own line here: one added to `kAllColumns` alone would leave its cell
    // empty.
    if (column == LangColumn::en) item.en = text;
    if (column == LangColumn::jp) item.jp = text;
    if (column == LangColumn::fr) item.fr = text;
    if (column == LangColumn::de) item.de = text;
    if (column == LangColumn::it) item.it = text;
    if (column == LangColumn::kr) item.kr = text;
    if (column == LangColumn::pt) item.pt = text;
    if (column == LangColumn::es) item.es = text;
    if (column == LangColumn::ru) item.ru = text;
    if (column == LangColumn::c_tc) item.c_tc = text;
    if (column == LangColumn::c_sc) item.c_sc = text;
  }
  return item;
}

// The path is only a name to compare, no font file is opened here. Each call makes a new object,
// so tests can also check that a label holds the very same font.
engine::FontPtr FakeFont(const std::string& name) {
  return std::make_shared<const engine::Font>(engine::Font{.path = name, .faceIndex = 0});
}

// The order matters: it is the order in which the manager fills its labels. The missing-key test
// relies on it to know which labels come before "bgm", and "sound" must stay at index 5 for the
// `ManagedLabels` check.
const char* const kKeys[] = {"reward", "gacha", "continue", "coin_get", "multi_coin",
                             "sound",  "bgm",   "rate",     "privacy",  "credit"};

class LangFixture : public ::testing::Test {
 protected:
  // The table gets one row per managed label, plus "start", which belongs to no managed label and
  // serves the caption test.
  LangFixture() {
    for (const char* key : kKeys) table_.Items.push_back(Row(key));
    table_.Items.push_back(Row("start"));
  }

  // Builds the application, the ten labels (designed as "designed:<key>" in `designed_`) and
  // the manager; labels listed in `unassigned` are left out of the manager's fields.
  void Build(const std::string& language, std::initializer_list<const char*> unassigned = {}) {
    app_.reset();
    engine::AppOptions options;
    options.language = language;
    app_ = std::make_unique<engine::Application>(options);
    for (const char* key : kKeys) {
      engine::GameObject& o = app_->CreateObject(key);
      engine::Text& label = o.AddComponent<engine::Text>();
      label.text = std::string("designed:") + key;
      label.font = designed_;
      labels_[key] = &label;
    }
    app_->Spawn("LangManager", [&](engine::GameObject& o) {
      auto& lang = o.AddComponent<LangManager>();
      lang._langData = &table_;
      lang.SetFonts(fonts_);
      const std::pair<const char*, engine::Ref<engine::Text> LangManager::*> fields[] = {
          {"reward", &LangManager::_rewardGetText},
          {"gacha", &LangManager::_gachaItemText},
          {"continue", &LangManager::_adContinueText},
          {"coin_get", &LangManager::_adCoinGetText},
          {"multi_coin", &LangManager::_multiCoinGetText},
          {"sound", &LangManager::_sound},
          {"bgm", &LangManager::_bgm},
          {"rate", &LangManager::_rate},
          {"privacy", &LangManager::_privacy},
          {"credit", &LangManager::_credit}};
      for (const auto& [key, field] : fields) {
        bool skip = false;
        for (const char* u : unassigned) skip |= std::string(u) == key;
        if (!skip) lang.*field = labels_[key];
      }
    });
  }

  // An unknown key throws from `at` instead of quietly adding a null label.
  engine::Text& Label(const std::string& key) { return *labels_.at(key); }
  LangManager& Lang() { return *LangManager::Instance(); }

  LangData table_;
  // Filled by position, so the order must match the fields of `LangFonts`: Latin, Japanese,
  // Korean, traditional Chinese, simplified Chinese, Cyrillic.
  LangFonts fonts_{FakeFont("latin"), FakeFont("ja"),   FakeFont("ko"),
                   FakeFont("hant"),  FakeFont("hans"), FakeFont("cyrillic")};
  engine::FontPtr designed_ = FakeFont("designed");
  std::map<std::string, engine::Text*> labels_;
  // Declared last, so it is destroyed first, while the table and the fonts its objects refer to
  // still exist.
  std::unique_ptr<engine::Application> app_;
};

// `code` is the device language given to the application; `column` and `font` are the expected
// column name and the expected path of the fake font.
struct LanguageCase {
  const char* code;
  const char* column;
  const char* font;
};

class LanguageChoice : public LangFixture, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoice, PicksTheColumnAndTheFontOfItsScript) {
  const LanguageCase& c = GetParam();
  Build(c.code);
  EXPECT_STREQ(ColumnName(Lang().Column()), c.column);
  ASSERT_NE(Lang().ChosenFont(), nullptr);
  EXPECT_EQ(Lang().ChosenFont()->path, c.font);
  for (const char* key : kKeys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Label(key).text, std::string(c.column) + ":" + key);
    ASSERT_NE(Label(key).font, nullptr);
    EXPECT_EQ(Label(key).font->path, c.font);
  }
}

// The edges are regions ("pt-BR" still gives pt), an underscore as separator ("zh_tw"), letter
// case ("JA-jp"), and a script that outranks the region ("zh-Hans-HK" is simplified although
// "zh-HK" is traditional). A bare "zh" and unlisted languages fall back to English, and "jv" shows
// that a shared first letter with "ja" is not enough.
INSTANTIATE_TEST_SUITE_P(
    DeviceLanguages, LanguageChoice,
    ::testing::Values(LanguageCase{"en", "en", "latin"}, LanguageCase{"ja", "jp", "ja"},
                      LanguageCase{"fr", "fr", "latin"}, LanguageCase{"de", "de", "latin"},
                      LanguageCase{"it", "it", "latin"}, LanguageCase{"ko", "kr", "ko"},
                      LanguageCase{"pt", "pt", "latin"}, LanguageCase{"pt-BR", "pt", "latin"},
                      LanguageCase{"es", "es", "latin"}, LanguageCase{"ru", "ru", "cyrillic"},
                      LanguageCase{"zh-Hant", "c_tc", "hant"},
                      LanguageCase{"zh-TW", "c_tc", "hant"}, LanguageCase{"zh-HK", "c_tc", "hant"},
                      LanguageCase{"zh_tw", "c_tc", "hant"},
                      LanguageCase{"zh-Hans", "c_sc", "hans"},
                      LanguageCase{"zh-CN", "c_sc", "hans"},
                      LanguageCase{"zh-Hans-HK", "c_sc", "hans"}, LanguageCase{"zh", "en", "latin"},
                      LanguageCase{"nl", "en", "latin"}, LanguageCase{"JA-jp", "jp", "ja"},
                      LanguageCase{"jv", "en", "latin"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) {
      // Test names cannot hold a hyphen and must be unique: "zh-TW" becomes "zhxTW" and "zh_tw"
      // becomes "zhxtw", which still differ by case.
      std::string name = info.param.code;
      for (char& ch : name)
        if (ch == '-' || ch == '_') ch = 'x';
      return name;
    });

TEST_F(LangFixture, ARepeatedKeyLeavesEveryLabelAsDesigned) {
  // The table now starts reward, gacha, continue, gacha, so exactly three rows are read before the
  // repeat. That is the 3 expected of `_landDic` below.
  table_.Items.insert(table_.Items.begin() + 3, Row("gacha"));
  Build("ja");
  for (const char* key : kKeys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Label(key).text, std::string("designed:") + key);
    EXPECT_EQ(Label(key).font, designed_);
  }
  EXPECT_FALSE(Lang().IsLoaded());
  EXPECT_EQ(Lang()._landDic.size(), 3u) << "the rows before the repeat are in";
}

TEST_F(LangFixture, AMissingKeyStopsTheTextsAtItsLabelAfterEveryFontIsSet) {
  std::erase_if(table_.Items, [](const LangData::Item& item) { return item.key == "bgm"; });
  Build("ko");
  bool reached = false;
  for (const char* key : kKeys) {
    SCOPED_TRACE(key);
    // Stays true once "bgm" is met. The labels from reward to sound have their Korean text, while
    // bgm, rate, privacy and credit keep the designed one, yet all ten have the Korean font.
    reached |= std::string(key) == "bgm";
    EXPECT_EQ(Label(key).text, (reached ? "designed:" : "kr:") + std::string(key));
    EXPECT_EQ(Label(key).font, fonts_.kr);
  }
}

TEST_F(LangFixture, UnassignedLabelsAreSkippedAndEmptyCellsStayEmpty) {
  for (LangData::Item& item : table_.Items)
    if (item.key == "rate") item.pt = "";
  // The game-over and reward screens' labels may not be in the scene.
  Build("pt", {"reward", "gacha", "continue", "coin_get", "multi_coin"});
  for (const char* key : {"reward", "gacha", "continue", "coin_get", "multi_coin"}) {
    EXPECT_EQ(Label(key).text, std::string("designed:") + key);
    EXPECT_EQ(Label(key).font, designed_);
  }
  EXPECT_EQ(Label("sound").text, "pt:sound");
  EXPECT_EQ(Label("rate").text, "") << "an empty cell is not replaced by English";
  EXPECT_EQ(Label("credit").text, "pt:credit");
  const auto managed = Lang().ManagedLabels();
  // Unassigned labels keep their place in the list with a null pointer, so the size stays 10 and
  // the indexes still follow the key order.
  ASSERT_EQ(managed.size(), 10u);
  EXPECT_STREQ(managed[0].first, "reward");
  EXPECT_EQ(managed[0].second, nullptr);
  EXPECT_EQ(managed[5].second, &Label("sound"));
}

TEST_F(LangFixture, ACaptionTakesItsKeysTextAndTheChosenFontWhenItStarts) {
  Build("ru");
  auto caption = [&](const std::string& key) -> engine::Text& {
    engine::GameObject& o = app_->CreateObject("caption " + key);
    auto& label = o.AddComponent<engine::Text>();
    label.text = "designed";
    label.font = designed_;
    o.AddComponent<LocalizedText>().key = key;
    return label;
  };
  engine::Text& known = caption("start");
  engine::Text& unknown = caption("nowhere");
  // Captions take their text when they start, which needs a frame; until then both show
  // "designed".
  app_->StepFrame();
  EXPECT_EQ(known.text, "ru:start");
  EXPECT_EQ(known.font, fonts_.ru);
  EXPECT_EQ(unknown.text, "designed");
  EXPECT_EQ(unknown.font, designed_);

  app_->DestroyImmediate(Lang().gameObject());
  // A new caption is needed here, because `known` has already started and taken its text.
  engine::Text& orphan = caption("start");
  app_->StepFrame();
  EXPECT_EQ(orphan.text, "designed") << "without a manager the caption keeps its design";
}

}  // namespace
}  // namespace game::testing
