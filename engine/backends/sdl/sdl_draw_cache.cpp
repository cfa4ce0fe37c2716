// The raster cache: one entry per sprite, the textures rasterised of it at the sizes and windows
// it is drawn at, which of them a draw uses (or which new raster it asks for), and what goes when
// the budget is reached or a scene changes.
#include <cstdio>

#include "engine/app/log.h"
#include "engine/backends/sdl/sdl_draw_internal.h"

namespace hh::sdl {

namespace {

// Whether no pixel of a raster lets anything through.
bool all_opaque(const SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 255u) return false;
  }
  return true;
}

}  // namespace

size_t SdlDraw::budget_for_screen(int width, int height) {
  // The screen's own pixels three times over: a background, the part of a zoomed foreground that
  // is not see-through, and the panels and parts of a busy scene (a dim is a fill). The raster a
  // large texture is copied from is made room for within it.
  const size_t screen = static_cast<size_t>(std::max(width, 320)) * static_cast<size_t>(std::max(height, 180)) * 4u;
  return screen * 3u;
}

int SdlDraw::bucket_width(int px) {
  if (px <= 16) return 16;
  int p2 = 1;
  while (p2 * 2 <= px) p2 *= 2;
  int step = std::max(8, p2 / 4);  // quarter-octave steps: a 1.2x pulse crosses one or two
  return (px + step - 1) / step * step;
}

SdlDraw::Entry* SdlDraw::entry(SpriteRef s) {
  if (!s || !(s->rw > 0) || !(s->rh > 0)) return nullptr;
  if (auto it = entries_.find(s); it != entries_.end()) return it->second.get();
  auto e = std::make_unique<Entry>();
  e->sprite = s;
  e->doc_w = s->src_w > 0 ? s->src_w : s->rw;
  e->doc_h = s->src_h > 0 ? s->src_h : s->rh;
  if (s->pixels) {
    const Picture& p = *s->pixels;
    e->image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(p.argb.data()), p.width, p.height, 32,
                                                  p.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!e->image) {
      e->failed = true;
      log::error("draw: cannot use the picture " + s->name + ": " + SDL_GetError());
    }
    return entries_.emplace(s, std::move(e)).first->second.get();
  }
  auto& doc = docs_[s->file];
  if (!doc) {
    doc = std::make_unique<Doc>();
    doc->read(s->file);
  }
  e->doc = doc.get();
  if (!doc->ok) {
    e->failed = true;
    log::error("draw: cannot rasterise " + s->file + ": " + doc->error);
  }
  return entries_.emplace(s, std::move(e)).first->second.get();
}

