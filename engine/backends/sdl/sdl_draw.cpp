#include "engine/backends/sdl/sdl_draw.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/app/log.h"

namespace hh::sdl {

namespace {

uint8_t to_u8(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}

uint32_t pack(const Color& c) {
  return (uint32_t{to_u8(c.r)} << 24) | (uint32_t{to_u8(c.g)} << 16) | (uint32_t{to_u8(c.b)} << 8) | to_u8(c.a);
}

SDL_Color sdl_color(const Color& c) { return {to_u8(c.r), to_u8(c.g), to_u8(c.b), to_u8(c.a)}; }

int round_px(float v) { return static_cast<int>(std::lround(v)); }

constexpr int64_t kMaxSvgBytes = int64_t{16} << 20;  // far above any sprite; a runaway file is refused

}  // namespace

struct SdlDraw::Scratch {
  std::vector<SDL_Vertex> vertices;
};

SdlDraw::SdlDraw(SDL_Renderer* renderer, std::string font_file)
    : r_(renderer), font_file_(std::move(font_file)), scratch_(std::make_unique<Scratch>()) {
  ttf_ok_ = TTF_Init() == 0;
  if (!ttf_ok_) log::error(std::string("draw: SDL_ttf did not start: ") + TTF_GetError());
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r_, &info) == 0) {
    int m = std::min(info.max_texture_width, info.max_texture_height);
    if (m > 0) max_tex_ = std::min(m, 4096);
    snap_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.name && std::strcmp(info.name, "software") == 0);
  }
}

