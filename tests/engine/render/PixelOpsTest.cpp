// The frame's own pixel loops: blending with tint and alpha, adding light, translucent fills,
// clipping at the frame's edges, and turned pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/render/PixelOps.h"

namespace engine {
namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr Make(int w, int h, Uint32 fill) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888),
               SDL_FreeSurface);
  SDL_FillRect(s.get(), nullptr, fill);
  return s;
}

Uint32& At(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

// Equal channel by channel within one step of rounding.
::testing::AssertionResult Near(Uint32 got, Uint32 want) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((got >> shift) & 0xff) -
                 static_cast<int>((want >> shift) & 0xff)) > 1)
      return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
  }
  return ::testing::AssertionSuccess();
}

struct BlendCase {
  const char* label;
  Uint32 src;
  Uint32 dst;
  PixelTint tint;
  PixelBlend blend;
  Uint32 want;
};

class PixelBlending : public ::testing::TestWithParam<BlendCase> {};

TEST_P(PixelBlending, GivesTheMixedPixel) {
  const BlendCase& c = GetParam();
  SurfacePtr src = Make(1, 1, c.src);
  SurfacePtr dst = Make(1, 1, c.dst);
  BlitPixels(src.get(), dst.get(), 0, 0, c.tint, c.blend);
  EXPECT_TRUE(Near(At(dst.get(), 0, 0), c.want));
  // Turned by a whole turn, the same pixel comes out (up to the filter's rounding).
  SurfacePtr again = Make(1, 1, c.dst);
  BlitTurned(src.get(), again.get(), {0.5f, 0.5f}, {0.5f, 0.5f}, 360, c.tint, c.blend);
  EXPECT_TRUE(Near(At(again.get(), 0, 0), c.want));
}

constexpr PixelTint kPlain{};
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelBlending,
    ::testing::Values(
        BlendCase{"opaque", 0xff102030, 0xffffffff, kPlain, PixelBlend::Blend, 0xff102030},
        BlendCase{"clear", 0x00102030, 0xff405060, kPlain, PixelBlend::Blend, 0xff405060},
        BlendCase{"half", 0x80ff0000, 0xff0000ff, kPlain, PixelBlend::Blend, 0xff80007f},
        BlendCase{
            "faded", 0xffff0000, 0xff0000ff, {255, 255, 255, 128}, PixelBlend::Blend, 0xff80007f},
        BlendCase{
            "tinted", 0xffffffff, 0xff000000, {128, 64, 0, 255}, PixelBlend::Blend, 0xff804000},
        BlendCase{
            "added", 0xff808080, 0xff404040, {255, 255, 255, 128}, PixelBlend::Add, 0xff808080},
        BlendCase{"saturates", 0xffffffff, 0xffc0c0c0, kPlain, PixelBlend::Add, 0xffffffff}),
    [](const auto& info) { return std::string(info.param.label); });

// Long rows are mixed several pixels at a time; every pixel must come out exactly as it does on
// its own, whatever the tint, alpha and blend.
TEST(PixelOps, ARowMixesEachPixelAsItWouldAlone) {
  std::srand(7);
  auto byte = [] {
    return static_cast<Uint8>(std::rand() % 4 == 0 ? 255 * (std::rand() % 2) : std::rand() % 256);
  };
  auto pixel = [&] { return Uint32{byte()} << 24 | Uint32{byte()} << 16 | byte() << 8 | byte(); };
  constexpr int kWidth = 37;
  for (int round = 0; round < 200; ++round) {
    const PixelTint tint{byte(), byte(), byte(), byte()};
    const PixelBlend blend = round % 2 ? PixelBlend::Add : PixelBlend::Blend;
    SurfacePtr src = Make(kWidth, 1, 0);
    SurfacePtr dst = Make(kWidth, 1, 0);
    for (int x = 0; x < kWidth; ++x) {
      At(src.get(), x, 0) = pixel();
      At(dst.get(), x, 0) = pixel() | 0xff000000u;
    }
    SurfacePtr before = Make(kWidth, 1, 0);
    SDL_BlitSurface(dst.get(), nullptr, before.get(), nullptr);
    BlitPixels(src.get(), dst.get(), 0, 0, tint, blend);
    for (int x = 0; x < kWidth; ++x) {
      SurfacePtr one = Make(1, 1, At(before.get(), x, 0));
      SurfacePtr onePicture = Make(1, 1, 0);
      At(onePicture.get(), 0, 0) = At(src.get(), x, 0);
      BlitPixels(onePicture.get(), one.get(), 0, 0, tint, blend);
      ASSERT_EQ(At(dst.get(), x, 0), At(one.get(), 0, 0)) << "round " << round << ", pixel " << x;
    }
  }
}

