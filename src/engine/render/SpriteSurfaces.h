// Sprite pictures rasterised into SDL surfaces and kept while they are in use. A picture's first
// size, and a size that stays (asked for in two frames running), with its mirroring, gets a
// surface of exactly that size,
// mirrored as asked (the larger ones kept on disk for the next start), and one asked again with the
// same tint gets the tint baked in, so that drawing it is a plain copy (run-length encoded, the
// fastest blit SDL has). A size seen only once (a sprite growing or squashing frame by frame) is
// served from a picture rasterised at a size bucket (steps of about 19%) above it, to be stretched
// when drawn; so is a size a tween only passes through, even when it passes it again on its way
// back. Bounded; least recently used first.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/LruCache.h"
#include "engine/render/PictureCache.h"
#include "engine/render/PixelOps.h"
#include "engine/render/Sprite.h"

namespace engine {

class SpriteSurfaces {
 public:
  struct Picture {
    SDL_Surface* pixels = nullptr;  // ARGB8888, straight alpha, readable
    SDL_Surface* fast = nullptr;    // the same for plain copies (run-length encoded); may be null
    bool exact = false;             // exactly the asked size and already mirrored as asked
    bool tinted = false;            // the asked tint already applied
    // Names this exact picture for caches of pictures made from it (never reused); 0 otherwise.
    std::uint64_t id = 0;
    bool opaque = false;        // every pixel has full alpha
    std::uint64_t drawnIn = 0;  // the last frame it was handed out in (counts the working set)
  };

  // `disk` keeps the larger exact pictures between runs (none: an empty folder).
  explicit SpriteSurfaces(std::filesystem::path disk = PictureCache::DefaultFolder());
  ~SpriteSurfaces();
  SpriteSurfaces(const SpriteSurfaces&) = delete;
  SpriteSurfaces& operator=(const SpriteSurfaces&) = delete;

  // The picture for drawing `sprite` in a box of `width` x `height` pixels (the fractions
  // dropped), mirrored and tinted as asked where it can be. A picture that cannot be read is
  // reported once and gives null surfaces.
  Picture Find(const Sprite& sprite, float width, float height, bool flipX, bool flipY,
               PixelTint tint);
  // Makes the picture Find gives for this box, mirroring and no tint, now, at its exact size
  // where the frame allows, so that the first Find of it makes nothing.
  void Prepare(const Sprite& sprite, float width, float height, bool flipX, bool flipY);
  // A new frame begins. Until this is first called, frames are not told apart and a size asked
  // for twice is made exact.
  void NextFrame();
  std::uint64_t frame() const { return frame_; }
  // Number of pictures held, for tests.
  size_t size() const { return entries_.size() + tinted_.size(); }

  // One picture made for drawing: rasterised from its file, read back from the picture cache's
  // files, or a tinted copy of a picture held.
  struct Made {
    enum class From { File, Disk, Tint };
    std::string path;
    int width = 0;
    int height = 0;
    From from = From::File;
  };
  // Called with every picture made from now on (none: nothing is called), so that tests and
  // measurements can see what drawing a frame cost.
  void SetMadeListener(std::function<void(const Made&)> listener);
  // Pictures of fewer pixels than this are made in well under a millisecond; larger ones are kept
  // on disk between runs, and are what a frame of play should never have to make.
  static constexpr int kQuickArea = 128 * 128;

  // The frame the pictures are drawn on. No picture is rasterised with a side longer than
  // kFrameSidesPerPicture times the frame's longer side (nor kMaxTextureSide): one drawn larger
  // is rasterised smaller and stretched, whatever size its file declares.
  void SetFrame(int width, int height);
  int MaxSide() const { return maxSide_; }
  // Room for a picture drawn past the frame (the ground is wider than the view) to stay sharp.
  static constexpr int kFrameSidesPerPicture = 2;
  static constexpr int kMaxTextureSide = 4096;

  static constexpr size_t kMaxEntries = 1024;
  // Tinted copies are kept apart, so that passing tints (a particle fading) never push out the
  // pictures themselves.
  static constexpr size_t kMaxTinted = 128;
  // The pictures' pixels are held to this many frames' worth (the tinted copies to a quarter of
  // it), never less than the minimum nor more than the maximum: a frame's pictures fit many times
  // over, and the sizes a long run passes through once (a picture growing as the tower does) go
  // instead of piling up. The most a frame of play draws from is about 3 frames' worth at
  // 640x1136 but under 2 at a phone's own pixels (1170x2532: 20 MiB at the start of a run, 5
  // MiB during it), so the maximum keeps a phone's page small without making pictures again.
  static constexpr size_t kFramesOfPictures = 12;
  static constexpr size_t kMinPictureBytes = 32u << 20;
  static constexpr size_t kMaxPictureBytes = 48u << 20;
  // The budget of plain pictures for a frame of width x height pixels.
  static size_t PictureBudget(int width, int height);
  // Bytes of pixels held (a run-length encoded copy counted as twice its pixels), for tests.
  size_t bytes() const { return entries_.weight() + tinted_.weight(); }
  size_t tintedBytes() const { return tinted_.weight(); }
  // Bytes of the pictures held that the last whole frame was drawn from: what must fit in the
  // budget for play not to make pictures again frame after frame.
  size_t WorkingSetBytes() const { return lastWorkingSet_; }

 private:
  // path's number, size bucket (or exact), width and height, mirroring (1 x, 2 y), tint as RGBA
  // bytes
  using Key = std::tuple<int, int, int, int, int, Uint32>;

  // A picture path as a number, so that keys compare as numbers; found by the sprite's address
  // first (a sprite asks every frame), then by its path.
  struct Path {
    int id = 0;
    bool seen = false;  // asked for before: a first size is made exact at once
  };
  Path& PathOf(const Sprite& sprite);

  SDL_Surface* Rasterise(const Sprite& sprite, int bucket, int width, int height, int flips);
  struct Asked {
    int times = 0;
    std::uint64_t frame = 0;  // the frame it was last asked for in
  };
  // Counts one more request for `key`; true once it has been asked for often enough.
  bool AskedEnough(const Key& key, int times);
  // Counts one more request for the exact size `key`; true when it stays: asked for in the frame
  // before this one too.
  bool Stays(const Key& key);
  void Tell(const std::string& path, const SDL_Surface* pixels, Made::From from) const;
  // `picture` (held) handed out for drawing in this frame: counted in the frame's working set.
  const Picture& Drawn(Picture& picture);

  LruCache<Key, Picture> entries_;
  LruCache<Key, Picture> tinted_;
  LruCache<Key, Asked> asked_;  // exact sizes and tints asked for, how often and when
  std::uint64_t frame_ = 0;
  size_t workingSet_ = 0;      // this frame's so far
  size_t lastWorkingSet_ = 0;  // the last whole frame's
  std::uint64_t lastId_ = 0;
  int maxSide_ = kMaxTextureSide;
  std::set<std::string> failed_;  // paths reported as unreadable
  std::unordered_map<std::string, Path> paths_;
  std::unordered_map<const Sprite*, std::pair<std::string, Path*>> byAddress_;
  PictureCache disk_;
  std::function<void(const Made&)> madeListener_;
};

}  // namespace engine
