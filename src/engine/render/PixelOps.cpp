// The blending loops work on whole 32-bit pixels with integer arithmetic; where they round on
// their own, the divisions by 255 use the identity ((v + 128) + ((v + 128) >> 8)) >> 8.
#include "engine/render/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BLOCKHOP_AVX2 1
#endif

namespace engine {
namespace {

inline Uint32 Div255(Uint32 v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

inline Uint8 ToByte(float v) {
  return static_cast<Uint8>(std::lround(Clamp01(v) * 255));
}

inline Uint32* Row(SDL_Surface* s, int y) {
  return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                   static_cast<std::ptrdiff_t>(y) * s->pitch);
}

inline const Uint32* Row(const SDL_Surface* s, int y) {
  return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                         static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// A translucent colour laid over opaque pixels, rounded as SDL's own blended fill rounds (each
// product divided down), so fills look the same as they always have.
struct FillBlend {
  explicit FillBlend(PixelTint c)
      : keep(255u - c.a), r(c.r * c.a / 255u), g(c.g * c.a / 255u), b(c.b * c.a / 255u) {}
  Uint32 Over(Uint32 dp) const {
    return 0xff000000u | (((dp >> 16) & 0xff) * keep / 255 + r) << 16 |
           (((dp >> 8) & 0xff) * keep / 255 + g) << 8 | ((dp & 0xff) * keep / 255 + b);
  }
  Uint32 keep, r, g, b;
};

// The part of a w x h picture placed at (x, y) that falls inside `clip`, as the picture's first
// column and row and the destination rectangle; false when nothing does.
bool ClipPlacement(const SDL_Rect& clip, int x, int y, int w, int h, int& srcX, int& srcY,
                   SDL_Rect& out) {
  const SDL_Rect placed{x, y, w, h};
  if (!SDL_IntersectRect(&placed, &clip, &out)) return false;
  srcX = out.x - x;
  srcY = out.y - y;
  return true;
}

// Both rows round as SDL's own blits of tinted pictures do (each product divided down, x / 255
// truncated), so a picture looks the same whichever draws it. The formulas need no special cases:
// alpha 0 leaves the destination as it is and alpha 255 replaces it.
inline Uint32 BlendPixel(Uint32 sp, Uint32 dp, PixelTint t) {
  const Uint32 a = (sp >> 24) * t.a / 255;
  const Uint32 keep = 255 - a;
  const Uint32 sr = ((sp >> 16) & 0xff) * t.r / 255;
  const Uint32 sg = ((sp >> 8) & 0xff) * t.g / 255;
  const Uint32 sb = (sp & 0xff) * t.b / 255;
  const Uint32 r = sr * a / 255 + keep * ((dp >> 16) & 0xff) / 255;
  const Uint32 g = sg * a / 255 + keep * ((dp >> 8) & 0xff) / 255;
  const Uint32 b = sb * a / 255 + keep * (dp & 0xff) / 255;
  return 0xff000000u | r << 16 | g << 8 | b;
}

inline Uint32 AddPixel(Uint32 sp, Uint32 dp, PixelTint t) {
  const Uint32 a = (sp >> 24) * t.a / 255;
  const Uint32 sr = ((sp >> 16) & 0xff) * t.r / 255 * a / 255;
  const Uint32 sg = ((sp >> 8) & 0xff) * t.g / 255 * a / 255;
  const Uint32 sb = (sp & 0xff) * t.b / 255 * a / 255;
  const Uint32 r = std::min<Uint32>(255, ((dp >> 16) & 0xff) + sr);
  const Uint32 g = std::min<Uint32>(255, ((dp >> 8) & 0xff) + sg);
  const Uint32 b = std::min<Uint32>(255, (dp & 0xff) + sb);
  return 0xff000000u | r << 16 | g << 8 | b;
}

#if defined(__SSE2__)
// Four pixels at a time, as two pairs of 16-bit channels (b, g, r, a per pixel). x / 255 for
// x < 65536 is exactly (x * 0x8081) >> 23, so these give the same bytes as the pixel functions.
inline __m128i Div255x8(__m128i v) {
  return _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}

inline __m128i Alphas(__m128i pair) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pair, _MM_SHUFFLE(3, 3, 3, 3)),
                             _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i TintLanes(PixelTint t) {
  return _mm_setr_epi16(t.b, t.g, t.r, t.a, t.b, t.g, t.r, t.a);
}

// A colour laid over n pixels, four at a time, as FillBlend::Over does one; returns how many it
// did (a multiple of four).
int FillBlend4(Uint32* d, int n, Uint32 keep, Uint32 r, Uint32 g, Uint32 b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i kept = _mm_set1_epi16(static_cast<short>(keep));
  const __m128i added =
      _mm_setr_epi16(static_cast<short>(b), static_cast<short>(g), static_cast<short>(r), 0,
                     static_cast<short>(b), static_cast<short>(g), static_cast<short>(r), 0);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i lo =
        _mm_add_epi16(Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(dp, zero), kept)), added);
    const __m128i hi =
        _mm_add_epi16(Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(dp, zero), kept)), added);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
  return i;
}