TEST(PixelOps, BlitsAreClippedToTheFrame) {
  SurfacePtr src = Make(4, 4, 0xffff0000);
  SurfacePtr dst = Make(4, 4, 0xff000000);
  BlitPixels(src.get(), dst.get(), -2, -3, kPlain, PixelBlend::Blend);
  int red = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) red += At(dst.get(), x, y) == 0xffff0000 ? 1 : 0;
  EXPECT_EQ(red, 2);  // columns 0-1 of row 0
  EXPECT_EQ(At(dst.get(), 1, 0), 0xffff0000u);
  BlitPixels(src.get(), dst.get(), 10, 10, kPlain, PixelBlend::Blend);  // wholly outside
  SDL_Rect clip{0, 0, 2, 2};
  SDL_SetClipRect(dst.get(), &clip);
  SurfacePtr white = Make(4, 4, 0xffffffff);
  BlitPixels(white.get(), dst.get(), 1, 1, {0, 0, 255, 255}, PixelBlend::Blend);
  EXPECT_EQ(At(dst.get(), 1, 1), 0xff0000ffu);
  EXPECT_EQ(At(dst.get(), 2, 2), 0xff000000u);  // outside the clip rectangle
}

TEST(PixelOps, FillsLayTheColourOverWhatIsThere) {
  SurfacePtr dst = Make(4, 4, 0xff0000ff);
  BlendFill(dst.get(), {-1, -1, 3, 3}, Color{1, 0, 0, 0.5f});
  EXPECT_TRUE(Near(At(dst.get(), 1, 1), 0xff80007f));
  EXPECT_EQ(At(dst.get(), 2, 2), 0xff0000ffu);
  BlendFill(dst.get(), {2, 2, 2, 2}, Color{0, 1, 0, 1});
  EXPECT_EQ(At(dst.get(), 3, 3), 0xff00ff00u);
}

