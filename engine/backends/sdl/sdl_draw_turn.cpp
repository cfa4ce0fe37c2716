// Turned, mirrored and scaled copies of sprite textures for the software renderer.
//
// SDL's software renderer turns a sprite by scaling it to the quad's whole pixels, turning that
// into a new surface and blending the result; it allocates those surfaces on every draw. The
// same steps are done here into textures that are kept, with the same arithmetic, so that a
// turned sprite has the same pixels whichever way it is drawn.
#include <cstring>

#include "engine/backends/sdl/sdl_draw_internal.h"

namespace hh::sdl {

// Where the turned quad's pixels go, from the quad's top left corner, and the sine and cosine the
// turning samples with (whole right angles exact).
struct TurnBox {
  int x = 0, y = 0, w = 0, h = 0;
  double c = 1, s = 0;
  int right_angles = -1;  // 0..3 when the angle is a whole number of right angles
};

namespace {

TurnBox turn_box(int w, int h, double angle, float cx, float cy) {
  const double rad = angle * (M_PI / 180.0), sn = std::sin(rad), cs = std::cos(rad);
  auto turn = [&](double sx, double sy, double& dx, double& dy) {
    sx -= static_cast<double>(cx);
    sy -= static_cast<double>(cy);
    dx = cs * sx - sn * sy + static_cast<double>(cx);
    dy = sn * sx + cs * sy + static_cast<double>(cy);
  };
  double x[4], y[4];
  turn(0.5, 0.5, x[0], y[0]);
  turn(w - 0.5, 0.5, x[1], y[1]);
  turn(0.5, h - 0.5, x[2], y[2]);
  turn(w - 0.5, h - 0.5, x[3], y[3]);
  const int minx = static_cast<int>(std::floor(std::min(std::min(x[0], x[1]), std::min(x[2], x[3]))));
  const int maxx = static_cast<int>(std::ceil(std::max(std::max(x[0], x[1]), std::max(x[2], x[3]))));
  const int miny = static_cast<int>(std::floor(std::min(std::min(y[0], y[1]), std::min(y[2], y[3]))));
  const int maxy = static_cast<int>(std::ceil(std::max(std::max(y[0], y[1]), std::max(y[2], y[3]))));
  TurnBox b;
  b.x = minx;
  b.y = miny;
  b.w = maxx - minx;
  b.h = maxy - miny;
  b.s = -sn;  // the quad turns clockwise on screen
  b.c = cs;
  const int quarter = static_cast<int>(angle / 90);
  if (quarter == angle / 90) {
    b.right_angles = ((quarter % 4) + 4) % 4;
    if (b.right_angles & 1) {
      b.w = h;
      b.h = w;
    } else {
      b.w = w;
      b.h = h;
    }
  }
  return b;
}

// One channel of the bilinear sample, as the software renderer rounds it.

// One channel of the bilinear sample, as the software renderer rounds it.
inline uint32_t lerp2(uint32_t c00, uint32_t c01, uint32_t c10, uint32_t c11, int ex, int ey, int shift) {
  const int a = static_cast<int>((c00 >> shift) & 255u), b = static_cast<int>((c01 >> shift) & 255u);
  const int c = static_cast<int>((c10 >> shift) & 255u), d = static_cast<int>((c11 >> shift) & 255u);
  const int t1 = ((((b - a) * ex) >> 16) + a) & 0xff;
  const int t2 = ((((d - c) * ex) >> 16) + c) & 0xff;
  return (static_cast<uint32_t>((((t2 - t1) * ey) >> 16) + t1) & 255u) << shift;
}

// A whole number of right angles: exact copies, walking the source as the software renderer's
// right-angle path does.
void turn_right_angles(const uint32_t* src, long src_pitch, int sw, int sh, uint32_t* dst, long dst_pitch,
                       const TurnBox& b, bool flip_x, bool flip_y) {
  const long pitch = flip_y ? -src_pitch : src_pitch;
  const long px = flip_x ? -1 : 1;
  long incx = 0, incy = 0;
  int signx = 1, signy = 1;
  switch (b.right_angles) {
    case 0:
      incx = px;
      incy = pitch - sw * incx;
      break;
    case 1:
      incx = -pitch;
      incy = px - incx * sh;
      signy = -1;
      break;
    case 2:
      incx = -px;
      incy = -sw * incx - pitch;
      signx = signy = -1;
      break;
    default:
      incx = pitch;
      incy = -incx * sh - px;
      signx = -1;
      break;
  }
  if (flip_x) signx = -signx;
  if (flip_y) signy = -signy;
  long sp = 0;
  if (signx < 0) sp += sw - 1;
  if (signy < 0) sp += static_cast<long>(sh - 1) * src_pitch;
  for (int y = 0; y < b.h; ++y, sp += incy) {
    uint32_t* d = dst + y * dst_pitch;
    for (int x = 0; x < b.w; ++x, sp += incx) d[x] = src[sp];
  }
}

// Turns sw x sh pixels of src into the box (dst holds b.w x b.h, cleared): bilinear inside the
// source, exact copies at whole right angles. Pitches are in pixels.
void turn_pixels(const uint32_t* src, long src_pitch, int sw, int sh, uint32_t* dst, long dst_pitch, const TurnBox& b,
                 float cx, float cy, bool flip_x, bool flip_y) {
  if (b.right_angles >= 0) {
    turn_right_angles(src, src_pitch, sw, sh, dst, dst_pitch, b, flip_x, flip_y);
    return;
  }
  const int isin = static_cast<int>(b.s * 65536.0), icos = static_cast<int>(b.c * 65536.0);
  const int fx = static_cast<int>(static_cast<double>(cx) * 65536.0),
            fy = static_cast<int>(static_cast<double>(cy) * 65536.0);
  constexpr int kHalf = 1 << 15;
  for (int y = 0; y < b.h; ++y) {
    const double sx0 = b.x + 0.5 - static_cast<double>(cx), sy0 = b.y + y + 0.5 - static_cast<double>(cy);
    int sdx = static_cast<int>((icos * sx0 - isin * sy0) + fx - kHalf);
    int sdy = static_cast<int>((isin * sx0 + icos * sy0) + fy - kHalf);
    uint32_t* d = dst + y * dst_pitch;
    for (int x = 0; x < b.w; ++x, sdx += icos, sdy += isin) {
      int dx = sdx >> 16, dy = sdy >> 16;
      if (flip_x) dx = sw - 1 - dx;
      if (flip_y) dy = sh - 1 - dy;
      if (dx <= -1 || dy <= -1 || dx >= sw - 1 || dy >= sh - 1) continue;
      const uint32_t* p = src + dy * src_pitch + dx;
      uint32_t c00 = p[0], c01 = p[1], c10 = p[src_pitch], c11 = p[src_pitch + 1];
      // Four equal neighbours sample to themselves (clear ones leave the cleared pixel).
      if (c00 == c01 && c00 == c10 && c00 == c11) {
        d[x] = c00;
        continue;
      }
      if (flip_x) {
        std::swap(c00, c01);
        std::swap(c10, c11);
      }
      if (flip_y) {
        std::swap(c00, c10);
        std::swap(c01, c11);
      }
      const int ex = sdx & 0xffff, ey = sdy & 0xffff;
      d[x] = lerp2(c00, c01, c10, c11, ex, ey, 0) | lerp2(c00, c01, c10, c11, ex, ey, 8) |
             lerp2(c00, c01, c10, c11, ex, ey, 16) | lerp2(c00, c01, c10, c11, ex, ey, 24);
    }
  }
}

// The key a turned copy is found by: its angle, centre, part of the texture, quad and flip.
uint64_t turned_key(double angle, float cx, float cy, const SDL_Rect& src, const SDL_Rect& quad, int flip) {
  uint64_t k = 1469598103934665603ull;
  auto mix = [&k](uint64_t v) { k = (k ^ v) * 1099511628211ull; };
  uint64_t ab = 0;
  std::memcpy(&ab, &angle, sizeof ab);
  uint32_t cxb = 0, cyb = 0;
  std::memcpy(&cxb, &cx, sizeof cxb);
  std::memcpy(&cyb, &cy, sizeof cyb);
  mix(ab);
  mix((uint64_t{cxb} << 32) | cyb);
  mix((static_cast<uint64_t>(static_cast<uint32_t>(src.x)) << 32) | static_cast<uint32_t>(src.y));
  mix((static_cast<uint64_t>(static_cast<uint32_t>(src.w)) << 32) | static_cast<uint32_t>(src.h));
  mix((static_cast<uint64_t>(static_cast<uint32_t>(quad.w)) << 32) | static_cast<uint32_t>(quad.h));
  mix(static_cast<uint64_t>(flip));
  return k;
}

}  // namespace

// A turned, mirrored or scaled quad drawn as the software renderer draws it (the part of the
// texture scaled to the quad's whole pixels, turned about the centre with its sampling, blended
// with the tint), from a copy made once for that angle, size and centre. False when no copy can be
// made: SDL then draws it itself.
bool SdlDraw::draw_turned(Tex& t, const SDL_Rect& src, const SDL_FRect& dst, double angle, float cx, float cy, int flip,
                          uint32_t m) {
  // The quad's whole pixels, cut as SDL cuts them.
  const SDL_Rect quad{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                      static_cast<int>(dst.h)};
  if (quad.w <= 0 || quad.h <= 0) return true;
  if (quad.w > max_tex_ || quad.h > max_tex_) return false;
  // The copies are made from straight alpha pixels; another format (one kept in the screen's own)
  // is left to SDL.
  Uint32 format = 0;
  if (SDL_QueryTexture(t.tex, &format, nullptr, nullptr, nullptr) != 0 || format != SDL_PIXELFORMAT_ARGB8888)
    return false;
  Turned want;
  want.src = src;
  want.fw = quad.w;
  want.fh = quad.h;
  want.angle = angle;
  want.cx = cx;
  want.cy = cy;
  want.flip = flip;
  want.key = turned_key(angle, cx, cy, src, quad, flip);

  Turned* u = nullptr;
  for (Turned& c : t.turned)
    if (c.key == want.key && c.same(want)) {
      u = &c;
      break;
    }
  if (!u) {
    const TurnBox b = turn_box(quad.w, quad.h, angle, cx, cy);
    if (b.w <= 0 || b.h <= 0) return true;
    u = turned_room(t, quad, angle, b);
    if (!u || !turn_into(t, *u, want, quad, b)) return false;
  }
  u->last_used = frame_;
  t.last_used = frame_;
  const SDL_Rect from{0, 0, u->w, u->h}, to{quad.x + u->x, quad.y + u->y, u->w, u->h};
  if (blend_straight(u->tex, from, to, m)) return true;
  set_mod(u->tex, u->mod, m);
  SDL_RenderCopy(r_, u->tex, &from, &to);
  return true;
}

// A copy to turn a quad into, room for the box at least: one this texture's quads no longer need
// (drawn at another angle last frame), else a new one. Null when none can be made.
SdlDraw::Turned* SdlDraw::turned_room(Tex& t, const SDL_Rect& quad, double angle, const TurnBox& b) {
  for (Turned& c : t.turned)
    if (c.last_used < frame_ && c.cap_w >= b.w && c.cap_h >= b.h) return &c;
  // Room for the quad at any angle, and for any quad up to the texture's own size (the stars of
  // a burst, scaled from one raster), so that spinning sprites keep the textures they have.
  const int most_w = std::max(quad.w, t.w), most_h = std::max(quad.h, t.h);
  const int diag = static_cast<int>(std::ceil(std::hypot(most_w, most_h))) + 2;
  const bool upright = angle == 0;  // scaled or mirrored only
  const int cw = (std::max(b.w, upright ? most_w : diag) + 7) / 8 * 8,
            ch = (std::max(b.h, upright ? most_h : diag) + 7) / 8 * 8;
  const size_t incoming = static_cast<size_t>(cw) * static_cast<size_t>(ch) * 4u;
  if (stats_.texture_bytes + incoming > budget_) evict(incoming);
  SDL_Texture* tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, cw, ch);
  if (!tex) return nullptr;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  Turned fresh;
  fresh.tex = tex;
  fresh.cap_w = cw;
  fresh.cap_h = ch;
  t.turned.push_back(fresh);
  t.turned_bytes += fresh.bytes();
  stats_.texture_bytes += fresh.bytes();
  return &t.turned.back();
}

