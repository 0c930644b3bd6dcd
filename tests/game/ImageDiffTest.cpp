// The screenshot comparison behind the golden-image test: what it counts as off, what passes its
// tolerance, and that a picture survives a round trip through a PNG file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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

const imagediff::Tolerance kTolerance{};
constexpr double kPixels = 64.0 * 48;

TEST(ImageDiffTest, IdenticalPicturesDifferNowhere) {
  const Image a = Bars(64, 48);
  const imagediff::Stats stats = imagediff::Compare(a, a, kTolerance);
  EXPECT_TRUE(stats.sameSize);
  EXPECT_EQ(stats.maxChannel, 0);
  EXPECT_EQ(stats.meanChannel, 0);
  EXPECT_EQ(stats.offPixels, 0);
  EXPECT_TRUE(stats.Within(kTolerance));
}

// One pixel (10, 30), inside a dark bar, changed: off only beyond the channel tolerance, an
// outlier only where its neighbourhood does not span the new value; alpha never counts.
TEST(ImageDiffTest, OneChangedPixelIsCountedBeyondTheChannelTolerance) {
  struct Case {
    const char* what;
    int channel;
    int delta;
    long off;
    long outliers;
  };
  const Case cases[] = {
      {"red +8, at the tolerance", 0, 8, 0, 0},
      {"red +9, the bar is flat", 0, 9, 1, 1},
      {"red +200", 0, 200, 1, 1},
      {"green -9, within the ramp's neighbours", 1, -9, 1, 0},
      {"alpha -200", 3, -200, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Image a = Bars(64, 48);
    Image b = a;
    std::uint8_t& v = b.At(10, 30)[c.channel];
    v = static_cast<std::uint8_t>(v + c.delta);
    const imagediff::Stats stats = imagediff::Compare(a, b, kTolerance);
    const int seen = c.channel == 3 ? 0 : std::abs(c.delta);
    EXPECT_EQ(stats.maxChannel, seen);
    EXPECT_DOUBLE_EQ(stats.meanChannel, seen / (kPixels * 3));
    EXPECT_EQ(stats.offPixels, c.off);
    EXPECT_EQ(stats.outlierPixels, c.outliers);
    EXPECT_EQ(stats.blobPixels, 0);
    EXPECT_TRUE(stats.Within(kTolerance));  // one pixel of 3072 is no blob
  }
}

TEST(ImageDiffTest, AChangedAreaIsABlob) {
  const Image a = Bars(64, 48);
  Image b = a;
  for (int y = 20; y < 25; ++y)
    for (int x = 8; x < 13; ++x) b.At(x, y)[2] = 0;  // the blue of a 5x5 square taken out
  const imagediff::Stats stats = imagediff::Compare(a, b, kTolerance);
  EXPECT_EQ(stats.outlierPixels, 25);
  EXPECT_EQ(stats.blobPixels, 9);  // the square's inner 3x3
  EXPECT_FALSE(stats.Within(kTolerance));
  const Image diff = imagediff::Difference(a, b, kTolerance);
  ASSERT_TRUE(diff.IsValid());
  EXPECT_GT(diff.At(10, 22)[0], 128);  // an outlier shows red
  EXPECT_EQ(diff.At(10, 22)[1], 0);
  EXPECT_EQ(diff.At(30, 5)[0], diff.At(30, 5)[1]);  // an unchanged pixel stays grey
}

// An edge drawn softer (its pixels halfway between the two sides) is off but not an outlier; the
// whole picture moved by a pixel has no outlier either, and its mean gives it away.
TEST(ImageDiffTest, ASofterEdgePassesAOnePixelShiftDoesNot) {
  const Image a = Bars(64, 48);
  Image softer = a;
  for (int y = 0; y < 10; ++y) {
    for (int c = 0; c < 3; ++c)
      softer.At(4, y)[c] = static_cast<std::uint8_t>((a.At(3, y)[c] + a.At(4, y)[c]) / 2);
  }
  const imagediff::Stats soft = imagediff::Compare(a, softer, kTolerance);
  EXPECT_EQ(soft.offPixels, 10);
  EXPECT_EQ(soft.outlierPixels, 0);
  EXPECT_TRUE(soft.Within(kTolerance));

  Image shifted = a;
  for (int y = 0; y < a.height; ++y)
    for (int x = 1; x < a.width; ++x) std::copy_n(a.At(x - 1, y), 4, shifted.At(x, y));
  const imagediff::Stats shift = imagediff::Compare(a, shifted, kTolerance);
  EXPECT_DOUBLE_EQ(shift.offShare, 15.0 / 64);  // every bar edge: columns 4, 8, ..., 60
  EXPECT_EQ(shift.outlierPixels, 0);
  EXPECT_GT(shift.meanChannel, kTolerance.meanChannel);
  EXPECT_FALSE(shift.Within(kTolerance));
  const Image diff = imagediff::Difference(a, shifted, kTolerance);
  EXPECT_EQ(diff.At(4, 0)[0], diff.At(4, 0)[1]);  // off but explained: yellow
  EXPECT_GT(diff.At(4, 0)[0], 128);
  EXPECT_EQ(diff.At(4, 0)[2], 0);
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