// One pair of source pixels as colour · tint · alpha, and their alpha · the tint's alpha.
inline __m128i Faded(__m128i pair, __m128i tint, __m128i tintAlpha, __m128i& alpha) {
  alpha = Div255x8(_mm_mullo_epi16(Alphas(pair), tintAlpha));
  const __m128i coloured = Div255x8(_mm_mullo_epi16(pair, tint));
  return Div255x8(_mm_mullo_epi16(coloured, alpha));
}

inline int Blend4(const Uint32* s, Uint32* d, int from, int n, PixelTint t, bool add) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i tint = TintLanes(t);
  const __m128i tintAlpha = _mm_set1_epi16(t.a);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i full = _mm_set1_epi16(255);
  const __m128i ones = _mm_set1_epi8(static_cast<char>(0xff));
  constexpr int kAlphaBytes = 0x8888;  // the alpha bytes of four pixels in a byte mask
  const bool copies = !add && t.IsPlain();
  int i = from;
  for (; i + 4 <= n; i += 4) {
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // Four clear pixels change nothing; four opaque ones drawn plain replace what is there.
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(sp, zero)) & kAlphaBytes) == kAlphaBytes) continue;
    if (copies && (_mm_movemask_epi8(_mm_cmpeq_epi8(sp, ones)) & kAlphaBytes) == kAlphaBytes) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sp);
      continue;
    }
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i alphaLo;
    __m128i alphaHi;
    const __m128i lo = Faded(_mm_unpacklo_epi8(sp, zero), tint, tintAlpha, alphaLo);
    const __m128i hi = Faded(_mm_unpackhi_epi8(sp, zero), tint, tintAlpha, alphaHi);
    __m128i out;
    if (add) {
      out = _mm_adds_epu8(dp, _mm_packus_epi16(lo, hi));
    } else {
      const __m128i keptLo =
          Div255x8(_mm_mullo_epi16(_mm_sub_epi16(full, alphaLo), _mm_unpacklo_epi8(dp, zero)));
      const __m128i keptHi =
          Div255x8(_mm_mullo_epi16(_mm_sub_epi16(full, alphaHi), _mm_unpackhi_epi8(dp, zero)));
      out = _mm_packus_epi16(_mm_add_epi16(lo, keptLo), _mm_add_epi16(hi, keptHi));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_or_si128(out, opaque));
  }
  return i;
}
#else
inline int Blend4(const Uint32*, Uint32*, int from, int, PixelTint, bool) {
  return from;
}
#endif