// Turns the part of the texture want names into the copy u, which then holds want, its picture
// in the box. False when the pixels cannot be reached.
bool SdlDraw::turn_into(Tex& t, Turned& u, const Turned& want, const SDL_Rect& quad, const TurnBox& b) {
  const SDL_Rect& src = want.src;
  // The source: the texture's own pixels when the quad shows all of it at its size, else that
  // part scaled to the quad first, as SDL's blit would.
  void* tp = nullptr;
  int tpitch = 0;
  if (SDL_LockTexture(t.tex, nullptr, &tp, &tpitch) != 0) return false;
  const uint32_t* sp = static_cast<const uint32_t*>(tp);
  long spitch = tpitch / 4;
  if (!(src.x == 0 && src.y == 0 && src.w == t.w && src.h == t.h && quad.w == t.w && quad.h == t.h)) {
    const SDL_Surface* scaled = scaled_part(t, tp, tpitch, src, quad);
    if (!scaled) {
      SDL_UnlockTexture(t.tex);
      return false;
    }
    sp = static_cast<const uint32_t*>(scaled->pixels);
    spitch = scaled->pitch / 4;
  }
  void* dp = nullptr;
  int dpitch = 0;
  if (SDL_LockTexture(u.tex, nullptr, &dp, &dpitch) != 0) {
    SDL_UnlockTexture(t.tex);
    return false;
  }
  auto* d = static_cast<uint32_t*>(dp);
  for (int y = 0; y < b.h; ++y) std::memset(d + y * (dpitch / 4), 0, static_cast<size_t>(b.w) * 4u);
  turn_pixels(sp, spitch, quad.w, quad.h, d, dpitch / 4, b, want.cx, want.cy, (want.flip & SDL_FLIP_HORIZONTAL) != 0,
              (want.flip & SDL_FLIP_VERTICAL) != 0);
  SDL_UnlockTexture(u.tex);
  SDL_UnlockTexture(t.tex);
  SDL_Texture* keep = u.tex;
  const int cw = u.cap_w, ch = u.cap_h;
  const uint32_t mod = u.mod;
  u = want;
  u.tex = keep;
  u.cap_w = cw;
  u.cap_h = ch;
  u.mod = mod;
  u.x = b.x;
  u.y = b.y;
  u.w = b.w;
  u.h = b.h;
  ++stats_.turned;
  return true;
}

