// The shipped catalogue's names, one test per language: every character, accessory and block
// skin is named in it, each name drawn by that language's font face, no two items of a table
// named alike, and the scripts that are not Latin written in their own script rather than copied
// from English. The two wordings the screens put around a name are in every language too.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CodePoints.h"
#include "data/BlockData.h"
#include "data/CharaData.h"
#include "data/LangData.h"
#include "data/LangFonts.h"
#include "screens/LangManager.h"

namespace game::testing {
namespace {

using testsupport::CodePoints;

const std::string kAssets = BLOCKHOP_ASSET_DIR;

struct Table {
  const char* file;
  std::vector<LocalName> names;
};

std::vector<Table> ShippedTables() {
  std::vector<Table> tables;
  auto add = [&tables](const char* file, const auto& items) {
    Table& table = tables.emplace_back(Table{file, {}});
    for (const auto& item : items) table.names.push_back(item.name);
  };
  add("characters.json", LoadCharaData(kAssets + "/data/characters.json", kAssets).Items);
  add("parts.json", LoadPartsData(kAssets + "/data/parts.json", kAssets).Items);
  add("blocks.json", LoadBlockData(kAssets + "/data/blocks.json", kAssets).Items);
  return tables;
}

// Japanese, Korean, Russian and Chinese names hold no Latin letter: a name still in English there
// is an entry nobody translated.
bool WritesItsOwnScript(LangColumn column) {
  switch (column) {
    case LangColumn::jp:
    case LangColumn::kr:
    case LangColumn::ru:
    case LangColumn::c_tc:
    case LangColumn::c_sc:
      return true;
    default:
      return false;
  }
}

bool HasLatinLetter(const std::string& text) {
  for (char32_t cp : CodePoints(text)) {
    if ((cp >= U'A' && cp <= U'Z') || (cp >= U'a' && cp <= U'z')) return true;
  }
  return false;
}

class CatalogueNames : public ::testing::TestWithParam<LangColumn> {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
  static void TearDownTestSuite() { TTF_Quit(); }
};

TEST_P(CatalogueNames, EveryItemIsNamedInTheLanguageAndItsFont) {
  const LangColumn column = GetParam();
  const LangFonts fonts = LoadLangFonts(kAssets + "/data/fonts.json", kAssets);
  LangManager chooser;  // only its font choice is used
  chooser.SetFonts(fonts);
  const engine::FontPtr font = chooser.FontFor(column);
  ASSERT_NE(font, nullptr);
  TTF_Font* face = TTF_OpenFontIndex(font->path.c_str(), 24, font->faceIndex);
  ASSERT_NE(face, nullptr) << font->path << ": " << TTF_GetError();

  for (const Table& table : ShippedTables()) {
    std::set<std::string> seen;
    for (size_t i = 0; i < table.names.size(); ++i) {
      const std::string& name = table.names[i].In(column);
      SCOPED_TRACE(std::string(table.file) + " row " + std::to_string(i) + " " + name);
      EXPECT_FALSE(name.empty());
      EXPECT_TRUE(seen.insert(name).second) << "named like an earlier item";
      if (WritesItsOwnScript(column)) {
        EXPECT_FALSE(HasLatinLetter(name));
      }
      for (char32_t cp : CodePoints(name)) {
        EXPECT_TRUE(TTF_GlyphIsProvided32(face, cp)) << "U+" << std::hex << static_cast<int>(cp);
      }
    }
  }
  TTF_CloseFont(face);
}

// The prize's wording holds the name's place once; the locked entry's wording is written.
TEST_P(CatalogueNames, TheWordingsAroundANameAreWritten) {
  const LangColumn column = GetParam();
  const LangData lang = LoadLangData(kAssets + "/data/lang.json");
  int found = 0;
  for (const LangData::Item& item : lang.Items) {
    const std::string& text = item.Text(column);
    if (item.key == "prize_new") {
      ++found;
      const size_t slot = text.find("{0}");
      EXPECT_NE(slot, std::string::npos) << text;
      EXPECT_EQ(text.find("{0}", slot + 1), std::string::npos) << text;
      EXPECT_GT(text.size(), 3u) << text;
    }
    if (item.key == "locked_name") {
      ++found;
      EXPECT_FALSE(text.empty());
    }
  }
  EXPECT_EQ(found, 2);
}

INSTANTIATE_TEST_SUITE_P(Languages, CatalogueNames,
                         ::testing::Values(LangColumn::en, LangColumn::jp, LangColumn::fr,
                                           LangColumn::de, LangColumn::it, LangColumn::kr,
                                           LangColumn::pt, LangColumn::es, LangColumn::ru,
                                           LangColumn::c_tc, LangColumn::c_sc),
                         [](const ::testing::TestParamInfo<LangColumn>& info) {
                           return std::string(ColumnName(info.param));
                         });

}  // namespace
}  // namespace game::testing
