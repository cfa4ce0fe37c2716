// What the files of the SDL drawing share and nobody else sees: the cached documents, rasters,
// copies and texts, the worker that rasterises off the main thread, and the small colour and pixel
// helpers. The drawing is cut by idea, one file each:
//   sdl_draw.cpp         starting and ending, and the frame: clearing it and dispatching its list
//   sdl_draw_markup.cpp  the check that refuses broken SVG markup before the rasteriser reads it
//   sdl_draw_svg.cpp     SVG documents, their windows, and rasterising one (or a picture) to pixels
//   sdl_draw_cache.cpp   the raster cache: entries, which texture a draw uses, eviction, scenes
//   sdl_draw_worker.cpp  rasterising off the main thread, and taking in what it finished
//   sdl_draw_sprite.cpp  drawing a sprite: the part shown, upright or turned, tinted copies
//   sdl_draw_blend.cpp   blending a sprite at its own size straight into the frame
//   sdl_draw_turn.cpp    turned, mirrored and scaled copies made with the software renderer's steps
//   sdl_draw_text.cpp    fonts, text laid out in lines, drawing texts
//   sdl_draw_mesh.cpp    triangles, and fills of one colour
#pragma once
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/backends/sdl/sdl_draw.h"

namespace hh::sdl {

inline uint8_t to_u8(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}

inline uint32_t pack(const Color& c) {
  return (uint32_t{to_u8(c.r)} << 24) | (uint32_t{to_u8(c.g)} << 16) | (uint32_t{to_u8(c.b)} << 8) | to_u8(c.a);
}

inline SDL_Color sdl_color(const Color& c) { return {to_u8(c.r), to_u8(c.g), to_u8(c.b), to_u8(c.a)}; }

inline int round_px(float v) { return static_cast<int>(std::lround(v)); }

// Milliseconds since a reading of SDL's performance counter.
inline double ms_since(uint64_t t0) {
  return static_cast<double>(SDL_GetPerformanceCounter() - t0) * 1000.0 /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uintmax_t kMaxSvgBytes = uintmax_t{16} << 20;  // far above any sprite; a runaway file is refused
constexpr int kLargestGrid = 1 << 15;                    // a runaway scale is drawn from a smaller raster

// SDL_ttf's start and end and its opening and closing of fonts share one font library: a drawer off
// the main thread (a kept picture) takes turns with the window's at those.
std::mutex& ttf_mutex();

// One channel of a colour modulated as SDL's blitters do it.
inline uint32_t modulate(uint32_t c, uint32_t m) { return c * m / 255u; }

inline void set_mod(SDL_Texture* tex, uint32_t& current, uint32_t m) {
  if (m == current) return;
  // White is the fast path of the software renderer: only modulate when it changes something.
  SDL_SetTextureColorMod(tex, static_cast<Uint8>(m >> 24), static_cast<Uint8>(m >> 16), static_cast<Uint8>(m >> 8));
  SDL_SetTextureAlphaMod(tex, static_cast<Uint8>(m));
  current = m;
}

// Where the markup of an SVG text is broken, or "" when every tag is whole (sdl_draw_markup.cpp).
std::string svg_markup_error(const std::string& t);

// Rasterises an SVG text to exactly w x h pixels of ARGB8888 (whatever format the surface's header
// names: only its pixels are read). Safe on any thread.
SDL_Surface* rasterise_svg(const std::string& svg, int w, int h, std::string& err);

// Blends w x h pixels of ARGB8888 (straight alpha) over 32-bit pixels of the same channel order,
// with the arithmetic of SDL's blitter for that pair; pitches in pixels (sdl_draw_blend.cpp).
void blend_pixels(const uint32_t* src, long src_pitch, uint32_t* dst, long dst_pitch, int w, int h);
// The same with a colour and alpha modulation m (RGBA), as SDL blends a tinted or fading texture;
// dst_alpha: the frame keeps an alpha channel.
void blend_pixels_mod(const uint32_t* src, long src_pitch, uint32_t* dst, long dst_pitch, int w, int h, uint32_t m,
                      bool dst_alpha);
// Whether blend_pixels and blend_pixels_mod give every pixel exactly as this SDL blends ARGB8888
// into the format.
bool blend_matches_sdl(uint32_t target_format);
// Whether the drawing's bilinear scaling gives every pixel exactly as SDL_SoftStretchLinear does.
bool scale_matches_sdl();

// The one colour of a raster whose every pixel is the same and opaque, or 0.
uint32_t solid_colour(const SDL_Surface* s);

// The part of a small raster of a whole sprite that is not see-through, in fractions of it (x0, y0,
// x1, y1), a pixel of it wider on each side. False when every pixel is see-through.
bool content_box(const SDL_Surface* s, float box[4]);

// An SVG file read once: its text, and its root element cut open where the size and the view go,
// so that any window of it can be rasterised at any pixel size.
struct SdlDraw::Doc {
  bool ok = false;
  std::string head;                      // up to and including "<svg"
  std::string attrs;                     // the root's other attributes
  std::string tail;                      // from the root tag's end on
  float vx = 0, vy = 0, vw = 0, vh = 0;  // its viewBox
  std::string error;

  void read(const std::string& file);
  // The part of the document (x, y, w, h in its own units, origin top left, doc_w x doc_h in all)
  // stretched over exactly pw x ph pixels.
  std::string window(float doc_w, float doc_h, float x, float y, float w, float h, int pw, int ph) const;

 private:
  // The size the root tag gives.
  struct RootSize {
    float w = 0, h = 0;
    bool has_w = false, has_h = false, has_vb = false;
  };
  // Reads the root tag's attributes from p (just past "<svg") and returns where they end.
  size_t read_root(const std::string& text, size_t p, RootSize& size);
};

// What a draw asks of a sprite: the whole of its region as a grid of gw x gh pixels, and the
// window [x0, x1) x [y0, y1) of that grid that must be there.
struct SdlDraw::Want {
  int gw = 0, gh = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool base = false;  // the whole sprite at the screen's size, kept to scale from
  bool operator==(const Want&) const = default;
};

inline size_t SdlDraw::want_bytes(const Want& w) {
  return static_cast<size_t>(w.x1 - w.x0) * static_cast<size_t>(w.y1 - w.y0) * 4u;
}

// A turned or mirrored copy of a texture for one quad: kept while the sprite holds its angle and
// size, and its texture used again for another angle once it is no longer drawn.
struct SdlDraw::Turned {
  uint64_t key = 0;
  SDL_Rect src{};        // the part of the texture
  int fw = 0, fh = 0;    // the quad's whole pixels
  double angle = 0;      // clockwise degrees
  float cx = 0, cy = 0;  // the centre it turns about, from the quad's corner
  int flip = 0;
  SDL_Texture* tex = nullptr;  // cap_w x cap_h, the turned picture in its top left corner
  int cap_w = 0, cap_h = 0;
  int x = 0, y = 0, w = 0, h = 0;  // the turned picture, from the quad's corner
  uint32_t mod = kWhite;
  uint64_t last_used = 0;
  bool same(const Turned& o) const {
    return key == o.key && src.x == o.src.x && src.y == o.src.y && src.w == o.src.w && src.h == o.src.h && fw == o.fw &&
           fh == o.fh && angle == o.angle && cx == o.cx && cy == o.cy && flip == o.flip;
  }
  size_t bytes() const { return static_cast<size_t>(cap_w) * static_cast<size_t>(cap_h) * 4u; }
};

struct SdlDraw::Tex {
  SDL_Texture* tex = nullptr;
  int gw = 0, gh = 0;                // the grid it was cut from
  int x0 = 0, y0 = 0, w = 0, h = 0;  // the window of the grid it holds (its own size)
  bool base = false;
  uint64_t last_used = 0;
  size_t last_item = 0;   // where in that frame's list it was drawn
  uint32_t mod = kWhite;  // current colour/alpha modulation, RGBA
  uint32_t solid = 0;     // ARGB when every pixel is this one opaque colour
  // Copies with a tint multiplied in (the software renderer), for two tints at a time: a sprite
  // shown twice, differently tinted (a part in its tray and its dark place on the frame).
  struct Tint {
    SDL_Texture* tex = nullptr;  // the copy, with mod multiplied in
    uint32_t mod = kWhite;
    uint32_t asked = kWhite;  // the tint asked for in the frames before, and how long
    uint64_t asked_frame = 0;
    int streak = 0;
  };
  Tint tints[2];
  std::vector<Turned> turned;  // turned copies of it
  // Parts of it scaled to a quad's size before they are turned, kept while a quad of that size is
  // drawn (a star keeps its size while it spins).
  struct Scaled {
    SDL_Rect src{};
    int w = 0, h = 0;
    SDL_Surface* surf = nullptr;
    uint64_t last_used = 0;
  };
  std::vector<Scaled> scaled;
  size_t turned_bytes = 0;      // of both
  SDL_Surface* view = nullptr;  // its pixels seen as a surface, to scale from before turning
  bool opaque = false;          // a large picture with no see-through pixel, in the target's own format
  bool blending = true;         // its blend mode now (an opaque one is copied unless it fades)
  size_t bytes() const {
    const size_t copies = 1u + (tints[0].tex ? 1u : 0u) + (tints[1].tex ? 1u : 0u);
    return static_cast<size_t>(w) * static_cast<size_t>(h) * 4u * copies + turned_bytes;
  }
  bool covers(const Want& q) const { return x0 <= q.x0 && y0 <= q.y0 && x0 + w >= q.x1 && y0 + h >= q.y1; }
};

struct SdlDraw::Miss {
  int w = 0;
  uint64_t frame = 0;
  int streak = 0;  // frames in a row this size was asked for
};

struct SdlDraw::Entry {
  SpriteRef sprite = nullptr;
  const Doc* doc = nullptr;
  SDL_Surface* image = nullptr;  // a picture's own pixels (not copied), instead of a doc
  float doc_w = 0, doc_h = 0;
  bool failed = false;
  uint64_t first_frame = 0;  // the frame it was first drawn in
  bool probed = false;
  // Where the sprite is not see-through, in fractions of it (from the same small raster): an upright
  // draw is rasterised, kept and blitted only there. A sprite with wide see-through margins (a
  // foreground over a whole scene) then costs a part of its screenful, in memory and in blending.
  float box[4] = {0, 0, 1, 1};
  bool boxed = false;  // box is less than the whole
  // Drawn opaque over the whole view, hiding what is drawn before it (the loading overlay): when its
  // raster comes in, what it hides (drawn before asked_item, where it was asked for) may go at once.
  bool covers = false;
  size_t asked_item = 0;
  uint64_t mark = 0;  // the scene start that found it in its scene
  Tex solid;          // a sprite of one opaque colour all over is filled, not rasterised
  std::vector<std::unique_ptr<Tex>> texs;
  std::vector<Want> pending;  // being rasterised off the main thread
  Miss misses[8];
};

// The part of a sprite's texture a draw shows, and where it goes on the screen (floating pixels).
struct SdlDraw::Shown {
  SDL_Rect src{};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct SdlDraw::TextBlock {
  size_t hash = 0;
  std::string text;
  int pt = 0, max_w = 0;
  uint32_t rgb = 0;
  int line_h = 0;
  struct Line {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
  };
  std::vector<Line> lines;  // empty lines hold no texture
  uint8_t alpha = 255;
  uint64_t last_used = 0;
};

// Rasterises SVG windows on its own thread. The renderer itself is only touched on the main thread.
struct SdlDraw::Worker {
  struct Job {
    Entry* entry = nullptr;
    Want want;
    bool ahead = false;
    // Made for what the scene holds but does not show yet: kept only where the cache has room for it
    // without letting anything go, so that what may never show does not crowd out what did.
    bool spare = false;
    std::string svg;
    // Whether the sprite is one colour all over is not known yet: the worker looks at a small
    // raster of it first (probe_svg) and, for a sprite drawn as a fill when it is, makes no more.
    std::string probe_svg;
    bool fill_if_solid = false;
    bool probed = false;
    uint32_t probe_solid = 0;
    float probe_box[4] = {0, 0, 1, 1};
    bool probe_boxed = false;
    // An upright draw's raster, made where the sprite is not see-through once the look above has
    // found where that is (want is cut to it; asked is what was asked, as pending holds it).
    bool may_cut = false;
    Want asked;
    SDL_Surface* out = nullptr;
    uint32_t solid = 0;
    std::string error;
  };
  std::mutex m;
  std::condition_variable cv;
  std::deque<Job> jobs, later;  // later: rasterising ahead, after what is wanted now
  std::vector<Job> done;
  int running = 0;
  int large_running = 0;  // rasters of kHeld bytes or more being made: one at a time
  // When set, each finished raster wakes the main thread's wait for events with an event of this
  // type (0: none), so that a frame waiting for rasters goes on as soon as they are in.
  std::atomic<uint32_t> wake_event{0};
  bool stop = false;
  // A few threads, so that what a new scene shows first is made side by side on a machine with
  // cores to spare (one thread where there is one core).
  static int thread_count();
  // Bytes of finished rasters the main thread has not freed yet: past kHeld the next raster waits,
  // so that rasters finished while the main thread is busy do not pile up on top of the cache.
  size_t held = 0;
  static constexpr size_t kHeld = size_t{1} << 20;
  std::vector<std::thread> threads;

  Worker();
  ~Worker();
  void post(Job j, bool ahead);
  void run();
  static bool large(const Job& j) {
    return static_cast<size_t>(j.want.x1 - j.want.x0) * static_cast<size_t>(j.want.y1 - j.want.y0) * 4u >= kHeld;
  }
  bool pick(Job& out);  // under the lock: the first job that may start now
};

struct SdlDraw::Scratch {
  std::vector<SDL_Vertex> vertices;
  std::vector<uint32_t> line;  // a row of a zoomed sprite, scaled before it is blended
  std::vector<Worker::Job> finished;
};

}  // namespace hh::sdl
