// Blending an upright sprite (at its own size, tinted or fading too, or scaled in a zoom) straight
// into the frame, several pixels at a time, instead of through SDL's blitters, which take one pixel
// a step: the blended background layers of a screen (a landscape's front over its sky) were the
// largest share of a frame's time. The
// arithmetic is SDL's own for that pair of formats, and the drawing only takes this way once a
// test blend at start has given every pixel exactly as SDL's blitter does (a platform whose SDL
// blends otherwise keeps SDL's).
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/backends/sdl/sdl_draw_internal.h"

namespace hh::sdl {

namespace {

// One pixel: clear leaves what is under it, opaque replaces it, and otherwise each channel is
// (source × alpha) / 256 + (under × (255 − alpha)) / 256, with the alpha channel's own source
// weighed by 255.
inline uint32_t blend_one(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sc = (s >> shift) & 255u, dc = (d >> shift) & 255u;
    const uint32_t weight = shift == 24 ? 255u : a;
    out |= std::min(((sc * weight) >> 8) + ((dc * (255u - a)) >> 8), 255u) << shift;
  }
  return out;
}

void blend_row(const uint32_t* s, uint32_t* d, int w) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i amask = _mm_set1_epi32(static_cast<int>(0xff000000u));
  const __m128i alpha_lane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
  const __m128i ff = _mm_set1_epi16(255);
  for (; x + 4 <= w; x += 4) {
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i a = _mm_and_si128(sp, amask);
    const __m128i clear = _mm_cmpeq_epi32(a, zero), opaque = _mm_cmpeq_epi32(a, amask);
    if (_mm_movemask_epi8(clear) == 0xffff) continue;
    if (_mm_movemask_epi8(opaque) == 0xffff) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), sp);
      continue;
    }
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    auto half = [&](__m128i s16, __m128i d16) {
      const __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xff), 0xff);  // each pixel's alpha
      const __m128i sw = _mm_or_si128(a16, alpha_lane), dw = _mm_xor_si128(a16, ff);
      return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, sw), 8), _mm_srli_epi16(_mm_mullo_epi16(d16, dw), 8));
    };
    __m128i r = _mm_packus_epi16(half(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero)),
                                 half(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero)));
    r = _mm_or_si128(_mm_and_si128(opaque, sp), _mm_andnot_si128(opaque, r));
    r = _mm_or_si128(_mm_and_si128(clear, dp), _mm_andnot_si128(clear, r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), r);
  }
#endif
  for (; x < w; ++x) d[x] = blend_one(s[x], d[x]);
}

// Tinted or fading (a colour and alpha modulation m, RGBA): SDL's other blender, which divides by
// 255: the source's channels by m, then by its alpha, and what is under it by the alpha left.
// A frame without alpha gets 0 in the byte it does not use, as SDL writes it.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }  // x / 255 for x up to 255 * 255

inline uint32_t blend_mod_one(uint32_t s, uint32_t d, uint32_t m, bool dst_alpha) {
  const uint32_t a = div255((s >> 24) * (m & 255u));
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t mc = (m >> (shift + 8)) & 255u;  // m is RGBA: B at 8, G at 16, R at 24
    const uint32_t c = div255(div255(((s >> shift) & 255u) * mc) * a);
    out |= (c + div255((255u - a) * ((d >> shift) & 255u))) << shift;
  }
  if (dst_alpha) out |= (a + div255((255u - a) * (d >> 24))) << 24;
  return out;
}

