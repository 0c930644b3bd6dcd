// The text and font tables: loader errors that name the file, row and field; and the shipped
// tables, whose every text is drawn by its language's font face (no missing glyphs).
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "CodePoints.h"
#include "data/DataError.h"
#include "data/LangData.h"
#include "data/LangFonts.h"
#include "screens/LangManager.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;
using testsupport::CodePoints;

// The build must define BLOCKHOP_ASSET_DIR as the folder that holds data/lang.json and
// data/fonts.json.
const std::string kAssets = BLOCKHOP_ASSET_DIR;

// Writes a temporary file and returns its path; the caller removes it. The stream is a temporary,
// closed at the end of its statement, so the text is on disk before a loader opens the path. A
// repeated name overwrites the earlier file.
std::string WriteFile(const std::string& name, const std::string& body) {
  const fs::path path =
      fs::temp_directory_path() / ("blockhop_" + std::to_string(getpid()) + "_" + name);
  std::ofstream(path) << body;
  return path.string();
}

// The eleven language cells of a row, without key or braces, so that each test can wrap them or
// replace one cell.
const std::string kFullRow =
    R"("en":"a","jp":"b","fr":"c","de":"d","it":"e","kr":"f","pt":"g","es":"h","ru":"i",)"
    R"("c_tc":"j","c_sc":"k")";

// `name` becomes both the file name and the gtest case name, so it may hold only letters, digits
// and underscores and must be unique.
struct BadTable {
  const char* name;
  std::string body;
  std::string message;  // part of the error after the file name
};

class LangDataErrors : public ::testing::TestWithParam<BadTable> {};

// Path and message are looked for separately, so the wording between them is free to change.
TEST_P(LangDataErrors, NameTheFileRowAndField) {
  const BadTable& bad = GetParam();
  const std::string path = WriteFile(std::string(bad.name) + ".json", bad.body);
  try {
    LoadLangData(path);
    FAIL() << "loaded";
  } catch (const DataError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(path), std::string::npos) << what;
    EXPECT_NE(what.find(bad.message), std::string::npos) << what;
  }
  fs::remove(path);
}

// Rows count from 0, so an error in the second row reads "row 1". "no_column" lacks every language
// after en, and the error names the first of them, jp. "number_cell" swaps the three characters
// "k", quotes included, for a bare 7, which leaves valid JSON with a number in c_sc.
INSTANTIATE_TEST_SUITE_P(
    Tables, LangDataErrors,
    ::testing::Values(BadTable{"not_json", "{\"Items\": [", "not valid JSON"},
                      BadTable{"no_items", "{}", "Items: missing"},
                      BadTable{"items_object", "{\"Items\": {}}", "Items: expected an array"},
                      BadTable{"no_rows", "{\"Items\": []}", "Items: has no rows"},
                      BadTable{"row_not_object",
                               "{\"Items\": [{\"key\":\"a\"," + kFullRow + "}, 3]}",
                               "Items row 1: expected an object"},
                      BadTable{"no_key", "{\"Items\": [{" + kFullRow + "}]}",
                               "Items row 0: field key is missing"},
                      BadTable{"empty_key", "{\"Items\": [{\"key\":\"\"," + kFullRow + "}]}",
                               "Items row 0: field key is empty"},
                      BadTable{"no_column", "{\"Items\": [{\"key\":\"a\",\"en\":\"a\"}]}",
                               "Items row 0: field jp is missing"},
                      BadTable{"number_cell",
                               "{\"Items\": [{\"key\":\"a\"," + kFullRow + "},{\"key\":\"b\"," +
                                   std::string(kFullRow).replace(kFullRow.find("\"k\""), 3, "7") +
                                   "}]}",
                               "Items row 1: field c_sc: expected a string"}),
    [](const ::testing::TestParamInfo<BadTable>& info) { return std::string(info.param.name); });

TEST(LangDataTest, KeepsRowsInOrderWithEmptyCellsAndRepeatedKeys) {
  // The second row repeats key "a" and has its "g" cell, the pt column, replaced by an empty
  // string. The loader must accept both.
  const std::string path = WriteFile(
      "good.json", "{\"Items\": [{\"key\":\"a\"," + kFullRow + "},{\"key\":\"a\"," +
                       std::string(kFullRow).replace(kFullRow.find("\"g\""), 3, "\"\"") + "}]}");
  const LangData data = LoadLangData(path);
  ASSERT_EQ(data.Items.size(), 2u) << "a repeated key is the manager's to judge";
  EXPECT_EQ(data.Items[0].Text(LangColumn::c_sc), "k");
  EXPECT_EQ(data.Items[0].Text(LangColumn::jp), "b");
  EXPECT_EQ(data.Items[1].Text(LangColumn::pt), "");
  fs::remove(path);
}

