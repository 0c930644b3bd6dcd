// What a text drawn in a box comes out as: its lines, the em size it was drawn at and where its
// ink lies, as the layout check reads them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/render/SdlPainter.h"
#include "engine/render/SdlSession.h"

namespace engine {
namespace {

struct MeasureCase {
  const char* label;
  const char* text;
  float pixelSize;
  bool shrinkToFit;
  Rect box;
  int lines;          // expected lines
  bool shrunk;        // drawn below the style's size
  bool inkInsideBox;  // every inked pixel within the box
};

void PrintTo(const MeasureCase& c, std::ostream* os) {
  *os << c.label;
}

bool Inside(Rect outer, Rect inner) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

class TextMeasureTest : public testing::TestWithParam<MeasureCase> {
 protected:
  void SetUp() override {
    std::string error;
    session_ = SdlSession::Open(false, error);
    ASSERT_NE(session_, nullptr) << error;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr);
    painter_ = std::make_unique<SdlPainter>(surface_);
  }
  void TearDown() override {
    painter_.reset();
    SDL_FreeSurface(surface_);
  }

  std::unique_ptr<SdlSession> session_;
  SDL_Surface* surface_ = nullptr;
  std::unique_ptr<SdlPainter> painter_;
};

TEST_P(TextMeasureTest, TellsLinesSizeAndInk) {
  const MeasureCase& c = GetParam();
  TextStyle style;
  style.pixelSize = c.pixelSize;
  style.shrinkToFit = c.shrinkToFit;
  const TextMeasure m = painter_->MeasureText(c.text, style, c.box);
  ASSERT_TRUE(m.measured);
  EXPECT_EQ(m.lines, c.lines);
  EXPECT_EQ(m.pixelSize < static_cast<int>(c.pixelSize), c.shrunk) << m.pixelSize;
  EXPECT_EQ(Inside(c.box, m.ink), c.inkInsideBox)
      << "ink " << m.ink.x << "," << m.ink.y << " " << m.ink.width << "x" << m.ink.height;
  EXPECT_GT(m.lineSkip, 0);
  // The ink is what drawing it marks.
  const SDL_Rect bounds = painter_->TextBounds(c.text, style, c.box);
  EXPECT_LE(bounds.x, m.ink.x);
  EXPECT_GE(bounds.x + bounds.w, m.ink.x + m.ink.width);
}

INSTANTIATE_TEST_SUITE_P(
    SdlPainter, TextMeasureTest,
    testing::Values(
        MeasureCase{"OneWord", "Play", 32, false, {0, 0, 300, 60}, 1, false, true},
        MeasureCase{"BrokenLine", "Play\nagain", 32, false, {0, 0, 300, 120}, 2, false, true},
        MeasureCase{
            "WrappedAtTheWidth", "one two three four", 32, false, {0, 0, 110, 400}, 4, false, true},
        MeasureCase{
            "WrappedPastTheBox", "one two three four", 32, false, {0, 0, 110, 40}, 4, false, false},
        MeasureCase{"LongWordShrunk", "Einstellungen", 32, true, {0, 0, 100, 60}, 1, true, true},
        MeasureCase{"TallerThanItsBox", "Play", 48, false, {0, 0, 300, 16}, 1, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(TextMeasure, NothingIsMeasuredForAnEmptyText) {
  std::string error;
  auto session = SdlSession::Open(false, error);
  ASSERT_NE(session, nullptr) << error;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  {
    SdlPainter painter(surface);
    EXPECT_FALSE(painter.MeasureText("", TextStyle{}, {0, 0, 100, 40}).measured);
  }
  SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace engine