void blend_mod_row(const uint32_t* s, uint32_t* d, int w, uint32_t m, bool dst_alpha) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi16(1), ff = _mm_set1_epi16(255);
  const auto mb = static_cast<short>((m >> 8) & 255u), mg = static_cast<short>((m >> 16) & 255u),
             mr = static_cast<short>(m >> 24), ma = static_cast<short>(m & 255u);
  const __m128i mod = _mm_set_epi16(ma, mr, mg, mb, ma, mr, mg, mb);
  const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
  const __m128i alpha = dst_alpha ? _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0) : zero;
  auto div = [&](__m128i v) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8); };
  auto half = [&](__m128i s16, __m128i d16) {
    const __m128i sm = div(_mm_mullo_epi16(s16, mod));                           // channels by m
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sm, 0xff), 0xff);  // the alpha left
    const __m128i c = div(_mm_mullo_epi16(sm, a));                               // by that alpha
    const __m128i under = div(_mm_mullo_epi16(_mm_sub_epi16(ff, a), d16));
    const __m128i src = _mm_or_si128(_mm_and_si128(c, colour), _mm_and_si128(a, alpha));
    return _mm_and_si128(_mm_add_epi16(src, under), _mm_or_si128(colour, alpha));
  };
  for (; x + 4 <= w; x += 4) {
    const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    const __m128i r = _mm_packus_epi16(half(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero)),
                                       half(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), r);
  }
#endif
  for (; x < w; ++x) d[x] = blend_mod_one(s[x], d[x], m, dst_alpha);
}

}  // namespace

void blend_pixels(const uint32_t* src, long src_pitch, uint32_t* dst, long dst_pitch, int w, int h) {
  for (int y = 0; y < h; ++y) blend_row(src + y * src_pitch, dst + y * dst_pitch, w);
}

void blend_pixels_mod(const uint32_t* src, long src_pitch, uint32_t* dst, long dst_pitch, int w, int h, uint32_t m,
                      bool dst_alpha) {
  for (int y = 0; y < h; ++y) blend_mod_row(src + y * src_pitch, dst + y * dst_pitch, w, m, dst_alpha);
}

bool blend_matches_sdl(uint32_t target_format) {
  // Every alpha against a spread of colours and of pixels under them (the unused byte of a
  // format without alpha included: SDL writes it too).
  constexpr int kW = 256, kH = 64;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* by_sdl = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, target_format);
  bool same = false;
  if (src && by_sdl && by_sdl->format->BytesPerPixel == 4 && by_sdl->format->Gmask == 0xff00u &&
      by_sdl->format->Bmask == 0xffu) {
    std::vector<uint32_t> under(static_cast<size_t>(kW) * kH), own(under.size());
    uint32_t seed = 2463534242u;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        const uint32_t c = static_cast<uint32_t>(y * 4) & 255u;
        auto* s = static_cast<uint32_t*>(src->pixels) + y * (src->pitch / 4);
        s[x] = (static_cast<uint32_t>(x) << 24) | ((seed & 0xff00ffu) ^ (c << 8)) | (y == 0 ? 0xffffffu : 0u);
        under[static_cast<size_t>(y) * kW + static_cast<size_t>(x)] = seed * 2654435761u;
      }
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    // Plain, then tinted and faded as sprites are.
    const uint32_t mods[] = {kWhite, 0xffffff80u, 0xffffff01u, 0xd0a0ff37u, 0x2080c0feu};
    same = true;
    for (uint32_t m : mods) {
      for (int y = 0; y < kH; ++y)
        std::memcpy(static_cast<uint8_t*>(by_sdl->pixels) + y * by_sdl->pitch, &under[static_cast<size_t>(y) * kW],
                    kW * 4);
      own = under;
      SDL_SetSurfaceColorMod(src, static_cast<Uint8>(m >> 24), static_cast<Uint8>(m >> 16), static_cast<Uint8>(m >> 8));
      SDL_SetSurfaceAlphaMod(src, static_cast<Uint8>(m));
      if (SDL_BlitSurface(src, nullptr, by_sdl, nullptr) != 0) {
        same = false;
        break;
      }
      const auto* sp = static_cast<const uint32_t*>(src->pixels);
      if (m == kWhite) blend_pixels(sp, src->pitch / 4, own.data(), kW, kW, kH);
      else blend_pixels_mod(sp, src->pitch / 4, own.data(), kW, kW, kH, m, by_sdl->format->Amask != 0);
      for (int y = 0; y < kH && same; ++y)
        same = std::memcmp(static_cast<const uint8_t*>(by_sdl->pixels) + y * by_sdl->pitch,
                           &own[static_cast<size_t>(y) * kW], kW * 4) == 0;
      if (!same) break;
    }
  }
  if (src) SDL_FreeSurface(src);
  if (by_sdl) SDL_FreeSurface(by_sdl);
  return same;
}

