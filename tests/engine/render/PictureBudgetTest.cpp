// The picture and text caches held to their bytes: a long run that passes through many sizes of
// a picture, or many numbers of a label, keeps no more than the budget, and what is drawn on
// every frame meanwhile stays (it is never made again).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/render/SdlSession.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteSurfaces.h"
#include "engine/render/TextSurfaces.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class PictureBudgetTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    session_ = SdlSession::Open(false, error);
    ASSERT_NE(session_, nullptr) << error;
    dir_ = fs::temp_directory_path() / ("blockhop_budget_" + std::to_string(getpid()));
    fs::create_directories(dir_ / "pictures");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // An opaque picture (so each exact size also gets its run-length encoded copy).
  SpritePtr Square(const std::string& name, const char* colour) {
    const fs::path path = dir_ / (name + ".svg");
    std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                        << "<rect width=\"64\" height=\"64\" fill=\"" << colour << "\"/></svg>";
    return LoadSprite(path.string());
  }

  std::unique_ptr<SdlSession> session_;
  fs::path dir_;
};

TEST_F(PictureBudgetTest, SizesPassedThroughGoWhileThePictureOfEveryFrameStays) {
  const SpritePtr passing = Square("passing", "#3366cc");
  const SpritePtr steady = Square("steady", "#cc3333");
  ASSERT_NE(passing, nullptr);
  ASSERT_NE(steady, nullptr);
  SpriteSurfaces pictures(dir_ / "pictures");
  pictures.SetFrame(64, 64);  // pictures up to 128 pixels a side
  const size_t budget = SpriteSurfaces::kMinPictureBytes;
  const SpriteSurfaces::Picture first = pictures.Find(*steady, 100, 100, false, false, {});
  ASSERT_TRUE(first.exact);
  // Each frame: the steady picture, and the passing one at a size of its own, asked twice (as a
  // frame's recording and its redraw do) so that it is kept. Its pixels alone, 300 sizes of
  // about 110 x 110, would hold far more than the budget.
  size_t most = 0;
  for (int i = 0; i < 300; ++i) {
    const float w = static_cast<float>(100 + i % 28);
    const float h = static_cast<float>(100 + i / 28);
    const SpriteSurfaces::Picture still = pictures.Find(*steady, 100, 100, false, false, {});
    ASSERT_EQ(still.id, first.id) << "the steady picture was made again at frame " << i;
    pictures.Find(*passing, w, h, false, false, {});
    const SpriteSurfaces::Picture kept = pictures.Find(*passing, w, h, false, false, {});
    ASSERT_TRUE(kept.exact);
    most = std::max(most, pictures.bytes());
  }
  EXPECT_LE(most, budget);
  EXPECT_GT(most, budget / 2) << "the run should have filled the budget";
}

TEST_F(PictureBudgetTest, TheBudgetGrowsWithTheFrame) {
  const SpritePtr passing = Square("passing", "#3366cc");
  ASSERT_NE(passing, nullptr);
  SpriteSurfaces pictures(dir_ / "pictures");
  // A frame so large that its share of pictures is above the least budget.
  const int side = 2048;
  pictures.SetFrame(side, side);
  const size_t budget =
      SpriteSurfaces::kFramesOfPictures * static_cast<size_t>(side) * side * sizeof(Uint32);
  ASSERT_GT(budget, SpriteSurfaces::kMinPictureBytes);
  size_t held = 0;
  for (int i = 0; i < 40 && held <= SpriteSurfaces::kMinPictureBytes; ++i) {
    const float s = static_cast<float>(1000 + i);
    pictures.Find(*passing, s, s, false, false, {});
    pictures.Find(*passing, s, s, false, false, {});
    held = pictures.bytes();
  }
  EXPECT_GT(held, SpriteSurfaces::kMinPictureBytes) << "a large frame keeps more";
  EXPECT_LE(held, budget);
}

TEST(PictureBudgetRuleTest, FramesWorthBetweenTheLeastAndTheMost) {
  const size_t frames640 = SpriteSurfaces::kFramesOfPictures * 640 * 1136 * sizeof(Uint32);
  const struct {
    int width;
    int height;
    size_t budget;
  } cases[] = {
      {1, 1, SpriteSurfaces::kMinPictureBytes},
      {320, 568, SpriteSurfaces::kMinPictureBytes},
      {640, 1136, frames640},  // the size frames are compared at: twelve of them
      {1170, 2532, SpriteSurfaces::kMaxPictureBytes},
      {4096, 4096, SpriteSurfaces::kMaxPictureBytes},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpriteSurfaces::PictureBudget(c.width, c.height), c.budget)
        << c.width << "x" << c.height;
  }
}

TEST_F(PictureBudgetTest, PassingNumbersOfALabelStayWithinTheTextBudget) {
  TextSurfaces texts;
  TextStyle style;
  style.pixelSize = 200;
  style.outlineWidth = 0.05f;
  const TextSurfaces::Ink title = texts.Find("BLOCKHOP", style, 0);
  ASSERT_NE(title.pixels, nullptr);
  size_t most = 0;
  for (int score = 1000; score < 1060; ++score) {
    const TextSurfaces::Ink still = texts.Find("BLOCKHOP", style, 0);
    ASSERT_EQ(still.pixels, title.pixels) << "the steady label was made again at " << score;
    ASSERT_NE(texts.Find(std::to_string(score), style, 0).pixels, nullptr);
    most = std::max(most, texts.bytes());
  }
  EXPECT_LE(most, TextSurfaces::kMaxBytes);
  EXPECT_GT(most, TextSurfaces::kMaxBytes / 2) << "the run should have filled the budget";
}

}  // namespace
}  // namespace engine
