// The screenshot comparison behind the golden-image test: what it counts as off, what passes its
// tolerance, and that a picture survives a round trip through a PNG file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ImageDiff.h"

namespace game::testing {
namespace {

using imagediff::Image;

// Vertical bars four pixels wide, dark and light, over a vertical ramp: edges everywhere.
Image Bars(int width, int height) {
  Image image{width, height,
              std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image.At(x, y);
      const bool light = (x / 4) % 2 == 1;
      p[0] = light ? 230 : 20;
      p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
      p[2] = light ? 40 : 200;
      p[3] = 255;
    }
  }
  return image;
}

const imagediff::Tolerance kTolerance{.channel = 8, .offShare = 0.005, .meanChannel = 1.0};

TEST(ImageDiffTest, IdenticalPicturesDifferNowhere) {
  const Image a = Bars(64, 48);
  const imagediff::Stats stats = imagediff::Compare(a, a, kTolerance);
  EXPECT_TRUE(stats.sameSize);
  EXPECT_EQ(stats.maxChannel, 0);
  EXPECT_EQ(stats.meanChannel, 0);
  EXPECT_EQ(stats.offPixels, 0);
  EXPECT_TRUE(stats.Within(kTolerance));
}

// One pixel's green changed by `delta`: off only beyond the channel tolerance; alpha never counts.
TEST(ImageDiffTest, OneChangedPixelIsCountedBeyondTheChannelTolerance) {
  struct Case {
    int channel;
    int delta;
    long off;
    int max;
  };
  const Case cases[] = {{1, 8, 0, 8}, {1, 9, 1, 9}, {0, 200, 1, 200}, {3, 200, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("channel " + std::to_string(c.channel) + " delta " + std::to_string(c.delta));
    const Image a = Bars(64, 48);
    Image b = a;
    std::uint8_t& v = b.At(10, 30)[c.channel];
    v = static_cast<std::uint8_t>(v >= 128 ? v - c.delta : v + c.delta);
    const imagediff::Stats stats = imagediff::Compare(a, b, kTolerance);
    EXPECT_EQ(stats.offPixels, c.off);
    EXPECT_EQ(stats.maxChannel, c.max);
    EXPECT_DOUBLE_EQ(stats.meanChannel, c.max / (64.0 * 48 * 3));
    EXPECT_DOUBLE_EQ(stats.offShare, c.off / (64.0 * 48));
    // One pixel of 3072 is below the 0.5 % share allowed.
    EXPECT_TRUE(stats.Within(kTolerance));
  }
}

TEST(ImageDiffTest, AOnePixelShiftIsFarOutsideTheTolerance) {
  const Image a = Bars(64, 48);
  Image shifted = a;
  for (int y = 0; y < a.height; ++y)
    for (int x = 1; x < a.width; ++x) std::copy_n(a.At(x - 1, y), 4, shifted.At(x, y));
  const imagediff::Stats stats = imagediff::Compare(a, shifted, kTolerance);
  // Every bar edge moves: columns 4, 8, ..., 60.
  EXPECT_DOUBLE_EQ(stats.offShare, 15.0 / 64);
  EXPECT_FALSE(stats.Within(kTolerance));
  const Image diff = imagediff::Difference(a, shifted, kTolerance);
  ASSERT_TRUE(diff.IsValid());
  EXPECT_GT(diff.At(4, 0)[0], 128);               // an edge that moved shows red
  EXPECT_EQ(diff.At(2, 0)[0], diff.At(2, 0)[1]);  // an unchanged pixel stays grey
}

TEST(ImageDiffTest, PicturesOfDifferentSizesNeverMatch) {
  const imagediff::Stats stats = imagediff::Compare(Bars(64, 48), Bars(64, 49), kTolerance);
  EXPECT_FALSE(stats.sameSize);
  EXPECT_FALSE(stats.Within(kTolerance));
  EXPECT_FALSE(imagediff::Difference(Bars(64, 48), Bars(48, 64), kTolerance).IsValid());
}

TEST(ImageDiffTest, APictureSurvivesAPngRoundTripAndAMissingFileIsNamed) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("blockhop_imagediff_" + std::to_string(getpid()) + ".png");
  const Image a = Bars(40, 30);
  ASSERT_TRUE(imagediff::Save(a, path.string()));
  std::string error;
  const Image loaded = imagediff::Load(path.string(), error);
  std::filesystem::remove(path);
  ASSERT_TRUE(loaded.IsValid()) << error;
  EXPECT_EQ(loaded.rgba, a.rgba);

  const Image missing = imagediff::Load(path.string(), error);
  EXPECT_FALSE(missing.IsValid());
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
}

}  // namespace
}  // namespace game::testing