SdlDraw::~SdlDraw() {
  for (auto& [k, e] : files_)
    for (auto& t : e->sizes) SDL_DestroyTexture(t.tex);
  for (auto& [k, t] : texts_) SDL_DestroyTexture(t.tex);
  for (auto& [pt, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttf_ok_) TTF_Quit();
}

int SdlDraw::bucket_width(int px) {
  if (px <= 16) return 16;
  int p2 = 1;
  while (p2 * 2 <= px) p2 *= 2;
  int step = std::max(8, p2 / 4);  // quarter-octave steps: a 1.2x pulse crosses one or two
  return (px + step - 1) / step * step;
}

// ---- sprites ------------------------------------------------------------------------------------

SdlDraw::Tex* SdlDraw::rasterise(FileEntry& e, int width) {
  SDL_RWops* rw = SDL_RWFromFile(e.file.c_str(), "rb");
  if (rw && SDL_RWsize(rw) > kMaxSvgBytes) {
    SDL_RWclose(rw);
    e.failed = true;
    log::error("draw: " + e.file + " is larger than " + std::to_string(kMaxSvgBytes >> 20) + " MB; it is not drawn");
    return nullptr;
  }
  // A sheet region: the same file cut to the region's rectangle, rasterised on its own.
  std::string text;
  if (rw && e.region) {
    SDL_RWclose(rw);
    text = svg_region_text(e.file, e.ox, e.oy, e.src_w, e.src_h);
    rw = text.empty() ? nullptr : SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  }
  // Both sides bound the raster: a file whose own idea of its size differs from the one read at
  // load (units, a viewBox, a header past the first lines) still cannot ask for more pixels.
  const float tall = std::ceil(static_cast<float>(width) * e.src_h / e.src_w) + 1.0f;
  const int height = tall < static_cast<float>(max_tex_) ? std::max(1, static_cast<int>(tall)) : max_tex_;
  SDL_Surface* surf = rw ? IMG_LoadSizedSVG_RW(rw, std::min(width, max_tex_), height) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!surf) {
    e.failed = true;
    log::error("draw: cannot rasterise " + e.file + ": " + IMG_GetError());
    return nullptr;
  }
  SDL_Texture* tex = SDL_CreateTextureFromSurface(r_, surf);
  int w = surf->w, h = surf->h;
  SDL_FreeSurface(surf);
  if (!tex) {
    log::error("draw: cannot make a texture of " + e.file + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  ++stats_.rasterised;
  stats_.texture_bytes += static_cast<size_t>(w) * static_cast<size_t>(h) * 4u;
  ++stats_.textures;
  Tex t;
  t.tex = tex;
  t.key = width;  // the surface may be a pixel wider than asked
  t.w = w;
  t.h = h;
  t.last_used = frame_;
  e.sizes.push_back(t);
  return &e.sizes.back();
}

SdlDraw::Tex* SdlDraw::sprite_texture(SpriteRef s, float want_w, float want_h, FileEntry*& entry) {
  entry = nullptr;
  if (!s || !(s->rw > 0) || !(s->rh > 0)) return nullptr;
  FileEntry* e;
  if (auto it = by_sprite_.find(s); it != by_sprite_.end()) {
    e = it->second;
  } else {
    const bool region = !s->sheet.empty() && (s->rx > 0 || s->ry > 0 || s->rw < s->src_w || s->rh < s->src_h);
    auto& slot = files_[region ? s->file + "#" + s->sheet + ":" + s->name : s->file];
    if (!slot) {
      slot = std::make_unique<FileEntry>();
      slot->file = s->file;
      slot->src_w = region || !(s->src_w > 0) ? s->rw : s->src_w;
      slot->src_h = region || !(s->src_h > 0) ? s->rh : s->src_h;
      slot->region = region;
      slot->ox = region ? s->rx : 0;
      slot->oy = region ? s->ry : 0;
    }
    e = slot.get();
    by_sprite_[s] = e;
  }
  entry = e;
  if (e->failed) return nullptr;
  // Pixels per SVG unit: the larger of the two so that neither side is drawn blown up.
  float scale = std::max(want_w / s->rw, want_h / s->rh);
  if (!(scale > 0) || !std::isfinite(scale)) return nullptr;
  float limit = static_cast<float>(max_tex_) / std::max(e->src_w, e->src_h);
  scale = std::min(scale, limit);
  int W = std::max(1, round_px(scale * e->src_w));
  auto use = [&](Tex& t) {
    t.last_used = frame_;
    return &t;
  };
  for (auto& t : e->sizes)
    if (t.key == W) return use(t);
  if (e->sizes.empty() || e->first_frame == frame_) {
    e->first_frame = frame_;
    return rasterise(*e, W);
  }
  // A size that stays for a few frames has settled: make it sharp, at its own size.
  Miss* slot = nullptr;
  for (auto& m : e->misses)
    if (m.w == W) slot = &m;
  if (!slot) {
    slot = &e->misses[0];
    for (auto& m : e->misses)
      if (m.frame < slot->frame) slot = &m;
    *slot = {W, 0, 0};
  }
  if (slot->frame != frame_) {
    slot->streak = slot->frame + 1 == frame_ ? slot->streak + 1 : 1;
    slot->frame = frame_;
  }
  if (slot->streak >= kSettleFrames) return rasterise(*e, W);
  // Changing size (a pulse, a zoom): the nearest step at or above.
  int B = std::min(bucket_width(W), std::max(W, static_cast<int>(limit * e->src_w)));
  Tex* best = nullptr;
  for (auto& t : e->sizes)
    if (t.key >= W && t.key <= B && (!best || t.key < best->key)) best = &t;
  if (best) return use(*best);
  return rasterise(*e, B);
}

void SdlDraw::set_mod(Tex& t, const Color& c) {
  uint32_t m = pack(c);
  if (m == t.mod) return;
  // White is the fast path of the software renderer: only modulate when it changes something.
  SDL_SetTextureColorMod(t.tex, static_cast<Uint8>(m >> 24), static_cast<Uint8>(m >> 16), static_cast<Uint8>(m >> 8));
  SDL_SetTextureAlphaMod(t.tex, static_cast<Uint8>(m));
  t.mod = m;
}

void SdlDraw::draw_sprite(const DrawItem& it) {
  SpriteRef s = it.sprite;
  FileEntry* e = nullptr;
  Tex* t = sprite_texture(s, it.raster.x, it.raster.y, e);
  if (!t) return;
  float kx = static_cast<float>(t->w) / e->src_w, ky = static_cast<float>(t->h) / e->src_h;
  const float rx = s->rx - e->ox, ry = s->ry - e->oy;  // the region's corner in the raster
  int x0 = round_px((rx + it.u0 * s->rw) * kx), x1 = round_px((rx + it.u1 * s->rw) * kx);
  int y0 = round_px((ry + it.v0 * s->rh) * ky), y1 = round_px((ry + it.v1 * s->rh) * ky);
  x0 = std::clamp(x0, 0, t->w);
  x1 = std::clamp(x1, 0, t->w);
  y0 = std::clamp(y0, 0, t->h);
  y1 = std::clamp(y1, 0, t->h);
  SDL_Rect src{x0, y0, x1 - x0, y1 - y0};
  if (src.w <= 0 || src.h <= 0) return;
  set_mod(*t, it.color);
  float angle = std::fmod(it.angle, 360.0f);
  if (angle < 0) angle += 360.0f;
  if (angle < 0.01f || angle > 359.99f) angle = 0;
  SDL_RendererFlip flip = it.flip_v ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
  if (angle == 0) {
    // Upright: whole-pixel edges, so that neighbours (tiles, a bar and its frame) meet without a seam;
    // at the raster's own size this is a plain blit, the software renderer's fast path.
    SDL_Rect dst;
    if (std::abs(static_cast<float>(src.w) - it.size.x) < 0.5f && std::abs(static_cast<float>(src.h) - it.size.y) < 0.5f) {
      dst = {round_px(it.center.x - static_cast<float>(src.w) * 0.5f), round_px(it.center.y - static_cast<float>(src.h) * 0.5f),
             src.w, src.h};
    } else {
      int left = round_px(it.center.x - it.size.x * 0.5f), right = round_px(it.center.x + it.size.x * 0.5f);
      int top = round_px(it.center.y - it.size.y * 0.5f), bottom = round_px(it.center.y + it.size.y * 0.5f);
      dst = {left, top, right - left, bottom - top};
    }
    if (dst.w <= 0 || dst.h <= 0) return;
    if (flip == SDL_FLIP_NONE) SDL_RenderCopy(r_, t->tex, &src, &dst);
    else SDL_RenderCopyEx(r_, t->tex, &src, &dst, 0.0, nullptr, flip);
    return;
  }
  SDL_FRect dst{it.center.x - it.size.x * 0.5f, it.center.y - it.size.y * 0.5f, it.size.x, it.size.y};
  SDL_RenderCopyExF(r_, t->tex, &src, &dst, static_cast<double>(angle), nullptr, flip);
}

void SdlDraw::draw_mesh(const DrawList& L, const DrawItem& it) {
  if (it.vertex_count == 0 || it.index_count == 0) return;
  if (static_cast<size_t>(it.first_vertex) + it.vertex_count > L.vertices.size() ||
      static_cast<size_t>(it.first_index) + it.index_count > L.indices.size())
    return;
  SDL_Texture* tex = nullptr;
  FileEntry* e = nullptr;
  SpriteRef s = it.sprite;
  if (s) {
    Tex* t = sprite_texture(s, it.raster.x, it.raster.y, e);
    if (!t) return;
    set_mod(*t, Color::white());  // vertex colours tint textured meshes
    tex = t->tex;
  }
  auto& v = scratch_->vertices;
  v.resize(it.vertex_count);
  for (uint32_t i = 0; i < it.vertex_count; ++i) {
    const DrawVertex& d = L.vertices[it.first_vertex + i];
    // SDL's software triangle filler leaves one-pixel cracks between triangles that share an edge at
    // a fractional position; on whole pixels their edges meet exactly.
    v[i].position = snap_ ? SDL_FPoint{std::round(d.pos.x), std::round(d.pos.y)} : SDL_FPoint{d.pos.x, d.pos.y};
    v[i].color = sdl_color(d.color);
    if (s) v[i].tex_coord = {(s->rx - e->ox + d.uv.x * s->rw) / e->src_w, (s->ry - e->oy + d.uv.y * s->rh) / e->src_h};
    else v[i].tex_coord = {0, 0};
  }
  SDL_RenderGeometry(r_, tex, v.data(), static_cast<int>(v.size()), L.indices.data() + it.first_index,
                     static_cast<int>(it.index_count));
}

// ---- texts --------------------------------------------------------------------------------------

_TTF_Font* SdlDraw::font(int pt) {
  if (auto it = fonts_.find(pt); it != fonts_.end()) return it->second;
  TTF_Font* f = nullptr;
  if (ttf_ok_ && !font_file_.empty()) {
    f = TTF_OpenFont(font_file_.c_str(), pt);
    if (!f && !font_warned_) {
      font_warned_ = true;
      log::error("draw: cannot open the font " + font_file_ + ": " + TTF_GetError());
    }
  }
  fonts_[pt] = f;
  return f;
}

SdlDraw::TextTex* SdlDraw::text_texture(const std::string& line, int pt, const Color& c) {
  char key_tail[32];
  uint32_t rgb = pack(c) | 0xffu;
  std::snprintf(key_tail, sizeof key_tail, "\x1f%d\x1f%08x", pt, rgb);
  std::string key = line + key_tail;
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.last_used = frame_;
    return &it->second;
  }
  TTF_Font* f = font(pt);
  if (!f) return nullptr;
  SDL_Color fg = sdl_color(c);
  fg.a = 255;
  SDL_Surface* surf = TTF_RenderUTF8_Blended(f, line.c_str(), fg);
  if (!surf) return nullptr;
  SDL_Texture* tex = SDL_CreateTextureFromSurface(r_, surf);
  TextTex t;
  t.w = surf->w;
  t.h = surf->h;
  SDL_FreeSurface(surf);
  if (!tex) return nullptr;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  t.tex = tex;
  t.last_used = frame_;
  ++stats_.text_rendered;
  return &texts_.emplace(std::move(key), t).first->second;
}

void SdlDraw::draw_text(const DrawList& L, const DrawItem& it) {
  if (it.text >= L.texts.size()) return;
  const std::string& text = L.texts[it.text];
  if (font_file_.empty()) {
    if (!font_warned_) {
      font_warned_ = true;
      log::warning("draw: no font was found; texts are not drawn");
    }
    return;
  }
  if (height_per_pt_ <= 0) {
    TTF_Font* probe = font(40);
    if (!probe) return;
    height_per_pt_ = static_cast<float>(TTF_FontHeight(probe)) / 40.0f;
    if (height_per_pt_ <= 0) height_per_pt_ = 1.625f;
  }
  int pt = std::clamp(round_px(it.line_px / height_per_pt_), 4, 512);
  TTF_Font* f = font(pt);
  if (!f) return;
  const int fh = TTF_FontHeight(f);
  const float max_w = it.size.x;
  // Lines: the text's own line breaks, then words wrapped to the rect's width.
  lines_.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (max_w <= 0) {
      lines_.push_back(para);
    } else {
      std::string cur;
      size_t p = 0;
      while (p <= para.size()) {
        size_t sp = para.find(' ', p);
        std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
        std::string cand = cur.empty() ? word : cur + " " + word;
        int w = 0;
        TTF_SizeUTF8(f, cand.c_str(), &w, nullptr);
        if (cur.empty() || static_cast<float>(w) <= max_w) {
          cur = cand;
        } else {
          lines_.push_back(cur);
          cur = word;
        }
        if (sp == std::string::npos) break;
        p = sp + 1;
      }
      lines_.push_back(cur);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  const float rad = it.angle / 57.2957795f, cs = std::cos(rad), sn = std::sin(rad);
  const float block = static_cast<float>(fh) * static_cast<float>(lines_.size());
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].empty()) continue;
    TextTex* t = text_texture(lines_[i], pt, it.color);
    if (!t) continue;
    float lw = static_cast<float>(t->w), lh = static_cast<float>(t->h);
    float x = 0;
    if (it.align == TextAlignment::Left) x = -max_w * 0.5f + lw * 0.5f;
    else if (it.align == TextAlignment::Right) x = max_w * 0.5f - lw * 0.5f;
    float y = -block * 0.5f + static_cast<float>(fh) * (static_cast<float>(i) + 0.5f);
    if (it.flip_v) y = -y;
    Vec2 c = it.center + Vec2(x * cs - y * sn, x * sn + y * cs);
    uint8_t a = to_u8(it.color.a);
    if (a != t->alpha) {
      SDL_SetTextureAlphaMod(t->tex, a);
      t->alpha = a;
    }
    SDL_FRect dst{c.x - lw * 0.5f, c.y - lh * 0.5f, lw, lh};
    SDL_RenderCopyExF(r_, t->tex, nullptr, &dst, static_cast<double>(it.angle), nullptr,
                      it.flip_v ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
  }
}

