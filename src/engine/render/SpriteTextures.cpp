// Rasterising sprite pictures into textures and keeping them while they are in use.
#include "engine/render/SpriteTextures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace engine {
namespace {

// Size buckets are quarter-octaves of scale: bucket b rasterises at 2^(b/4) times the picture's
// own pixel size.
constexpr int kStepsPerOctave = 4;
constexpr int kMinBucket = -6 * kStepsPerOctave;
// Bucket -24 gives 1/64 of the picture's own size and bucket 16 gives 16 times it.
constexpr int kMaxBucket = 4 * kStepsPerOctave;
constexpr int kMaxTextureSide = 4096;
constexpr int kNativeBucket = 1 << 30;  // bitmaps are used at their own size
// This and kNativeBucket lie far outside the clamped range of -24 to 16, so neither can equal a
// scale bucket in a key.
constexpr int kExactBucket = kNativeBucket + 1;
// A whole-pixel size asked for this often gets its own texture.
constexpr int kAsksForExact = 2;

bool IsSvg(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  // The lambda takes an unsigned char because tolower is undefined for negative values, which path
  // bytes above 127 could become.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == ".svg";
}

int BucketFor(const Sprite& sprite, float width, float height) {
  // The larger of the two ratios decides, so within the clamp neither side is rasterised smaller
  // than the box. A 100 x 100 picture in a 150 x 120 box has scale 1.5; log2 times 4 is about
  // 2.34, rounded up to bucket 3, which is about 168 pixels a side. Subtracting 1e-4 keeps an
  // exact step such as scale 2 in bucket 4 despite float error, and the floor of 1e-6 keeps log2
  // finite.
  const float scale = std::max(width / std::max(sprite.pixelWidth, 1.0f),
                               height / std::max(sprite.pixelHeight, 1.0f));
  const int bucket =
      static_cast<int>(std::ceil(std::log2(std::max(scale, 1e-6f)) * kStepsPerOctave - 1e-4f));
  return std::clamp(bucket, kMinBucket, kMaxBucket);
}

// Leaves `surface` to the caller, whether or not a texture comes back.
SDL_Texture* ToTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  }
  return texture;
}

void DestroyTextures(SpriteTextures::Textures& t) {
  if (t.picture) SDL_DestroyTexture(t.picture);
  // Clearing the handle makes a second call on the same entry do nothing.
  t = {};
}

// A copy of `surface` at exactly width x height (scaled smoothly when it is not) and mirrored
// as `flips` says; `surface` is freed.
SDL_Surface* ToExactSize(SDL_Surface* surface, int width, int height, int flips) {
  SDL_Surface* out = surface;
  // The stretch and the mirroring below both work on 32-bit pixels, so other formats are converted
  // first.
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    out = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (!out) return nullptr;
  }
  if (out->w != width || out->h != height) {
    SDL_Surface* scaled =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    // A failed stretch leaves `scaled` null, so the lines below free the source and return null by
    // the same path.
    if (scaled && SDL_SoftStretchLinear(out, nullptr, scaled, nullptr) != 0) {
      SDL_FreeSurface(scaled);
      scaled = nullptr;
    }
    SDL_FreeSurface(out);
    out = scaled;
    if (!out) return nullptr;
  }
  // Taken only now, since the steps above may have replaced `out`. The pitch is in bytes, hence
  // the row arithmetic on Uint8.
  auto* pixels = static_cast<Uint8*>(out->pixels);
  auto rowAt = [&](int y) { return reinterpret_cast<Uint32*>(pixels + y * out->pitch); };
  if (flips & 1) {
    for (int y = 0; y < out->h; ++y) std::reverse(rowAt(y), rowAt(y) + out->w);
  }
  if (flips & 2) {
    // Stops at half the height, or rows would be swapped back; with 5 rows, 0 and 4 then 1 and 3
    // trade places and row 2 stays.
    for (int y = 0; y < out->h / 2; ++y)
      std::swap_ranges(rowAt(y), rowAt(y) + out->w, rowAt(out->h - 1 - y));
  }
  return out;
}

}  // namespace

SpriteTextures::SpriteTextures(SDL_Renderer* renderer)
    : renderer_(renderer),
      entries_(kMaxEntries, DestroyTextures),
      asked_(4 * kMaxEntries, nullptr) {}

