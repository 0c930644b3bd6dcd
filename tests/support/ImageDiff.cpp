// Pixel statistics of two screenshots and the picture of their difference, for the golden-image
// test and the imgdiff tool.
#include "ImageDiff.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace imagediff {
namespace {

// Measures how two screenshots differ and draws the difference, telling a real change from an edge
// that merely moved by a fraction of a pixel. Load brings a picture into tightly packed RGBA.
// Compare and Difference both take each pixel's worst channel first and run the costlier
// neighbourhood check only beyond the tolerance, so they agree on which pixels are outliers.
// Compare then looks for blobs in a second pass and turns its counts into shares, which
// Stats::Within holds against the limits.
int WorstChannel(const Image& a, const Image& b, std::size_t p) {
  int worst = 0;
  // `p` is the byte offset of the pixel's red channel, not a pixel index; stopping at three
  // channels leaves alpha out.
  for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a.rgba[p + c] - b.rgba[p + c]));
  return worst;
}

// Whether a channel of `image` at (x, y) lies beyond `tolerance` outside the range that the 3x3
// neighbourhood of (x, y) spans in `other` (clipped at the borders).
bool OutsideNeighbourhood(const Image& image, const Image& other, int x, int y, int tolerance) {
  const std::uint8_t* v = image.At(x, y);
  for (int c = 0; c < 3; ++c) {
    // The range starts inverted, so the first neighbour read sets both ends.
    int lo = 255, hi = 0;
    for (int ny = std::max(0, y - 1); ny <= std::min(other.height - 1, y + 1); ++ny) {
      for (int nx = std::max(0, x - 1); nx <= std::min(other.width - 1, x + 1); ++nx) {
        lo = std::min<int>(lo, other.At(nx, ny)[c]);
        hi = std::max<int>(hi, other.At(nx, ny)[c]);
      }
    }
    // One channel is enough. With a range of 100 to 140 and a tolerance of 8, values 92 to 148
    // pass and 149 does not.
    if (v[c] < lo - tolerance || v[c] > hi + tolerance) return true;
  }
  return false;
}

// An off pixel that neither picture's neighbourhood explains in the other: something was added
// to one of them or taken away, not merely drawn a fraction of a pixel elsewhere.
bool IsOutlier(const Image& expected, const Image& actual, int x, int y, int tolerance) {
  // Both directions are needed. A white dot on black missing from `actual` leaves black there,
  // which lies within the 0 to 255 its neighbourhood spans in `expected`; only the second check,
  // white against an all-black neighbourhood, finds it.
  return OutsideNeighbourhood(actual, expected, x, y, tolerance) ||
         OutsideNeighbourhood(expected, actual, x, y, tolerance);
}

}  // namespace

std::string Tolerance::Describe() const {
  char text[96];
  std::snprintf(text, sizeof text, "outliers <= %.3f %%, blobs <= %.3f %%, mean <= %.2f",
                outlierShare * 100, blobShare * 100, meanChannel);
  return text;
}

// The size check must stay: for differing sizes Compare returns with all shares at 0, which would
// pass every limit. The limits are inclusive, and neither maxChannel nor offShare decides the
// result.
bool Stats::Within(const Tolerance& tolerance) const {
  return sameSize && outlierShare <= tolerance.outlierShare && blobShare <= tolerance.blobShare &&
         meanChannel <= tolerance.meanChannel;
}

