// Pixel statistics of two screenshots and the picture of their difference.
#include "ImageDiff.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace imagediff {

bool Stats::Within(const Tolerance& tolerance) const {
  return sameSize && offShare <= tolerance.offShare && meanChannel <= tolerance.meanChannel;
}

std::string Stats::Describe(const Tolerance& tolerance) const {
  char text[160];
  if (!sameSize) {
    std::snprintf(text, sizeof text, "sizes differ");
  } else {
    std::snprintf(text, sizeof text, "max %d, mean %.3f, off %.3f %% (%ld px) beyond %d",
                  maxChannel, meanChannel, offShare * 100, offPixels, tolerance.channel);
  }
  return text;
}

Image Load(const std::string& path, std::string& error) {
  Image image;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    error = path + ": " + IMG_GetError();
    return image;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    error = path + ": " + SDL_GetError();
    return image;
  }
  image.width = rgba->w;
  image.height = rgba->h;
  image.rgba.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
  const auto* rows = static_cast<const std::uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(image.At(0, y), rows + static_cast<std::size_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  SDL_FreeSurface(rgba);
  return image;
}

bool Save(const Image& image, const std::string& path) {
  if (!image.IsValid()) return false;
  // SDL only reads the pixels, the cast is for its C signature.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  const bool saved = surface && IMG_SavePNG(surface, path.c_str()) == 0;
  if (surface) SDL_FreeSurface(surface);
  return saved;
}

Stats Compare(const Image& expected, const Image& actual, const Tolerance& tolerance) {
  Stats stats;
  stats.width = actual.width;
  stats.height = actual.height;
  stats.sameSize =
      expected.IsValid() && expected.width == actual.width && expected.height == actual.height;
  if (!stats.sameSize) return stats;
  long long sum = 0;
  for (std::size_t p = 0; p < expected.rgba.size(); p += 4) {
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(expected.rgba[p + c] - actual.rgba[p + c]);
      sum += d;
      worst = std::max(worst, d);
    }
    stats.maxChannel = std::max(stats.maxChannel, worst);
    stats.offPixels += worst > tolerance.channel;
  }
  const double pixels = static_cast<double>(expected.width) * expected.height;
  stats.meanChannel = static_cast<double>(sum) / (pixels * 3);
  stats.offShare = static_cast<double>(stats.offPixels) / pixels;
  return stats;
}

Image Difference(const Image& expected, const Image& actual, const Tolerance& tolerance) {
  Image diff;
  if (!expected.IsValid() || expected.width != actual.width || expected.height != actual.height)
    return diff;
  diff = expected;
  for (std::size_t p = 0; p < expected.rgba.size(); p += 4) {
    int worst = 0;
    int grey = 0;
    for (int c = 0; c < 3; ++c) {
      worst = std::max(worst, std::abs(expected.rgba[p + c] - actual.rgba[p + c]));
      grey += expected.rgba[p + c];
    }
    const auto dim = static_cast<std::uint8_t>(grey / 3 / 4);
    std::uint8_t* out = &diff.rgba[p];
    out[0] = out[1] = out[2] = dim;
    if (worst > tolerance.channel) {
      out[0] = static_cast<std::uint8_t>(std::min(255, 128 + worst));
      out[1] = out[2] = 0;
    } else if (worst > 0) {
      out[2] = static_cast<std::uint8_t>(std::min(255, 96 + worst * 16));
    }
    out[3] = 255;
  }
  return diff;
}

}  // namespace imagediff
