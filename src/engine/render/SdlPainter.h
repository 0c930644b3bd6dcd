// The painter of the SDL backends: draws sprites, rectangles and text into a 32-bit SDL surface
// (the offscreen frame or the window's), keeping the pictures it makes for later frames.
#pragma once

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/LruCache.h"
#include "engine/render/Painter.h"
#include "engine/render/PixelOps.h"
#include "engine/render/SpriteSurfaces.h"
#include "engine/render/TextSurfaces.h"

struct SDL_Surface;

namespace engine {

// How a text drawn in a box comes out: where its ink lies on screen, the em size it was drawn at
// and how many lines it took. Nothing is measured for an empty text or an unusable font.
struct TextMeasure {
  bool measured = false;
  Rect ink;
  int pixelSize = 0;
  int lines = 0;
  int lineSkip = 0;
};

class SdlPainter final : public Painter {
 public:
  // Draws into `target` (ARGB8888 or XRGB8888), which must outlive the painter or be replaced.
  explicit SdlPainter(SDL_Surface* target);
  ~SdlPainter() override;
  SdlPainter(const SdlPainter&) = delete;
  SdlPainter& operator=(const SdlPainter&) = delete;

  void SetTarget(SDL_Surface* target);
  // A new frame, to be cleared to `clear` (opaque) unless its first drawing is an opaque picture
  // over the whole frame.
  void BeginFrame(Color clear);
  // Does a clear still pending.
  void Settle();
  SDL_Surface* target() const { return target_; }

  void DrawSprite(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                  float glow) override;
  void DrawSpriteFlipped(const Sprite& sprite, Rect dst, float degrees, Vec2 pivot, Color tint,
                         float glow, bool flipX, bool flipY) override;
  void PrepareSprite(const Sprite& sprite, float width, float height, bool flipX,
                     bool flipY) override;
  void FillRect(Rect dst, Color color) override;
  void DrawText(std::string_view text, const TextStyle& style, Rect box) override;
  int Width() const override;
  int Height() const override;

  // Whether the last sprite drawn came from a picture it keeps being drawn from (rasterised at
  // its exact size, its tint baked in or none): a copy of those pixels is what drawing it again
  // would give.
  bool LastSpriteSettled() const { return lastSpriteSettled_; }

  // The pixels a sprite or a text drawn with these arguments can touch (clipped to nothing
  // beyond the frame), for redrawing only what changed.
  SDL_Rect SpriteBounds(Rect dst, float degrees, Vec2 pivot, float glow) const;
  SDL_Rect TextBounds(std::string_view text, const TextStyle& style, Rect box);
  // The layout DrawText would give the same arguments, without drawing.
  TextMeasure MeasureText(std::string_view text, const TextStyle& style, Rect box);

  // Glow values above this draw as this.
  static constexpr float kMaxGlow = 3;
  // Bytes of the scratch surface pictures are stretched in, for tests: it never holds more than
  // the frame shows or the picture cache keeps.
  size_t ScratchBytes() const { return scratchPixels_.capacity() * sizeof(Uint32); }
  // The kept pictures, for tests.
  SpriteSurfaces& sprites() { return sprites_; }
  // Bytes of pixels each cache holds, and the turned copies and glows made so far, for measuring.
  struct HeldBytes {
    size_t pictures = 0;  // plain pictures (a run-length encoded copy counted twice)
    size_t tinted = 0;
    size_t texts = 0;
    size_t turned = 0;
    size_t glows = 0;  // glow overlays and their lights
    size_t scratch = 0;
    size_t turnedWorkingSet = 0;  // of the turned copies the last whole frame drew
    long turnedMade = 0;
    long glowsMade = 0;
  };
  HeldBytes Held() const;

 private:
  static constexpr size_t kMaxLights = 64;
  static constexpr size_t kMaxTurned = 8192;
  // Turned copies and glow overlays are held to these many bytes whatever the frame's size. A
  // long run at 640x1136 holds about 20 MiB of turned copies, so there this never binds. On a
  // phone's own pixels (1170x2532) the confetti's many sizes, 64 turns each, come to over 100
  // MiB, more than a phone's browser lets a page keep (it then holds 126 MiB instead of 217):
  // about 13 copies a frame are made again, a frame of play at 1080x2340 costs about 0.3 ms
  // more and its slowest stays under 8 ms. The glows were already held to their number of
  // entries: their bytes cost no makes.
  static constexpr size_t kMaxTurnedBytes = 32u << 20;
  static constexpr size_t kMaxGlowBytes = 8u << 20;
  // Turned pictures are kept at this many angles a full turn: a turned copy costs several times
  // a plain one, and a particle spinning through the same angles would pay it every frame.
  static constexpr int kTurnSteps = 64;
  static constexpr int kMaxTurnedSide = 96;
  // Lights are kept at 16 angles only, so larger ones are kept too.
  static constexpr int kMaxTurnedLightSide = 128;
  static constexpr size_t kMaxGlows = 256;
  // Glow strengths are drawn in this many steps from none to the strongest.
  static constexpr int kGlowSteps = 48;
  // picture id, self tint, light tint, light size, the picture's place in the light
  using GlowKey = std::tuple<std::uint64_t, Uint32, Uint32, int, int, int, int>;