// ---- the frame ----------------------------------------------------------------------------------

void SdlDraw::evict() {
  // Textures unused for ten seconds go; above the budget the least recently used go first.
  const uint64_t stale = 600;
  size_t bytes = 0, count = 0;
  for (auto& [k, e] : files_) {
    auto& v = e->sizes;
    for (size_t i = 0; i < v.size();) {
      if (frame_ - v[i].last_used > stale) {
        SDL_DestroyTexture(v[i].tex);
        v.erase(v.begin() + static_cast<long>(i));
      } else {
        bytes += static_cast<size_t>(v[i].w) * static_cast<size_t>(v[i].h) * 4u;
        ++count;
        ++i;
      }
    }
  }
  while (bytes > budget_) {
    FileEntry* oldest_e = nullptr;
    size_t oldest_i = 0;
    for (auto& [k, e] : files_)
      for (size_t i = 0; i < e->sizes.size(); ++i)
        if (e->sizes[i].last_used < frame_ &&
            (!oldest_e || e->sizes[i].last_used < oldest_e->sizes[oldest_i].last_used)) {
          oldest_e = e.get();
          oldest_i = i;
        }
    if (!oldest_e) break;  // everything left is on screen now
    Tex& t = oldest_e->sizes[oldest_i];
    bytes -= static_cast<size_t>(t.w) * static_cast<size_t>(t.h) * 4u;
    --count;
    SDL_DestroyTexture(t.tex);
    oldest_e->sizes.erase(oldest_e->sizes.begin() + static_cast<long>(oldest_i));
  }
  stats_.texture_bytes = bytes;
  stats_.textures = count;
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (frame_ - it->second.last_used > stale / 2) {
      SDL_DestroyTexture(it->second.tex);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlDraw::draw(const DrawList& L) {
  ++frame_;
  ++stats_.frames;
  stats_.items = static_cast<int>(L.items.size());
  const PixelRect& vp = L.view.viewport;
  SDL_Rect view{round_px(vp.x), round_px(vp.y), round_px(vp.w), round_px(vp.h)};
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  SDL_Color bg = sdl_color(L.background);
  if (view.x <= 0 && view.y <= 0 && view.w >= L.width && view.h >= L.height) {
    SDL_SetRenderDrawColor(r_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(r_);
  } else {
    SDL_Color bar = sdl_color(L.bar_color);
    SDL_SetRenderDrawColor(r_, bar.r, bar.g, bar.b, 255);
    SDL_RenderClear(r_);
    SDL_SetRenderDrawColor(r_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(r_, &view);
  }
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(r_, &view);
  for (const DrawItem& it : L.items) {
    switch (it.kind) {
      case DrawKind::Sprite:
        draw_sprite(it);
        break;
      case DrawKind::Mesh:
        draw_mesh(L, it);
        break;
      case DrawKind::Text:
        draw_text(L, it);
        break;
    }
  }
  SDL_RenderSetClipRect(r_, nullptr);
  if (frame_ % 30 == 0 || stats_.texture_bytes > budget_) evict();
  else {
    size_t n = 0;
    for (auto& [k, e] : files_) n += e->sizes.size();
    stats_.textures = n;
  }
}

}  // namespace hh::sdl
