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
constexpr int kMaxBucket = 4 * kStepsPerOctave;
constexpr int kMaxTextureSide = 4096;
constexpr int kNativeBucket = 1 << 30;  // bitmaps are used at their own size

bool IsSvg(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == ".svg";
}

int BucketFor(const Sprite& sprite, float width, float height) {
  const float scale = std::max(width / std::max(sprite.pixelWidth, 1.0f),
                               height / std::max(sprite.pixelHeight, 1.0f));
  const int bucket =
      static_cast<int>(std::ceil(std::log2(std::max(scale, 1e-6f)) * kStepsPerOctave - 1e-4f));
  return std::clamp(bucket, kMinBucket, kMaxBucket);
}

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
  t = {};
}

}  // namespace

SpriteTextures::SpriteTextures(SDL_Renderer* renderer)
    : renderer_(renderer), entries_(kMaxEntries, DestroyTextures) {}

SpriteTextures::~SpriteTextures() = default;

SpriteTextures::Textures SpriteTextures::Find(const Sprite& sprite, float width, float height) {
  if (failed_.contains(sprite.path)) return {};
  const int bucket = IsSvg(sprite.path) ? BucketFor(sprite, width, height) : kNativeBucket;
  const Key key{sprite.path, bucket};
  if (const Textures* kept = entries_.Find(key)) return *kept;
  Textures made;
  if (!Rasterise(sprite, bucket, made)) {
    failed_.insert(sprite.path);
    return {};
  }
  return entries_.Insert(key, made);
}

bool SpriteTextures::Rasterise(const Sprite& sprite, int bucket, Textures& out) {
  SDL_RWops* file = SDL_RWFromFile(sprite.path.c_str(), "rb");
  if (!file) {
    std::cerr << "SPRITE: " << sprite.path << ": cannot open: " << SDL_GetError() << "\n";
    return false;
  }
  SDL_Surface* surface = nullptr;
  if (bucket == kNativeBucket) {
    surface = IMG_Load_RW(file, 1);
  } else {
    const float scale = std::exp2(static_cast<float>(bucket) / kStepsPerOctave);
    float w = std::max(1.0f, sprite.pixelWidth * scale);
    float h = std::max(1.0f, sprite.pixelHeight * scale);
    const float shrink = std::min(1.0f, kMaxTextureSide / std::max(w, h));
    surface = IMG_LoadSizedSVG_RW(file, std::max(1, static_cast<int>(std::lround(w * shrink))),
                                  std::max(1, static_cast<int>(std::lround(h * shrink))));
    SDL_RWclose(file);
  }
  if (!surface) {
    std::cerr << "SPRITE: " << sprite.path << ": cannot rasterise: " << IMG_GetError() << "\n";
    return false;
  }
  out.picture = ToTexture(renderer_, surface);
  SDL_FreeSurface(surface);
  if (!out.picture) {
    std::cerr << "SPRITE: " << sprite.path << ": cannot make a texture: " << SDL_GetError() << "\n";
    return false;
  }
  return true;
}

}  // namespace engine