// Every alpha over every destination byte, in rows of every length a four-pixel loop leaves a
// remainder of: each pixel is exactly d * (255 - a) / 255 + c * a / 255 per channel, truncated.
TEST(PixelOps, TranslucentFillsGiveTheSameBytesInEveryColumn) {
  for (int alpha = 1; alpha < 255; ++alpha) {
    const Uint32 keep = 255u - static_cast<Uint32>(alpha);
    const Uint32 colour[3] = {37, 200, 255};  // b, g, r bytes
    for (int width = 1; width <= 9; width += 4) {
      auto original = [](int x, int y) {
        return static_cast<Uint32>(y) << 16 | static_cast<Uint32>(255 - y) << 8 |
               static_cast<Uint32>((y * 7 + x) & 0xff) | 0x40000000u;
      };
      SurfacePtr dst = Make(width, 256, 0);
      for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < width; ++x) At(dst.get(), x, y) = original(x, y);
      }
      BlendFill(dst.get(), {0, 0, width, 256},
                Color{colour[2] / 255.0f, colour[1] / 255.0f, colour[0] / 255.0f, alpha / 255.0f});
      for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < width; ++x) {
          const Uint32 was = original(x, y);
          Uint32 want = 0xff000000u;
          for (int ch = 0; ch < 3; ++ch) {
            const Uint32 d = (was >> (8 * ch)) & 0xff;
            const Uint32 c = colour[ch] * static_cast<Uint32>(alpha) / 255u;
            want |= (d * keep / 255u + c) << (8 * ch);
          }
          ASSERT_EQ(At(dst.get(), x, y), want) << "alpha " << alpha << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(PixelOps, MirroringSwapsColumnsAndRows) {
  SurfacePtr s = Make(3, 2, 0);
  At(s.get(), 0, 0) = 1;
  At(s.get(), 2, 1) = 2;
  MirrorPixels(s.get(), true, false);
  EXPECT_EQ(At(s.get(), 2, 0), 1u);
  EXPECT_EQ(At(s.get(), 0, 1), 2u);
  MirrorPixels(s.get(), false, true);
  EXPECT_EQ(At(s.get(), 2, 1), 1u);
  EXPECT_EQ(At(s.get(), 0, 0), 2u);
}

TEST(PixelOps, ATurnedPictureLandsWhereTheTurnPutsIt) {
  // A 4 x 2 picture with one red column on the right, turned a quarter clockwise about its
  // centre: the red lands in the bottom row.
  SurfacePtr src = Make(4, 2, 0xffffffff);
  for (int y = 0; y < 2; ++y) At(src.get(), 3, y) = 0xffff0000;
  SurfacePtr dst = Make(8, 8, 0xff000000);
  BlitTurned(src.get(), dst.get(), {4, 4}, {2, 1}, 90, kPlain, PixelBlend::Blend);
  EXPECT_EQ(At(dst.get(), 3, 5), 0xffff0000u);
  EXPECT_EQ(At(dst.get(), 4, 5), 0xffff0000u);
  EXPECT_EQ(At(dst.get(), 3, 3), 0xffffffffu);
  EXPECT_EQ(At(dst.get(), 1, 4), 0xff000000u);  // outside the turned picture
  // Copy keeps straight alpha instead of laying the picture over the destination.
  SurfacePtr half = Make(2, 2, 0x80204060);
  SurfacePtr out = Make(4, 4, 0);
  BlitTurned(half.get(), out.get(), {2, 2}, {1, 1}, 180, kPlain, PixelBlend::Copy);
  EXPECT_TRUE(Near(At(out.get(), 1, 1), 0x80204060));
  EXPECT_EQ(At(out.get(), 0, 0), 0u);
}

// Red at the top fading to blue at the bottom, through nothing in between.
const Gradient kRedToBlue{{{0, Color{1, 0, 0, 1}}, {1, Color{0, 0, 1, 1}}}};

TEST(PixelOps, AGradientFillsEachRowWithItsColourAtTheRowsMiddle) {
  SurfacePtr dst = Make(6, 6, 0xff000000);
  // The box's fractions are dropped as a picture's would be: rows 1 to 4, columns 1 to 3.
  FillGradient(dst.get(), {1.5f, 1.2f, 3.9f, 4.0f}, 0, {0.5f, 0.5f}, kRedToBlue, Color::White());
  for (int row = 0; row < 4; ++row) {
    const float t = (row + 0.5f) / 4;
    const auto red = static_cast<Uint32>(std::lround((1 - t) * 255));
    const auto blue = static_cast<Uint32>(std::lround(t * 255));
    for (int x = 1; x <= 3; ++x)
      EXPECT_TRUE(Near(At(dst.get(), x, row + 1), 0xff000000u | red << 16 | blue)) << x << row;
    EXPECT_EQ(At(dst.get(), 0, row + 1), 0xff000000u);
    EXPECT_EQ(At(dst.get(), 4, row + 1), 0xff000000u);
  }
  EXPECT_EQ(At(dst.get(), 2, 0), 0xff000000u);
  EXPECT_EQ(At(dst.get(), 2, 5), 0xff000000u);
  // Upside down, tinted half transparent green-less: the bottom row takes the top's colour.
  SurfacePtr flipped = Make(6, 6, 0xff000000);
  FillGradient(flipped.get(), {1, 1, 4, 4}, 0, {0.5f, 0.5f}, kRedToBlue, Color{1, 1, 1, 0.5f},
               true);
  EXPECT_TRUE(Near(At(flipped.get(), 2, 4), 0xff000000u | 0x70u << 16 | 0x10u));
  EXPECT_TRUE(Near(At(flipped.get(), 2, 1), 0xff000000u | 0x10u << 16 | 0x70u));
}

TEST(PixelOps, AGradientFillStaysInTheClipRectangle) {
  SurfacePtr dst = Make(4, 4, 0xff000000);
  SDL_Rect clip{1, 1, 2, 2};
  SDL_SetClipRect(dst.get(), &clip);
  FillGradient(dst.get(), {-100, -100, 200, 200}, 0, {0.5f, 0.5f}, Gradient{{{0, Color::White()}}},
               Color::White());
  EXPECT_EQ(At(dst.get(), 1, 1), 0xffffffffu);
  EXPECT_EQ(At(dst.get(), 2, 2), 0xffffffffu);
  EXPECT_EQ(At(dst.get(), 0, 0), 0xff000000u);
  EXPECT_EQ(At(dst.get(), 3, 3), 0xff000000u);
}

TEST(PixelOps, ATurnedGradientFillTurnsItsColours) {
  // A quarter turn clockwise brings the box's top to the right, a half turn to the bottom.
  struct Turn {
    float degrees;
    SDL_Point red;
    SDL_Point blue;
  };
  for (const Turn turn : {Turn{90, {6, 4}, {1, 4}}, Turn{180, {4, 6}, {4, 1}},
                          Turn{-90, {1, 4}, {6, 4}}, Turn{0, {4, 1}, {4, 6}}}) {
    SurfacePtr dst = Make(8, 8, 0xff000000);
    FillGradient(dst.get(), {1, 1, 6, 6}, turn.degrees, {0.5f, 0.5f}, kRedToBlue, Color::White());
    const Uint32 red = At(dst.get(), turn.red.x, turn.red.y);
    const Uint32 blue = At(dst.get(), turn.blue.x, turn.blue.y);
    EXPECT_GT((red >> 16) & 0xff, 0xc0u) << turn.degrees;
    EXPECT_LT(red & 0xff, 0x40u) << turn.degrees;
    EXPECT_GT(blue & 0xff, 0xc0u) << turn.degrees;
    EXPECT_LT((blue >> 16) & 0xff, 0x40u) << turn.degrees;
    EXPECT_EQ(At(dst.get(), 0, 0), 0xff000000u) << turn.degrees;  // outside the turned box
  }
}

}  // namespace
}  // namespace engine
