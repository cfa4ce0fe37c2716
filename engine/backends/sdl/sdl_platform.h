// The SDL2 front ends: the desktop window, and the offscreen software renderer for screenshots.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/platform.h"
#include "engine/render/renderer.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace hh::sdl {

class SdlDraw;
struct DrawStats;

struct WindowOptions {
  std::string title = "Hammerhouse";
  int width = 1280;
  int height = 720;
};

// Opens the window (with sound when a device exists); null and an error line if SDL cannot start.
std::unique_ptr<Platform> create_window_platform(const WindowOptions& opt);

// What the window did: frames stepped, and frames drawn and presented (an unchanged one is not).
struct WindowStats {
  uint64_t steps = 0;
  uint64_t presented = 0;
  uint64_t rasterised_here = 0;  // sprites rasterised on the main thread while drawing
  uint64_t held = 0;             // frames a scene change kept the picture before it on screen
};
const WindowStats* window_stats(const Platform* p);  // null when p is not the window
// When the window's next frame is due (in ticks of any clock), given when this one was due (0: this
// is the first), the time now and the display's period; the loop sleeps until then when it is ahead.
uint64_t next_frame_due(uint64_t due, uint64_t now, uint64_t period);
// The system's preferred languages, most preferred first ("de_DE", "fr"); empty when it says nothing.
std::vector<std::string> preferred_locales();
// Renders the engine's current frame offscreen with the software renderer and writes a PNG.
bool render_screenshot(Engine& engine, const std::string& png_path, int width = 1280, int height = 720);

// How the drawing lays a text out: at a line height of line_px pixels in a box max_w pixels wide
// (0: not wrapped), its lines (its own breaks, then words wrapped), the widest one's width and the
// height of a line, in pixels. False when the font cannot be opened.
struct TextLayout {
  std::vector<std::string> lines;
  int widest = 0;
  int line_h = 0;
};
bool measure_text(const std::string& font_file, const std::string& text, float line_px, float max_w, TextLayout& out);

// Pixels of an image, row by row from the top left, each 0xAARRGGBB.
using Pixels = Picture;
bool read_png(const std::string& path, Pixels& out);        // false with an error line if unreadable
bool write_png(const std::string& path, const Pixels& in);  // makes the folder if needed
// The offscreen software renderer and PNG in memory, for Renderer::set_pictures.
std::shared_ptr<PictureBackend> make_picture_backend();

// A software-rendered target with no window: screenshots, tests and benchmarks draw into it.
class Offscreen {
 public:
  Offscreen(int width, int height, const std::string& font_file);
  ~Offscreen();
  Offscreen(const Offscreen&) = delete;
  Offscreen& operator=(const Offscreen&) = delete;
  bool ok() const { return renderer_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  void draw(const DrawList& list);  // one frame, finished when it returns
  void draw(Engine& e);             // the engine's current frame
  bool pixels(Pixels& out) const;
  bool save_png(const std::string& path) const;
  const DrawStats& stats() const;
  void set_texture_budget(size_t bytes);  // sprite textures kept (least recently used go first)
  void set_own_turning(bool on);          // SdlDraw::set_own_turning
  void set_opaque_copies(bool on);        // SdlDraw::set_opaque_copies
  void set_cut_turned(bool on);           // SdlDraw::set_cut_turned
  void set_own_blending(bool on);         // SdlDraw::set_own_blending
  void set_keep_nothing(bool on);         // SdlDraw::set_keep_nothing
  bool own_blending() const;

 private:
  int width_, height_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlDraw> draw_;
};

}  // namespace hh::sdl