SpriteTextures::~SpriteTextures() = default;

SpriteTextures::Textures SpriteTextures::Find(const Sprite& sprite, float width, float height,
                                              bool flipX, bool flipY) {
  // Rasterise records each failing path, so a bad picture is neither retried nor logged again on
  // later calls.
  if (failed_.contains(sprite.path)) return {};
  // The renderer drops the fractions of a box's size.
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  const int flips = (flipX ? 1 : 0) | (flipY ? 2 : 0);
  if (w >= 1 && h >= 1 && w <= kMaxTextureSide && h <= kMaxTextureSide) {
    const Key exact{sprite.path, kExactBucket, w, h, flips};
    if (const Textures* kept = entries_.Find(exact)) return *kept;
    int* asked = asked_.Find(exact);
    if (!asked) asked = &asked_.Insert(exact, 0);
    // The first request counts 1 and falls through to the bucket texture; the second reaches 2 and
    // gets an exact one. A box that changes size every frame therefore doesn't fill the cache with
    // textures used once.
    if (++*asked >= kAsksForExact) {
      SDL_Texture* picture = Rasterise(sprite, kExactBucket, w, h, flips);
      if (!picture) return {};
      return entries_.Insert(exact, {picture, true});
    }
  }
  const int bucket = IsSvg(sprite.path) ? BucketFor(sprite, width, height) : kNativeBucket;
  // Size and flips are zero so that all boxes in a bucket share one texture. It is not mirrored,
  // and the false stored with it tells the caller so, where exact entries carry true.
  const Key key{sprite.path, bucket, 0, 0, 0};
  if (const Textures* kept = entries_.Find(key)) return *kept;
  SDL_Texture* picture = Rasterise(sprite, bucket, 0, 0, 0);
  if (!picture) return {};
  return entries_.Insert(key, {picture, false});
}

SDL_Texture* SpriteTextures::Rasterise(const Sprite& sprite, int bucket, int width, int height,
                                       int flips) {
  SDL_RWops* file = SDL_RWFromFile(sprite.path.c_str(), "rb");
  if (!file) {
    std::cerr << "SPRITE: " << sprite.path << ": cannot open: " << SDL_GetError() << "\n";
    failed_.insert(sprite.path);
    return nullptr;
  }
  SDL_Surface* surface = nullptr;
  if (!IsSvg(sprite.path)) {
    // The 1 makes SDL_image close the file itself; the SVG loader doesn't, so that branch closes
    // it explicitly.
    surface = IMG_Load_RW(file, 1);
  } else {
    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    if (bucket != kExactBucket) {
      const float scale = std::exp2(static_cast<float>(bucket) / kStepsPerOctave);
      w = std::max(1.0f, sprite.pixelWidth * scale);
      h = std::max(1.0f, sprite.pixelHeight * scale);
    }
    // One factor for both sides keeps the aspect: a 1000 x 500 picture at bucket 16 wants 16000 x
    // 8000 and is shrunk by 0.256 to 4096 x 2048.
    const float shrink = std::min(1.0f, kMaxTextureSide / std::max(w, h));
    surface = IMG_LoadSizedSVG_RW(file, std::max(1, static_cast<int>(std::lround(w * shrink))),
                                  std::max(1, static_cast<int>(std::lround(h * shrink))));
    SDL_RWclose(file);
  }
  // Frees or reuses the surface it is given, and may return null, which the check below reports
  // like a failed load.
  if (surface && bucket == kExactBucket) surface = ToExactSize(surface, width, height, flips);
  if (!surface) {
    std::cerr << "SPRITE: " << sprite.path << ": cannot rasterise: " << IMG_GetError() << "\n";
    failed_.insert(sprite.path);
    return nullptr;
  }
  SDL_Texture* texture = ToTexture(renderer_, surface);
  // The texture holds its own copy of the pixels, so the surface goes whether or not the upload
  // worked.
  SDL_FreeSurface(surface);
  if (!texture) {
    std::cerr << "SPRITE: " << sprite.path << ": cannot make a texture: " << SDL_GetError() << "\n";
    failed_.insert(sprite.path);
  }
  return texture;
}

}  // namespace engine
