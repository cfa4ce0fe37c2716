// Draws a DrawList with an SDL_Renderer: SVG sprites rasterised at the size they are shown and
// cached, thick lines and radial fills as triangle geometry, texts through SDL2_ttf.
// Used by the window and by the offscreen screenshot (the software renderer on a surface).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct _TTF_Font;

namespace hh::sdl {

struct DrawStats {
  uint64_t frames = 0;
  uint64_t rasterised = 0;        // SVG rasterisations since the start
  uint64_t text_rendered = 0;     // text lines rendered since the start
  size_t textures = 0;            // sprite textures held now
  size_t texture_bytes = 0;
  int items = 0;                  // items of the last frame
};

class SdlDraw {
 public:
  // font_file: the TTF file for texts ("" = texts are not drawn, one warning).
  SdlDraw(SDL_Renderer* renderer, std::string font_file);
  ~SdlDraw();
  SdlDraw(const SdlDraw&) = delete;
  SdlDraw& operator=(const SdlDraw&) = delete;

  void draw(const DrawList& list);            // the whole frame, into the renderer's target
  const DrawStats& stats() const { return stats_; }
  void set_texture_budget(size_t bytes) { budget_ = bytes; }  // sprite textures kept (LRU)
  // Sprites are rasterised at the size they are drawn: exactly, when the file is new this frame or
  // a size has been asked for kSettleFrames frames in a row; else (a pulse, a zoom) at the step at
  // or above the size, from bucket_width(), so a changing size reuses a few textures.
  static int bucket_width(int px);
  static constexpr int kSettleFrames = 6;

 private:
  struct Tex {
    SDL_Texture* tex = nullptr;
    int key = 0;                  // the raster width asked for
    int w = 0, h = 0;             // the texture's own size
    uint64_t last_used = 0;
    uint32_t mod = 0xffffffffu;   // current colour/alpha modulation, RGBA
  };
  struct Miss {
    int w = 0;
    uint64_t frame = 0;
    int streak = 0;               // frames in a row this size was asked for
  };
  struct FileEntry {
    std::string file;
    float src_w = 0, src_h = 0;
    // A sheet region is rasterised on its own: (ox, oy) is its corner in the sheet, src_w x src_h its size.
    bool region = false;
    float ox = 0, oy = 0;
    bool failed = false;
    uint64_t first_frame = 0;     // the frame it was first drawn in
    std::vector<Tex> sizes;
    Miss misses[8];
  };
  struct TextTex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    uint64_t last_used = 0;
    uint8_t alpha = 255;
  };

  Tex* sprite_texture(SpriteRef s, float want_region_w, float want_region_h, FileEntry*& entry);
  Tex* rasterise(FileEntry& e, int width);
  void set_mod(Tex& t, const Color& c);
  void draw_sprite(const DrawItem& it);
  void draw_mesh(const DrawList& list, const DrawItem& it);
  void draw_text(const DrawList& list, const DrawItem& it);
  _TTF_Font* font(int pt);
  TextTex* text_texture(const std::string& line, int pt, const Color& c);
  void evict();

  SDL_Renderer* r_;
  std::string font_file_;
  bool ttf_ok_ = false;
  bool font_warned_ = false;
  bool snap_ = false;             // mesh vertices on whole pixels (the software renderer)
  int max_tex_ = 4096;
  size_t budget_ = 96u << 20;
  uint64_t frame_ = 0;
  DrawStats stats_;
  std::unordered_map<std::string, std::unique_ptr<FileEntry>> files_;
  std::unordered_map<SpriteRef, FileEntry*> by_sprite_;
  std::unordered_map<int, _TTF_Font*> fonts_;
  float height_per_pt_ = 0;       // the font's line height per point
  std::unordered_map<std::string, TextTex> texts_;
  std::vector<std::string> lines_;
  struct Scratch;
  std::unique_ptr<Scratch> scratch_;
};

}  // namespace hh::sdl
