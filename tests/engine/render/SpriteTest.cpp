// LoadSprite: picture sizes read from SVG and PNG headers, the errors for unreadable files, and
// the cache.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/Sprite.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, named after the process and the test, so test processes running
// side by side do not overwrite each other's pictures. TearDown also checks that the folder is
// really gone.
class SpriteFiles : public testing::Test {
 protected:
  void SetUp() override {
    // One folder right in the temporary folder: a parameterised test's name holds a '/', which
    // would make a nested folder whose parent nobody removes.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("blockhop_sprite_" + std::to_string(getpid()) + "_" + name);
    // A fatal failure here comes before the folder is created and keeps the test body from
    // running, so a nested name cannot leave folders behind.
    ASSERT_EQ(dir_.parent_path(), fs::temp_directory_path());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    EXPECT_FALSE(fs::exists(dir_)) << "left behind: " << dir_;
  }

  // Creates or overwrites a file in the test's folder and returns its path for LoadSprite. Binary
  // mode keeps line ends and zero bytes as given, and the temporary stream is closed at the end of
  // its statement, so the file is complete before the path is handed out.
  std::string Write(const std::string& name, const std::string& content) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  fs::path dir_;
};

struct SizeCase {
  const char* label;
  const char* svg;
  float width;
  float height;
};

class SvgSize : public SpriteFiles, public testing::WithParamInterface<SizeCase> {};

// Loads at 50 pixels per unit instead of the default 100, so a loader that ignored the argument
// would fail: 120 pixels must give 2.4 units. The file is named after the label, which shows that
// the sprite's name is the file name without its extension.
TEST_P(SvgSize, ReadsTheRootElement) {
  const SizeCase& c = GetParam();
  const SpritePtr sprite = LoadSprite(Write(std::string(c.label) + ".svg", c.svg), 50);
  ASSERT_NE(sprite, nullptr);
  EXPECT_FLOAT_EQ(sprite->pixelWidth, c.width);
  EXPECT_FLOAT_EQ(sprite->pixelHeight, c.height);
  EXPECT_FLOAT_EQ(sprite->width(), c.width / 50);
  EXPECT_FLOAT_EQ(sprite->height(), c.height / 50);
  EXPECT_EQ(sprite->name, c.label);
  EXPECT_TRUE(fs::path(sprite->path).is_absolute());
}

// Width and height win over the viewBox, as in the px case. Percentages are no pixel size, so that
// case takes the 40 x 30 of the viewBox, and a lone width of 80 with a 40 x 20 viewBox gives a
// height of 80 * 20 / 40 = 40. In the prolog case the width inside the comment and the brackets
// inside the DOCTYPE must be passed over to reach the root element. Units convert at 96 pixels per
// inch, and 25.4 mm is one inch.
INSTANTIATE_TEST_SUITE_P(
    Sprite, SvgSize,
    testing::Values(
        SizeCase{"plain", R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="60"/>)",
                 120, 60},
        SizeCase{"px", R"(<svg width="32px" height='48.5px' viewBox="0 0 1 1"></svg>)", 32, 48.5f},
        SizeCase{"viewbox", R"(<svg viewBox="0,0 200, 100"><rect/></svg>)", 200, 100},
        SizeCase{"percent", R"(<svg width="100%" height="100%" viewBox="-5 -5 40 30"/>)", 40, 30},
        SizeCase{"onlywidth", R"(<svg width="80" viewBox="0 0 40 20"/>)", 80, 40},
        SizeCase{"prolog",
                 "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- width=\"1\" -->\n"
                 "<!DOCTYPE svg [ <!ENTITY a \"b\"> ]>\n<svg\n  height=\"10\"\n  width=\"20\">",
                 20, 10},
        SizeCase{"mm", R"(<svg width="25.4mm" height="1in"/>)", 96, 96}),
    [](const auto& info) { return std::string(info.param.label); });

struct BadCase {
  const char* label;
  const char* content;
  const char* reason;  // part of the message
};

class BadPicture : public SpriteFiles, public testing::WithParamInterface<BadCase> {};

TEST_P(BadPicture, GivesNullAndNamesTheFile) {
  const BadCase& c = GetParam();
  const std::string path = Write(std::string(c.label) + ".svg", c.content);
  // Capturing has to start before the load, since the loader reports the reason on stderr and
  // returns only null.
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadSprite(path), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SPRITE: " + path + ": "), std::string::npos) << log;
  EXPECT_NE(log.find(c.reason), std::string::npos) << log;
}

// Each entry fails for a different reason, and the reason text keeps one error from passing for
// another. The pngtruncated content is read as a C string and so ends at its first zero byte,
// leaving only the 8 signature bytes in the file. That file still has an .svg name, so the PNG is
// recognised by its content and not by its extension.
INSTANTIATE_TEST_SUITE_P(
    Sprite, BadPicture,
    testing::Values(BadCase{"garbage", "\x01\x02 not a picture", "not an SVG"},
                    BadCase{"empty", "", "empty file"},
                    BadCase{"html", "<html width=\"3\" height=\"3\"></html>", "not <svg>"},
                    BadCase{"nosize", "<svg><rect/></svg>", "neither width and height"},
                    BadCase{"badwidth", "<svg width=\"wide\" height=\"3\"/>", "width \"wide\""},
                    BadCase{"badviewbox", "<svg viewBox=\"0 0 ten 10\"/>", "malformed viewBox"},
                    BadCase{"zero", "<svg width=\"0\" height=\"10\"/>", "not positive"},
                    BadCase{"pngtruncated", "\x89PNG\r\n\x1a\n\0\0", "truncated PNG"}),
    [](const auto& info) { return std::string(info.param.label); });

