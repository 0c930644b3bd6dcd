// Compares two screenshots pixel by pixel: how many pixels are off by more than a per-channel
// tolerance, the largest and the mean channel difference, and a picture of where they differ.
// Shared by the golden-image test and the imgdiff tool that compares two builds' screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagediff {

// 8-bit RGBA, rows top to bottom, no padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  bool IsValid() const { return width > 0 && height > 0; }
  std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  }
};

// What still counts as the same picture drawn another way. Resampling the art differently moves
// anti-aliased edges by a fraction of a pixel, which puts many edge pixels far off; so a pixel
// only counts against the picture when it is an outlier: off by more than `channel` from the
// whole range its 3x3 neighbourhood spans in the other picture (something added, removed or
// recoloured, not an edge drawn a little softer), and above all when it lies inside a block of
// outliers (a changed area). The mean catches what that slack hides: a picture moved by a pixel.
//
// The defaults come from today's renderer set against variants of itself at 640 x 1136 (all
// twelve screen states): art rasterised at finer or coarser sizes, or filtered nearest instead
// of linear, scored at most 0.18 % outliers, 0.001 % in blobs and a mean of 0.57; particles left
// out scored 1.1 % in blobs, the glow left out 7.5 %, the whole frame moved by one pixel a mean
// of 0.90 to 2.1.
struct Tolerance {
  int channel = 8;              // a pixel is off when one of its channels differs by more
  double outlierShare = 0.003;  // at most this share of the pixels may be outliers
  double blobShare = 0.0002;    // and this share inside 3x3 blocks of outliers
  double meanChannel = 0.75;    // mean absolute channel difference over every pixel

  // "outliers <= 0.300 %, blobs <= 0.020 %, mean <= 0.75"
  std::string Describe() const;
};

struct Stats {
  bool sameSize = false;
  int width = 0;
  int height = 0;
  int maxChannel = 0;       // largest difference of one channel anywhere (0..255)
  double meanChannel = 0;   // mean absolute difference of the R, G and B channels
  long offPixels = 0;       // pixels with a channel beyond Tolerance::channel
  double offShare = 0;      // offPixels over all pixels
  long outlierPixels = 0;   // off pixels outside their neighbourhood's range, either way
  double outlierShare = 0;  // outlierPixels over all pixels
  long blobPixels = 0;      // outliers inside a 3x3 block of outliers: a changed area
  double blobShare = 0;     // blobPixels over all pixels

  bool Within(const Tolerance& tolerance) const;
  // One line: "max  12, mean 0.031, off 0.012 % (40 px), outliers 0.001 % (4 px), blobs 0.000 %
  // (0 px) beyond 8", or that the sizes differ.
  std::string Describe(const Tolerance& tolerance) const;
};

// Loads a PNG (any format SDL_image reads) as RGBA; an invalid image with `error` set on failure.
Image Load(const std::string& path, std::string& error);
// Writes `image` as a PNG; false when it cannot be written.
bool Save(const Image& image, const std::string& path);

// Compares the R, G and B channels of two images of the same size (alpha is ignored: screenshots
// are opaque).
Stats Compare(const Image& expected, const Image& actual, const Tolerance& tolerance);
// The expected picture greyed and dimmed, with every outlier in red (brighter for a larger
// difference), the other off pixels in yellow and the smaller differences in blue; empty for
// images of different sizes.
Image Difference(const Image& expected, const Image& actual, const Tolerance& tolerance);

}  // namespace imagediff