std::string Stats::Describe(const Tolerance& tolerance) const {
  char text[256];
  if (!sameSize) {
    std::snprintf(text, sizeof text, "sizes differ");
  } else {
    std::snprintf(text, sizeof text,
                  "max %3d, mean %.3f, off %.3f %% (%ld px), outliers %.3f %% (%ld px), blobs "
                  "%.3f %% (%ld px) beyond %d",
                  maxChannel, meanChannel, offShare * 100, offPixels, outlierShare * 100,
                  outlierPixels, blobShare * 100, blobPixels, tolerance.channel);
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
  // The conversion makes a new surface, so the loaded one can be freed at once, whether or not it
  // succeeded.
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
  // Copied row by row because a surface's pitch may be larger than width * 4, while Image has no
  // padding.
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
  // Checking only `expected` for validity is enough, as equal sizes then make `actual` valid too.
  stats.sameSize =
      expected.IsValid() && expected.width == actual.width && expected.height == actual.height;
  if (!stats.sameSize) return stats;
  long long sum = 0;
  // One flag per pixel, all 0 at first. Blobs need a pass of their own because a pixel's right and
  // lower neighbours are not yet judged when it is visited.
  std::vector<std::uint8_t> outlier(static_cast<std::size_t>(expected.width) * expected.height);
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const std::size_t p = (static_cast<std::size_t>(y) * expected.width + x) * 4;
      // Summed before the tolerance check skips the pixel, so small differences count towards the
      // mean too.
      for (int c = 0; c < 3; ++c) sum += std::abs(expected.rgba[p + c] - actual.rgba[p + c]);
      const int worst = WorstChannel(expected, actual, p);
      stats.maxChannel = std::max(stats.maxChannel, worst);
      if (worst <= tolerance.channel) continue;
      ++stats.offPixels;
      if (!IsOutlier(expected, actual, x, y, tolerance.channel)) continue;
      ++stats.outlierPixels;
      outlier[static_cast<std::size_t>(y) * expected.width + x] = 1;
    }
  }
  // Blob pixels: outliers whose eight neighbours are outliers too.
  for (int y = 1; y + 1 < expected.height; ++y) {
    // Border pixels are left out, as they lack eight neighbours. Only centres count: a lone 3x3
    // block of outliers gives 1 blob pixel, a 5x5 block 9, and a line two pixels wide none.
    for (int x = 1; x + 1 < expected.width; ++x) {
      bool inside = true;
      for (int ny = y - 1; ny <= y + 1 && inside; ++ny)
        for (int nx = x - 1; nx <= x + 1 && inside; ++nx)
          inside = outlier[static_cast<std::size_t>(ny) * expected.width + nx] != 0;
      stats.blobPixels += inside;
    }
  }
  const double pixels = static_cast<double>(expected.width) * expected.height;
  // The sum holds three channels per pixel, hence the division by three times the pixel count.
  stats.meanChannel = static_cast<double>(sum) / (pixels * 3);
  stats.offShare = static_cast<double>(stats.offPixels) / pixels;
  stats.outlierShare = static_cast<double>(stats.outlierPixels) / pixels;
  stats.blobShare = static_cast<double>(stats.blobPixels) / pixels;
  return stats;
}

Image Difference(const Image& expected, const Image& actual, const Tolerance& tolerance) {
  Image diff;
  if (!expected.IsValid() || expected.width != actual.width || expected.height != actual.height)
    return diff;
  diff = expected;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const std::size_t p = (static_cast<std::size_t>(y) * expected.width + x) * 4;
      const int worst = WorstChannel(expected, actual, p);
      const std::uint8_t* in = &expected.rgba[p];
      // A quarter of the channels' average: white gives 765 / 12 = 63, dark enough for the marks
      // to stand out.
      const auto dim = static_cast<std::uint8_t>((in[0] + in[1] + in[2]) / 12);
      // Starts at 128 so that a slight outlier still shows; the cap is reached at a difference of
      // 127.
      const auto bright = static_cast<std::uint8_t>(std::min(255, 128 + worst));
      std::uint8_t* out = &diff.rgba[p];
      out[0] = out[1] = out[2] = dim;
      if (worst > tolerance.channel && IsOutlier(expected, actual, x, y, tolerance.channel)) {
        out[0] = bright;
        out[1] = out[2] = 0;
      } else if (worst > tolerance.channel) {
        out[0] = out[1] = bright;
        out[2] = 0;
      } else if (worst > 0) {
        // Only blue is raised, over the grey: a difference of 1 gives 112, and from 10 on it stays
        // at 255. Identical pixels keep the plain grey.
        out[2] = static_cast<std::uint8_t>(std::min(255, 96 + worst * 16));
      }
      // `diff` began as a copy of `expected`, alpha included, so opacity is set here for every
      // pixel.
      out[3] = 255;
    }
  }
  return diff;
}

}  // namespace imagediff
