// Sprite pictures turned into textures of one SDL renderer. SVGs are rasterised at the size they
// take on screen, rounded up to a size bucket (steps of about 19%) so that small changes of
// size, such as a window being resized or a coin squashing as it spins, reuse a texture. The
// cache is bounded; the least recently used textures go first.
#pragma once

#include <set>
#include <string>
#include <utility>

#include "engine/LruCache.h"
#include "engine/render/Sprite.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SpriteTextures {
 public:
  struct Textures {
    SDL_Texture* picture = nullptr;
  };

  explicit SpriteTextures(SDL_Renderer* renderer);
  ~SpriteTextures();
  SpriteTextures(const SpriteTextures&) = delete;
  SpriteTextures& operator=(const SpriteTextures&) = delete;

  // Textures for drawing `sprite` in a box of `width` x `height` pixels. A picture that cannot
  // be read is reported once and gives null.
  Textures Find(const Sprite& sprite, float width, float height);
  // Number of textures held, for tests.
  size_t size() const { return entries_.size(); }

  static constexpr size_t kMaxEntries = 192;

 private:
  using Key = std::pair<std::string, int>;  // path and size bucket

  bool Rasterise(const Sprite& sprite, int bucket, Textures& out);

  SDL_Renderer* renderer_;
  LruCache<Key, Textures> entries_;
  std::set<std::string> failed_;  // paths reported as unreadable
};

}  // namespace engine
