// Drawing a sprite: the part of its texture the draw shows, upright (a blit, a scaled blit cut to
// the view, a fill) or turned, and the tinted copies the software renderer blits faster.
#include "engine/backends/sdl/sdl_draw_internal.h"

namespace hh::sdl {

void SdlDraw::draw_sprite(const DrawItem& it) {
  Want want;
  Tex* t = sprite_texture(it, false, want);
  if (!t) return;
  Shown p;
  if (!shown_part(it, *t, p)) return;
  const uint32_t m = pack(it.color);
  float angle = std::fmod(it.angle, 360.0f);
  if (angle < 0) angle += 360.0f;
  if (angle < 0.01f || angle > 359.99f) angle = 0;
  SDL_RendererFlip flip = it.flip_v ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
  if (angle == 0) {
    draw_upright(*t, want, it.flip_v, p, m);
    return;
  }
  SDL_FRect dst{p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0};
  SDL_FPoint centre{it.center.x - p.x0, it.center.y - p.y0};
  if (!cut_turned(static_cast<double>(angle), it.flip_v, p.src, dst, centre)) return;
  if (software_ && own_turning_ && draw_turned(*t, p.src, dst, static_cast<double>(angle), centre.x, centre.y, flip, m))
    return;
  set_mod(t->tex, t->mod, m);
  if (t->opaque) blend(*t, true);  // turned, its corners show what is under it
  SDL_RenderCopyExF(r_, t->tex, &p.src, &dst, static_cast<double>(angle), &centre, flip);
}

// The part of the shown rectangle this texture holds, and where it goes on the screen. False when
// none of it does.
bool SdlDraw::shown_part(const DrawItem& it, const Tex& t, Shown& p) {
  // The part of the shown rectangle this texture holds, in fractions of the sprite's region.
  const float du = it.u1 - it.u0, dv = it.v1 - it.v0;
  if (!(du > 0) || !(dv > 0)) return false;
  const float gw = static_cast<float>(t.gw), gh = static_cast<float>(t.gh);
  const float ua = std::max(it.u0, static_cast<float>(t.x0) / gw),
              ub = std::min(it.u1, static_cast<float>(t.x0 + t.w) / gw);
  const float va = std::max(it.v0, static_cast<float>(t.y0) / gh),
              vb = std::min(it.v1, static_cast<float>(t.y0 + t.h) / gh);
  if (!(ub > ua) || !(vb > va)) return false;
  SDL_Rect& src = p.src;
  src = {round_px(ua * gw) - t.x0, round_px(va * gh) - t.y0, 0, 0};
  src.w = std::min(round_px(ub * gw) - t.x0, t.w) - src.x;
  src.h = std::min(round_px(vb * gh) - t.y0, t.h) - src.y;
  if (src.w <= 0 || src.h <= 0) return false;
  // Where that part goes on the screen (a mirrored quad shows its v range upside down).
  const float L = it.center.x - it.size.x * 0.5f, T = it.center.y - it.size.y * 0.5f;
  p.x0 = L + (ua - it.u0) / du * it.size.x;
  p.x1 = L + (ub - it.u0) / du * it.size.x;
  const float fy0 = it.flip_v ? (it.v1 - vb) / dv : (va - it.v0) / dv,
              fy1 = it.flip_v ? (it.v1 - va) / dv : (vb - it.v0) / dv;
  p.y0 = T + fy0 * it.size.y;
  p.y1 = T + fy1 * it.size.y;
  return true;
}

// Upright: whole-pixel edges, so that neighbours (tiles, a bar and its frame) meet without a seam;
// at the raster's own size this is a plain blit, the software renderer's fast path.
void SdlDraw::draw_upright(Tex& t, const Want& want, bool flip_v, const Shown& p, uint32_t m) {
  const SDL_RendererFlip flip = flip_v ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
  SDL_Rect src = p.src;
  SDL_Rect dst;
  if (t.gw == want.gw && t.gh == want.gh) {
    // Its own size, centred where the part shown belongs.
    dst = {round_px((p.x0 + p.x1 - static_cast<float>(src.w)) * 0.5f),
           round_px((p.y0 + p.y1 - static_cast<float>(src.h)) * 0.5f), src.w, src.h};
  } else {
    int left = round_px(p.x0), right = round_px(p.x1), top = round_px(p.y0), bottom = round_px(p.y1);
    dst = {left, top, right - left, bottom - top};
    if (!clip_scaled(flip_v, src, dst)) return;
  }
  if (dst.w <= 0 || dst.h <= 0) return;
  if (t.solid) {
    settle_clear(false);
    fill_solid(dst, t.solid, m);
    return;
  }
  const bool scaled = src.w != dst.w || src.h != dst.h;
  if (software_ && own_turning_ &&
      (flip != SDL_FLIP_NONE || (scaled && static_cast<long>(dst.w) * dst.h <= kLargeRaster * 4))) {
    // Mirrored or scaled (a pulse): SDL would make a temporary surface for it every frame; the
    // copy is kept instead (while a zoomed background is scaled, SDL's own is no larger).
    const SDL_FRect fdst{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                         static_cast<float>(dst.h)};
    settle_clear(false);
    if (draw_turned(t, src, fdst, 0.0, fdst.w * 0.5f, fdst.h * 0.5f, flip, m)) return;
  }
  SDL_Texture* tex = t.tex;
  if (m != kWhite && software_ && src.w == dst.w && src.h == dst.h) {
    if (SDL_Texture* pre = tinted(t, m)) tex = pre;
  }
  if (tex == t.tex) {
    set_mod(t.tex, t.mod, m);
    if (t.opaque) blend(t, (m & 255u) != 255u);  // a fading background is blended
  }
  // An opaque copy (no blending) over the whole view writes every pixel the clear would have.
  const int vx = static_cast<int>(clip_.x), vy = static_cast<int>(clip_.y);
  settle_clear(tex == t.tex && t.opaque && !t.blending && flip == SDL_FLIP_NONE && dst.x <= vx && dst.y <= vy &&
               dst.x + dst.w >= vx + static_cast<int>(clip_.w) && dst.y + dst.h >= vy + static_cast<int>(clip_.h));
  if (flip != SDL_FLIP_NONE) {
    SDL_RenderCopyEx(r_, tex, &src, &dst, 0.0, nullptr, flip);
    return;
  }
  // Blended at its own size (tinted or fading too: a tinted copy has its tint in), or scaled with no
  // tint: straight in.
  if (software_ && !t.opaque) {
    if (scaled ? tex == t.tex && t.mod == kWhite && blend_scaled(tex, src, dst)
               : blend_straight(tex, src, dst, tex == t.tex ? t.mod : kWhite))
      return;
  } else if (software_ && tex != t.tex && blend_straight(tex, src, dst)) {
    return;
  }
  SDL_RenderCopy(r_, tex, &src, &dst);
}

// A scaled quad cut to the view, with the part of the source that shows in it: SDL scales the
// whole source into a temporary of the whole destination before it clips, which for a zoomed
// background is many times the screen. Only what shows is scaled. False when nothing shows.
bool SdlDraw::clip_scaled(bool flip_v, SDL_Rect& src, SDL_Rect& dst) const {
  const int left = dst.x, top = dst.y, right = dst.x + dst.w, bottom = dst.y + dst.h;
  const int cl = static_cast<int>(clip_.x), ct = static_cast<int>(clip_.y);
  const int cr = cl + static_cast<int>(clip_.w), cb = ct + static_cast<int>(clip_.h);
  if (dst.w <= 0 || dst.h <= 0 || (left >= cl && top >= ct && right <= cr && bottom <= cb)) return true;
  const int l2 = std::max(left, cl), r2 = std::min(right, cr), t2 = std::max(top, ct), b2 = std::min(bottom, cb);
  if (l2 >= r2 || t2 >= b2) return false;
  const float kx = static_cast<float>(src.w) / static_cast<float>(dst.w),
              ky = static_cast<float>(src.h) / static_cast<float>(dst.h);
  // A mirrored quad takes its top rows from the bottom of the source.
  const float sy0 = flip_v ? static_cast<float>(bottom - b2) : static_cast<float>(t2 - top);
  const float sy1 = flip_v ? static_cast<float>(bottom - t2) : static_cast<float>(b2 - top);
  SDL_Rect s2{src.x + static_cast<int>(std::floor(static_cast<float>(l2 - left) * kx)),
              src.y + static_cast<int>(std::floor(sy0 * ky)), 0, 0};
  s2.w = std::max(
      1, std::min(src.x + src.w, src.x + static_cast<int>(std::ceil(static_cast<float>(r2 - left) * kx))) - s2.x);
  s2.h = std::max(1, std::min(src.y + src.h, src.y + static_cast<int>(std::ceil(sy1 * ky))) - s2.y);
  src = s2;
  dst = {l2, t2, r2 - l2, b2 - t2};
  return true;
}

// A turned quad larger than the screen cut to the part of it that can show: the software renderer
// scales and turns the whole quad through temporaries of its size on every draw (a sprite 200 world
// units wide took over a gigabyte and seconds a frame). The view's corners are turned back into the
// quad, and the quad cut to their box (on whole source pixels), to be turned about the same point.
// A quad no larger than the screen is left whole. False when nothing of it shows.
bool SdlDraw::cut_turned(double angle, bool flip_v, SDL_Rect& src, SDL_FRect& dst, SDL_FPoint& centre) const {
  const double vw = std::max(clip_.w, 1.0f), vh = std::max(clip_.h, 1.0f);
  if (!cut_turned_ || (static_cast<double>(dst.w) <= vw && static_cast<double>(dst.h) <= vh)) return true;
  if (!(dst.w > 0) || !(dst.h > 0)) return false;
  const double rad = angle * (M_PI / 180.0), cs = std::cos(rad), sn = std::sin(rad);
  const double ox = static_cast<double>(dst.x + centre.x), oy = static_cast<double>(dst.y + centre.y);
  double qx0 = 1e300, qy0 = 1e300, qx1 = -1e300, qy1 = -1e300;
  for (int k = 0; k < 4; ++k) {
    const double px = static_cast<double>(clip_.x) + ((k & 1) ? vw : 0.0) - ox;
    const double py = static_cast<double>(clip_.y) + ((k & 2) ? vh : 0.0) - oy;
    // Turned back (the quad turns clockwise on screen), from the quad's corner.
    const double qx = cs * px + sn * py + static_cast<double>(centre.x),
                 qy = -sn * px + cs * py + static_cast<double>(centre.y);
    qx0 = std::min(qx0, qx), qx1 = std::max(qx1, qx), qy0 = std::min(qy0, qy), qy1 = std::max(qy1, qy);
  }
  // A pixel more all round for the sampling at the edges.
  qx0 = std::max(qx0 - 2, 0.0), qy0 = std::max(qy0 - 2, 0.0);
  qx1 = std::min(qx1 + 2, static_cast<double>(dst.w)), qy1 = std::min(qy1 + 2, static_cast<double>(dst.h));
  if (!(qx1 > qx0) || !(qy1 > qy0)) return false;
  // On whole pixels of the source; a mirrored quad takes its top rows from the source's bottom.
  const double kx = src.w / static_cast<double>(dst.w), ky = src.h / static_cast<double>(dst.h);
  const int sx0 = static_cast<int>(std::floor(qx0 * kx)), sx1 = std::min(src.w, static_cast<int>(std::ceil(qx1 * kx)));
  const double ry0 = flip_v ? static_cast<double>(dst.h) - qy1 : qy0,
               ry1 = flip_v ? static_cast<double>(dst.h) - qy0 : qy1;
  const int sy0 = static_cast<int>(std::floor(ry0 * ky)), sy1 = std::min(src.h, static_cast<int>(std::ceil(ry1 * ky)));
  if (sx1 <= sx0 || sy1 <= sy0) return false;
  const double cx0 = sx0 / kx, cx1 = sx1 / kx;
  const double cy0 = flip_v ? static_cast<double>(dst.h) - sy1 / ky : sy0 / ky,
               cy1 = flip_v ? static_cast<double>(dst.h) - sy0 / ky : sy1 / ky;
  src = {src.x + sx0, src.y + sy0, sx1 - sx0, sy1 - sy0};
  centre = {static_cast<float>(static_cast<double>(centre.x) - cx0),
            static_cast<float>(static_cast<double>(centre.y) - cy0)};
  dst = {static_cast<float>(static_cast<double>(dst.x) + cx0), static_cast<float>(static_cast<double>(dst.y) + cy0),
         static_cast<float>(cx1 - cx0), static_cast<float>(cy1 - cy0)};
  return true;
}

void SdlDraw::blend(Tex& t, bool on) {
  if (t.blending == on) return;
  SDL_SetTextureBlendMode(t.tex, on ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  t.blending = on;
}

SDL_Texture* SdlDraw::tinted(Tex& t, uint32_t m) {
  for (Tex::Tint& c : t.tints)
    if (c.tex && c.mod == m) {
      c.asked = m;
      c.asked_frame = frame_;
      return c.tex;
    }
  // The slot following this tint, else the one asked least recently.
  Tex::Tint* slot = nullptr;
  for (Tex::Tint& c : t.tints)
    if (c.asked == m) slot = &c;
  if (!slot) slot = t.tints[0].asked_frame <= t.tints[1].asked_frame ? &t.tints[0] : &t.tints[1];
  Tex::Tint& c = *slot;
  if (c.asked != m || c.asked_frame + 1 < frame_) c.streak = 0;
  if (c.asked_frame != frame_) ++c.streak;
  c.asked = m;
  c.asked_frame = frame_;
  if (c.streak < kSettleFrames) return nullptr;  // still changing (a fade): SDL modulates
  // Constant for a while: the tint multiplied into a copy once, as SDL's blitters would per frame.
  void* src = nullptr;
  int src_pitch = 0;
  if (SDL_LockTexture(t.tex, nullptr, &src, &src_pitch) != 0) return nullptr;
  SDL_Texture* dst_tex = c.tex;
  if (!dst_tex) {
    dst_tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, t.w, t.h);
    if (!dst_tex) {
      SDL_UnlockTexture(t.tex);
      return nullptr;
    }
    SDL_SetTextureBlendMode(dst_tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(dst_tex, SDL_ScaleModeLinear);
    stats_.texture_bytes += static_cast<size_t>(t.w) * static_cast<size_t>(t.h) * 4u;
  }
  void* dst = nullptr;
  int dst_pitch = 0;
  if (SDL_LockTexture(dst_tex, nullptr, &dst, &dst_pitch) != 0) {
    SDL_UnlockTexture(t.tex);
    if (!c.tex) SDL_DestroyTexture(dst_tex);
    return nullptr;
  }
  const uint32_t mr = m >> 24, mg = (m >> 16) & 255u, mb = (m >> 8) & 255u, ma = m & 255u;
  for (int y = 0; y < t.h; ++y) {
    const auto* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src) + y * src_pitch);
    auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst) + y * dst_pitch);
    for (int x = 0; x < t.w; ++x) {
      const uint32_t p = s[x];
      d[x] = (modulate(p >> 24, ma) << 24) | (modulate((p >> 16) & 255u, mr) << 16) |
             (modulate((p >> 8) & 255u, mg) << 8) | modulate(p & 255u, mb);
    }
  }
  SDL_UnlockTexture(dst_tex);
  SDL_UnlockTexture(t.tex);
  c.tex = dst_tex;
  c.mod = m;
  ++stats_.tinted;
  return dst_tex;
}

}  // namespace hh::sdl
