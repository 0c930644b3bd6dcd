// The sprite loader on one picture file (SVG or PNG bytes): a sprite it accepts has a finite,
// positive size within what can be rasterised; anything else must be refused with a message.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "FuzzScratch.h"
#include "engine/render/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::FuzzScratch scratch;
  // The loader caches by path and modification time: each input gets a time of its own, so one
  // path serves every input without the cache growing or answering for an earlier one.
  static long serial = 0;
  const std::string path = scratch.Write("picture.svg", data, size);
  std::error_code ec;
  std::filesystem::last_write_time(
      path, std::filesystem::file_time_type(std::chrono::nanoseconds(++serial)), ec);
  const engine::SpritePtr sprite = engine::LoadSprite(path);
  if (!sprite) return 0;
  const bool sane = sprite->pixelWidth > 0 && sprite->pixelHeight > 0 &&
                    sprite->pixelWidth <= 8192 && sprite->pixelHeight <= 8192;
  if (!sane) {
    std::cerr << "FUZZ: accepted a picture of " << sprite->pixelWidth << " x "
              << sprite->pixelHeight << " pixels\n";
    std::abort();
  }
  return 0;
}