TEST(LangFontsTest, BadEntriesNameTheField) {
  const std::string font = kAssets + "/data/fonts.json";  // any existing file stands for a font
  const std::string fine = "{\"file\":\"" + font + "\",\"face\":0}";
  // Only the jp entry varies and the others are valid, so an error can come from nowhere else.
  auto table = [&](const std::string& jp) {
    return "{\"en\":" + fine + ",\"jp\":" + jp + ",\"kr\":" + fine + ",\"c_tc\":" + fine +
           ",\"c_sc\":" + fine + ",\"ru\":" + fine + "}";
  };
  // The first body stops after en, so jp is the first language found missing. A fraction and a
  // negative face number share one message.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"en\":" + fine + "}", "jp: missing"},
      {table("{\"face\":0}"), "jp: field file is missing"},
      {table("{\"file\":\"" + font + "\",\"face\":1.5}"), "jp: field face must be a whole"},
      {table("{\"file\":\"" + font + "\",\"face\":-1}"), "jp: field face must be a whole"},
      {table("{\"file\":\"fonts/none.ttc\",\"face\":0}"), "jp: field file: "},
  };
  for (const auto& [body, message] : cases) {
    SCOPED_TRACE(message);
    const std::string path = WriteFile("fonts.json", body);
    try {
      LoadLangFonts(path, kAssets);
      ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
      // Stricter than the text table's check: the message must follow the path directly, after one
      // space.
      EXPECT_NE(std::string(e.what()).find(path + " " + message), std::string::npos) << e.what();
    }
    fs::remove(path);
  }
}

TEST(ShippedLangTable, EveryTextIsCoveredByItsLanguagesFontFace) {
  const LangData data = LoadLangData(kAssets + "/data/lang.json");
  const LangFonts fonts = LoadLangFonts(kAssets + "/data/fonts.json", kAssets);
  LangManager chooser;  // only its font choice is used
  chooser.SetFonts(fonts);
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  std::set<std::string> keys;
  for (const LangData::Item& item : data.Items) {
    EXPECT_TRUE(keys.insert(item.key).second) << "repeated key " << item.key;
  }
  for (const char* key : {"reward", "gacha", "continue", "coin_get", "multi_coin", "sound", "bgm",
                          "rate", "privacy", "credit"}) {
    EXPECT_TRUE(keys.count(key)) << "missing managed key " << key;
  }
  for (LangColumn column : {LangColumn::en, LangColumn::jp, LangColumn::fr, LangColumn::de,
                            LangColumn::it, LangColumn::kr, LangColumn::pt, LangColumn::es,
                            LangColumn::ru, LangColumn::c_tc, LangColumn::c_sc}) {
    const engine::FontPtr font = chooser.FontFor(column);
    ASSERT_NE(font, nullptr);
    TTF_Font* face = TTF_OpenFontIndex(font->path.c_str(), 24, font->faceIndex);
    ASSERT_NE(face, nullptr) << font->path << ": " << TTF_GetError();
    for (const LangData::Item& item : data.Items) {
      const std::string& text = item.Text(column);
      EXPECT_FALSE(text.empty()) << item.key << " " << ColumnName(column);
      for (char32_t cp : CodePoints(text)) {
        EXPECT_TRUE(TTF_GlyphIsProvided32(face, cp))
            << item.key << " " << ColumnName(column) << " U+" << std::hex
            << static_cast<unsigned>(cp);
      }
    }
    TTF_CloseFont(face);
  }
  TTF_Quit();
}

// Guards against a wrong face index: a neighbouring face may have all the glyphs and pass the
// coverage test, yet draw shared characters in another region's shapes.
TEST(ShippedLangTable, EachChineseJapaneseAndKoreanFontIsItsOwnFace) {
  const LangFonts fonts = LoadLangFonts(kAssets + "/data/fonts.json", kAssets);
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  const std::pair<engine::FontPtr, const char*> faces[] = {
      {fonts.jp, "JP"}, {fonts.kr, "KR"}, {fonts.c_tc, "TC"}, {fonts.c_sc, "SC"}};
  for (const auto& [font, region] : faces) {
    TTF_Font* face = TTF_OpenFontIndex(font->path.c_str(), 24, font->faceIndex);
    ASSERT_NE(face, nullptr) << font->path;
    // Copied into a string because the returned pointer belongs to the face, which is closed
    // below.
    const std::string family = TTF_FontFaceFamilyName(face);
    // The jp font, for example, must have "CJK JP" in its family name.
    EXPECT_NE(family.find(std::string("CJK ") + region), std::string::npos) << family;
    TTF_CloseFont(face);
  }
  TTF_Quit();
}

}  // namespace
}  // namespace game::testing
