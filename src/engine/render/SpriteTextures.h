// Sprite pictures turned into textures of one SDL renderer. A picture asked for again at the same
// whole-pixel size (and mirroring) gets a texture of exactly that size, mirrored as asked, so it
// is drawn as a plain copy: on a software renderer a scaled or mirrored copy costs many times a
// plain one. A size seen only once (a sprite growing or squashing frame by frame) is served from
// a texture rasterised at a size bucket (steps of about 19%) above it and scaled when drawn. The
// cache is bounded; the least recently used textures go first.
#pragma once

#include <set>
#include <string>
#include <tuple>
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
    // True when `picture` is exactly the asked size and already mirrored as asked.
    bool exact = false;
  };

  explicit SpriteTextures(SDL_Renderer* renderer);
  ~SpriteTextures();
  SpriteTextures(const SpriteTextures&) = delete;
  SpriteTextures& operator=(const SpriteTextures&) = delete;

  // Textures for drawing `sprite` in a box of `width` x `height` pixels (whole pixels as the
  // renderer takes them: the fractions dropped), mirrored as asked. A picture that cannot be
  // read is reported once and gives null.
  Textures Find(const Sprite& sprite, float width, float height, bool flipX = false,
                bool flipY = false);
  // Number of textures held, for tests.
  size_t size() const { return entries_.size(); }

  static constexpr size_t kMaxEntries = 384;

 private:
  // path, size bucket (kExact for an exact size), width and height, mirroring (1 x, 2 y)
  using Key = std::tuple<std::string, int, int, int, int>;

  SDL_Texture* Rasterise(const Sprite& sprite, int bucket, int width, int height, int flips);

  SDL_Renderer* renderer_;
  LruCache<Key, Textures> entries_;
  LruCache<Key, int> asked_;      // exact sizes asked for, and how often
  std::set<std::string> failed_;  // paths reported as unreadable
};

}  // namespace engine
