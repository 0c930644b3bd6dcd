// The rows a texture of the frame takes again: merged into bands and, frame after frame, with the
// frame's pixels moved or not, enough to keep a texture that shows the frame's every pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/SdlRenderTarget.h"
#include "engine/render/TextureRows.h"

namespace engine {
namespace {

struct BandCase {
  std::string name;
  std::vector<SDL_Rect> changed;
  std::vector<RowBand> bands;
};

void PrintTo(const BandCase& c, std::ostream* os) {
  *os << c.name;
}

class RowBandsTest : public testing::TestWithParam<BandCase> {};

TEST_P(RowBandsTest, CoverEveryChangedRowOnce) {
  const BandCase& c = GetParam();
  const std::vector<RowBand> bands = RowBandsToUpload(c.changed, 100);
  ASSERT_EQ(bands.size(), c.bands.size());
  for (size_t i = 0; i < bands.size(); ++i) {
    EXPECT_EQ(bands[i].y, c.bands[i].y) << "band " << i;
    EXPECT_EQ(bands[i].h, c.bands[i].h) << "band " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    TextureRows, RowBandsTest,
    testing::Values(BandCase{"nothing", {}, {}}, BandCase{"one", {{5, 10, 3, 4}}, {{10, 4}}},
                    // Side by side on the same rows: one band.
                    BandCase{"sideBySide", {{0, 10, 5, 4}, {50, 12, 5, 6}}, {{10, 8}}},
                    BandCase{"touching", {{0, 10, 5, 4}, {0, 14, 5, 2}}, {{10, 6}}},
                    BandCase{"inside", {{0, 10, 5, 20}, {9, 15, 2, 2}}, {{10, 20}}},
                    // Out of order, with a row between them: two bands, top first.
                    BandCase{"apart", {{0, 60, 5, 5}, {0, 10, 5, 49}}, {{10, 49}, {60, 5}}},
                    BandCase{"clipped", {{0, -5, 5, 10}, {0, 95, 5, 20}}, {{0, 5}, {95, 5}}},
                    BandCase{"emptyOrOutside",
                             {{0, 10, 0, 5}, {0, 20, 5, 0}, {0, 100, 5, 5}, {0, -9, 5, 9}},
                             {}}),
    [](const testing::TestParamInfo<BandCase>& info) { return info.param.name; });

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr Frame() {
  return {SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface};
}

Uint8* Row(SDL_Surface* s, int y) {
  return static_cast<Uint8*>(s->pixels) + y * s->pitch;
}

// What the page's texture does with the spans: takes the frame's rows into its own, and shows
// its own rows as the frame's.
void Copy(SDL_Surface* from, SDL_Surface* to, const std::vector<TextureRows::Span>& spans,
          bool toTexture) {
  for (const TextureRows::Span& span : spans) {
    for (int i = 0; i < span.h; ++i) {
      Uint8* frameRow = Row(toTexture ? from : to, span.frameY + i) + span.x * 4;
      Uint8* textureRow = Row(toTexture ? to : from, span.textureY + i) + span.x * 4;
      if (toTexture) {
        std::memcpy(textureRow, frameRow, span.w * 4);
      } else {
        std::memcpy(frameRow, textureRow, span.w * 4);
      }
    }
  }
}

// The first row where `a` and `b` differ, or -1.
int FirstDifferentRow(SDL_Surface* a, SDL_Surface* b) {
  for (int y = 0; y < a->h; ++y) {
    if (std::memcmp(Row(a, y), Row(b, y), a->w * 4) != 0) return y;
  }
  return -1;
}

struct Shot {
  Color clear;
  std::function<void(Painter&)> draw;
};

// A tower lifted and lowered by whole and part rows (the frame's pixels moved), a cloud drifting
// alone (its pixels moved), a box that comes and goes, a score box that stays, another clear.
Shot Scene(float lift, float cloudX, bool box, Color clear = Color::Hex(0x87ceeb)) {
  return {clear, [=](Painter& p) {
            for (int i = 0; i < 8; ++i)
              p.FillRect({20, 42 - 6.0f * i + lift, 40, 6}, Color{0.1f * i, 0.5f, 0, 1});
            p.FillRect({cloudX, 3, 9, 4}, Color{1, 1, 1, 0.8f});
            if (box) p.FillRect({3, 30, 6, 6}, Color{1, 0, 0, 1});
            p.FillRect({2, 12, 12, 5}, Color{1, 1, 0, 0.5f});
          }};
}

// Uploading the changed rectangles (WebGL 2) or the whole rows they reach (WebGL 1).
class TextureRowsTest : public testing::TestWithParam<bool> {};

TEST_P(TextureRowsTest, ATextureTakingOnlyWhatChangedShowsTheFrameAfterEveryFrame) {
  const bool wholeRows = GetParam();
  SurfacePtr frame = Frame();
  SurfacePtr texture = Frame();
  SurfacePtr shown = Frame();
  SDL_FillRect(texture.get(), nullptr, 0xff00ff00);  // nothing the scenes draw
  SdlRenderTarget target(frame.get());
  TextureRows rows;
  const std::vector<Shot> shots = {
      Scene(0, 30, false),
      Scene(0, 30, false),
      Scene(3, 32, false),
      Scene(3.4f, 33, true),
      Scene(9, 33, true),
      Scene(9, 40.5f, false),
      Scene(7, 20, true),
      Scene(21, 20, true),
      Scene(30, 22, false),
      Scene(4, 22, false),
      Scene(4, 22, true, Color::Black()),
      Scene(-2, 50, false),
      Scene(-2, 50, false, Color::Black()),
  };
  int scrolledDown = 0;
  int scrolledUp = 0;
  for (size_t i = 0; i < shots.size(); ++i) {
    target.Clear(shots[i].clear);
    shots[i].draw(target.painter());
    target.Finish();
    if (i == 0) {
      rows.Reset(frame->w, frame->h);
      Copy(frame.get(), texture.get(), rows.Shown(), true);
    } else {
      rows.Scroll(target.ScrolledRows());
      Copy(frame.get(), texture.get(), rows.Uploads(target.ChangedAfterScroll(), wholeRows), true);
    }
    scrolledDown += target.ScrolledRows() > 0;
    scrolledUp += target.ScrolledRows() < 0;
    Copy(texture.get(), shown.get(), rows.Shown(), false);
    EXPECT_EQ(FirstDifferentRow(frame.get(), shown.get()), -1) << "after frame " << i;
  }
  // The ring was turned both ways.
  EXPECT_GT(scrolledDown, 0);
  EXPECT_GT(scrolledUp, 0);
}

INSTANTIATE_TEST_SUITE_P(TextureRows, TextureRowsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "wholeRows" : "rectangles";
                         });

}  // namespace
}  // namespace engine