// The work a picture costs is bounded when it is loaded: one path of many points, many
// polylines or many basic shapes count alike, and the check reads the text once, so a picture far
// over the limit is refused at once.
struct PointsCase {
  const char* label;
  std::string (*body)(std::size_t points);  // shapes making exactly `points` points
};

std::string OnePath(std::size_t points) {
  std::string d = "M0 0";
  for (std::size_t i = 1; i < points; ++i)
    d += (i % 2 ? "L" : "l") + std::to_string(i % 97) + "-.5";
  return "<path fill=\"#000\" d=\"" + d + "\"/>";
}

std::string Polylines(std::size_t points) {
  std::string body;
  for (std::size_t i = 0; i < points; i += 2) {
    body += i + 1 < points ? "<polyline points='1,2 3e1,4'/>" : "<svg:polygon points='5 6'/>";
  }
  return body;
}

std::string Rects(std::size_t points) {
  // Four points each; the rest as one path.
  std::string body;
  for (std::size_t i = 0; i + 4 <= points; i += 4) body += "<rect width=\"1\" height=\"1\"/>";
  return body + (points % 4 ? OnePath(points % 4) : "");
}

class PicturePoints : public SpriteFiles, public testing::WithParamInterface<PointsCase> {};

TEST_P(PicturePoints, AtTheLimitLoadsAndOneMoreIsRefused) {
  const PointsCase& c = GetParam();
  auto picture = [&](std::size_t points) {
    return Write(std::to_string(points) + ".svg",
                 "<svg width=\"50\" height=\"50\">" + c.body(points) + "</svg>");
  };
  EXPECT_NE(LoadSprite(picture(kMaxPicturePoints)), nullptr);
  const std::string over = picture(kMaxPicturePoints + 1);
  std::string error;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadSprite(over, 100, &error), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SPRITE: " + over + ": "), std::string::npos) << log;
  EXPECT_NE(error.find("has " + std::to_string(kMaxPicturePoints + 1) + " points"),
            std::string::npos)
      << error;
}

INSTANTIATE_TEST_SUITE_P(Sprite, PicturePoints,
                         testing::Values(PointsCase{"OnePath", OnePath},
                                         PointsCase{"Polylines", Polylines},
                                         PointsCase{"Rects", Rects}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SpriteFiles, AFolderOrANameNoFileCanHaveIsRefusedWithItsReason) {
  fs::create_directories(dir_ / "folder.svg");
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {(dir_ / "folder.svg").string(), "is a folder"},
      {(dir_ / (std::string(256, 'a') + ".svg")).string(), "longer than a file name"},
      {(dir_ / "coin.svg").string() + std::string(1, '\0') + "x", "NUL"},
  };
  for (const auto& c : cases) {
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadSprite(c.path, 100, &error), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(SpriteFiles, MissingFileGivesNull) {
  const std::string path = (dir_ / "absent.svg").string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadSprite(path), nullptr);
  // Compares the whole output, so a missing file must give exactly one line and nothing else.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "SPRITE: " + path + ": file not found\n");
}

// The length 29 is passed explicitly because the data holds zero bytes, at which a C string would
// end: 8 for the signature, 4 + 4 for length and type, 4 + 4 for the size and 5 more. The width
// bytes 01 2C make 256 + 44 = 300.
TEST_F(SpriteFiles, ReadsPngHeader) {
  // Signature, IHDR length and type, width 300 and height 2 (big-endian), then the rest.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0DIHDR\0\0\x01\x2C\0\0\0\x02\x08\x06\0\0\0", 29);
  const SpritePtr sprite = LoadSprite(Write("bar.png", png));
  ASSERT_NE(sprite, nullptr);
  EXPECT_FLOAT_EQ(sprite->pixelWidth, 300);
  EXPECT_FLOAT_EQ(sprite->pixelHeight, 2);
  EXPECT_FLOAT_EQ(sprite->width(), 3);  // 100 pixels per unit by default
}

// Comparing the pointers shows that the same description is shared and not merely an equal one. A
// "." in the path must not create a second entry, while another pixels-per-unit value must: 10 /
// 200 = 0.05 units.
TEST_F(SpriteFiles, CachesByPathAndPixelsPerUnit) {
  const std::string path = Write("box.svg", R"(<svg width="10" height="10"/>)");
  const SpritePtr first = LoadSprite(path);
  EXPECT_EQ(LoadSprite(path), first);
  EXPECT_EQ(LoadSprite((dir_ / "." / "box.svg").string()), first);
  const SpritePtr denser = LoadSprite(path, 200);
  ASSERT_NE(denser, nullptr);
  EXPECT_NE(denser, first);
  EXPECT_FLOAT_EQ(denser->width(), 0.05f);
}

TEST_F(SpriteFiles, RereadsAFileChangedOnDisk) {
  const std::string path = Write("grow.svg", R"(<svg width="10" height="10"/>)");
  const SpritePtr before = LoadSprite(path);
  ASSERT_NE(before, nullptr);
  Write("grow.svg", R"(<svg width="30" height="10"/>)");
  // Two writes in quick succession can carry the same timestamp, and both texts are equally long,
  // so the file size would not show the change either. Moving the time 5 s ahead makes the change
  // visible to the cache.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
  const SpritePtr after = LoadSprite(path);
  ASSERT_NE(after, nullptr);
  EXPECT_FLOAT_EQ(after->pixelWidth, 30);
  EXPECT_FLOAT_EQ(before->pixelWidth, 10);  // holders of the old description keep it
}

}  // namespace
}  // namespace engine