SdlDraw::Tex* SdlDraw::add_texture(Entry& e, const Want& w, SDL_Surface* argb) {
  for (auto& t : e.texs)
    if (t->gw == w.gw && t->gh == w.gh && t->x0 == w.x0 && t->y0 == w.y0 && t->w == argb->w && t->h == argb->h) {
      t->last_used = frame_;
      return t.get();  // made twice (ahead and when it was needed): one is enough
    }
  // The part of a sprite larger than the screen that shows (a zoomed background), at its size,
  // replaces the one before it: that one was only drawn scaled meanwhile and is not drawn again.
  // So does the whole of it at the screen's size, as it holds still now: only the smaller whole
  // copy stays beside, to scale from.
  // (A sprite cut to where it is not see-through has windows smaller than its grid at any size: only
  // one larger than the screen is drawn from a window that moves.)
  if (!w.base && over_screen(w.gw, w.gh) && (argb->w < w.gw || argb->h < w.gh)) {
    int widest_base = 0;
    for (const auto& t : e.texs)
      if (t->base) widest_base = std::max(widest_base, t->gw);
    const bool two_bases = std::count_if(e.texs.begin(), e.texs.end(), [](const auto& t) { return t->base; }) > 1;
    for (size_t i = 0; i < e.texs.size();) {
      Tex& old = *e.texs[i];
      if ((!old.base && over_screen(old.gw, old.gh) && (old.w < old.gw || old.h < old.gh)) ||
          (old.base && two_bases && old.gw == widest_base)) {
        stats_.texture_bytes -= std::min(stats_.texture_bytes, old.bytes());
        --stats_.textures;
        destroy_texture(old);
        e.texs.erase(e.texs.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }
  // Room is made before, not after, and for the raster it is copied from too: the cache and that
  // raster together never hold more than the budget and this frame's (a screenful coming in while
  // the cache is full would else stand on top of it twice, raster and copy).
  const size_t incoming = static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h) * 4u;
  if (stats_.texture_bytes + 2 * incoming > budget_) evict(2 * incoming, e.covers ? e.asked_item : 0);
  // A large picture with nothing see-through (a background) is kept in the format it is drawn into
  // and copied rather than blended, which looks the same: then the software renderer scales it
  // straight onto the screen while it zooms, instead of through a screen-sized temporary each frame.
  // Its bytes are those of the raster (the fourth is 255), so anything that reads them still can.
  const bool opaque = software_ && opaque_copies_ &&
                      (target_format_ == SDL_PIXELFORMAT_RGB888 || target_format_ == SDL_PIXELFORMAT_ARGB8888) &&
                      static_cast<long>(argb->w) * argb->h > kLargeRaster * 4 && all_opaque(argb);
  SDL_Texture* tex =
      SDL_CreateTexture(r_, opaque ? target_format_ : static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888),
                        software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, argb->w, argb->h);
  if (!tex || SDL_UpdateTexture(tex, nullptr, argb->pixels, argb->pitch) != 0) {
    log::error("draw: cannot make a texture of " + e.sprite->file + ": " + SDL_GetError());
    if (tex) SDL_DestroyTexture(tex);
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  auto t = std::make_unique<Tex>();
  t->tex = tex;
  t->gw = w.gw;
  t->gh = w.gh;
  t->x0 = w.x0;
  t->y0 = w.y0;
  t->w = argb->w;
  t->h = argb->h;
  t->base = w.base;
  t->last_used = frame_;
  t->last_item = item_;
  t->solid = solid_colour(argb);
  t->opaque = opaque;
  t->blending = !opaque;
  stats_.texture_bytes += t->bytes();
  ++stats_.textures;
  if (static_cast<long>(t->w) * t->h > static_cast<long>(stats_.largest_w) * stats_.largest_h) {
    stats_.largest_w = t->w;
    stats_.largest_h = t->h;
  }
  e.texs.push_back(std::move(t));
  return e.texs.back().get();
}

// HH_TRACE_RASTER=1: one line per raster made, on standard error.
void SdlDraw::trace(const char* where, const Entry& e, const Want& w, uint64_t since) const {
  const double ms = since ? ms_since(since) : 0.0;
  std::fprintf(stderr, "hh-raster %s %s %dx%d of %dx%d at %d,%d%s %.1f ms, frame %llu, cache %zu kB\n", where,
               e.sprite->name.c_str(), w.x1 - w.x0, w.y1 - w.y0, w.gw, w.gh, w.x0, w.y0,
               w.base ? " (to scale from)" : "", ms, static_cast<unsigned long long>(frame_),
               stats_.texture_bytes >> 10);
}

SdlDraw::Tex* SdlDraw::rasterise_now(Entry& e, const Want& w) {
  const Sprite& s = *e.sprite;
  std::string err;
  const Uint64 t0 = SDL_GetPerformanceCounter();
  SDL_Surface* surf = raster(e, w, err);
  here_ms_ += ms_since(t0);
  if (trace_) trace("here", e, w, t0);
  if (!surf) {
    e.failed = true;
    log::error("draw: cannot rasterise " + (e.image ? s.name : s.file) + ": " + err);
    return nullptr;
  }
  ++stats_.rasterised;
  Tex* t = add_texture(e, w, surf);
  SDL_FreeSurface(surf);
  return t;
}

// The texture of the grid and window asked for, or (exact_grid false) any texture that holds that
// part of the sprite: the closest at or above the size asked for, else the largest.
SdlDraw::Tex* SdlDraw::find_cover(Entry& e, const Want& w, bool exact_grid) {
  Tex* best = nullptr;
  for (auto& up : e.texs) {
    Tex& t = *up;
    if (t.gw == w.gw && t.gh == w.gh && t.covers(w)) return &t;
    if (exact_grid) continue;
    // The same part of the sprite, in fractions of it.
    const double ax = static_cast<double>(t.gw) / w.gw, ay = static_cast<double>(t.gh) / w.gh;
    if (t.x0 > w.x0 * ax + 0.5 || t.y0 > w.y0 * ay + 0.5 || t.x0 + t.w < w.x1 * ax - 0.5 ||
        t.y0 + t.h < w.y1 * ay - 0.5)
      continue;
    if (!best) {
      best = &t;
    } else if (t.gw >= w.gw) {
      if (best->gw < w.gw || t.gw < best->gw) best = &t;
    } else if (best->gw < w.gw && t.gw > best->gw) {
      best = &t;
    }
  }
  return best;
}

// The small raster of the whole sprite that tells whether it is one colour and where it is not
// see-through.
SdlDraw::Want SdlDraw::probe_want() {
  Want w;
  w.gw = w.gh = w.x1 = w.y1 = kProbeSize;
  return w;
}

// Whether the sprite is one opaque colour all over (a dim, a plain bar), from a small raster: such a
// sprite is drawn as a fill at any size and never rasterised large.
void SdlDraw::probe(Entry& e) {
  e.probed = true;
  std::string err;
  const Uint64 t0 = SDL_GetPerformanceCounter();
  SDL_Surface* surf = raster(e, probe_want(), err);
  here_ms_ += ms_since(t0);
  if (surf) {
    ++stats_.rasterised;
    e.solid.solid = solid_colour(surf);
    float box[4];
    if (content_box(surf, box)) set_box(e, box);
    SDL_FreeSurface(surf);
  }
}

void SdlDraw::set_box(Entry& e, const float box[4]) {
  // Only in the window, for drawings: a picture is small, and a screenshot is drawn whole.
  if (!async_ || e.image || !worth_a_box(box)) return;
  std::copy(box, box + 4, e.box);
  e.boxed = true;
}

// Next to nothing to leave out is not worth a window of its own.
bool SdlDraw::worth_a_box(const float box[4]) { return (box[2] - box[0]) * (box[3] - box[1]) <= 0.9f; }

bool SdlDraw::trim(const Entry& e, Want& w) { return !e.boxed || cut_to(e.box, w); }

bool SdlDraw::cut_to(const float box[4], Want& w) {
  const float gw = static_cast<float>(w.gw), gh = static_cast<float>(w.gh);
  w.x0 = std::max(w.x0, static_cast<int>(std::floor(box[0] * gw)));
  w.y0 = std::max(w.y0, static_cast<int>(std::floor(box[1] * gh)));
  w.x1 = std::min(w.x1, static_cast<int>(std::ceil(box[2] * gw)));
  w.y1 = std::min(w.y1, static_cast<int>(std::ceil(box[3] * gh)));
  return w.x1 > w.x0 && w.y1 > w.y0;
}

// Larger than the screen, and by more than a background's margin (one drawn a few pixels over
// the screen's edges is rasterised whole, like any other sprite).
bool SdlDraw::over_screen(int gw, int gh) const {
  auto most = [&](int side) {
    const int cap = std::min(std::max(side, 1), max_tex_);
    return std::min(cap + cap / 32, max_tex_);
  };
  return gw > most(screen_w_) || gh > most(screen_h_);
}

// The whole of a sprite larger than the screen, at the screen's size: its region's own shape fitted
// into the screen, so that it stays one texture while the drawn size changes.
SdlDraw::Want SdlDraw::base_want(const Sprite& s) const {
  const int cap_w = std::min(std::max(screen_w_, 1), max_tex_), cap_h = std::min(std::max(screen_h_, 1), max_tex_);
  const float k = std::min(static_cast<float>(cap_w) / s.rw, static_cast<float>(cap_h) / s.rh);
  Want w;
  w.gw = w.x1 = std::clamp(round_px(s.rw * k), 1, cap_w);
  w.gh = w.y1 = std::clamp(round_px(s.rh * k), 1, cap_h);
  w.base = true;
  return w;
}

SdlDraw::Want SdlDraw::small_base_want(const Want& base) {
  Want w = base;
  w.gw = w.x1 = std::max(1, (base.gw + 1) / 2);
  w.gh = w.y1 = std::max(1, (base.gh + 1) / 2);
  return w;
}

SdlDraw::Tex* SdlDraw::sprite_texture(const DrawItem& it, bool whole, Want& want) {
  Entry* e = entry(it.sprite);
  if (!e || e->failed) return nullptr;
  const bool upright = !whole && it.angle == 0;
  Want w;
  bool over = false;
  if (!e->probed) {
    if (async_ && !e->image && (here_ms_ > kHereMsPerFrame || !e->pending.empty())) {
      // This frame has rasterised its share here: the look at it and its raster are made off the
      // main thread (a sheet's sprite is looked at through the whole sheet's drawing).
      if (drawn_window(*e, it, upright, w, over) && e->pending.empty()) request(*e, w, false, upright, false, upright);
      return nullptr;
    }
    probe(*e);
  }
  if (!drawn_window(*e, it, upright, w, over)) return nullptr;
  want = w;
  if (e->solid.solid && upright) {
    Tex& t = e->solid;
    t.gw = t.w = w.gw;
    t.gh = t.h = w.gh;
    t.x0 = t.y0 = 0;
    return &t;
  }
  auto use = [&](Tex* t) {
    t->last_used = frame_;
    t->last_item = item_;
    return t;
  };
  if (Tex* t = find_cover(*e, w, true)) return use(t);
  if (e->texs.empty() || e->first_frame == frame_) return new_on_screen(*e, w);
  // A size that stays for a few frames has settled: make it sharp, at its own size.
  const Miss& slot = settle(*e, w.gw);
  Want target = w;
  if (slot.streak < kSettleFrames && !w.base)
    if (Tex* t = changing_size(*e, w, over, target)) return use(t);
  if (async_ && !e->image) {
    // Off the main thread; meanwhile whatever holds that part of it is scaled.
    if (Tex* t = find_cover(*e, w, false)) {
      // A sprite larger than the screen is made sharp where it shows once it holds still: while
      // it zooms or pans, every frame would want another screenful.
      if (!over || slot.streak >= kSettleFrames) request(*e, target, false);
      return use(t);
    }
    // Nothing holds it: made here, unless this frame has rasterised its share here already.
    if (here_ms_ > kHereMsPerFrame) {
      request(*e, target, false);
      return nullptr;
    }
  }
  return rasterise_now(*e, target);
}

// The grid and window of the sprite a draw asks for (over: it is larger than the screen). False
// when it has no size or nothing of it shows.
bool SdlDraw::drawn_window(Entry& e, const DrawItem& it, bool upright, Want& w, bool& over) {
  if (!(it.raster.x > 0) || !(it.raster.y > 0) || !std::isfinite(it.raster.x) || !std::isfinite(it.raster.y))
    return false;
  float gx = it.raster.x, gy = it.raster.y;
  if (gx > kLargestGrid || gy > kLargestGrid) {
    float k = kLargestGrid / std::max(gx, gy);
    gx *= k;
    gy *= k;
  }
  w.gw = std::max(1, round_px(gx));
  w.gh = std::max(1, round_px(gy));
  w.x1 = w.gw;
  w.y1 = w.gh;
  over = over_screen(w.gw, w.gh);
  if (!over) return !upright || trim(e, w);
  // Larger than the screen: the whole of it at the screen's size, to scale from while it moves
  // and to turn...
  Want base = base_want(*it.sprite);
  if (!upright) {
    w = base;
    return true;
  }
  trim(e, base);
  // ... and where it is on screen, at its own size.
  if (!visible_window(it, w) || !trim(e, w)) return false;
  if (async_) {
    // The whole of it at a quarter of the screen's pixels stays while it is drawn, so that a zoom
    // or a pan always has something to scale from at once; at the screen's size only while it
    // moves (it is made again, ahead, when it starts moving), as it holds still it is drawn from
    // where it shows, sharp, and that whole copy may go: two zoomed layers kept four screenfuls.
    Want small = small_base_want(base);
    trim(e, small);
    if (Tex* s = find_cover(e, small, true)) s->last_used = frame_;
    else request(e, small, true);
    const bool still = find_cover(e, w, true) != nullptr;
    if (Tex* b = find_cover(e, base, true)) {
      if (!still) b->last_used = frame_;
    } else if (!still && !sharp_enough(e, w, base)) {
      request(e, base, true);
    }
  }
  return true;
}

// Whether a part of the sprite made before, at least as sharp as its whole copy at the screen's
// size, holds all that shows of it now: zooming in, the part shown when it held still holds what
// shows all the way, and that whole copy would be a screenful made for nothing.
bool SdlDraw::sharp_enough(Entry& e, const Want& w, const Want& base) {
  const Tex* t = find_cover(e, w, false);
  return t && !t->base && t->gw >= base.gw && t->gh >= base.gh;
}

// The window of the grid w that shows on screen, at most the largest texture. False when nothing
// of it shows.
bool SdlDraw::visible_window(const DrawItem& it, Want& w) const {
  const float L = it.center.x - it.size.x * 0.5f, T = it.center.y - it.size.y * 0.5f;
  const float du = it.u1 - it.u0, dv = it.v1 - it.v0;
  float vl = std::max(L, clip_.x), vr = std::min(L + it.size.x, clip_.x + clip_.w);
  float vt = std::max(T, clip_.y), vb = std::min(T + it.size.y, clip_.y + clip_.h);
  if (!(vr > vl) || !(vb > vt)) return false;  // nothing of it shows
  float ua = it.u0 + (vl - L) / it.size.x * du, ub = it.u0 + (vr - L) / it.size.x * du;
  float ta = (vt - T) / it.size.y, tb = (vb - T) / it.size.y;
  float va = it.flip_v ? it.v1 - tb * dv : it.v0 + ta * dv, vb2 = it.flip_v ? it.v1 - ta * dv : it.v0 + tb * dv;
  w.x0 = std::clamp(static_cast<int>(std::floor(ua * static_cast<float>(w.gw) + 1e-3f)), 0, w.gw - 1);
  w.x1 = std::clamp(static_cast<int>(std::ceil(ub * static_cast<float>(w.gw) - 1e-3f)), w.x0 + 1, w.gw);
  w.y0 = std::clamp(static_cast<int>(std::floor(va * static_cast<float>(w.gh) + 1e-3f)), 0, w.gh - 1);
  w.y1 = std::clamp(static_cast<int>(std::ceil(vb2 * static_cast<float>(w.gh) - 1e-3f)), w.y0 + 1, w.gh);
  w.x1 = std::min(w.x1, w.x0 + max_tex_);
  w.y1 = std::min(w.y1, w.y0 + max_tex_);
  return true;
}

// A sprite new on screen: at its own size at once; but a large one that comes after its scene's
// first frame (an overlay, a panel) off the main thread, shown when it is ready, a frame or two on;
// and so is any that comes in the first half second of a scene (what its start deals out, such as
// a puzzle's pieces), when the frames after the first are the busiest.
SdlDraw::Tex* SdlDraw::new_on_screen(Entry& e, const Want& w) {
  e.first_frame = frame_;
  e.asked_item = item_;
  const long area = static_cast<long>(w.x1 - w.x0) * (w.y1 - w.y0);
  // Many coming in together (the pieces of a puzzle dealt out) are made here only up to a few
  // milliseconds a frame; the rest off the main thread, a frame or two on.
  if (async_ && !e.image && frame_ > scene_frame_ &&
      (area > kLargeRaster || (scene_mark_ > 0 && frame_ < scene_frame_ + kYoungFrames) ||
       here_ms_ > kHereMsPerFrame)) {
    request(e, w, false);
    return nullptr;
  }
  return rasterise_now(e, w);
}

// This frame's ask for a grid gw wide, counted in the frames in a row it was asked for.
const SdlDraw::Miss& SdlDraw::settle(Entry& e, int gw) {
  Miss* slot = nullptr;
  for (auto& m : e.misses)
    if (m.w == gw) slot = &m;
  if (!slot) {
    slot = &e.misses[0];
    for (auto& m : e.misses)
      if (m.frame < slot->frame) slot = &m;
    *slot = {gw, 0, 0};
  }
  if (slot->frame != frame_) {
    slot->streak = slot->frame + 1 == frame_ ? slot->streak + 1 : 1;
    slot->frame = frame_;
  }
  return *slot;
}

// A size still changing (a pulse, a zoom): a texture between the size and the step at or above it,
// if there is one; else the step is what to rasterise (target).
SdlDraw::Tex* SdlDraw::changing_size(Entry& e, const Want& w, bool over, Want& target) {
  const int cap_w = std::min(std::max(screen_w_, 1), max_tex_);
  const int B = std::min(bucket_width(w.gw), std::max(w.gw, over ? w.gw : cap_w));
  for (auto& t : e.texs)
    if (t->gw >= w.gw && t->gw <= B && !t->base) {
      Want q = w;
      const double a = static_cast<double>(t->gw) / w.gw;
      q.gw = t->gw;
      q.gh = t->gh;
      q.x0 = static_cast<int>(std::floor(w.x0 * a));
      q.y0 = static_cast<int>(std::floor(w.y0 * static_cast<double>(t->gh) / w.gh));
      q.x1 = std::min(t->gw, static_cast<int>(std::ceil(w.x1 * a)));
      q.y1 = std::min(t->gh, static_cast<int>(std::ceil(w.y1 * static_cast<double>(t->gh) / w.gh)));
      if (t->covers(q)) return t.get();
    }
  if (B == w.gw) return nullptr;
  const double a = static_cast<double>(B) / w.gw;
  target.gw = B;
  target.gh = std::max(1, static_cast<int>(std::lround(w.gh * a)));
  target.x0 = static_cast<int>(std::floor(w.x0 * a));
  target.y0 = static_cast<int>(std::floor(w.y0 * static_cast<double>(target.gh) / w.gh));
  target.x1 = std::min(target.gw, static_cast<int>(std::ceil(w.x1 * a)));
  target.y1 = std::min(target.gh, static_cast<int>(std::ceil(w.y1 * static_cast<double>(target.gh) / w.gh)));
  return find_cover(e, target, true);
}

void SdlDraw::destroy_texture(Tex& t) {
  SDL_DestroyTexture(t.tex);
  for (Tex::Tint& c : t.tints)
    if (c.tex) SDL_DestroyTexture(c.tex);
  for (Turned& u : t.turned) SDL_DestroyTexture(u.tex);
  for (Tex::Scaled& c : t.scaled) SDL_FreeSurface(c.surf);
  if (t.view) SDL_FreeSurface(t.view);
}

// Turned copies not drawn for a second go; a spinning sprite keeps using the same few.
void SdlDraw::drop_stale_turned(Tex& t, uint64_t frame) {
  auto& v = t.turned;
  for (size_t i = 0; i < v.size();) {
    if (frame - v[i].last_used > 60) {
      SDL_DestroyTexture(v[i].tex);
      t.turned_bytes -= v[i].bytes();
      v[i] = v.back();
      v.pop_back();
    } else {
      ++i;
    }
  }
  auto& sc = t.scaled;
  for (size_t i = 0; i < sc.size();) {
    if (frame - sc[i].last_used > 60) {
      t.turned_bytes -= static_cast<size_t>(sc[i].surf->pitch) * static_cast<size_t>(sc[i].surf->h);
      SDL_FreeSurface(sc[i].surf);
      sc[i] = sc.back();
      sc.pop_back();
    } else {
      ++i;
    }
  }
}

void SdlDraw::evict(size_t incoming, size_t hidden_below) {
  // Textures unused for a minute of drawn frames go; above the budget the least recently used go first.
  const uint64_t stale = 3600;
  size_t bytes = 0, count = 0;
  for (auto& [k, e] : entries_) {
    auto& v = e->texs;
    for (size_t i = 0; i < v.size();) {
      if (frame_ - v[i]->last_used > stale) {
        destroy_texture(*v[i]);
        v.erase(v.begin() + static_cast<long>(i));
      } else {
        drop_stale_turned(*v[i], frame_);
        bytes += v[i]->bytes();
        ++count;
        ++i;
      }
    }
  }
  while (bytes + incoming > budget_) {
    Entry* oldest_e = nullptr;
    size_t oldest_i = 0;
    for (auto& [k, e] : entries_)
      for (size_t i = 0; i < e->texs.size(); ++i)
        if ((e->texs[i]->last_used + 1 < frame_ || e->texs[i]->last_item < hidden_below) &&
            (!oldest_e || e->texs[i]->last_used < oldest_e->texs[oldest_i]->last_used)) {
          oldest_e = e.get();
          oldest_i = i;
        }
    // Everything left is on screen now or was a frame ago: a scene that shows more than the budget
    // holds keeps it all rather than making again each frame what the frame before drew.
    if (!oldest_e) break;
    Tex& t = *oldest_e->texs[oldest_i];
    bytes -= t.bytes();
    --count;
    destroy_texture(t);
    oldest_e->texs.erase(oldest_e->texs.begin() + static_cast<long>(oldest_i));
  }
  stats_.texture_bytes = bytes;
  stats_.textures = count;
  drop_texts(frame_ > stale / 2 ? frame_ - stale / 2 : 0);
}

void SdlDraw::drop_textures() {
  for (auto& [k, e] : entries_) {
    for (auto& t : e->texs) destroy_texture(*t);  // SDL draws what uses it before it goes
    e->texs.clear();
  }
  stats_.texture_bytes = 0;
  stats_.textures = 0;
}

// The texts not drawn since frame `since` go.
void SdlDraw::drop_texts(uint64_t since) {
  for (size_t i = 0; i < texts_.size();) {
    if (texts_[i]->last_used < since) {
      for (auto& l : texts_[i]->lines)
        if (l.tex) SDL_DestroyTexture(l.tex);
      texts_.erase(texts_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

void SdlDraw::begin_scene(const DrawList& L) {
  if (!worker_) return;
  scene_frame_ = frame_ + 1;
  // A new scene: the textures of sprites it does not hold go now, before its own rasters come in.
  ++scene_mark_;
  for (const DrawItem& it : L.items)
    if (it.sprite)
      if (auto f = entries_.find(it.sprite); f != entries_.end()) f->second->mark = scene_mark_;
  size_t bytes = 0, count = 0;
  for (auto& [k, e] : entries_) {
    auto& v = e->texs;
    for (size_t i = 0; i < v.size();) {
      if (e->mark != scene_mark_) {
        destroy_texture(*v[i]);
        v.erase(v.begin() + static_cast<long>(i));
      } else {
        bytes += v[i]->bytes();
        ++count;
        ++i;
      }
    }
  }
  stats_.texture_bytes = bytes;
  stats_.textures = count;
  // So do the texts the last frame did not show: the scene before's, under the loading overlay.
  drop_texts(frame_);
}

size_t SdlDraw::prewarm(const DrawList& L, size_t from, double budget_ms) {
  if (!worker_) return L.items.size();
  screen_w_ = L.width;
  screen_h_ = L.height;
  const Uint64 t0 = SDL_GetPerformanceCounter();
  for (size_t i = from; i < L.items.size(); ++i) {
    // Reading a sprite's file and cutting its window cost time: a long list is asked for over
    // several frames.
    if (budget_ms > 0 && ms_since(t0) > budget_ms) return i;
    const DrawItem& it = L.items[i];
    if (!it.sprite || (it.kind != DrawKind::Sprite && it.kind != DrawKind::Mesh)) continue;
    Entry* e = entry(it.sprite);
    if (!e || e->failed || !e->texs.empty() || !e->pending.empty()) continue;
    // Whether it is one colour all over is found out off the main thread too (a picture's own
    // pixels are looked at here: they are at hand).
    if (!e->probed && e->image) probe(*e);
    if (e->solid.solid && it.kind == DrawKind::Sprite) continue;
    if (!(it.raster.x >= 1) || !(it.raster.y >= 1) || !std::isfinite(it.raster.x) || !std::isfinite(it.raster.y))
      continue;
    Want w;
    w.gw = w.x1 = std::max(1, round_px(it.raster.x));
    w.gh = w.y1 = std::max(1, round_px(it.raster.y));
    // Larger than the screen: its smaller whole copy, which it is drawn from until it holds still.
    if (over_screen(w.gw, w.gh)) w = small_base_want(base_want(*it.sprite));
    const bool upright = it.kind == DrawKind::Sprite && it.angle == 0;
    if (upright && !trim(*e, w)) continue;
    // What the scene does not show yet is made only where the cache has room for it beside what
    // it holds and what is being made: a panel or a card shown at the end of a scene would else
    // push the cache past its budget at the scene's start.
    const bool spare = budget_ms > 0;
    if (spare && stats_.texture_bytes + asked_bytes_ + want_bytes(w) > budget_) continue;
    request(*e, w, true, it.kind == DrawKind::Sprite, spare, upright && async_);
  }
  return L.items.size();
}

}  // namespace hh::sdl
