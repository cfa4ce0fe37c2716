// Draws a DrawList with an SDL_Renderer: SVG sprites rasterised at exactly the pixel size they are
// shown and cached, thick lines and radial fills as triangle geometry, texts through SDL2_ttf.
// Used by the window and by the offscreen screenshot (the software renderer on a surface).
//
// Sprite rasters follow what the screen can show of them: a sprite that fits on the screen is
// rasterised whole at its drawn size (only its own region of a sheet, stretched when its drawn
// aspect differs from its art); a larger one (a zoomed background) only where it is visible, at its
// drawn size, with a copy of the whole of it at the screen's size to scale from while it moves. The
// cache's budget is a few screens' worth of pixels. With the software renderer, turned, mirrored
// and scaled sprites are drawn from copies made here with SDL's own arithmetic (the same pixels),
// kept in that budget, so that a steady frame, a spinning star or a pulse allocates nothing.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_FPoint;
struct _TTF_Font;

namespace hh::sdl {

struct TurnBox;  // where a turned quad's pixels go (sdl_draw_turn.cpp)

struct DrawStats {
  uint64_t frames = 0;
  uint64_t rasterised = 0;        // SVG rasterisations since the start (here and off the main thread)
  uint64_t rasterised_async = 0;  // of which off the main thread
  uint64_t text_rendered = 0;     // text lines rendered since the start
  uint64_t tinted = 0;            // pre-tinted copies made since the start
  uint64_t turned = 0;            // turned, mirrored or scaled copies made since the start
  uint64_t blended = 0;           // sprites blended straight into the frame since the start
  uint64_t blended_scaled = 0;    // of which scaled first
  size_t textures = 0;            // sprite textures held now
  size_t texture_bytes = 0;
  int largest_w = 0, largest_h = 0;  // the largest sprite texture made since the start
  int items = 0;                     // items of the last frame
};

class SdlDraw {
 public:
  // font_file: the TTF file for texts ("" = texts are not drawn, one warning).
  SdlDraw(SDL_Renderer* renderer, std::string font_file);
  ~SdlDraw();
  SdlDraw(const SdlDraw&) = delete;
  SdlDraw& operator=(const SdlDraw&) = delete;

  void draw(const DrawList& list);  // the whole frame, into the renderer's target
  // Whether drawing this list would show anything other than the last drawn frame (a changed list,
  // or a raster made off the main thread has come in since). Takes in finished rasters.
  bool needs_draw(const DrawList& list);
  const DrawStats& stats() const { return stats_; }
  void set_texture_budget(size_t bytes) { budget_ = bytes; }  // sprite textures kept (LRU)
  // The budget for a screen of this size: a few screens' worth of pixels.
  static size_t budget_for_screen(int width, int height);
  // Off the main thread (the window): a sprite whose drawn size changes while a texture of it
  // exists is drawn scaled from that texture while its own size is rasterised by a worker. Off
  // (screenshots, tests): everything is rasterised when it is drawn.
  void set_async(bool on);
  // Each raster finished off the main thread wakes a wait for events (SDL_WaitEventTimeout), for a
  // frame that waits for what it shows to be made.
  void set_wake_on_raster(bool on);
  // A new scene, whose list of everything it holds (built with Renderer::build_everything) this is:
  // the textures of sprites it does not hold go, before its first frame is drawn.
  void begin_scene(const DrawList& everything);
  // Rasterises, off the main thread, whatever of this list has no texture yet: the things a new
  // scene will show later (a panel, a piece still hidden), so that they do not stall the frame
  // they first appear in. Called after the scene's first frame, which made what it shows itself.
  // From item `from` on; with a budget, it stops once that many milliseconds have gone and returns
  // where to go on from (the list's size when all of it has been asked for). With a budget it is
  // the scene's spare list: only what fits into the texture cache beside what it holds is made.
  size_t prewarm(const DrawList& everything, size_t from = 0, double budget_ms = 0);
  bool busy() const;  // rasters are being made off the main thread
  // With the software renderer a turned, mirrored or scaled sprite is drawn from a copy made here,
  // with the same pixels as SDL's own turning and scaling, kept while its angle and size stay the
  // same (a spinning or pulsing sprite is made again into a texture it already has, so nothing is
  // allocated). Off: SDL does it every frame, with temporary surfaces (to compare).
  void set_own_turning(bool on) { own_turning_ = on; }
  // Large sprites with nothing see-through copied in the target's format (on), or blended as any
  // other (off, to compare).
  void set_opaque_copies(bool on) { opaque_copies_ = on; }
  // A picture drawn once (a kept photo, off the main thread beside the window's own drawing): each
  // sprite's raster goes as soon as it is drawn, so that the picture costs one sprite at a time.
  void set_keep_nothing(bool on) { keep_nothing_ = on; }
  // A turned quad larger than the screen is cut to what shows of it (on), or drawn whole (off, to
  // compare: it takes temporaries of its whole size).
  void set_cut_turned(bool on) { cut_turned_ = on; }
  // With the software renderer a sprite of 32x32 pixels or more blended upright (at its own size,
  // tinted or fading too, a turned copy, or scaled in a zoom) is blended straight into the frame,
  // several pixels at a time, where this SDL is seen to blend and scale exactly so (on), or by SDL's
  // blitters (off, to compare).
  void set_own_blending(bool on) { own_blend_ = on && blend_exact_; }
  bool own_blending() const { return own_blend_; }
  // The surface the renderer draws into, when it is not a window's (the offscreen software
  // renderer's): blending straight into the frame needs it.
  void set_target(SDL_Surface* s) { target_ = s; }

