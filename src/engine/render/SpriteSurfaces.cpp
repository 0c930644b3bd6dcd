// Rasterising sprite pictures into surfaces and keeping them while they are in use.
#include "engine/render/SpriteSurfaces.h"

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
constexpr int kNativeBucket = 1 << 30;  // bitmaps are used at their own size
constexpr int kExactBucket = kNativeBucket + 1;
// A whole-pixel size asked for this often (where frames are not counted) gets its own picture,
// and a tint at it its own copy.
constexpr int kAsksForExact = 2;
constexpr int kAsksForTint = 4;
// Exact pictures of at least this many pixels are kept on disk: reading them back is much
// quicker than rasterising.
constexpr int kDiskArea = SpriteSurfaces::kQuickArea;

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

size_t SurfaceBytes(const SDL_Surface* s) {
  return s ? static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h) : 0;
}

// A run-length encoded copy keeps its plain pixels too, and its runs take about as much again.
size_t PictureBytes(const SpriteSurfaces::Picture& p) {
  return SurfaceBytes(p.pixels) + 2 * SurfaceBytes(p.fast);
}

void Release(SpriteSurfaces::Picture& p) {
  if (p.pixels) SDL_FreeSurface(p.pixels);
  if (p.fast) SDL_FreeSurface(p.fast);
  p = {};
}

// How many of a picture's pixels are opaque, and how many translucent (neither clear nor opaque).
struct AlphaCounts {
  long opaque = 0;
  long translucent = 0;
};

AlphaCounts CountAlpha(const SDL_Surface* s) {
  AlphaCounts counts;
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      const Uint32 a = row[x] >> 24;
      counts.opaque += a == 0xff;
      counts.translucent += a != 0 && a != 0xff;
    }
  }
  return counts;
}

// `pixels` as a picture at its exact size, with a run-length encoded copy for plain blended
// copies; none for a picture mostly of translucent pixels (a cloud at 95 %), which SDL blends one
// by one and the painter's own loop blends faster.
SpriteSurfaces::Picture ExactPicture(SDL_Surface* pixels, std::uint64_t id) {
  const AlphaCounts alpha = CountAlpha(pixels);
  SDL_Surface* fast = nullptr;
  if (alpha.translucent <= alpha.opaque) {
    fast = SDL_DuplicateSurface(pixels);
    if (fast) {
      SDL_SetSurfaceBlendMode(fast, SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceRLE(fast, 1);
    }
  }
  const bool opaque = alpha.opaque == static_cast<long>(pixels->w) * pixels->h;
  return {pixels, fast, true, true, id, opaque};
}

// `src` with every pixel's colour and alpha multiplied by `tint`.
SDL_Surface* TintedCopy(SDL_Surface* src, PixelTint tint) {
  SDL_Surface* out = SDL_DuplicateSurface(src);
  if (!out) return nullptr;
  for (int y = 0; y < out->h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < out->w; ++x) {
      const Uint32 p = row[x];
      auto scale = [](Uint32 v, Uint32 by) { return (v * by + 127) / 255; };
      row[x] = scale(p >> 24, tint.a) << 24 | scale((p >> 16) & 0xff, tint.r) << 16 |
               scale((p >> 8) & 0xff, tint.g) << 8 | scale(p & 0xff, tint.b);
    }
  }
  return out;
}

// A copy of `surface` at exactly width x height (scaled smoothly when it is not) and mirrored
// as `flips` says; `surface` is freed.
SDL_Surface* ToExactSize(SDL_Surface* surface, int width, int height, int flips) {
  SDL_Surface* out = surface;
  if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
    out = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    if (!out) return nullptr;
  }
  if (out->w != width || out->h != height) {
    SDL_Surface* scaled =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (scaled && SDL_SoftStretchLinear(out, nullptr, scaled, nullptr) != 0) {
      SDL_FreeSurface(scaled);
      scaled = nullptr;
    }
    SDL_FreeSurface(out);
    out = scaled;
    if (!out) return nullptr;
  }
  MirrorPixels(out, (flips & 1) != 0, (flips & 2) != 0);
  return out;
}

}  // namespace

