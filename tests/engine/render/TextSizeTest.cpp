// The size a text is drawn at, as the text cache reports it: the style's own, or the smaller one
// a word too wide for its box was shrunk to, so that the word then fits.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/SdlSession.h"
#include "engine/render/TextSurfaces.h"

namespace engine {
namespace {

TEST(TextSizeTest, ReportsTheSizeDrawnAfterShrinking) {
  std::string error;
  auto session = SdlSession::Open(false, error);
  ASSERT_NE(session, nullptr) << error;
  TextSurfaces texts;
  TextStyle style;
  style.pixelSize = 40;
  struct Case {
    const char* text;
    bool shrink;
    int wrap;
    bool smaller;
  };
  const Case cases[] = {
      {"Abholen", true, 400, false},         // fits as it is
      {"Vervielfachen", true, 120, true},    // one word wider than the box
      {"Vervielfachen", false, 120, false},  // breaks instead of shrinking
      {"Gratis Münzen", true, 200, false},   // each word fits: wraps at the size asked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    style.shrinkToFit = c.shrink;
    const TextSurfaces::Ink ink = texts.Find(c.text, style, c.wrap);
    ASSERT_NE(ink.pixels, nullptr);
    if (c.smaller) {
      EXPECT_LT(ink.pixelSize, 40);
      EXPECT_LE(ink.layoutWidth, c.wrap);
    } else {
      EXPECT_EQ(ink.pixelSize, 40);
    }
  }
}

}  // namespace
}  // namespace engine
