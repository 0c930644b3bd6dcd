// The cut fonts of the web page (scripts/subset-fonts.py) against the texts the game really shows:
// in every language, every character of every label, seen on the start screen, during a run of
// the perfect bot and on the game-over screen, and every name of the catalogue, must be in the cut
// font that draws it, and the cut font must draw it as the whole font does. A text change that
// needs a new glyph fails here.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "CodePoints.h"
#include "app/Bot.h"
#include "app/GameSession.h"
#include "collection/CharacterManager.h"
#include "collection/ItemCaption.h"
#include "core/GameManager.h"
#include "engine/render/TextSurfaces.h"
#include "engine/ui/Text.h"
#include "screens/LangManager.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;
using testsupport::CodePoints;

// Numbers shown by counters, scores, prices and the daily reward's "00:00"; any label may hold
// one, so every font in use must have them.
constexpr const char* kCounterCharacters = "0123456789+-:";
// One device language per column of the text table.
constexpr const char* kLanguages[] = {"en",    "ja", "fr", "de",      "it",     "ko",
                                      "pt-BR", "es", "ru", "zh-Hant", "zh-Hans"};

// A label's text and the font file and face it is drawn in.
using Shown = std::tuple<std::string, int, std::string>;

std::string Hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Every label's text and font, gathered every few frames of a run in `language`: the start
// screen, a run of the perfect bot (score pop-ups, the stack board, coins) and the game-over
// screen after the bot stops.
std::set<Shown> ShownTexts(const std::string& language) {
  SessionOptions options;
  options.seed = 5;
  options.language = language;
  GameSession session(options);
  engine::Application& app = session.app();
  std::set<Shown> shown;
  auto gather = [&] {
    for (const engine::Text* label : app.FindComponents<engine::Text>()) {
      if (label->text.empty()) continue;
      shown.emplace(label->font ? label->font->path : engine::TextSurfaces::kDefaultFontPath,
                    label->font ? label->font->faceIndex : 0, label->text);
    }
  };
  int frame = 0;
  auto play = [&](double seconds, Bot* bot) {
    for (double t = 0; t < seconds; t += app.FrameLength()) {
      if (bot) bot->BeforeFrame(app);
      app.StepFrame();
      if (++frame % 10 == 0) gather();
    }
  };
  play(1.0, nullptr);
  GameManager::Instance()->StartGame();
  const std::unique_ptr<Bot> bot = MakeBot("perfect", 5);
  play(12.0, bot.get());
  play(14.0, nullptr);  // struck by a block: the game-over screen
  EXPECT_EQ(GameManager::Instance()->GetGameState(), GameState::GameOver)
      << "the run did not reach the game-over screen, so its texts went unchecked";
  // The catalogue's words, as the carousel and the capsule's reveal write them, in the chosen
  // font: every item's name, alone and as a new prize, and the locked entry's wording.
  const engine::FontPtr& font = LangManager::Instance()->ChosenFont();
  const std::string path = font ? font->path : engine::TextSurfaces::kDefaultFontPath;
  const int face = font ? font->faceIndex : 0;
  const CharacterManager& catalogue = *CharacterManager::Instance();
  for (ItemCategory category :
       {ItemCategory::Character, ItemCategory::Parts, ItemCategory::Block}) {
    for (int i = 0; i < catalogue.ItemCount(category); ++i) {
      shown.emplace(path, face, PrizeCaption(catalogue.ItemName(category, i), true));
    }
  }
  shown.emplace(path, face, LangManager::Instance()->_landDic.at(kLockedNameKey));
  return shown;
}