  // Sprites are rasterised at the size they are drawn: exactly, when the sprite is new this frame or
  // a size has been asked for kSettleFrames frames in a row; else (a pulse, a zoom) at the step at
  // or above the size, from bucket_width(), so a changing size reuses a few textures.
  static int bucket_width(int px);
  static constexpr int kSettleFrames = 6;
  // Off the main thread, a sprite new on screen after its scene's first frame is rasterised there
  // too when it is larger than this many pixels.
  static constexpr long kLargeRaster = 128 * 128;
  // ... and in the first frames of a scene, any size; and any once this frame has spent this many
  // milliseconds rasterising on the main thread.
  static constexpr uint64_t kYoungFrames = 30;
  static constexpr double kHereMsPerFrame = 4.0;

 private:
  // The cached documents, rasters, copies and texts, and the worker (sdl_draw_internal.h).
  struct Doc;
  struct Tex;
  struct Entry;
  struct Miss;
  struct Shown;
  struct TextBlock;
  struct Worker;
  struct Want;
  struct Turned;

  // The raster cache (sdl_draw_cache.cpp).
  Entry* entry(SpriteRef s);
  Want base_want(const Sprite& s) const;
  bool over_screen(int gw, int gh) const;
  Tex* sprite_texture(const DrawItem& it, bool whole, Want& want);
  bool drawn_window(Entry& e, const DrawItem& it, bool upright, Want& w, bool& over);
  bool visible_window(const DrawItem& it, Want& w) const;
  bool sharp_enough(Entry& e, const Want& w, const Want& base);
  void set_box(Entry& e, const float box[4]);
  static bool worth_a_box(const float box[4]);
  static bool cut_to(const float box[4], Want& w);  // w cut to box; false when nothing is left
  static bool trim(const Entry& e, Want& w);        // cut to where e is not see-through
  static size_t want_bytes(const Want& w);          // of the raster it asks for
  Tex* new_on_screen(Entry& e, const Want& w);
  const Miss& settle(Entry& e, int gw);
  Tex* changing_size(Entry& e, const Want& w, bool over, Want& target);
  Tex* find_cover(Entry& e, const Want& w, bool exact_grid);
  Tex* rasterise_now(Entry& e, const Want& w);
  Tex* add_texture(Entry& e, const Want& w, SDL_Surface* argb);
  void probe(Entry& e);
  // The last item of the list that hides everything before it: an opaque sprite drawn whole over the
  // whole view (0 when none does).
  size_t covering_item(const DrawList& L, bool& found) const;
  // The frame's clear, held back while the covering item may write every pixel of it: made now
  // unless that item's draw covers the view (then nothing is cleared).
  void settle_clear(bool covered);
  static Want probe_want();                       // the small raster that tells a sprite of one colour
  static Want small_base_want(const Want& base);  // a quarter of the pixels of a whole copy
  static constexpr int kProbeSize = 32;
  // To the budget, with room for incoming bytes; what was drawn in the last two frames stays, but
  // for what was drawn before item hidden_below (hidden now by what comes in).
  void evict(size_t incoming = 0, size_t hidden_below = 0);
  void drop_texts(uint64_t since);
  void drop_textures();  // every sprite's (the renderer draws what it was given first)
  void trace(const char* where, const Entry& e, const Want& w, uint64_t since) const;
  static void destroy_texture(Tex& t);
  static void drop_stale_turned(Tex& t, uint64_t frame);
  // Rasters (sdl_draw_svg.cpp) and the worker (sdl_draw_worker.cpp).
  static std::string svg_for(const Entry& e, const Want& w);
  static SDL_Surface* raster(const Entry& e, const Want& w, std::string& err);
  // fill_if_solid: a sprite not yet probed is probed first, off the main thread, and not rasterised
  // when it is one colour all over (it is then drawn as a fill).
  void request(Entry& e, const Want& w, bool prewarm, bool fill_if_solid = false, bool spare = false,
               bool may_cut = false);
  void take_finished();
  // Sprites (sdl_draw_sprite.cpp).
  void draw_sprite(const DrawItem& it);
  bool shown_part(const DrawItem& it, const Tex& t, Shown& p);
  void draw_upright(Tex& t, const Want& want, bool flip_v, const Shown& p, uint32_t m);
  bool clip_scaled(bool flip_v, SDL_Rect& src, SDL_Rect& dst) const;
  bool cut_turned(double angle, bool flip_v, SDL_Rect& src, SDL_FRect& dst, SDL_FPoint& centre) const;
  static void blend(Tex& t, bool on);
  SDL_Texture* tinted(Tex& t, uint32_t mod);
  // Turned, mirrored and scaled copies (sdl_draw_turn.cpp).
  bool draw_turned(Tex& t, const SDL_Rect& src, const SDL_FRect& dst, double angle, float cx, float cy, int flip,
                   uint32_t mod);
  // Blending at its own size straight into the frame (sdl_draw_blend.cpp); false when it is left to
  // SDL (the texture or frame is not one it blends, too small to be worth it).
  bool blend_straight(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst, uint32_t mod = 0xffffffffu);
  // The same for a part of the texture scaled to the destination (a zoom), row by row.
  bool blend_scaled(SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst);
  bool blendable(SDL_Texture* tex, const SDL_Rect& dst, int& tw, int& th) const;
  SDL_Surface* frame_pixels();
  static constexpr long kStraightBlend = 32 * 32;
  Turned* turned_room(Tex& t, const SDL_Rect& quad, double angle, const TurnBox& b);
  bool turn_into(Tex& t, Turned& u, const Turned& want, const SDL_Rect& quad, const TurnBox& b);
  const SDL_Surface* scaled_part(Tex& t, void* tp, int tpitch, const SDL_Rect& src, const SDL_Rect& quad);
  // Triangles and fills (sdl_draw_mesh.cpp), texts (sdl_draw_text.cpp).
  void draw_mesh(const DrawList& list, const DrawItem& it);
  void fill_solid(const SDL_Rect& dst, uint32_t solid, uint32_t m);
  void clear_frame(const DrawList& list, const SDL_Rect& view);
  void draw_text(const DrawList& list, const DrawItem& it);
  _TTF_Font* font(int pt);
  TextBlock* text_block(const std::string& text, int pt, int max_w, const Color& c);

