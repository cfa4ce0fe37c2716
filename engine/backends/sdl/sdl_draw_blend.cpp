// Blending an upright sprite at its own size straight into the frame, several pixels at a time,
// instead of through SDL's blitter, which takes one pixel a step: the blended background layers of
// a screen (a landscape's front over its sky) were the largest share of a frame's time. The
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

}  // namespace

void blend_pixels(const uint32_t* src, long src_pitch, uint32_t* dst, long dst_pitch, int w, int h) {
  for (int y = 0; y < h; ++y) blend_row(src + y * src_pitch, dst + y * dst_pitch, w);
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
    for (int y = 0; y < kH; ++y)
      std::memcpy(static_cast<uint8_t*>(by_sdl->pixels) + y * by_sdl->pitch, &under[static_cast<size_t>(y) * kW],
                  kW * 4);
    own = under;
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    if (SDL_BlitSurface(src, nullptr, by_sdl, nullptr) == 0) {
      blend_pixels(static_cast<const uint32_t*>(src->pixels), src->pitch / 4, own.data(), kW, kW, kH);
      same = true;
      for (int y = 0; y < kH && same; ++y)
        same = std::memcmp(static_cast<const uint8_t*>(by_sdl->pixels) + y * by_sdl->pitch,
                           &own[static_cast<size_t>(y) * kW], kW * 4) == 0;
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

bool SdlDraw::blend_straight(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst) {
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
  blend_pixels(from, pitch / 4, to, frame->pitch / 4, r - l, b - t);
  SDL_UnlockTexture(tex);
  ++stats_.blended;
  return true;
}

}  // namespace hh::sdl
