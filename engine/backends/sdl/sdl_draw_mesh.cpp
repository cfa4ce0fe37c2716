// Triangles (thick lines, radial fills, textured meshes) and fills of one colour: the frame's
// background and its bars, and a sprite that is one opaque colour all over.
#include "engine/backends/sdl/sdl_draw_internal.h"

namespace hh::sdl {

void SdlDraw::draw_mesh(const DrawList& L, const DrawItem& it) {
  if (it.vertex_count == 0 || it.index_count == 0) return;
  if (static_cast<size_t>(it.first_vertex) + it.vertex_count > L.vertices.size() ||
      static_cast<size_t>(it.first_index) + it.index_count > L.indices.size())
    return;
  SDL_Texture* tex = nullptr;
  Tex* t = nullptr;
  if (it.sprite) {
    Want want;
    t = sprite_texture(it, true, want);
    if (!t) return;
    set_mod(t->tex, t->mod, kWhite);  // vertex colours tint textured meshes
    if (t->opaque) blend(*t, true);   // and may fade them
    tex = t->tex;
  }
  auto& v = scratch_->vertices;
  v.resize(it.vertex_count);
  bool opaque = true;
  for (uint32_t i = 0; i < it.vertex_count; ++i) {
    const DrawVertex& d = L.vertices[it.first_vertex + i];
    opaque = opaque && to_u8(d.color.a) == 255;
    // SDL's software triangle filler leaves one-pixel cracks between triangles that share an edge at
    // a fractional position; on whole pixels their edges meet exactly.
    v[i].position = software_ ? SDL_FPoint{std::round(d.pos.x), std::round(d.pos.y)} : SDL_FPoint{d.pos.x, d.pos.y};
    v[i].color = sdl_color(d.color);
    if (t)
      v[i].tex_coord = {(d.uv.x * static_cast<float>(t->gw) - static_cast<float>(t->x0)) / static_cast<float>(t->w),
                        (d.uv.y * static_cast<float>(t->gh) - static_cast<float>(t->y0)) / static_cast<float>(t->h)};
    else v[i].tex_coord = {0, 0};
  }
  // The software renderer blends each untextured triangle through a temporary surface of its box;
  // an opaque one is written straight in, which gives the same pixels.
  const bool straight = !tex && opaque && software_ && own_turning_;
  if (straight) SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  SDL_RenderGeometry(r_, tex, v.data(), static_cast<int>(v.size()), L.indices.data() + it.first_index,
                     static_cast<int>(it.index_count));
  if (straight) SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

// A sprite of one colour all over (solid, ARGB) tinted with m: a fill, which blends far faster than
// a tinted copy.
void SdlDraw::fill_solid(const SDL_Rect& dst, uint32_t solid, uint32_t m) {
  const uint32_t c = solid;
  SDL_SetRenderDrawColor(r_, static_cast<Uint8>(modulate((c >> 16) & 255u, m >> 24)),
                         static_cast<Uint8>(modulate((c >> 8) & 255u, (m >> 16) & 255u)),
                         static_cast<Uint8>(modulate(c & 255u, (m >> 8) & 255u)), static_cast<Uint8>(m & 255u));
  SDL_RenderFillRect(r_, &dst);
}

// The frame cleared to its background inside the view, and to the bars' colour around it.
void SdlDraw::clear_frame(const DrawList& L, const SDL_Rect& view) {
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
}

}  // namespace hh::sdl