#if defined(BLOCKHOP_AVX2)
// The same as Blend4, eight pixels at a time, on processors that have AVX2 (asked once).
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i v) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(v, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"))) inline __m256i Faded8(__m256i pair, __m256i tint, __m256i tintAlpha,
                                                      __m256i& alpha) {
  const __m256i alphas = _mm256_shufflehi_epi16(
      _mm256_shufflelo_epi16(pair, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  alpha = Div255x16(_mm256_mullo_epi16(alphas, tintAlpha));
  const __m256i coloured = Div255x16(_mm256_mullo_epi16(pair, tint));
  return Div255x16(_mm256_mullo_epi16(coloured, alpha));
}

__attribute__((target("avx2"))) int Blend8(const Uint32* s, Uint32* d, int n, PixelTint t,
                                           bool add) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i tint = _mm256_setr_epi16(t.b, t.g, t.r, t.a, t.b, t.g, t.r, t.a, t.b, t.g, t.r, t.a,
                                         t.b, t.g, t.r, t.a);
  const __m256i tintAlpha = _mm256_set1_epi16(t.a);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
  const __m256i full = _mm256_set1_epi16(255);
  const __m256i ones = _mm256_set1_epi8(static_cast<char>(0xff));
  constexpr unsigned kAlphaBytes = 0x88888888u;
  const bool copies = !add && t.IsPlain();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const auto clear = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(sp, zero)));
    if ((clear & kAlphaBytes) == kAlphaBytes) continue;
    const auto full8 = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(sp, ones)));
    if (copies && (full8 & kAlphaBytes) == kAlphaBytes) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), sp);
      continue;
    }
    const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    __m256i alphaLo;
    __m256i alphaHi;
    const __m256i lo = Faded8(_mm256_unpacklo_epi8(sp, zero), tint, tintAlpha, alphaLo);
    const __m256i hi = Faded8(_mm256_unpackhi_epi8(sp, zero), tint, tintAlpha, alphaHi);
    __m256i out;
    if (add) {
      out = _mm256_adds_epu8(dp, _mm256_packus_epi16(lo, hi));
    } else {
      const __m256i keptLo = Div255x16(
          _mm256_mullo_epi16(_mm256_sub_epi16(full, alphaLo), _mm256_unpacklo_epi8(dp, zero)));
      const __m256i keptHi = Div255x16(
          _mm256_mullo_epi16(_mm256_sub_epi16(full, alphaHi), _mm256_unpackhi_epi8(dp, zero)));
      out = _mm256_packus_epi16(_mm256_add_epi16(lo, keptLo), _mm256_add_epi16(hi, keptHi));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(out, opaque));
  }
  return i;
}

inline int Blend8IfAvailable(const Uint32* s, Uint32* d, int n, PixelTint t, bool add) {
  static const bool hasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return hasAvx2 ? Blend8(s, d, n, t, add) : 0;
}
#else
inline int Blend8IfAvailable(const Uint32*, Uint32*, int, PixelTint, bool) {
  return 0;
}
#endif

void BlendRow(const Uint32* s, Uint32* d, int n, PixelTint t) {
  int i = Blend4(s, d, Blend8IfAvailable(s, d, n, t, false), n, t, false);
  for (; i < n; ++i) d[i] = BlendPixel(s[i], d[i], t);
}

void AddRow(const Uint32* s, Uint32* d, int n, PixelTint t) {
  int i = Blend4(s, d, Blend8IfAvailable(s, d, n, t, true), n, t, true);
  for (; i < n; ++i) d[i] = AddPixel(s[i], d[i], t);
}

}  // namespace

PixelTint PixelTint::From(Color c) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

void BlitPixels(const SDL_Surface* src, SDL_Surface* dst, int x, int y, PixelTint tint,
                PixelBlend blend) {
  if (!src || !dst || tint.a == 0) return;
  int sx = 0;
  int sy = 0;
  SDL_Rect out;
  if (!ClipPlacement(dst->clip_rect, x, y, src->w, src->h, sx, sy, out)) return;
  for (int row = 0; row < out.h; ++row) {
    const Uint32* s = Row(src, sy + row) + sx;
    Uint32* d = Row(dst, out.y + row) + out.x;
    if (blend == PixelBlend::Add)
      AddRow(s, d, out.w, tint);
    else if (blend == PixelBlend::Blend)
      BlendRow(s, d, out.w, tint);
    else
      std::copy(s, s + out.w, d);
  }
}

void MirrorPixels(SDL_Surface* surface, bool flipX, bool flipY) {
  const int w = surface->w;
  const int h = surface->h;
  if (flipX) {
    for (int y = 0; y < h; ++y) std::reverse(Row(surface, y), Row(surface, y) + w);
  }
  if (flipY) {
    for (int y = 0; y < h / 2; ++y)
      std::swap_ranges(Row(surface, y), Row(surface, y) + w, Row(surface, h - 1 - y));
  }
}