// The frame's own pixels, once what is queued for it has been drawn; null when they cannot be
// reached.
SDL_Surface* SdlDraw::frame_pixels() {
  SDL_RenderFlush(r_);
  SDL_Surface* frame = target_;
  if (!frame) {
    SDL_Window* win = SDL_RenderGetWindow(r_);
    frame = win ? SDL_GetWindowSurface(win) : nullptr;
  }
  if (!frame || frame->format->format != target_format_ || SDL_MUSTLOCK(frame)) return nullptr;
  return frame;
}

bool SdlDraw::blendable(SDL_Texture* tex, const SDL_Rect& dst, int& tw, int& th) const {
  if (!own_blend_ || static_cast<long>(dst.w) * dst.h < kStraightBlend) return false;
  Uint32 format = 0;
  int access = 0;
  return SDL_QueryTexture(tex, &format, &access, &tw, &th) == 0 && format == SDL_PIXELFORMAT_ARGB8888 &&
         access == SDL_TEXTUREACCESS_STREAMING;
}

bool SdlDraw::blend_straight(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, uint32_t mod) {
  int tw = 0, th = 0;
  if (!blendable(tex, dst, tw, th)) return false;
  SDL_Surface* frame = frame_pixels();  // what is queued is drawn first
  if (!frame) return false;
  // Cut to the texture, then to the view and the frame, as SDL cuts a blit: the source moves with
  // the destination.
  SDL_Rect s = src, d = dst;
  if (s.x < 0) d.x -= s.x, s.w += s.x, s.x = 0;
  if (s.y < 0) d.y -= s.y, s.h += s.y, s.y = 0;
  const int w = std::min(s.w, tw - s.x), h = std::min(s.h, th - s.y);
  const int l = std::max({d.x, static_cast<int>(clip_.x), 0}), t = std::max({d.y, static_cast<int>(clip_.y), 0});
  const int r = std::min({d.x + w, static_cast<int>(clip_.x + clip_.w), frame->w});
  const int b = std::min({d.y + h, static_cast<int>(clip_.y + clip_.h), frame->h});
  if (r <= l || b <= t) return true;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return false;
  const auto* from = static_cast<const uint32_t*>(pixels) + (s.y + t - d.y) * (pitch / 4) + (s.x + l - d.x);
  auto* to = static_cast<uint32_t*>(frame->pixels) + t * (frame->pitch / 4) + l;
  if (mod == kWhite) blend_pixels(from, pitch / 4, to, frame->pitch / 4, r - l, b - t);
  else blend_pixels_mod(from, pitch / 4, to, frame->pitch / 4, r - l, b - t, mod, frame->format->Amask != 0);
  SDL_UnlockTexture(tex);
  ++stats_.blended;
  return true;
}

// ---- scaled, then blended ------------------------------------------------------------------------
//
// A zoom: SDL scales the part shown into a temporary of the destination's size (its bilinear
// filter, in fixed point with 7 bits of fraction), then blends that. Here each row of the
// destination is scaled with the same arithmetic into a row of its own and blended at once: no
// screen-sized temporary, and the blend several pixels at a time.

