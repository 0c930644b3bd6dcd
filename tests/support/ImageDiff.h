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

// What still counts as the same picture drawn another way.
struct Tolerance {
  int channel = 8;           // a pixel is off when one of its channels differs by more
  double offShare = 0.005;   // at most this share of the pixels may be off
  double meanChannel = 1.0;  // mean absolute channel difference over every pixel
};

struct Stats {
  bool sameSize = false;
  int width = 0;
  int height = 0;
  int maxChannel = 0;      // largest difference of one channel anywhere (0..255)
  double meanChannel = 0;  // mean absolute difference of the R, G and B channels
  long offPixels = 0;      // pixels with a channel beyond Tolerance::channel
  double offShare = 0;     // offPixels over all pixels

  bool Within(const Tolerance& tolerance) const;
  // One line: "max 12, mean 0.031, off 0.012 % (40 px) beyond 8" or the two sizes.
  std::string Describe(const Tolerance& tolerance) const;
};

// Loads a PNG (any format SDL_image reads) as RGBA; an invalid image with `error` set on failure.
Image Load(const std::string& path, std::string& error);
// Writes `image` as a PNG; false when it cannot be written.
bool Save(const Image& image, const std::string& path);

// Compares the R, G and B channels of two images of the same size (alpha is ignored: screenshots
// are opaque).
Stats Compare(const Image& expected, const Image& actual, const Tolerance& tolerance);
// The expected picture greyed and dimmed, with every pixel that is off in red (brighter for a
// larger difference) and the smaller differences in blue; empty for images of different sizes.
Image Difference(const Image& expected, const Image& actual, const Tolerance& tolerance);

}  // namespace imagediff