  SDL_Renderer* r_;
  std::string font_file_;
  bool ttf_ok_ = false;
  bool font_warned_ = false;
  uint32_t target_format_ = 0;  // the pixel format drawn into (0: not known)
  bool software_ = false;       // the software renderer: whole-pixel meshes, pre-tinted copies
  bool async_ = false;
  bool own_turning_ = true;
  bool cut_turned_ = true;
  bool opaque_copies_ = true;
  bool keep_nothing_ = false;
  bool blend_exact_ = false;  // this SDL blends as blend_pixels does, into the target's format
  bool scale_exact_ = false;  // and scales as the drawing does
  bool own_blend_ = false;
  SDL_Surface* target_ = nullptr;
  bool clear_pending_ = false;
  const DrawList* frame_list_ = nullptr;  // the list being drawn
  bool trace_ = std::getenv("HH_TRACE_RASTER") && std::strcmp(std::getenv("HH_TRACE_RASTER"), "1") == 0;
  bool landed_ = false;  // a raster made off the main thread was added since the last draw
  int max_tex_ = 4096;
  int screen_w_ = 0, screen_h_ = 0;  // the target of the frame being drawn
  PixelRect clip_;                   // its view, in whole pixels
  size_t budget_ = 96u << 20;
  size_t asked_bytes_ = 0;  // of the rasters asked of the worker and not taken in yet
  double here_ms_ = 0;      // spent rasterising on the main thread in this frame
  size_t item_ = 0;         // the item of the list being drawn
  uint64_t frame_ = 0;
  uint64_t scene_frame_ = 0;  // the first drawn frame of the current scene
  uint64_t scene_mark_ = 0;
  DrawStats stats_;
  DrawList last_;  // what the last draw showed
  bool drawn_once_ = false;
  std::unordered_map<std::string, std::unique_ptr<Doc>> docs_;
  std::unordered_map<SpriteRef, std::unique_ptr<Entry>> entries_;
  std::unordered_map<int, _TTF_Font*> fonts_;
  float height_per_pt_ = 0;  // the font's line height per point
  std::vector<std::unique_ptr<TextBlock>> texts_;
  std::vector<std::string> words_;  // scratch of the text layout
  struct Scratch;
  std::unique_ptr<Scratch> scratch_;
  std::unique_ptr<Worker> worker_;
};

// SDL keeps one record per pixel format for every surface of that format, whichever thread made
// it: made with the first such surface, freed with the last, under a lock of SDL's own. The formats
// the drawing threads share (the rasters' and the rasteriser's own) are held from before the first
// of those threads starts until the process ends, so that no record is made or freed while another
// thread reads it; a thread checker, which cannot see SDL's lock, then sees each record made before
// any thread starts. Call it on the main thread before starting a thread that makes surfaces.
void hold_shared_formats();

}  // namespace hh::sdl