void StretchPart(const SDL_Surface* src, int width, int height, const SDL_Rect& part,
                 SDL_Surface* out) {
  if (!src || !out || width <= 0 || height <= 0 || src->w <= 0 || src->h <= 0) return;
  // Pixel centres map onto pixel centres; beyond the outer centres the edge pixels stretch.
  const float sx = static_cast<float>(src->w) / static_cast<float>(width);
  const float sy = static_cast<float>(src->h) / static_cast<float>(height);
  auto sample = [](float at, int size, int& i0, int& i1, Uint32& f) {
    at = std::clamp(at, 0.0f, static_cast<float>(size - 1));
    i0 = static_cast<int>(at);
    i1 = std::min(i0 + 1, size - 1);
    f = static_cast<Uint32>(std::lround((at - static_cast<float>(i0)) * 256));
  };
  auto mix = [](Uint32 a, Uint32 b, Uint32 f) {
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const Uint32 ca = (a >> shift) & 0xff;
      const Uint32 cb = (b >> shift) & 0xff;
      out |= ((ca * (256 - f) + cb * f + 128) >> 8) << shift;
    }
    return out;
  };
  for (int y = 0; y < std::min(part.h, out->h); ++y) {
    int y0 = 0, y1 = 0;
    Uint32 fy = 0;
    sample((static_cast<float>(part.y + y) + 0.5f) * sy - 0.5f, src->h, y0, y1, fy);
    const Uint32* top = Row(src, y0);
    const Uint32* bottom = Row(src, y1);
    Uint32* row = Row(out, y);
    for (int x = 0; x < std::min(part.w, out->w); ++x) {
      int x0 = 0, x1 = 0;
      Uint32 fx = 0;
      sample((static_cast<float>(part.x + x) + 0.5f) * sx - 0.5f, src->w, x0, x1, fx);
      row[x] = mix(mix(top[x0], top[x1], fx), mix(bottom[x0], bottom[x1], fx), fy);
    }
  }
}

void MovePixels(SDL_Surface* surface, const SDL_Rect& from, int dx, int dy) {
  if (!surface || from.w <= 0 || from.h <= 0) return;
  const size_t bytes = static_cast<size_t>(from.w) * sizeof(Uint32);
  // Rows in the order that reads each before it is written over.
  for (int k = 0; k < from.h; ++k) {
    const int y = dy > 0 ? from.y + from.h - 1 - k : from.y + k;
    std::memmove(Row(surface, y + dy) + from.x + dx, Row(surface, y) + from.x, bytes);
  }
}

void ScrollPixels(SDL_Surface* surface, int dy) {
  if (!surface || dy == 0 || std::abs(dy) >= surface->h) return;
  // The rows that stay on the frame.
  const SDL_Rect kept{0, dy > 0 ? 0 : -dy, surface->w, surface->h - std::abs(dy)};
  MovePixels(surface, kept, 0, dy);
}

void BlendFill(SDL_Surface* dst, SDL_Rect rect, Color colour) {
  const PixelTint c = PixelTint::From(colour);
  if (!dst || c.a == 0) return;
  SDL_Rect out;
  if (!SDL_IntersectRect(&rect, &dst->clip_rect, &out)) return;
  if (c.a == 255) {
    // Plain stores: SDL's fill streams past the cache, and what is filled here is drawn over at
    // once.
    const Uint32 pixel = SDL_MapRGB(dst->format, c.r, c.g, c.b);
    for (int row = 0; row < out.h; ++row) std::fill_n(Row(dst, out.y + row) + out.x, out.w, pixel);
    return;
  }
  const FillBlend blend(c);
  for (int row = 0; row < out.h; ++row) {
    Uint32* d = Row(dst, out.y + row) + out.x;
    int i = 0;
#if defined(__SSE2__)
    i = FillBlend4(d, out.w, blend.keep, blend.r, blend.g, blend.b);
#endif
    for (; i < out.w; ++i) d[i] = blend.Over(d[i]);
  }
}

