// The backend of headless runs that need no pictures.
#include "engine/render/NullBackend.h"

#include <iostream>

namespace engine {

NullBackend::NullBackend(const Screen& screen) : width_(screen.width), height_(screen.height) {}

Painter& NullBackend::painter() {
  return painter_;
}

void NullBackend::Resize(int width, int height) {
  width_ = width;
  height_ = height;
}

bool NullBackend::SavePNG(const std::string& path) {
  std::cerr << "RENDER: " << path << ": cannot save a screenshot without a video backend\n";
  return false;
}

}  // namespace engine