#if defined(__SSE2__)
namespace {

constexpr int kPrecision = 7;
constexpr int kFracOne = 1 << kPrecision;
inline int src_index(int fp) { return static_cast<int>(static_cast<uint32_t>(fp) >> 16); }
inline int frac(int fp) { return static_cast<int>(static_cast<uint32_t>(fp >> (16 - kPrecision)) & (kFracOne - 1)); }

// Where the first destination pixel samples the source, the step between pixels, and how many
// pixels at each end take the edge (SDL's own reckoning, matched to pixman's).
struct Scaler {
  int start = 0, step = 0, left_pad = 0, right_pad = 0;
  Scaler(int src_n, int dst_n) {
    step = static_cast<int>((static_cast<uint32_t>(src_n) << 16) / static_cast<uint32_t>(dst_n));
    int x0 = (1 << 16) / 2;
    const int64_t hi = static_cast<int64_t>(step) * (x0 >> 16), lo = static_cast<int64_t>(step) * (x0 & 0xffff);
    x0 = static_cast<int>(hi + ((lo + 0x8000) >> 16));
    x0 -= (1 << 16) / 2;
    start = x0;
    int fp = x0;
    for (int i = 0; i < dst_n; ++i, fp += step) {
      if (fp < 0) ++left_pad;
      else if (src_index(fp) > src_n - 2) ++right_pad;
    }
  }
};

inline uint32_t bilinear(const uint32_t* s0, const uint32_t* s1, int frac_w, __m128i h0, __m128i h1) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i w = _mm_set_epi16(static_cast<short>(frac_w), static_cast<short>(kFracOne - frac_w),
                                  static_cast<short>(frac_w), static_cast<short>(kFracOne - frac_w),
                                  static_cast<short>(frac_w), static_cast<short>(kFracOne - frac_w),
                                  static_cast<short>(frac_w), static_cast<short>(kFracOne - frac_w));
  const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s0));
  const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s1));
  __m128i l = _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), h0);
  __m128i k = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), h1), l);
  l = _mm_unpacklo_epi64(l, k);
  k = _mm_madd_epi16(_mm_unpackhi_epi16(l, k), w);
  const __m128i d = _mm_srli_epi32(k, kPrecision * 2);
  __m128i e = _mm_packs_epi32(d, d);
  e = _mm_packus_epi16(e, e);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(e));
}

// Scales src (sw x sh pixels, pitch in pixels) to dw x dh, calling row(y, pixels) with each row of
// the result in turn; line holds dw pixels.
template <class Row>
void scale_rows(const uint32_t* src, long pitch, int sw, int sh, int dw, int dh, uint32_t* line, Row&& row) {
  const Scaler sx(sw, dw), sy(sh, dh);
  const int middle_w = dw - sx.left_pad - sx.right_pad;
  int fp_h = sy.start;
  for (int i = 0; i < dh; ++i, fp_h += sy.step) {
    const bool inside = !(i < sy.left_pad || i > dh - 1 - sy.right_pad);
    const int index_h = inside ? src_index(fp_h) : (i < sy.left_pad ? 0 : sh - 1);
    const int frac_h0 = inside ? frac(fp_h) : 0;
    const uint32_t* h0 = src + static_cast<long>(index_h) * pitch;
    const uint32_t* h1 = inside ? h0 + pitch : h0;
    const __m128i f0 = _mm_set1_epi16(static_cast<short>(frac_h0)),
                  f1 = _mm_set1_epi16(static_cast<short>(kFracOne - frac_h0));
    uint32_t* d = line;
    for (int n = 0; n < sx.left_pad; ++n) *d++ = bilinear(h0, h1, 0, f0, f1);
    int fp_w = sx.start + sx.left_pad * sx.step;
    for (int n = 0; n < middle_w; ++n, fp_w += sx.step) {
      const int at = src_index(fp_w);
      *d++ = bilinear(h0 + at, h1 + at, frac(fp_w), f0, f1);
    }
    for (int n = 0; n < sx.right_pad; ++n) *d++ = bilinear(h0 + (sw - 2), h1 + (sw - 2), kFracOne, f0, f1);
    row(i, line);
  }
}

}  // namespace
#endif