  // A picture turned about its centre to one of the kept angles; `centre` is where its centre
  // lies in it.
  struct Turned {
    SDL_Surface* pixels = nullptr;
    Vec2 centre;
    std::uint64_t drawnIn = 0;  // the last frame it was drawn in, plus one
  };
  // (source: kTurnedSprite or kTurnedLight), the source's id, the angle step
  using TurnedKey = std::tuple<int, std::uint64_t, int>;
  static constexpr int kTurnedSprite = 1;
  // The light looks the same turned by a quarter, so its turns are kept for one quarter only.
  static constexpr int kTurnedLight = 2;

  // The soft light laid over a glowing sprite, made at `width` x `height`.
  SDL_Surface* GlowLight(int width, int height);
  // A sprite whose picture is only colour, filled instead of drawn from pixels (a glow is
  // drawn from its picture).
  void DrawFill(const Gradient& fill, Rect dst, float degrees, Vec2 pivot, Color tint,
                bool upsideDown);
  // Where DrawText puts the ink of `ink` laid out in `box`.
  static Rect InkPlace(const TextSurfaces::Ink& ink, const TextStyle& style, Rect box);
  // Draws `pixels` (box-sized) with its top left at `box`'s, turned by `degrees` about `pivot`
  // (a fraction of the box), with `tint` and `blend`; `fast`, when given, is used for a plain
  // unturned copy.
  // `turnKey` names the picture for the cache of turned ones (none when not set); `opaque`: every
  // pixel of `pixels` is opaque.
  void Put(SDL_Surface* pixels, SDL_Surface* fast, const Rect& box, float degrees, Vec2 pivot,
           PixelTint tint, PixelBlend blend, const TurnedKey* turnKey = nullptr,
           bool opaque = false);
  const Turned* TurnedPicture(SDL_Surface* pixels, const TurnedKey& key);
  // The light a glowing picture adds: `pixels` added with `self` at `offset` over `light` added
  // with `lit`, composed once into one picture to add whole; null when it cannot be made.
  SDL_Surface* GlowOverlay(SDL_Surface* pixels, std::uint64_t id, PixelTint self,
                           SDL_Surface* light, PixelTint lit, SDL_Point offset);
  // `picture` stretched to w x h and mirrored as asked, in a scratch surface valid until the
  // next call.
  SDL_Surface* Stretched(SDL_Surface* picture, int w, int h, bool flipX, bool flipY);
  // As Stretched, only the part of it at `part` (pixels of the stretched picture): a box far
  // larger than the frame is made only where the frame shows it.
  SDL_Surface* StretchedPart(SDL_Surface* picture, int w, int h, SDL_Rect part, bool flipX,
                             bool flipY);
  // The scratch surface resized to w x h.
  SDL_Surface* Scratch(int w, int h);

  // Before drawing into `box` (screen pixels): the pending clear is done, or dropped when
  // `coversOpaque` says the drawing hides all of the clip rectangle.
  void BeforeDrawing(bool coversOpaque, const SDL_Rect& box);

  SDL_Surface* target_;
  bool clearPending_ = false;
  bool lastSpriteSettled_ = false;
  Color clear_;
  LruCache<std::pair<int, int>, SDL_Surface*> lights_;
  LruCache<TurnedKey, Turned> turned_;
  LruCache<GlowKey, SDL_Surface*> glows_;
  SpriteSurfaces sprites_;
  TextSurfaces texts_;
  std::vector<Uint32> scratchPixels_;
  SDL_Surface* scratch_ = nullptr;
  long turnedMade_ = 0;
  std::uint64_t turnedFrame_ = 0;  // the frame turnedSet_ counts
  size_t turnedSet_ = 0;
  size_t lastTurnedSet_ = 0;
  long glowsMade_ = 0;
};

}  // namespace engine
