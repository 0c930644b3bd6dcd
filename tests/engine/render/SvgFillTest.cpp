// Pictures that are only colour, recognised from their SVG text: a rectangle over the whole
// picture with a solid colour or a vertical gradient is a fill; anything more is left to the
// rasteriser. And the colour a gradient gives between its stops.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/render/SvgFill.h"

namespace engine {
namespace {

::testing::AssertionResult SameColour(Color got, Color want) {
  for (const float d : {got.r - want.r, got.g - want.g, got.b - want.b, got.a - want.a}) {
    if (std::abs(d) > 1e-3f)
      return ::testing::AssertionFailure()
             << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ")";
  }
  return ::testing::AssertionSuccess();
}

constexpr const char* kHead =
    R"s(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20" viewBox="0 0 10 20">)s";

struct FillCase {
  const char* name;
  std::string body;                    // inside the <svg> element
  std::vector<GradientStop> expected;  // empty: not a fill
};

void PrintTo(const FillCase& c, std::ostream* os) {
  *os << c.name;
}

class SvgFillCase : public ::testing::TestWithParam<FillCase> {};

TEST_P(SvgFillCase, IsAFillOnlyWhenItIsOnlyColour) {
  const FillCase& c = GetParam();
  const std::optional<Gradient> fill = ReadSvgFill(std::string(kHead) + c.body + "</svg>");
  if (c.expected.empty()) {
    EXPECT_FALSE(fill.has_value());
    return;
  }
  ASSERT_TRUE(fill.has_value());
  ASSERT_EQ(fill->stops.size(), c.expected.size());
  for (size_t i = 0; i < c.expected.size(); ++i) {
    EXPECT_NEAR(fill->stops[i].at, c.expected[i].at, 1e-5f) << i;
    EXPECT_TRUE(SameColour(fill->stops[i].color, c.expected[i].color)) << i;
  }
}

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const std::string kDefs =
    R"s(<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="100%">)s"
    R"s(<stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>)s"
    R"s(</linearGradient></defs>)s";

INSTANTIATE_TEST_SUITE_P(
    Svg, SvgFillCase,
    ::testing::Values(
        FillCase{"solid", R"s(<rect width="10" height="20" fill="#f00"/>)s", {{0, kRed}}},
        FillCase{"percentSidesAndOpacity",
                 R"s(<rect x="0" y="0" width="100%" height="100%" fill="#0000ff" )s"
                 R"s(fill-opacity="0.5" opacity="0.5"/>)s",
                 {{0, {0, 0, 1, 0.25f}}}},
        FillCase{"unfilledIsBlack", R"s(<rect width="10" height="20"/>)s", {{0, Color::Black()}}},
        FillCase{"gradient",
                 kDefs + R"s(<rect width="10" height="20" fill="url(#g)"/>)s",
                 {{0, kRed}, {1, kBlue}}},
        FillCase{"gradientAfterTheRect",
                 R"s(<rect width="10" height="20" fill="url(#g)"/>)s" + kDefs,
                 {{0, kRed}, {1, kBlue}}},
        FillCase{"userSpaceUpwardsWithClampedOffsets",
                 R"s(<linearGradient id="u" x1="3" y1="15" x2="3" y2="5" )s"
                 R"s(gradientUnits="userSpaceOnUse"><stop offset="-1" stop-color="#ff0000"/>)s"
                 R"s(<stop offset="50%" stop-color="#0000ff" stop-opacity="0.5"/>)s"
                 R"s(<stop offset="0.2" stop-color="#ff0000"/></linearGradient>)s"
                 R"s(<rect width="10" height="20" fill="url(#u)"/>)s",
                 // Offsets never go back: the third stop sits on the second.
                 {{0.5f, kRed}, {0.5f, {0, 0, 1, 0.5f}}, {0.75f, kRed}}},
        // As the rasteriser reads them, plain numbers in bounding-box units are user units:
        // this gradient ends one unit below the top.
        FillCase{"boundingBoxNumbersAreUserUnits",
                 R"s(<linearGradient id="b" x1="0" y1="0" x2="0" y2="1"><stop offset="0" )s"
                 R"s(stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>)s"
                 R"s(</linearGradient><rect width="10" height="20" fill="url(#b)"/>)s",
                 {{0, kRed}, {0.05f, kBlue}}},
        FillCase{"horizontalGradient",
                 R"s(<defs><linearGradient id="h"><stop offset="0" stop-color="#ff0000"/>)s"
                 R"s(</linearGradient></defs><rect width="10" height="20" fill="url(#h)"/>)s",
                 {}},
        FillCase{"tiltedGradient",
                 R"s(<linearGradient id="t" x1="0" y1="0" x2="1" y2="20">)s"
                 R"s(<stop offset="0" stop-color="#ff0000"/></linearGradient>)s"
                 R"s(<rect width="10" height="20" fill="url(#t)"/>)s",
                 {}},
        FillCase{"gradientTransform",
                 R"s(<linearGradient id="g" x2="0" y2="1" gradientTransform="rotate(9)">)s"
                 R"s(<stop offset="0" stop-color="#ff0000"/></linearGradient>)s"
                 R"s(<rect width="10" height="20" fill="url(#g)"/>)s",
                 {}},
        FillCase{"unknownGradient", R"s(<rect width="10" height="20" fill="url(#none)"/>)s", {}},
        FillCase{"partOfThePicture", R"s(<rect x="1" width="9" height="20" fill="#f00"/>)s", {}},
        FillCase{"roundedCorners", R"s(<rect width="10" height="20" rx="2" fill="#f00"/>)s", {}},
        FillCase{"stroked", R"s(<rect width="10" height="20" fill="#f00" stroke="#000"/>)s", {}},
        FillCase{"styled", R"s(<rect width="10" height="20" style="fill:#f00"/>)s", {}},
        FillCase{
            "otherColourSyntax", R"s(<rect width="10" height="20" fill="rgb(255,0,0)"/>)s", {}},
        FillCase{"twoRects",
                 R"s(<rect width="10" height="20" fill="#f00"/><rect width="1" height="1"/>)s",
                 {}},
        FillCase{
            "aPathToo", R"s(<rect width="10" height="20" fill="#f00"/><path d="M0 0h1"/>)s", {}},
        FillCase{"inAGroup", R"s(<g transform="scale(2)"><rect width="10" height="20"/></g>)s", {}},
        FillCase{"text", R"s(<rect width="10" height="20" fill="#f00"/>words)s", {}},
        FillCase{"nothing", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SvgFill, TheGamesSkyPicturesAreFills) {
  struct Art {
    const char* path;
    size_t stops;
  };
  for (const Art art : {Art{"sprites/scenery/sky.svg", 1}, Art{"sprites/scenery/sky_edge.svg", 3},
                        Art{"sprites/ui/title_sky.svg", 4}}) {
    const SpritePtr sprite = LoadSprite(std::string(BLOCKHOP_ASSET_DIR) + "/" + art.path);
    ASSERT_TRUE(sprite) << art.path;
    ASSERT_TRUE(sprite->fill) << art.path;
    EXPECT_EQ(sprite->fill->stops.size(), art.stops) << art.path;
  }
  // A picture with shapes of its own is drawn from pixels.
  const SpritePtr cloud =
      LoadSprite(std::string(BLOCKHOP_ASSET_DIR) + "/sprites/scenery/cloud.svg");
  ASSERT_TRUE(cloud);
  EXPECT_FALSE(cloud->fill);
}

TEST(Gradient, MixesBetweenStopsAndHoldsBeyondThem) {
  const Gradient g{{{0.2f, kRed}, {0.6f, kBlue}, {0.6f, Color::White()}}};
  EXPECT_TRUE(SameColour(g.At(0), kRed));
  EXPECT_TRUE(SameColour(g.At(0.3f), {0.75f, 0, 0.25f, 1}));
  EXPECT_TRUE(SameColour(g.At(0.59f), {0.025f, 0, 0.975f, 1}));
  // Two stops at one place: a hard edge, the later one from there on.
  EXPECT_TRUE(SameColour(g.At(0.6f), Color::White()));
  EXPECT_TRUE(SameColour(g.At(1), Color::White()));
  EXPECT_TRUE(g.IsOpaque());
  EXPECT_FALSE((Gradient{{{0, {1, 1, 1, 0.5f}}}}).IsOpaque());
}

}  // namespace
}  // namespace engine
