#include "engine/backends/sdl/sdl_platform.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
#include "engine/backends/sdl/sdl_audio.h"
#include "engine/backends/sdl/sdl_draw.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/render.h"

namespace hh::sdl {

namespace {

// Prints when the first frame reaches the screen (HH_TRACE_FIRST_FRAME=1), for the start-up bench.
void trace_first_frame() {
  const char* v = std::getenv("HH_TRACE_FIRST_FRAME");
  if (!v || std::strcmp(v, "1") != 0) return;
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch());
  std::printf("hh-first-frame %lld\n", static_cast<long long>(us.count()));
  std::fflush(stdout);
}

class WindowPlatform final : public Platform {
 public:
  WindowPlatform(SDL_Window* w, SDL_Renderer* r, bool vsync, int refresh_hz)
      : window_(w), renderer_(r), vsync_(vsync), period_ms_(1000.0 / refresh_hz) {
    refresh_size();
    last_present_ = SDL_GetPerformanceCounter();
  }

  ~WindowPlatform() override {
    draw_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
  }

  void poll(Engine& e) override {
    Input& in = e.input();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT:
          e.app().quit();
          break;
        case SDL_WINDOWEVENT:
          switch (ev.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
              refresh_size();
              break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
              hidden_ = true;
              break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
              hidden_ = false;
              break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
              // A drag must not stay stuck when the window loses the pointer.
              if (down_) {
                in.set_pointer(last_, false);
                down_ = false;
                finger_ = -1;
              }
              in.set_back(false);
              break;
            default:
              break;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT && finger_ < 0) {
            last_ = from_window(ev.button.x, ev.button.y);
            in.set_pointer(last_, true);
            down_ = true;
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT && finger_ < 0) {
            last_ = from_window(ev.button.x, ev.button.y);
            in.set_pointer(last_, false);
            down_ = false;
          }
          break;
        case SDL_MOUSEMOTION:
          if (ev.motion.which != SDL_TOUCH_MOUSEID && finger_ < 0) {
            last_ = from_window(ev.motion.x, ev.motion.y);
            in.move_pointer(last_);
          }
          break;
        case SDL_FINGERDOWN:
          if (finger_ < 0 && !down_) {  // the first finger is the pointer; others are ignored
            finger_ = ev.tfinger.fingerId;
            last_ = from_finger(ev.tfinger.x, ev.tfinger.y);
            in.set_pointer(last_, true);
            down_ = true;
          }
          break;
        case SDL_FINGERMOTION:
          if (ev.tfinger.fingerId == finger_) {
            last_ = from_finger(ev.tfinger.x, ev.tfinger.y);
            in.move_pointer(last_);
          }
          break;
        case SDL_FINGERUP:
          if (ev.tfinger.fingerId == finger_) {
            last_ = from_finger(ev.tfinger.x, ev.tfinger.y);
            in.set_pointer(last_, false);
            down_ = false;
            finger_ = -1;
          }
          break;
        case SDL_KEYDOWN:
          if (!ev.key.repeat && is_back(ev.key.keysym)) in.set_back(true);
          break;
        case SDL_KEYUP:
          if (is_back(ev.key.keysym)) in.set_back(false);
          break;
        case SDL_APP_WILLENTERBACKGROUND:
          if (Mix_QuerySpec(nullptr, nullptr, nullptr)) Mix_Pause(-1);
          hidden_ = true;
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          if (Mix_QuerySpec(nullptr, nullptr, nullptr)) Mix_Resume(-1);
          hidden_ = false;
          break;
        default:
          break;
      }
    }
  }

  void present(Engine& e) override {
    if (!hidden_) {
      if (!draw_) draw_ = std::make_unique<SdlDraw>(renderer_, e.assets().font_file());
      draw_->draw(e.renderer().build(width_, height_));
      SDL_RenderPresent(renderer_);
      if (!presented_) {
        presented_ = true;
        trace_first_frame();
      }
    }
    pace();
  }

  int width() const override { return width_; }
  int height() const override { return height_; }
  std::unique_ptr<AudioDevice> make_audio(Engine& e) override { return create_audio(e); }
  void set_screen_never_sleeps(bool on) override { on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); }
  void set_cursor_visible(bool on) override { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); }
  bool open_url(const std::string& url) override { return SDL_OpenURL(url.c_str()) == 0; }
  bool screenshot(Engine& e, const std::string& path) override { return render_screenshot(e, path, width_, height_); }

 private:
  static bool is_back(const SDL_Keysym& k) {
    return k.sym == SDLK_ESCAPE || k.sym == SDLK_AC_BACK || k.scancode == SDL_SCANCODE_AC_BACK;
  }

  void refresh_size() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    sx_ = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.0f;
    sy_ = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.0f;
  }

  // Pointer positions are pixels of the drawable, which is larger than the window on dense screens.
  Vec2 from_window(int x, int y) const { return {static_cast<float>(x) * sx_, static_cast<float>(y) * sy_}; }
  Vec2 from_finger(float x, float y) const { return {x * static_cast<float>(width_), y * static_cast<float>(height_)}; }

  // Never faster than the display: vsync waits in the present; without it (or while hidden) we sleep.
  void pace() {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    double target = hidden_ ? 100.0 : period_ms_;
    double elapsed = static_cast<double>(SDL_GetPerformanceCounter() - last_present_) * 1000.0 / freq;
    if (elapsed < target - 1.0) SDL_Delay(static_cast<Uint32>(target - elapsed));
    last_present_ = SDL_GetPerformanceCounter();
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::unique_ptr<SdlDraw> draw_;
  bool vsync_;
  double period_ms_;
  Uint64 last_present_ = 0;
  int width_ = 1, height_ = 1;
  float sx_ = 1, sy_ = 1;
  bool hidden_ = false;
  bool presented_ = false;
  bool down_ = false;
  SDL_FingerID finger_ = -1;
  Vec2 last_{0, 0};
};

}  // namespace