// The part of the texture scaled to the quad's size, from a copy kept while quads of that size are
// drawn; tp and tpitch are the texture's locked pixels. Null when it cannot be made.
const SDL_Surface* SdlDraw::scaled_part(Tex& t, void* tp, int tpitch, const SDL_Rect& src, const SDL_Rect& quad) {
  Tex::Scaled* sc = nullptr;
  for (Tex::Scaled& c : t.scaled)
    if (c.w == quad.w && c.h == quad.h && c.src.x == src.x && c.src.y == src.y && c.src.w == src.w &&
        c.src.h == src.h) {
      sc = &c;
      break;
    }
  if (!sc) {
    for (Tex::Scaled& c : t.scaled)
      if (c.last_used < frame_ && c.surf->w >= quad.w && c.surf->h >= quad.h) {
        sc = &c;
        break;
      }
    if (!sc) {
      // Room for any quad up to the texture's size: the other stars of its burst.
      SDL_Surface* surf =
          SDL_CreateRGBSurfaceWithFormat(0, std::max(quad.w, t.w), std::max(quad.h, t.h), 32, SDL_PIXELFORMAT_ARGB8888);
      if (!surf) return nullptr;
      const size_t bytes = static_cast<size_t>(surf->pitch) * static_cast<size_t>(surf->h);
      t.turned_bytes += bytes;
      stats_.texture_bytes += bytes;
      t.scaled.push_back({});
      sc = &t.scaled.back();
      sc->surf = surf;
    }
    SDL_Surface* to_surf = sc->surf;
    if (src.w == quad.w && src.h == quad.h) {
      const auto* sp = static_cast<const uint32_t*>(tp);
      const long spitch = tpitch / 4;
      for (int y = 0; y < quad.h; ++y)
        std::memcpy(static_cast<uint8_t*>(to_surf->pixels) + y * to_surf->pitch, sp + (src.y + y) * spitch + src.x,
                    static_cast<size_t>(quad.w) * 4u);
    } else {
      if (!t.view || t.view->pixels != tp) {
        if (t.view) SDL_FreeSurface(t.view);
        t.view = SDL_CreateRGBSurfaceWithFormatFrom(tp, t.w, t.h, 32, tpitch, SDL_PIXELFORMAT_ARGB8888);
      }
      SDL_Rect to{0, 0, quad.w, quad.h};
      if (!t.view || SDL_SoftStretchLinear(t.view, &src, to_surf, &to) != 0) {
        sc->w = sc->h = 0;  // holds nothing usable
        return nullptr;
      }
    }
    sc->src = src;
    sc->w = quad.w;
    sc->h = quad.h;
  }
  sc->last_used = frame_;
  return sc->surf;
}

}  // namespace hh::sdl
