// Pictures whose files declare huge sizes, drawn in boxes far larger than the frame: every
// buffer made for them is bounded by the frame, and the frame still shows them, mirrored as
// asked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/SdlPainter.h"
#include "engine/render/Sprite.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kFrameW = 64;
constexpr int kFrameH = 48;

// How large the box is; every box is centred on the frame and covers it. A fitting one is
// within the frame's bound for pictures and is rasterised at its own size.
enum class Box { Fitting, AtItsDeclaredSize, TenFramesWide };

struct HugeCase {
  const char* label;
  int declared;  // the side the file declares, in pixels
  Box box;
  bool flipX;
};

void PrintTo(const HugeCase& c, std::ostream* os) {
  *os << c.label;
}

Rect BoxFor(const HugeCase& c) {
  const float side = c.box == Box::Fitting         ? 100.0f
                     : c.box == Box::TenFramesWide ? 10.0f * kFrameW
                                                   : static_cast<float>(c.declared);
  const float height = side * kFrameH / kFrameW;
  return {kFrameW / 2.0f - side / 2, kFrameH / 2.0f - height / 2, side, height};
}

class HugePicture : public testing::TestWithParam<HugeCase> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("blockhop_painter_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Red on the left half, blue on the right.
  SpritePtr Picture(int side) {
    const fs::path path = dir_ / ("halves" + std::to_string(side) + ".svg");
    std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << side
                        << "\" height=\"" << side << "\" viewBox=\"0 0 2 2\">"
                        << "<rect width=\"1\" height=\"2\" fill=\"#ff0000\"/>"
                        << "<rect x=\"1\" width=\"1\" height=\"2\" fill=\"#0000ff\"/></svg>";
    return LoadSprite(path.string());
  }

  fs::path dir_;
};

Uint32 PixelAt(const SDL_Surface* s, int x, int y) {
  return static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x];
}

TEST_P(HugePicture, IsRasterisedWithinTheFrameAndStillDrawn) {
  const HugeCase& c = GetParam();
  const SpritePtr sprite = Picture(c.declared);
  ASSERT_NE(sprite, nullptr);
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> frame(
      SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_ARGB8888),
      SDL_FreeSurface);
  SdlPainter painter(frame.get());
  // What the frame allows a picture: twice its longer side.
  const int most = SpriteSurfaces::kFrameSidesPerPicture * kFrameW;
  const Rect box = BoxFor(c);
  // Twice: the second draw of a size is the one that keeps a picture of it.
  for (int i = 0; i < 2; ++i) {
    painter.BeginFrame(Color::Black());
    painter.DrawSpriteFlipped(*sprite, box, 0, {0, 0}, Color::White(), 0, c.flipX, false);
  }

  const SpriteSurfaces::Picture kept =
      painter.sprites().Find(*sprite, box.width, box.height, c.flipX, false, PixelTint{});
  ASSERT_NE(kept.pixels, nullptr);
  EXPECT_LE(kept.pixels->w, most);
  EXPECT_LE(kept.pixels->h, most);
  const bool beyond = box.width > static_cast<float>(most);
  EXPECT_LE(painter.ScratchBytes(),
            beyond ? sizeof(Uint32) * kFrameW * kFrameH : sizeof(Uint32) * most * most);

  // The frame's edges lie on either side of where the picture's halves meet; a picture drawn
  // thousands of times the frame's size shows their blend between.
  const Uint32 left = PixelAt(frame.get(), 0, kFrameH / 2);
  const Uint32 right = PixelAt(frame.get(), kFrameW - 1, kFrameH / 2);
  auto reddish = [](Uint32 p) { return (p >> 16 & 0xff) > (p & 0xff) + 64; };
  auto bluish = [](Uint32 p) { return (p & 0xff) > (p >> 16 & 0xff) + 64; };
  EXPECT_TRUE(c.flipX ? bluish(left) : reddish(left)) << std::hex << left;
  EXPECT_TRUE(c.flipX ? reddish(right) : bluish(right)) << std::hex << right;
}

INSTANTIATE_TEST_SUITE_P(
    SdlPainter, HugePicture,
    testing::Values(HugeCase{"Fitting", 6000, Box::Fitting, false},
                    HugeCase{"Declared4096", 4096, Box::AtItsDeclaredSize, false},
                    HugeCase{"Declared6000", 6000, Box::AtItsDeclaredSize, false},
                    HugeCase{"Declared8192", 8192, Box::AtItsDeclaredSize, false},
                    HugeCase{"Declared8192Mirrored", 8192, Box::AtItsDeclaredSize, true},
                    HugeCase{"TenFramesWide", 6000, Box::TenFramesWide, false},
                    HugeCase{"TenFramesWideMirrored", 6000, Box::TenFramesWide, true}),
    [](const auto& info) { return std::string(info.param.label); });