class FontSubsetTest : public ::testing::Test {
 protected:
  // The fonts are cut once for every case, by the script the web build runs.
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/blockhop-cut-fonts-XXXXXX";
    if (!mkdtemp(pattern)) return;
    cutDir_ = new fs::path(pattern);
    const std::string command = "/usr/bin/python3 " BLOCKHOP_TEST_DIR
                                "/../scripts/subset-fonts.py --out " +
                                cutDir_->string() + " 2>&1";
    cutLog_ = new std::string;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (fgets(buffer, sizeof buffer, pipe)) *cutLog_ += buffer;
      cutStatus_ = pclose(pipe);
    }
    TTF_Init();
  }
  static void TearDownTestSuite() {
    TTF_Quit();
    if (cutDir_) fs::remove_all(*cutDir_);
    delete cutDir_;
    delete cutLog_;
    cutDir_ = nullptr;
    cutLog_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(cutDir_) << "cannot make a temporary folder";
    ASSERT_EQ(cutStatus_, 0) << "scripts/subset-fonts.py failed:\n" << *cutLog_;
  }
  void TearDown() override {
    for (auto& [key, font] : fonts_)
      if (font) TTF_CloseFont(font);
  }

  // The cut file of a font the game opens at `path`.
  static fs::path CutPath(const std::string& path) {
    return fs::path(path).is_absolute() ? *cutDir_ / fs::path(path).relative_path()
                                        : *cutDir_ / "data" / path;
  }
  // Every shown text of a run in `language` against its cut font.
  void CheckLanguage(const std::string& language);
  TTF_Font* Open(const std::string& path, int face) {
    TTF_Font*& font = fonts_[{path, face}];
    if (!font) font = TTF_OpenFontIndex(path.c_str(), 40, face);
    return font;
  }

  static fs::path* cutDir_;
  static std::string* cutLog_;
  static int cutStatus_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

fs::path* FontSubsetTest::cutDir_ = nullptr;
std::string* FontSubsetTest::cutLog_ = nullptr;
int FontSubsetTest::cutStatus_ = -1;

// Both pictures' pixels, row by row; equal when the fonts drew the same glyphs in the same place.
bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
  if (!a || !b || a->w != b->w || a->h != b->h) return false;
  for (int y = 0; y < a->h; ++y) {
    if (std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                    static_cast<const char*>(b->pixels) + y * b->pitch,
                    static_cast<size_t>(a->w) * 4) != 0)
      return false;
  }
  return true;
}

// One process for every language: the fonts are cut once.
TEST_F(FontSubsetTest, EveryShownCharacterIsInTheCutFontAndDrawsAsInTheWholeFont) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    CheckLanguage(language);
  }
}

void FontSubsetTest::CheckLanguage(const std::string& language) {
  std::set<Shown> shown = ShownTexts(language);
  std::set<std::pair<std::string, int>> used;
  for (const auto& [path, face, text] : shown) used.emplace(path, face);
  for (const auto& [path, face] : used) shown.emplace(path, face, kCounterCharacters);

  for (const auto& [path, face, text] : shown) {
    const std::string cut = CutPath(path).string();
    TTF_Font* whole = Open(path, face);
    TTF_Font* small = Open(cut, face);
    ASSERT_TRUE(whole && small) << "cannot open " << (whole ? cut : path) << " face " << face
                                << ": " << TTF_GetError();
    std::string missing;
    for (char32_t c : CodePoints(text)) {
      if (c >= 0x20 && !TTF_GlyphIsProvided32(small, c)) missing += " " + Hex(c);
    }
    EXPECT_TRUE(missing.empty()) << "\"" << text << "\" needs" << missing << " from " << path
                                 << " face " << face << ", not in its cut " << cut;
    if (!missing.empty()) continue;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* expected = TTF_RenderUTF8_Blended_Wrapped(whole, text.c_str(), white, 0);
    SDL_Surface* actual = TTF_RenderUTF8_Blended_Wrapped(small, text.c_str(), white, 0);
    EXPECT_TRUE(SamePixels(expected, actual)) << "\"" << text << "\" in " << cut << " face " << face
                                              << " draws other pixels than in " << path;
    SDL_FreeSurface(expected);
    SDL_FreeSurface(actual);
  }
}

// The point of cutting: the page loads a fraction of the 20 MB the whole fonts weigh.
TEST_F(FontSubsetTest, TheCutFontsWeighAFractionOfTheWholeOnes) {
  std::uintmax_t whole = 0, cut = 0;
  for (const auto& entry : fs::recursive_directory_iterator(*cutDir_)) {
    if (!entry.is_regular_file()) continue;
    cut += entry.file_size();
    whole += fs::file_size("/" / fs::relative(entry.path(), *cutDir_));
  }
  EXPECT_GT(cut, 0u);
  EXPECT_LT(cut, 600u * 1024) << "the cut fonts weigh " << cut << " bytes";
  EXPECT_LT(cut * 20, whole) << "cut " << cut << " bytes of " << whole;
}

}  // namespace
}  // namespace game::testing
