// Rasterised pictures kept between runs: read back exactly, and only for the same picture file,
// size and mirroring.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/render/PictureCache.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Checks that a stored picture is found again by another PictureCache object on the same
// directory, and that another size, mirroring or file content makes the lookup miss. SetUp gives
// the test a fresh directory named after the process id, holding a small SVG whose path is passed
// to both Store and Load; the cache works in a subdirectory of it. Tests make a surface with
// Pattern, store it, then load and compare.
class PictureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("blockhop_pictures_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    svg_ = (dir_ / "box.svg").string();
    fs::create_directories(dir_);
    std::ofstream(svg_) << R"(<svg width="4" height="2"><rect width="4" height="2"/></svg>)";
  }
  void TearDown() override { fs::remove_all(dir_); }

  static SDL_Surface* Pattern(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // The 5 x 3 picture gets a different value in each pixel, from 0 up to 4 * 40 + 2 = 162 below
    // the alpha, so swapped rows or columns would show.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
            0x80000000u | static_cast<Uint32>(x * 40 + y);
    return s;
  }

  fs::path dir_;
  std::string svg_;
};

TEST_F(PictureCacheTest, AStoredPictureComesBackOnlyForTheSameFileSizeAndMirroring) {
  PictureCache cache(dir_ / "cache");
  SDL_Surface* made = Pattern(5, 3);
  EXPECT_EQ(cache.Load(svg_, 5, 3, 0), nullptr);
  cache.Store(svg_, 1, made);
  SDL_Surface* back = PictureCache(dir_ / "cache").Load(svg_, 5, 3, 1);  // a later run
  ASSERT_NE(back, nullptr);
  // Compared row by row, since the two surfaces may differ in pitch.
  for (int y = 0; y < 3; ++y)
    EXPECT_EQ(std::memcmp(static_cast<Uint8*>(back->pixels) + y * back->pitch,
                          static_cast<Uint8*>(made->pixels) + y * made->pitch, 5 * 4),
              0);
  SDL_FreeSurface(back);
  EXPECT_EQ(cache.Load(svg_, 5, 3, 0), nullptr);  // other mirroring
  EXPECT_EQ(cache.Load(svg_, 5, 4, 1), nullptr);  // other size
  std::ofstream(svg_, std::ios::app) << "<!-- changed -->";
  EXPECT_EQ(PictureCache(dir_ / "cache").Load(svg_, 5, 3, 1), nullptr);  // other contents
  EXPECT_EQ(PictureCache({}).Load(svg_, 5, 3, 1), nullptr);              // no cache at all
  SDL_FreeSurface(made);
}

TEST_F(PictureCacheTest, ADamagedFileIsNotUsed) {
  SDL_Surface* made = Pattern(5, 3);
  PictureCache(dir_ / "cache").Store(svg_, 0, made);
  for (const auto& entry : fs::directory_iterator(dir_ / "cache")) {
    std::fstream f(entry.path(), std::ios::in | std::ios::out | std::ios::binary);
    // Opening for both reading and writing keeps the file's length, so just the byte at offset 45
    // is replaced.
    f.seekp(45);
    f.put('\x7f');
  }
  EXPECT_EQ(PictureCache(dir_ / "cache").Load(svg_, 5, 3, 0), nullptr);
  SDL_FreeSurface(made);
}

}  // namespace
}  // namespace engine