// A sprite made ready before it is drawn: its first drawing makes no picture, and is drawn from
// one of exactly its size.
TEST(SdlPainter, APreparedSpriteIsDrawnWithoutMakingAPicture) {
  const SpritePtr cloud =
      LoadSprite(std::string(BLOCKHOP_ASSET_DIR) + "/sprites/scenery/cloud.svg");
  ASSERT_TRUE(cloud);
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> frame(
      SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_ARGB8888),
      SDL_FreeSurface);
  SdlPainter painter(frame.get());
  std::vector<SpriteSurfaces::Made> made;
  painter.sprites().SetMadeListener([&](const SpriteSurfaces::Made& m) { made.push_back(m); });
  // A size seen before is only made at its second asking; a prepared one is made at once.
  painter.BeginFrame(Color::Black());
  painter.DrawSprite(*cloud, {0, 0, 20, 10}, 0, {0, 0}, Color::White(), 0);
  made.clear();
  painter.PrepareSprite(*cloud, 33.5f, 17.2f, true, false);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].width, 33);
  EXPECT_EQ(made[0].height, 17);
  painter.DrawSpriteFlipped(*cloud, {3.2f, 4.1f, 33.5f, 17.2f}, 0, {0, 0}, Color::White(), 0, true,
                            false);
  EXPECT_EQ(made.size(), 1u) << "drawing made another picture";
  EXPECT_TRUE(painter.LastSpriteSettled());
}

// The game's pictures that are only colour, drawn as fills and from their rasterised pixels, in
// a box with fractional corners, plain and tinted, upright and upside down.
struct FillLook {
  const char* picture;
  Color tint;
  bool flipY;
  Rect box{5.3f, 7.6f, 80, 140};  // the sky edge is drawn as a strip
};

void PrintTo(const FillLook& c, std::ostream* os) {
  *os << c.picture << (c.flipY ? " upside down" : "") << " alpha " << c.tint.a;
}

class ColourPicture : public testing::TestWithParam<FillLook> {};

TEST_P(ColourPicture, IsFilledWithoutPixelsAndLooksAsItsRasterisedPicture) {
  const FillLook& c = GetParam();
  const SpritePtr sprite = LoadSprite(std::string(BLOCKHOP_ASSET_DIR) + "/" + c.picture);
  ASSERT_TRUE(sprite && sprite->fill);
  auto pictureOnly = std::make_shared<Sprite>(*sprite);
  pictureOnly->fill = nullptr;

  constexpr int kW = 90, kH = 160;
  struct Drawn {
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> frame{nullptr, SDL_FreeSurface};
    std::unique_ptr<SdlPainter> painter;
  };
  auto draw = [&](const Sprite& s) {
    Drawn out;
    out.frame.reset(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888));
    out.painter = std::make_unique<SdlPainter>(out.frame.get());
    // Twice: the second draw of a size is drawn from a picture of exactly that size.
    for (int i = 0; i < 2; ++i) {
      out.painter->BeginFrame(Color::Hex(0x406080));
      out.painter->DrawSpriteFlipped(s, c.box, 0, {0.5f, 0.5f}, c.tint, 0, false, c.flipY);
      out.painter->Settle();
    }
    return out;
  };
  const Drawn filled = draw(*sprite);
  const Drawn rasterised = draw(*pictureOnly);
  EXPECT_EQ(filled.painter->sprites().size(), 0u) << "a fill needs no picture";
  EXPECT_GT(rasterised.painter->sprites().size(), 0u);
  int worst = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Uint32 a = PixelAt(filled.frame.get(), x, y);
      const Uint32 b = PixelAt(rasterised.frame.get(), x, y);
      for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xff) -
                                         static_cast<int>((b >> shift) & 0xff)));
    }
  }
  // The rasteriser looks its gradients up in a table of 256 steps.
  EXPECT_LE(worst, 3);
}

INSTANTIATE_TEST_SUITE_P(
    SdlPainter, ColourPicture,
    testing::Values(
        FillLook{"sprites/scenery/sky.svg", Color::Hex(0x4a3a8c), false},
        FillLook{"sprites/scenery/sky_edge.svg",
                 Color::Hex(0xffffff, 0.55f),
                 false,
                 {3.3f, 70.6f, 84, 11.2f}},
        FillLook{"sprites/scenery/sky_edge.svg", Color::White(), true, {3.3f, 70.6f, 84, 11.2f}},
        FillLook{"sprites/ui/title_sky.svg", Color::White(), false},
        FillLook{"sprites/ui/title_sky.svg", Color{1, 0.5f, 1, 0.7f}, true}),
    [](const auto& info) {
      std::string name = std::filesystem::path(info.param.picture).stem().string() +
                         (info.param.flipY ? "UpsideDown" : "") +
                         (info.param.tint == Color::White() ? "" : "Tinted");
      std::erase(name, '_');
      return name;
    });

}  // namespace
}  // namespace engine
