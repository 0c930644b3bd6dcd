// The languages on the real game: the state line's language section for a few device languages,
// and every caption of the screens in the chosen column and font.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "SceneFixture.h"
#include "app/GameSession.h"
#include "app/ScriptRunner.h"
#include "engine/ui/Text.h"
#include "screens/LangManager.h"
#include "screens/LocalizedText.h"
#include "screens/UIManager.h"

namespace game::testing {
namespace {

// Runs the real game under several device languages and checks the texts and fonts that result.
// `LangState` plays a two-command script through `ScriptRunner` and returns the "lang" section of
// what it prints; the whole output must be a single JSON document, or parsing throws.
// `CaptionsTest` builds the scene itself on the table and fonts of the asset directory and
// compares each visible caption with its table row.
nlohmann::json LangState(const std::string& language) {
  SessionOptions options;
  options.seed = 5;
  options.language = language;
  std::istringstream in("wait 1\nstate\n");
  std::ostringstream out, err;
  ScriptRunner runner(options, out, err);
  EXPECT_EQ(runner.Run(in), 0) << err.str();
  return nlohmann::json::parse(out.str())["lang"];
}

struct StateCase {
  const char* language;
  const char* column;
  const char* font;  // file name and face
  const char* sound;
  const char* privacy;
};

TEST(LanguageScriptTest, TheStateNamesTheColumnTheFontAndTheLabelsTexts) {
  const StateCase cases[] = {
      {"ja", "jp", "NotoSansCJK-Bold.ttc#0", "効果音", "プライバシー"},
      {"ko-KR", "kr", "NotoSansCJK-Bold.ttc#1", "효과음", "개인정보"},
      {"zh-HK", "c_tc", "NotoSansCJK-Bold.ttc#3", "音效", "隱私權"},
      {"ru", "ru", "DejaVuSans-Bold.ttf#0", "Звуки", "Приватность"},
      {"zh", "en", "DejaVuSans-Bold.ttf#0", "Sound", "Privacy"},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.language);
    const nlohmann::json lang = LangState(c.language);
    EXPECT_EQ(lang["column"], c.column);
    const std::string font = lang["font"];
    // Only the end is compared, because the directory depends on the machine; the added slash
    // makes the whole file name match. The number after # tells apart faces of one file, such as
    // #0 for Japanese and #1 for Korean.
    EXPECT_TRUE(font.ends_with(std::string("/") + c.font)) << font;
    EXPECT_EQ(lang["labels"]["sound"], c.sound);
    EXPECT_EQ(lang["labels"]["privacy"], c.privacy);
    EXPECT_EQ(lang["labels"].size(), 10u);
  }
}

class CaptionsTest : public SceneFixture {
 protected:
  CaptionsTest() {
    WithoutCharacter();
    const std::string assets = BLOCKHOP_ASSET_DIR;
    data_.lang = LoadLangData(assets + "/data/lang.json");
    data_.fonts = LoadLangFonts(assets + "/data/fonts.json", assets);
  }
  // The pointer leads into `data_.lang`, so it holds only while that table is unchanged; null
  // means that the key has no row.
  const LangData::Item* Row(const std::string& key) const {
    for (const LangData::Item& item : data_.lang.Items)
      if (item.key == key) return &item;
    return nullptr;
  }
};

TEST_F(CaptionsTest, EveryShownCaptionIsInTheChosenColumnAndFont) {
  for (const char* language : {"ja", "ru", "fr"}) {
    SCOPED_TRACE(language);
    // Set before `Build`, so that the new scene starts in this language.
    language_ = language;
    Build();
    const LangManager& lang = *LangManager::Instance();
    int checked = 0;
    // The settings panel over the start screen, then the selection screen.
    auto checkShown = [&] {
      app().StepFrame();
      for (const LocalizedText* caption : app().FindComponents<LocalizedText>()) {
        if (!caption->gameObject().IsActiveInHierarchy()) continue;
        SCOPED_TRACE(caption->key);
        const LangData::Item* row = Row(caption->key);
        // A failed ASSERT leaves only this lambda, not the test; the count at the end then comes
        // out short as well.
        ASSERT_NE(row, nullptr) << "a caption's key is in the table";
        const engine::Text* text = caption->gameObject().GetComponent<engine::Text>();
        EXPECT_EQ(text->text, row->Text(lang.Column()));
        EXPECT_EQ(text->font, lang.ChosenFont());
        ++checked;
      }
    };
    UIManager& ui = *app().FindComponent<UIManager>();
    app().StepFrame();  // the screens set themselves up first
    ui.ShowSettingsUI();
    checkShown();
    ui.ShowCharacterSelectionScene();
    checkShown();
    // The sum over both screens. Without it the test would pass even if no caption were visible
    // and the loop compared nothing.
    EXPECT_EQ(checked, 5) << "best, start, settings, characters, select";
  }
}

}  // namespace
}  // namespace game::testing
