// The game's hand-drawn art as the rasteriser sees it: each block skin fills its box with a
// pattern (not a flat fill, which is what a broken gradient or a shape the rasteriser skips
// leaves), no two skins share a colour, and the title pictures draw.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/BlockData.h"

namespace game {
namespace {

const std::string kAssets = BLOCKHOP_ASSET_DIR;

struct Look {
  double coverage = 0;         // share of the box drawn nearly opaque
  double r = 0, g = 0, b = 0;  // mean colour of the drawn pixels
  double spread = 0;           // standard deviation of their brightness
};

// Rasterises `path` at `width` x `height` and measures what it draws.
Look Measure(const std::string& path, int width, int height) {
  Look look;
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) {
    ADD_FAILURE() << path << ": cannot open";
    return look;
  }
  SDL_Surface* raw = IMG_LoadSizedSVG_RW(file, width, height);
  SDL_RWclose(file);
  if (!raw) {
    ADD_FAILURE() << path << ": " << IMG_GetError();
    return look;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  std::vector<double> brightness;
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const Uint32 p = row[x];
      if ((p >> 24) < 160) continue;
      const double r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      look.r += r;
      look.g += g;
      look.b += b;
      brightness.push_back(0.299 * r + 0.587 * g + 0.114 * b);
    }
  }
  const double n = static_cast<double>(brightness.size());
  look.coverage = n / (s->w * s->h);
  SDL_FreeSurface(s);
  if (n == 0) return look;
  look.r /= n;
  look.g /= n;
  look.b /= n;
  double mean = 0;
  for (double v : brightness) mean += v / n;
  for (double v : brightness) look.spread += (v - mean) * (v - mean) / n;
  look.spread = std::sqrt(look.spread);
  return look;
}

TEST(BlockSkinArt, EachSkinIsPatternedAndColouredUnlikeTheOthers) {
  const BlockData table = LoadBlockData(kAssets + "/data/blocks.json", kAssets);
  ASSERT_GE(table.Items.size(), 2u);
  std::vector<Look> looks;
  for (const BlockData::Item& item : table.Items) {
    // About the size a phone shows a block at.
    const Look look = Measure(item.img->path, 160, 80);
    EXPECT_GT(look.coverage, 0.9) << item.name.In(LangColumn::en) << " leaves its box partly empty";
    EXPECT_GT(look.spread, 20) << item.name.In(LangColumn::en) << " draws as a flat fill";
    looks.push_back(look);
  }
  for (size_t i = 0; i < looks.size(); ++i)
    for (size_t j = i + 1; j < looks.size(); ++j) {
      const double distance =
          std::hypot(looks[i].r - looks[j].r, looks[i].g - looks[j].g, looks[i].b - looks[j].b);
      EXPECT_GT(distance, 30) << table.Items[i].name.In(LangColumn::en) << " and "
                              << table.Items[j].name.In(LangColumn::en) << " look alike";
    }
}

TEST(TitleArt, EachTitlePictureDraws) {
  for (const char* name : {"title_en.svg", "title_ja.svg", "title_sky.svg"}) {
    const Look look = Measure(kAssets + "/sprites/ui/" + name, 300, 380);
    EXPECT_GT(look.coverage, 0.2) << name;
    EXPECT_GT(look.spread, 10) << name << " draws as a flat fill";
  }
}

}  // namespace
}  // namespace game