SpriteSurfaces::SpriteSurfaces(std::filesystem::path disk)
    : entries_(kMaxEntries, Release, PictureBytes, kMinPictureBytes),
      tinted_(kMaxTinted, Release, PictureBytes, kMinPictureBytes / 4),
      asked_(4 * (kMaxEntries + kMaxTinted), nullptr),
      disk_(std::move(disk)) {}

SpriteSurfaces::~SpriteSurfaces() = default;

size_t SpriteSurfaces::PictureBudget(int width, int height) {
  const size_t frameBytes = static_cast<size_t>(std::max(1, width)) *
                            static_cast<size_t>(std::max(1, height)) * sizeof(Uint32);
  return std::clamp(kFramesOfPictures * frameBytes, kMinPictureBytes, kMaxPictureBytes);
}

void SpriteSurfaces::SetFrame(int width, int height) {
  const int side = std::max(1, std::max(width, height));
  maxSide_ = std::min(kMaxTextureSide, kFrameSidesPerPicture * side);
  const size_t budget = PictureBudget(width, height);
  entries_.SetMaxWeight(budget);
  tinted_.SetMaxWeight(budget / 4);
}

SpriteSurfaces::Path& SpriteSurfaces::PathOf(const Sprite& sprite) {
  auto known = byAddress_.find(&sprite);
  if (known != byAddress_.end() && known->second.first == sprite.path) return *known->second.second;
  auto [at, added] = paths_.try_emplace(sprite.path);
  if (added) at->second.id = static_cast<int>(paths_.size());
  byAddress_[&sprite] = {sprite.path, &at->second};
  return at->second;
}

void SpriteSurfaces::SetMadeListener(std::function<void(const Made&)> listener) {
  madeListener_ = std::move(listener);
}

void SpriteSurfaces::Tell(const std::string& path, const SDL_Surface* pixels,
                          Made::From from) const {
  if (madeListener_ && pixels) madeListener_({path, pixels->w, pixels->h, from});
}

void SpriteSurfaces::NextFrame() {
  ++frame_;
  lastWorkingSet_ = workingSet_;
  workingSet_ = 0;
}

const SpriteSurfaces::Picture& SpriteSurfaces::Drawn(Picture& picture) {
  if (picture.drawnIn != frame_ + 1) {
    picture.drawnIn = frame_ + 1;
    workingSet_ += PictureBytes(picture);
  }
  return picture;
}

bool SpriteSurfaces::AskedEnough(const Key& key, int times) {
  Asked* asked = asked_.Find(key);
  if (!asked) asked = &asked_.Insert(key, {0, frame_});
  return ++asked->times >= times;
}

bool SpriteSurfaces::Stays(const Key& key) {
  if (frame_ == 0) return AskedEnough(key, kAsksForExact);
  Asked* asked = asked_.Find(key);
  if (!asked) {
    asked_.Insert(key, {1, frame_});
    return false;
  }
  // A frame may draw a sprite more than once (once per part of the frame redrawn).
  const bool stays = asked->frame + 1 == frame_;
  asked->frame = frame_;
  return stays;
}

void SpriteSurfaces::Prepare(const Sprite& sprite, float width, float height, bool flipX,
                             bool flipY) {
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  if (failed_.contains(sprite.path) || w < 1 || h < 1 || w > maxSide_ || h > maxSide_) return;
  const int flips = (flipX ? 1 : 0) | (flipY ? 2 : 0);
  // Not counted as asked: the picture's first drawing at another size is still made exact.
  const Key plainKey{PathOf(sprite).id, kExactBucket, w, h, flips, 0xffffffffu};
  if (entries_.Find(plainKey)) return;
  if (SDL_Surface* pixels = Rasterise(sprite, kExactBucket, w, h, flips))
    entries_.Insert(plainKey, ExactPicture(pixels, ++lastId_));
}

