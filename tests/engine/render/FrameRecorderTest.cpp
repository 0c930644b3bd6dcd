// Frames drawn only where they changed: the rectangles redrawn, and pixels the same as a frame
// drawn whole.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/SdlRenderTarget.h"

namespace engine {
namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

SurfacePtr Frame() {
  return {SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface};
}

bool SamePixels(const SDL_Surface* a, const SDL_Surface* b) {
  for (int y = 0; y < a->h; ++y) {
    if (std::memcmp(static_cast<const Uint8*>(a->pixels) + y * a->pitch,
                    static_cast<const Uint8*>(b->pixels) + y * b->pitch, a->w * 4) != 0)
      return false;
  }
  return true;
}

using Scene = std::function<void(Painter&)>;

// Two boxes, the second at `x`, over a sky.
Scene Boxes(float x) {
  return [x](Painter& p) {
    p.FillRect({4, 4, 10, 10}, Color{1, 0, 0, 1});
    p.FillRect({x, 20, 8, 8}, Color{0, 0, 1, 0.5f});
  };
}

const std::vector<SDL_Rect>& Draw(SdlRenderTarget& target, const Scene& scene) {
  target.Clear(Color::Hex(0x87ceeb));
  scene(target.painter());
  return target.Finish();
}

TEST(FrameRecorderTest, OnlyWhatChangedIsDrawnAndTheFrameIsAsIfDrawnWhole) {
  SurfacePtr surface = Frame();
  SdlRenderTarget target(surface.get());
  ASSERT_EQ(Draw(target, Boxes(30)).size(), 1u);  // the first frame is drawn whole
  EXPECT_TRUE(Draw(target, Boxes(30)).empty());
  EXPECT_TRUE(Draw(target, Boxes(30.6f)).empty());  // the same whole pixels
  const std::vector<SDL_Rect> moved = Draw(target, Boxes(40));
  ASSERT_EQ(moved.size(), 1u);
  // The old and the new place of the moved box, not the box that stayed.
  EXPECT_LE(moved[0].x, 30);
  EXPECT_GE(moved[0].x + moved[0].w, 48);
  EXPECT_GE(moved[0].y, 14);
  SurfacePtr whole = Frame();
  SdlRenderTarget fresh(whole.get());
  Draw(fresh, Boxes(40));
  EXPECT_TRUE(SamePixels(surface.get(), whole.get()));
}

TEST(FrameRecorderTest, ACallGoneRedrawsWhereItWasAndAnotherClearTheWholeFrame) {
  SurfacePtr surface = Frame();
  SdlRenderTarget target(surface.get());
  Draw(target, Boxes(30));
  const auto one = [](Painter& p) { p.FillRect({4, 4, 10, 10}, Color{1, 0, 0, 1}); };
  const std::vector<SDL_Rect> gone = Draw(target, one);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_LE(gone[0].x, 30);
  EXPECT_LE(gone[0].w, 12);  // the box that went, not the one that stayed
  SurfacePtr whole = Frame();
  SdlRenderTarget fresh(whole.get());
  Draw(fresh, one);
  EXPECT_TRUE(SamePixels(surface.get(), whole.get()));
  target.Clear(Color::Black());
  one(target.painter());
  const SDL_Rect all{0, 0, 64, 48};
  ASSERT_EQ(target.Finish().size(), 1u);
  EXPECT_TRUE(SDL_RectEquals(&target.Finish().front(), &all));  // finished once: the same again
}

// A tower of boxes under a score box that stays: the tower lifted by whole rows is followed by
// moving the frame's pixels, and only the uncovered rows and the score box are drawn again.
TEST(FrameRecorderTest, AWorldMovedByWholeRowsIsMovedNotDrawnAgain) {
  auto tower = [](float lift) {
    return [lift](Painter& p) {
      for (int i = 0; i < 8; ++i)
        p.FillRect({2, 42 - 6.0f * i + lift, 60, 6}, Color{0.1f * i, 0.5f, 0, 1});
      p.FillRect({2, 2, 12, 5}, Color{1, 1, 1, 0.5f});
    };
  };
  SurfacePtr surface = Frame();
  SdlPainter painter(surface.get());
  FrameRecorder before(painter);
  FrameRecorder after(painter);
  before.Begin(Color::Black());
  tower(0)(before);
  before.Replay({0, 0, 64, 48});  // drawn: its pixels are on the frame
  after.Begin(Color::Black());
  tower(3.2f)(after);
  const FrameRecorder::Changes changes = after.ChangesSince(before);
  EXPECT_EQ(changes.scrollY, 3);
  long area = 0;
  for (const SDL_Rect& r : changes.rects) area += static_cast<long>(r.w) * r.h;
  EXPECT_LT(area, 64 * 48 / 4);

  // Drawn through a target, frame after frame, the pixels are those of a frame drawn whole.
  SdlRenderTarget target(surface.get());
  for (float lift : {0.0f, 3.2f, 7.0f, 2.5f}) Draw(target, tower(lift));
  SurfacePtr whole = Frame();
  SdlRenderTarget fresh(whole.get());
  Draw(fresh, tower(2.5f));
  EXPECT_TRUE(SamePixels(surface.get(), whole.get()));
}

// A box alone in the sky that drifted by whole pixels has its pixels moved; one that drifted
// over another is drawn again. Either way the frame is the one drawn whole.
TEST(FrameRecorderTest, APictureAloneThatMovedIsMovedNotDrawnAgain) {
  auto sky = [](float x, float y) {
    return [x, y](Painter& p) {
      p.FillRect({40, 30, 12, 10}, Color{0, 0, 1, 1});
      p.FillRect({x, y, 14, 9}, Color{1, 1, 1, 0.8f});
    };
  };
  SurfacePtr surface = Frame();
  SdlPainter painter(surface.get());
  FrameRecorder before(painter);
  FrameRecorder after(painter);
  before.Begin(Color::Black());
  sky(6, 6)(before);
  before.Replay({0, 0, 64, 48});  // drawn: its pixels are on the frame
  after.Begin(Color::Black());
  sky(8.3f, 5)(after);
  const FrameRecorder::Changes alone = after.ChangesSince(before);
  ASSERT_EQ(alone.moves.size(), 1u);
  EXPECT_EQ(alone.moves[0].dx, 2);
  EXPECT_EQ(alone.moves[0].dy, -1);
  after.Begin(Color::Black());
  sky(30, 25)(after);  // over the blue box
  EXPECT_TRUE(after.ChangesSince(before).moves.empty());

  SdlRenderTarget target(surface.get());
  for (const auto& [x, y] :
       {std::pair{6.0f, 6.0f}, {8.3f, 5.0f}, {7.0f, 9.5f}, {30.0f, 25.0f}, {20.0f, 6.0f}})
    Draw(target, sky(x, y));
  SurfacePtr whole = Frame();
  SdlRenderTarget fresh(whole.get());
  Draw(fresh, sky(20, 6));
  EXPECT_TRUE(SamePixels(surface.get(), whole.get()));
}

}  // namespace
}  // namespace engine