bool scale_matches_sdl() {
#if defined(__SSE2__)
  // Up, down, and each way on its own axis, from a source of every colour and alpha.
  const struct {
    int sw, sh, dw, dh;
  } cases[] = {{37, 23, 100, 61}, {200, 100, 131, 77}, {64, 64, 64, 203}, {90, 50, 333, 19}, {3, 2, 40, 30}};
  bool same = true;
  for (const auto& c : cases) {
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, c.sw, c.sh, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* by_sdl = SDL_CreateRGBSurfaceWithFormat(0, c.dw, c.dh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!src || !by_sdl) same = false;
    if (same) {
      uint32_t seed = 88172645u;
      for (int y = 0; y < c.sh; ++y)
        for (int x = 0; x < c.sw; ++x) {
          seed ^= seed << 13;
          seed ^= seed >> 17;
          seed ^= seed << 5;
          static_cast<uint32_t*>(src->pixels)[y * (src->pitch / 4) + x] = seed;
        }
      same = SDL_SoftStretchLinear(src, nullptr, by_sdl, nullptr) == 0;
      std::vector<uint32_t> line(static_cast<size_t>(c.dw));
      scale_rows(static_cast<const uint32_t*>(src->pixels), src->pitch / 4, c.sw, c.sh, c.dw, c.dh, line.data(),
                 [&](int y, const uint32_t* px) {
                   same = same && std::memcmp(static_cast<const uint8_t*>(by_sdl->pixels) + y * by_sdl->pitch, px,
                                              static_cast<size_t>(c.dw) * 4u) == 0;
                 });
    }
    if (src) SDL_FreeSurface(src);
    if (by_sdl) SDL_FreeSurface(by_sdl);
    if (!same) return false;
  }
  return true;
#else
  return false;
#endif
}

bool SdlDraw::blend_scaled(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst) {
  int tw = 0, th = 0;
  if (!scale_exact_ || !blendable(tex, dst, tw, th)) return false;
  // Where SDL scales and then blends: the source inside the texture, the destination inside the
  // view and the frame (elsewhere SDL cuts the scaled quad first).
  if (src.x < 0 || src.y < 0 || src.w < 2 || src.h < 2 || src.x + src.w > tw || src.y + src.h > th) return false;
  const int vx = static_cast<int>(clip_.x), vy = static_cast<int>(clip_.y);
  if (dst.x < std::max(vx, 0) || dst.y < std::max(vy, 0) || dst.x + dst.w > vx + static_cast<int>(clip_.w) ||
      dst.y + dst.h > vy + static_cast<int>(clip_.h) || dst.w > 0xffff || dst.h > 0xffff || src.w > 0xffff ||
      src.h > 0xffff)
    return false;
#if defined(__SSE2__)
  SDL_Surface* frame = frame_pixels();
  if (!frame || dst.x + dst.w > frame->w || dst.y + dst.h > frame->h) return false;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return false;
  if (scratch_->line.size() < static_cast<size_t>(dst.w)) scratch_->line.resize(static_cast<size_t>(dst.w));
  const auto* from = static_cast<const uint32_t*>(pixels) + src.y * (pitch / 4) + src.x;
  auto* to = static_cast<uint32_t*>(frame->pixels) + dst.y * (frame->pitch / 4) + dst.x;
  const long to_pitch = frame->pitch / 4;
  scale_rows(from, pitch / 4, src.w, src.h, dst.w, dst.h, scratch_->line.data(),
             [&](int y, const uint32_t* px) { blend_pixels(px, 0, to + y * to_pitch, 0, dst.w, 1); });
  SDL_UnlockTexture(tex);
  ++stats_.blended;
  ++stats_.blended_scaled;
  return true;
#else
  return false;
#endif
}

}  // namespace hh::sdl