SpriteSurfaces::Picture SpriteSurfaces::Find(const Sprite& sprite, float width, float height,
                                             bool flipX, bool flipY, PixelTint tint) {
  if (failed_.contains(sprite.path)) return {};
  // The fractions of a box's size are dropped, as the frame's pixels are whole.
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  const int flips = (flipX ? 1 : 0) | (flipY ? 2 : 0);
  constexpr Uint32 kPlain = 0xffffffffu;
  if (w >= 1 && h >= 1 && w <= maxSide_ && h <= maxSide_) {
    Path& path = PathOf(sprite);
    const Key plainKey{path.id, kExactBucket, w, h, flips, kPlain};
    Picture* plain = entries_.Find(plainKey);
    const bool first = !path.seen;
    path.seen = true;
    if (!plain && (Stays(plainKey) || first)) {
      SDL_Surface* pixels = Rasterise(sprite, kExactBucket, w, h, flips);
      if (!pixels) return {};
      plain = &entries_.Insert(plainKey, ExactPicture(pixels, ++lastId_));
    }
    if (plain) {
      Drawn(*plain);
      if (tint.Packed() == kPlain) return *plain;
      const Key tintedKey{path.id, kExactBucket, w, h, flips, tint.Packed()};
      if (Picture* tinted = tinted_.Find(tintedKey)) return Drawn(*tinted);
      if (AskedEnough(tintedKey, kAsksForTint)) {
        if (SDL_Surface* pixels = TintedCopy(plain->pixels, tint)) {
          Tell(sprite.path, pixels, Made::From::Tint);
          return Drawn(tinted_.Insert(tintedKey, ExactPicture(pixels, ++lastId_)));
        }
      }
      Picture untinted = *plain;
      untinted.tinted = false;
      untinted.opaque = false;
      return untinted;
    }
  }
  const int bucket = IsSvg(sprite.path) ? BucketFor(sprite, width, height) : kNativeBucket;
  const Key key{PathOf(sprite).id, bucket, 0, 0, 0, kPlain};
  if (Picture* kept = entries_.Find(key)) return Drawn(*kept);
  SDL_Surface* pixels = Rasterise(sprite, bucket, 0, 0, 0);
  if (!pixels) return {};
  return Drawn(entries_.Insert(key, {pixels, nullptr, false, false, 0}));
}

SDL_Surface* SpriteSurfaces::Rasterise(const Sprite& sprite, int bucket, int width, int height,
                                       int flips) {
  const bool kept = bucket == kExactBucket && IsSvg(sprite.path) && width * height >= kDiskArea;
  if (kept) {
    if (SDL_Surface* stored = disk_.Load(sprite.path, width, height, flips)) {
      Tell(sprite.path, stored, Made::From::Disk);
      return stored;
    }
  }
  SDL_RWops* file = SDL_RWFromFile(sprite.path.c_str(), "rb");
  if (!file) {
    std::cerr << "SPRITE: " << sprite.path << ": cannot open: " << SDL_GetError() << "\n";
    failed_.insert(sprite.path);
    return nullptr;
  }
  SDL_Surface* surface = nullptr;
  if (!IsSvg(sprite.path)) {
    surface = IMG_Load_RW(file, 1);
  } else {
    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    if (bucket != kExactBucket) {
      const float scale = std::exp2(static_cast<float>(bucket) / kStepsPerOctave);
      w = std::max(1.0f, sprite.pixelWidth * scale);
      h = std::max(1.0f, sprite.pixelHeight * scale);
    }
    const float shrink = std::min(1.0f, static_cast<float>(maxSide_) / std::max(w, h));
    surface = IMG_LoadSizedSVG_RW(file, std::max(1, static_cast<int>(std::lround(w * shrink))),
                                  std::max(1, static_cast<int>(std::lround(h * shrink))));
    SDL_RWclose(file);
  }
  if (surface && bucket == kExactBucket) {
    surface = ToExactSize(surface, width, height, flips);
  } else if (surface) {
    // A bitmap is decoded at its own size, then kept no larger than the frame allows.
    const int side = std::max(surface->w, surface->h);
    const float shrink = std::min(1.0f, static_cast<float>(maxSide_) / static_cast<float>(side));
    surface = ToExactSize(surface, std::max(1, static_cast<int>(std::lround(surface->w * shrink))),
                          std::max(1, static_cast<int>(std::lround(surface->h * shrink))), 0);
  }
  if (!surface) {
    std::cerr << "SPRITE: " << sprite.path << ": cannot rasterise: " << IMG_GetError() << "\n";
    failed_.insert(sprite.path);
    return nullptr;
  }
  Tell(sprite.path, surface, Made::From::File);
  if (kept) disk_.Store(sprite.path, flips, surface);
  return surface;
}

}  // namespace engine