std::unique_ptr<Platform> create_window_platform(const WindowOptions& opt) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");   // fingers are read as fingers, once
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log::error(std::string("sdl: cannot start the video system: ") + SDL_GetError());
    return nullptr;
  }
  // With no display SDL quietly picks an invisible driver; a window nobody sees is a failure.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (driver && (!asked || !*asked) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    log::error("sdl: there is no display to open the window on (set DISPLAY, or run with --headless)");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  int w = opt.width > 0 ? opt.width : 1280, h = opt.height > 0 ? opt.height : 720;
  SDL_Window* win = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!win) {
    log::error(std::string("sdl: cannot open the window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_SetWindowMinimumSize(win, 320, 180);
  SDL_Renderer* r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) {
    log::warning(std::string("sdl: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
    r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) {
    log::error(std::string("sdl: cannot create a renderer: ") + SDL_GetError());
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  SDL_DisplayMode mode{};
  int hz = 60;
  if (SDL_GetWindowDisplayMode(win, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
  log::info(std::string("sdl: window ") + std::to_string(w) + "x" + std::to_string(h) + ", " +
            (info.name ? info.name : "?") + " renderer" + (vsync ? " with vsync" : "") + ", " + std::to_string(hz) +
            " Hz, video driver " + (driver ? driver : "?"));
  return std::make_unique<WindowPlatform>(win, r, vsync, hz);
}

bool render_screenshot(Engine& engine, const std::string& png_path, int width, int height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    log::error("screenshot: a size of " + std::to_string(width) + "x" + std::to_string(height) + " cannot be drawn");
    return false;
  }
  // The software renderer draws into a plain surface: no display, window or GPU is needed.
  if (!engine.platform() && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 0);
  IMG_Init(IMG_INIT_PNG);
  SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surf) {
    log::error(std::string("screenshot: no surface: ") + SDL_GetError());
    return false;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surf);
  if (!r) {
    log::error(std::string("screenshot: no software renderer: ") + SDL_GetError());
    SDL_FreeSurface(surf);
    return false;
  }
  bool ok;
  {
    SdlDraw draw(r, engine.assets().font_file());
    draw.draw(engine.renderer().build(width, height));
    SDL_RenderFlush(r);
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(png_path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    ok = IMG_SavePNG(surf, png_path.c_str()) == 0;
    if (!ok) log::error("screenshot: cannot write " + png_path + ": " + IMG_GetError());
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surf);
  if (ok) log::info("screenshot: wrote " + png_path + " (" + std::to_string(width) + "x" + std::to_string(height) + ")");
  return ok;
}

}  // namespace hh::sdl
