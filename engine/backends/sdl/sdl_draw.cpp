// The drawing's start and end, and the frame: cleared, its list dispatched item by item to the
// sprite, triangle and text drawing, then what it showed kept to compare the next list with. The
// other files of the drawing are named in sdl_draw_internal.h.
#include <SDL_ttf.h>

#include <cstring>

#include "engine/app/log.h"
#include "engine/backends/sdl/sdl_draw_internal.h"

namespace hh::sdl {

SdlDraw::SdlDraw(SDL_Renderer* renderer, std::string font_file)
    : r_(renderer), font_file_(std::move(font_file)), scratch_(std::make_unique<Scratch>()) {
  {
    std::lock_guard<std::mutex> l(ttf_mutex());
    ttf_ok_ = TTF_Init() == 0;
  }
  if (!ttf_ok_) log::error(std::string("draw: SDL_ttf did not start: ") + TTF_GetError());
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r_, &info) == 0) {
    int m = std::min(info.max_texture_width, info.max_texture_height);
    if (m > 0) max_tex_ = std::min(m, 4096);
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.name && std::strcmp(info.name, "software") == 0);
  }
  // The pixels' format of what is drawn into: a window's own, or the offscreen surface's.
  if (SDL_Window* win = SDL_RenderGetWindow(r_)) {
    target_format_ = SDL_GetWindowPixelFormat(win);
  } else if (software_) {
    target_format_ = SDL_PIXELFORMAT_ARGB8888;  // Offscreen draws into ARGB8888
  }
  blend_exact_ = software_ && target_format_ != 0 && blend_matches_sdl(target_format_);
  scale_exact_ = blend_exact_ && scale_matches_sdl();
  own_blend_ = blend_exact_;
}

SdlDraw::~SdlDraw() {
  worker_.reset();  // no raster is being made for an entry that goes below
  for (auto& [k, e] : entries_) {
    for (auto& t : e->texs) destroy_texture(*t);
    if (e->image) SDL_FreeSurface(e->image);
  }
  for (auto& b : texts_)
    for (auto& l : b->lines)
      if (l.tex) SDL_DestroyTexture(l.tex);
  std::lock_guard<std::mutex> l(ttf_mutex());
  for (auto& [pt, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttf_ok_) TTF_Quit();
}

size_t SdlDraw::covering_item(const DrawList& L, bool& found) const {
  found = false;
  for (size_t i = L.items.size(); i-- > 0;) {
    const DrawItem& it = L.items[i];
    if (it.kind != DrawKind::Sprite || !it.sprite || it.angle != 0 || !(it.color.a >= 1.0f)) continue;
    // Over the whole view, to the pixel (its edges are drawn rounded to whole pixels).
    constexpr float kPx = 0.5f;
    if (!(it.center.x - it.size.x * 0.5f <= clip_.x + kPx && it.center.y - it.size.y * 0.5f <= clip_.y + kPx &&
          it.center.x + it.size.x * 0.5f >= clip_.x + clip_.w - kPx &&
          it.center.y + it.size.y * 0.5f >= clip_.y + clip_.h - kPx))
      continue;
    // Drawn whole from a texture it has (a sprite larger than the screen may be drawn from a part).
    if (!(std::isfinite(it.raster.x) && std::isfinite(it.raster.y) &&
          !over_screen(round_px(it.raster.x), round_px(it.raster.y))))
      continue;
    auto f = entries_.find(it.sprite);
    if (f == entries_.end() || f->second->failed) continue;
    const Entry& e = *f->second;
    bool opaque = (e.solid.solid >> 24) == 255u;
    for (const auto& t : e.texs) opaque = opaque || t->opaque;
    if (opaque) {
      found = true;
      return i;
    }
  }
  return 0;
}

void SdlDraw::settle_clear(bool covered) {
  if (!clear_pending_) return;
  clear_pending_ = false;
  if (covered) return;
  const SDL_Rect view{static_cast<int>(clip_.x), static_cast<int>(clip_.y), static_cast<int>(clip_.w),
                      static_cast<int>(clip_.h)};
  clear_frame(*frame_list_, view);
  SDL_RenderSetClipRect(r_, &view);
}

bool SdlDraw::needs_draw(const DrawList& L) {
  take_finished();
  return !drawn_once_ || landed_ || !(L == last_);
}

void SdlDraw::draw(const DrawList& L) {
  take_finished();
  ++frame_;
  here_ms_ = 0;
  ++stats_.frames;
  stats_.items = static_cast<int>(L.items.size());
  screen_w_ = L.width;
  screen_h_ = L.height;
  const PixelRect& vp = L.view.viewport;
  SDL_Rect view{round_px(vp.x), round_px(vp.y), round_px(vp.w), round_px(vp.h)};
  clip_ = {static_cast<float>(view.x), static_cast<float>(view.y), static_cast<float>(view.w),
           static_cast<float>(view.h)};
  // What an opaque picture over the whole view hides (the scene under the loading overlay) is not
  // drawn: nothing of it would show, and its textures may go when the cache is over its budget.
  bool covered = false;
  const size_t first = covering_item(L, covered);
  // Nor is the frame cleared under such a picture when the view is the whole target and the picture
  // is copied over all of it: the clear waits for its draw, which makes it when it does not.
  frame_list_ = &L;
  clear_pending_ = covered && view.x <= 0 && view.y <= 0 && view.x + view.w >= L.width && view.y + view.h >= L.height;
  if (!clear_pending_) clear_frame(L, view);
  SDL_RenderSetClipRect(r_, &view);
  if (covered && first > 0)
    if (auto f = entries_.find(L.items[first].sprite); f != entries_.end()) f->second->covers = true;
  for (size_t i = first; i < L.items.size(); ++i) {
    item_ = i;
    const DrawItem& it = L.items[i];
    switch (it.kind) {
      case DrawKind::Sprite: draw_sprite(it); break;
      case DrawKind::Mesh: draw_mesh(L, it); break;
      case DrawKind::Text: draw_text(L, it); break;
    }
    settle_clear(false);  // it drew nothing: the frame is cleared before the next item
    if (keep_nothing_ && stats_.textures > 0) drop_textures();
  }
  settle_clear(false);
  frame_list_ = nullptr;
  SDL_RenderSetClipRect(r_, nullptr);
  if (frame_ % 30 == 0 || stats_.texture_bytes > budget_) evict();
  last_.width = L.width;
  last_.height = L.height;
  last_.view = L.view;
  last_.background = L.background;
  last_.bar_color = L.bar_color;
  last_.items = L.items;  // copies into the capacity it has: nothing is allocated once it is large enough
  last_.vertices = L.vertices;
  last_.indices = L.indices;
  last_.texts = L.texts;
  drawn_once_ = true;
  landed_ = false;
}

}  // namespace hh::sdl
