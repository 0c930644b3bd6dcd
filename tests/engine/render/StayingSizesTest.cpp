// Which sizes of a picture get a picture of their own once frames are counted: a size that stays
// for two frames running does, a size a tween passes through (out and back, so each size is asked
// for in two frames apart, and some twice within a frame) is stretched from its bucket.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/SdlSession.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteSurfaces.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class StayingSizesTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    session_ = SdlSession::Open(false, error);
    ASSERT_NE(session_, nullptr) << error;
    dir_ = fs::temp_directory_path() / ("blockhop_staying_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    const fs::path path = dir_ / "button.svg";
    std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"32\">"
                        << "<rect width=\"64\" height=\"32\" fill=\"#33cc66\"/></svg>";
    sprite_ = LoadSprite(path.string());
    ASSERT_NE(sprite_, nullptr);
    // No disk cache: every exact picture is rasterised, so the listener sees each one.
    pictures_ = std::make_unique<SpriteSurfaces>(fs::path{});
    pictures_->SetFrame(640, 640);
    pictures_->SetMadeListener([this](const SpriteSurfaces::Made& m) { made_.push_back(m); });
  }
  void TearDown() override { fs::remove_all(dir_); }

  // One frame asking for the button at `width` (half as high), `asks` times.
  SpriteSurfaces::Picture Frame(int width, int asks = 1) {
    pictures_->NextFrame();
    SpriteSurfaces::Picture picture;
    for (int i = 0; i < asks; ++i)
      picture = pictures_->Find(*sprite_, static_cast<float>(width), static_cast<float>(width / 2),
                                false, false, {});
    return picture;
  }

  // Exact pictures made at `width`.
  int MadeAt(int width) const {
    int n = 0;
    for (const SpriteSurfaces::Made& m : made_) n += m.width == width && m.height == width / 2;
    return n;
  }

  std::unique_ptr<SdlSession> session_;
  fs::path dir_;
  SpritePtr sprite_;
  std::unique_ptr<SpriteSurfaces> pictures_;
  std::vector<SpriteSurfaces::Made> made_;
};

TEST_F(StayingSizesTest, SizesATweenPassesThroughAreStretchedFromTheirBucket) {
  ASSERT_TRUE(Frame(200).exact) << "a picture's first size is made exact at once";
  // Out and back twice, one pixel a frame; every other frame redraws two parts of the frame.
  for (int loop = 0; loop < 2; ++loop) {
    for (int step = 1; step <= 40; ++step) {
      const int width = step <= 20 ? 200 + step : 240 - step;
      const SpriteSurfaces::Picture picture = Frame(width, 1 + step % 2);
      if (width == 200) continue;
      EXPECT_FALSE(picture.exact) << "width " << width << ", loop " << loop;
      EXPECT_EQ(MadeAt(width), 0) << "width " << width << ", loop " << loop;
    }
  }
}

TEST_F(StayingSizesTest, ASizeThatStaysForTwoFramesGetsItsOwnPicture) {
  Frame(200);
  struct Case {
    int width;
    int frames;  // frames running it is asked for in
    int asks;    // asks in each of those frames
    bool exact;  // exact in the last of them
  };
  const Case cases[] = {
      {210, 1, 1, false}, {220, 1, 3, false}, {230, 2, 1, true}, {240, 3, 2, true}};
  for (const Case& c : cases) {
    SpriteSurfaces::Picture picture;
    for (int f = 0; f < c.frames; ++f) picture = Frame(c.width, c.asks);
    EXPECT_EQ(picture.exact, c.exact) << "width " << c.width;
    EXPECT_EQ(MadeAt(c.width), c.exact ? 1 : 0) << "width " << c.width << ": made once or never";
    Frame(205);  // something else in between
  }
  // A size asked for again after frames of other sizes has not stayed.
  Frame(210);
  EXPECT_FALSE(Frame(220).exact);
}

}  // namespace
}  // namespace engine