void FillGradient(SDL_Surface* dst, const Rect& box, float degrees, Vec2 pivot,
                  const Gradient& gradient, Color tint, bool upsideDown) {
  if (!dst || gradient.stops.empty() || !(box.width > 0) || !(box.height > 0)) return;
  auto colourAt = [&](float t) {
    const Color c = gradient.At(upsideDown ? 1 - t : t);
    return Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
  };
  if (!IsTurned(degrees)) {
    // The pixels a picture of this box would cover: from its whole-pixel corner, its size with
    // the fractions dropped.
    const SDL_Rect whole{static_cast<int>(std::floor(box.x)), static_cast<int>(std::floor(box.y)),
                         static_cast<int>(box.width), static_cast<int>(box.height)};
    SDL_Rect out;
    if (!SDL_IntersectRect(&whole, &dst->clip_rect, &out)) return;
    if (gradient.stops.size() == 1) {
      BlendFill(dst, out, colourAt(0));
      return;
    }
    for (int y = out.y; y < out.y + out.h; ++y) {
      const float t = (static_cast<float>(y - whole.y) + 0.5f) / static_cast<float>(whole.h);
      BlendFill(dst, {out.x, y, out.w, 1}, colourAt(t));
    }
    return;
  }
  const float radians = degrees * 3.14159265358979f / 180;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  const Vec2 about{box.x + pivot.x * box.width, box.y + pivot.y * box.height};
  // The turned box's bounds on the destination, clipped.
  float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
  for (const Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
    const float dx = (corner.x - pivot.x) * box.width;
    const float dy = (corner.y - pivot.y) * box.height;
    const float x = about.x + dx * c - dy * s;
    const float y = about.y + dx * s + dy * c;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  const SDL_Rect bounds{
      static_cast<int>(std::floor(minX)) - 1, static_cast<int>(std::floor(minY)) - 1,
      static_cast<int>(std::ceil(maxX - minX)) + 3, static_cast<int>(std::ceil(maxY - minY)) + 3};
  SDL_Rect out;
  if (!SDL_IntersectRect(&bounds, &dst->clip_rect, &out)) return;
  for (int y = out.y; y < out.y + out.h; ++y) {
    Uint32* row = Row(dst, y);
    for (int x = out.x; x < out.x + out.w; ++x) {
      // The pixel's centre in the unturned box; its edges fade over one pixel.
      const float dx = static_cast<float>(x) + 0.5f - about.x;
      const float dy = static_cast<float>(y) + 0.5f - about.y;
      const float u = dx * c + dy * s + pivot.x * box.width;
      const float v = -dx * s + dy * c + pivot.y * box.height;
      const float cover =
          Clamp01(std::min(u, box.width - u) + 0.5f) * Clamp01(std::min(v, box.height - v) + 0.5f);
      if (!(cover > 0)) continue;
      Color colour = colourAt(Clamp01(v / box.height));
      colour.a *= cover;
      const PixelTint bytes = PixelTint::From(colour);
      if (bytes.a != 0) row[x] = FillBlend(bytes).Over(row[x]);
    }
  }
}

void BlitTurned(const SDL_Surface* src, SDL_Surface* dst, Vec2 at, Vec2 pivot, float degrees,
                PixelTint tint, PixelBlend blend) {
  if (!src || !dst || tint.a == 0 || src->w <= 0 || src->h <= 0) return;
  const float radians = degrees * 3.14159265358979f / 180;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  // The turned picture's bounds on the destination, clipped.
  float minX = 1e30f;
  float maxX = -1e30f;
  float minY = 1e30f;
  float maxY = -1e30f;
  for (const Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
    const float dx = corner.x * static_cast<float>(src->w) - pivot.x;
    const float dy = corner.y * static_cast<float>(src->h) - pivot.y;
    minX = std::min(minX, at.x + dx * c - dy * s);
    maxX = std::max(maxX, at.x + dx * c - dy * s);
    minY = std::min(minY, at.y + dx * s + dy * c);
    maxY = std::max(maxY, at.y + dx * s + dy * c);
  }
  const SDL_Rect bounds{static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
                        static_cast<int>(std::ceil(maxX)) - static_cast<int>(std::floor(minX)),
                        static_cast<int>(std::ceil(maxY)) - static_cast<int>(std::floor(minY))};
  SDL_Rect out;
  if (!SDL_IntersectRect(&bounds, &dst->clip_rect, &out)) return;
  const int w = src->w;
  const int h = src->h;
  for (int y = out.y; y < out.y + out.h; ++y) {
    // Each destination pixel's centre turned back into the picture, stepping along the row.
    const float ox = static_cast<float>(out.x) + 0.5f - at.x;
    const float oy = static_cast<float>(y) + 0.5f - at.y;
    float u = ox * c + oy * s + pivot.x - 0.5f;
    float v = -ox * s + oy * c + pivot.y - 0.5f;
    // Only the columns whose centres fall inside the picture: -1 < u < w and -1 < v < h.
    float first = 0;
    float last = static_cast<float>(out.w) - 1;
    auto within = [&](float start, float step, float high) {
      if (std::abs(step) < 1e-6f) {
        if (start <= -1 || start >= high) last = -1;
        return;
      }
      float a = (-1 - start) / step;
      float b = (high - start) / step;
      if (a > b) std::swap(a, b);
      first = std::max(first, std::floor(a));
      last = std::min(last, std::ceil(b));
    };
    within(u, c, static_cast<float>(w));
    within(v, -s, static_cast<float>(h));
    if (last < first) continue;
    const int begin = static_cast<int>(first);
    const int end = static_cast<int>(last) + 1;
    u += c * first;
    v -= s * first;
    // 16.16 fixed point, offset by one texel so that every coordinate inside is positive.
    auto fixed = [](float f) { return static_cast<std::int64_t>(std::lround(f * 65536)); };
    std::int64_t fu = fixed(u + 1);
    std::int64_t fv = fixed(v + 1);
    const std::int64_t du = fixed(c);
    const std::int64_t dv = fixed(-s);
    Uint32* d = Row(dst, y) + out.x;
    for (int i = begin; i < end; ++i, fu += du, fv += dv) {
      const int x0 = static_cast<int>(fu >> 16) - 1;
      const int y0 = static_cast<int>(fv >> 16) - 1;
      if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) continue;
      const Uint32 fx = static_cast<Uint32>(fu >> 8) & 0xff;
      const Uint32 fy = static_cast<Uint32>(fv >> 8) & 0xff;
      // Four texels, transparent outside the picture, mixed with their alpha (premultiplied).
      Uint32 texel[4] = {0, 0, 0, 0};
      const bool left = x0 >= 0;
      const bool right = x0 + 1 < w;
      if (y0 >= 0) {
        const Uint32* row = Row(src, y0);
        if (left) texel[0] = row[x0];
        if (right) texel[1] = row[x0 + 1];
      }
      if (y0 + 1 < h) {
        const Uint32* row = Row(src, y0 + 1);
        if (left) texel[2] = row[x0];
        if (right) texel[3] = row[x0 + 1];
      }
      if ((texel[0] | texel[1] | texel[2] | texel[3]) >> 24 == 0) continue;
      const Uint32 weight[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
      // Sums of weight·alpha and weight·alpha·colour; the weights add up to 65536, so the largest
      // sum, 255·255·65536, still fits 32 bits.
      Uint32 a = 0;
      Uint32 r = 0;
      Uint32 g = 0;
      Uint32 b = 0;
      for (int k = 0; k < 4; ++k) {
        const Uint32 wt = (texel[k] >> 24) * weight[k];
        a += wt;
        r += ((texel[k] >> 16) & 0xff) * wt;
        g += ((texel[k] >> 8) & 0xff) * wt;
        b += (texel[k] & 0xff) * wt;
      }
      // Alpha and premultiplied colours, 0..255.
      const Uint32 alpha = Div255(((a + 32768) >> 16) * tint.a);
      if (alpha == 0) continue;
      r = Div255(Div255(Div255(r >> 16) * tint.r) * tint.a);
      g = Div255(Div255(Div255(g >> 16) * tint.g) * tint.a);
      b = Div255(Div255(Div255(b >> 16) * tint.b) * tint.a);
      const Uint32 dp = d[i];
      Uint32 dr = (dp >> 16) & 0xff;
      Uint32 dg = (dp >> 8) & 0xff;
      Uint32 db = dp & 0xff;
      if (blend == PixelBlend::Copy) {
        auto straight = [alpha](Uint32 v) {
          return std::min<Uint32>(255, (v * 255 + alpha / 2) / alpha);
        };
        d[i] = alpha << 24 | straight(r) << 16 | straight(g) << 8 | straight(b);
        continue;
      }
      if (blend == PixelBlend::Add) {
        dr = std::min<Uint32>(255, dr + r);
        dg = std::min<Uint32>(255, dg + g);
        db = std::min<Uint32>(255, db + b);
      } else {
        const Uint32 keep = 255 - std::min<Uint32>(alpha, 255);
        dr = std::min<Uint32>(255, r + Div255(dr * keep));
        dg = std::min<Uint32>(255, g + Div255(dg * keep));
        db = std::min<Uint32>(255, b + Div255(db * keep));
      }
      d[i] = 0xff000000u | dr << 16 | dg << 8 | db;
    }
  }
}

}  // namespace engine
