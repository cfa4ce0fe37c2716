#include "engine/backends/sdl/sdl_platform.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#if defined(__linux__)
#include <unistd.h>
#endif

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
#include "engine/backends/sdl/sdl_audio.h"
#include "engine/backends/sdl/sdl_display.h"
#include "engine/backends/sdl/sdl_draw.h"
#include "engine/core/assets.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"

namespace hh::sdl {

// The system's preferred languages through SDL (the desktop's LANGUAGE and LANG, the phone's
// settings, the browser's list), most preferred first.
std::vector<std::string> preferred_locales() {
  std::vector<std::string> out;
  SDL_Locale* list = SDL_GetPreferredLocales();
  if (!list) return out;
  for (const SDL_Locale* l = list; l->language; ++l) {
    std::string code = l->language;
    if (l->country) code += std::string("_") + l->country;
    out.push_back(code);
  }
  SDL_free(list);
  return out;
}

namespace {

// HH_TRACE_FIRST_FRAME=1, for the start-up bench: when the first frame reaches the screen
// ("hh-first-frame <µs since the epoch>") and when each scene's first frame does ("hh-scene-shown
// Main <µs>"; a scene's first frame makes all it shows itself, so the scene is then visible whole).
bool trace_start() {
  const char* v = std::getenv("HH_TRACE_FIRST_FRAME");
  return v && std::strcmp(v, "1") == 0;
}
long long epoch_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The memory the process holds now (its resident set), in MB; 0 where it cannot be read.
double resident_mb() {
#if defined(__linux__)
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    unsigned long long pages = 0, resident = 0;
    const int n = std::fscanf(f, "%llu %llu", &pages, &resident);
    std::fclose(f);
    if (n == 2) return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
  }
#endif
  return 0;
}

// The most memory the process has held so far (the kernel's VmHWM), in MB; 0 where it cannot be read.
double peak_mb() {
  double mb = 0;
#if defined(__linux__)
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "VmHWM:", 6) == 0) mb = std::atof(line + 6) / 1024.0;
    std::fclose(f);
  }
#endif
  return mb;
}

// CPU time in ms: of the whole process (every thread: on one core they all take turns), or of the
// main thread alone.
double cpu_ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Whether drawing on the GPU is worth it. On a Linux desktop without a DRM device (a virtual display,
// a container) OpenGL is emulated on the CPU, which is several times slower than SDL's software
// renderer and loads far more memory; everywhere else, and when SDL_RENDER_DRIVER is set, yes.
bool gpu_present() {
#if defined(__linux__) && !defined(__ANDROID__)
  if (const char* d = std::getenv("SDL_RENDER_DRIVER"); d && *d) return true;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec);
#else
  return true;
#endif
}

class WindowPlatform final : public Platform {
 public:
  WindowPlatform(SDL_Window* w, SDL_Renderer* r, bool vsync, int refresh_hz)
      : window_(w), renderer_(r), vsync_(vsync), period_ms_(1000.0 / refresh_hz) {
    refresh_size();
    last_present_ = SDL_GetPerformanceCounter();
  }

  ~WindowPlatform() override {
    if (trace_fps_) trace_cpu();
    draw_.reset();
    // Closing a window on a display that is gone waits for ever for the server's answer: the
    // window and the video system are left to the end of the process.
    if (display_lost()) return;
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
  }

  void poll(Engine& e) override {
    note_frame_start();
    Input& in = e.input();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT: e.app().quit(); break;
        case SDL_WINDOWEVENT:
          switch (ev.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
              refresh_size();
              redraw_ = true;
              break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
              hidden_ = false;
              redraw_ = true;  // what the window showed may be gone
              break;
            case SDL_WINDOWEVENT_FOCUS_LOST: cancel_pointer(in); break;
            default: break;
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
          cancel_pointer(in);
          if (Mix_QuerySpec(nullptr, nullptr, nullptr)) {
            Mix_Pause(-1);
            Mix_PauseMusic();
          }
          hidden_ = true;
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          if (Mix_QuerySpec(nullptr, nullptr, nullptr)) {
            Mix_Resume(-1);
            Mix_ResumeMusic();
          }
          hidden_ = false;
          redraw_ = true;
          break;
        default: break;
      }
    }
    // The display is gone: the game ends as if the window were closed, and nothing more is drawn.
    if (display_lost()) {
      e.app().quit();
      hidden_ = true;
    }
  }

  void present(Engine& e) override {
    ++stats_.steps;
    bool shown = false;
    mark(Phase::Logic);
    if (!hidden_) {
      if (!draw_) {
        draw_ = std::make_unique<SdlDraw>(renderer_, e.assets().font_file());
        draw_->set_async(true);
        draw_->set_texture_budget(SdlDraw::budget_for_screen(width_, height_));
      }
      // A new scene: the textures of the one before go, and the memory they held is handed back
      // before the new one's come in. What its first frame shows is rasterised off the main thread
      // while the screen keeps the picture it has (the loading overlay, which covers the change),
      // so the change costs an ordinary frame; then what the scene holds but does not show yet is
      // rasterised ahead. At the very start there is no picture to keep: the first frame is the
      // scene's background colour, presented at once, and the first scene's picture is made from its
      // second frame on (a boot scene that hands over to the home screen at once is never made).
      const DrawList* everything = nullptr;
      if (e.scene_name() != warmed_scene_) {
        warmed_scene_ = e.scene_name();
        scene_first_frame_ = true;
        note_scene_change();
        everything = &e.renderer().build_everything(width_, height_);
        draw_->begin_scene(*everything);
        hand_back_memory();
        everything_ = nullptr;  // the list of the scene before is no more
        run_first_scene_ = !holding_ && !presented_;
        holding_ = true;
        draw_->set_wake_on_raster(true);
        hold_prewarmed_ = false;
        held_frames_ = 0;
      }
      mark(Phase::Warm);
      const DrawList& list = e.renderer().build(width_, height_);
      mark(Phase::Build);
      const bool changed = draw_->needs_draw(list);
      if (holding_) {
        if (!presented_) {
          present_colour(list.background);
          shown = true;
        } else if (!run_first_scene_ || held_frames_ > 0) {
          draw_->prewarm(list);
          hold_prewarmed_ = true;
        }
        if ((hold_prewarmed_ && !draw_->busy()) || ++held_frames_ > kHoldFrames) {
          holding_ = false;
          draw_->set_wake_on_raster(false);
          everything = &e.renderer().build_everything(width_, height_);
        } else {
          everything = nullptr;
          ++stats_.held;
        }
      }
      // An unchanged picture is not drawn or presented again: the screen keeps showing it.
      if (!holding_ && (redraw_ || changed)) {
        const uint64_t made = draw_->stats().rasterised - draw_->stats().rasterised_async;
        draw_->draw(list);
        const uint64_t here = draw_->stats().rasterised - draw_->stats().rasterised_async - made;
        rasters_here_ += static_cast<int>(here);
        stats_.rasterised_here += here;
        mark(Phase::Draw);
        SDL_RenderPresent(renderer_);
        redraw_ = false;
        shown = true;
        frame_shown_ = true;
        ++stats_.presented;
        if (scene_shown_at_ < 0) {
          scene_shown_at_ = scene_frames_;
          if (trace_start_) {
            std::printf("hh-scene-shown %s %lld\n", warmed_scene_.c_str(), epoch_us());
            std::fflush(stdout);
          }
        }
        note_presented();
      }
      if (everything) {
        everything_ = everything;
        everything_at_ = 0;
      }
      // What the scene holds but does not show yet, a few milliseconds' worth a frame.
      if (everything_ && !holding_) {
        everything_at_ = draw_->prewarm(*everything_, everything_at_, kAheadMsPerFrame);
        if (everything_at_ >= everything_->items.size()) everything_ = nullptr;
      }
    }
    mark(Phase::Present);
    pace(shown);
    mark(Phase::Sleep);
    if (trace_fps_) {
      fps_frames_ += shown ? 1 : 0;
      Uint64 now = SDL_GetTicks64();
      if (now - fps_since_ >= 1000) {
        std::printf(
            "hh-fps %d worst %.1f ms steady %.1f ms, resident %.1f MB (peak %.1f), textures %.1f MB, scene %s\n",
            fps_frames_, worst_ms_, worst_steady_ms_, resident_mb(), peak_mb(),
            draw_ ? static_cast<double>(draw_->stats().texture_bytes) / 1048576.0 : 0.0, warmed_scene_.c_str());
        std::fflush(stdout);
        fps_frames_ = 0;
        fps_since_ = now;
        worst_ms_ = worst_steady_ms_ = 0;
      }
    }
  }

  const WindowStats& stats() const { return stats_; }

  // The window's very first frame: the colour alone, while the first scene's picture is made.
  void present_colour(const Color& c) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f)),
                           static_cast<Uint8>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f)),
                           static_cast<Uint8>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f)), 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    frame_shown_ = true;
    ++stats_.presented;
    note_presented();
  }
  void note_presented() {
    if (!presented_ && trace_start_) {
      std::printf("hh-first-frame %lld\n", epoch_us());
      std::fflush(stdout);
    }
    presented_ = true;
  }

  int width() const override { return width_; }
  int height() const override { return height_; }
  std::unique_ptr<AudioDevice> make_audio(Engine& e) override { return create_audio(e); }
  bool wall_clock() const override { return true; }
  bool has_window() const override { return true; }
  void set_screen_never_sleeps(bool on) override { on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); }
  void set_cursor_visible(bool on) override { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); }
  bool open_url(const std::string& url) override { return SDL_OpenURL(url.c_str()) == 0; }
  std::vector<std::string> preferred_locales() const override { return sdl::preferred_locales(); }
  bool screenshot(Engine& e, const std::string& path) override { return render_screenshot(e, path, width_, height_); }

 private:
  // A press the window will never see the end of (focus lost, the app sent away) is let go far off
  // screen: a drag is put back and no button under the finger is clicked.
  void cancel_pointer(Input& in) {
    if (down_) {
      last_ = {-100000.0f, -100000.0f};
      in.set_pointer(last_, false);
      down_ = false;
      finger_ = -1;
    }
    in.set_back(false);
  }

  static bool is_back(const SDL_Keysym& k) {
    return k.sym == SDLK_ESCAPE || k.sym == SDLK_AC_BACK || k.scancode == SDL_SCANCODE_AC_BACK;
  }

  // The time from one frame's start to the next one's (what a child sees as a hitch), for the trace:
  // the longest of all, and the longest leaving out each scene's first frame ("steady").
  void note_frame_start() {
    const Uint64 now = SDL_GetPerformanceCounter();
    if (frame_start_ != 0) {
      double ms = static_cast<double>(now - frame_start_) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
      worst_ms_ = std::max(worst_ms_, ms);
      if (scene_frames_ < kChangeFrames) {
        scene_longest_ms_ = std::max(scene_longest_ms_, ms);
        if (++scene_frames_ == kChangeFrames && trace_fps_) trace_scene_change();
      }
      if (!scene_first_frame_) worst_steady_ms_ = std::max(worst_steady_ms_, ms);
      if (trace_fps_ && (scene_first_frame_ || ms > 33.0))
        trace_slow_frame(scene_first_frame_ ? "hh-scene-start" : "hh-slow", ms, now);
    }
    if (trace_fps_) {
      main_cpu_.add(cpu_ms(CLOCK_THREAD_CPUTIME_ID), frame_shown_);
      all_cpu_.add(cpu_ms(CLOCK_PROCESS_CPUTIME_ID), frame_shown_);
    }
    frame_shown_ = false;
    scene_first_frame_ = false;
    frame_start_ = now;
    phase_at_ = now;
    phase_ms_.fill(0);
    rasters_here_ = 0;
  }

  // Freed memory inside the heap (the textures of the scene before, decoded pictures) goes back to
  // the system, so that the next scene's rasters do not come on top of it.
  static void hand_back_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
  }

  // The parts of a frame, timed for the trace of a frame that took too long.
  enum class Phase { Logic, Warm, Build, Draw, Present, Sleep, Count };
  void mark(Phase p) {
    const Uint64 now = SDL_GetPerformanceCounter();
    phase_ms_[static_cast<size_t>(p)] +=
        static_cast<double>(now - phase_at_) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    phase_at_ = now;
  }
  // "hh-slow 45.1 ms: logic 2.0, warm 0.0, build 0.3, draw 30.2, present 1.1, sleep 11.5, rest 0.0 ms,
  // 1 raster here, scene HouseExterior": where a frame over 33 ms went; "hh-scene-start" the same
  // for every scene's first frame (its logic holds the scene's loading).
  void trace_slow_frame(const char* what, double ms, Uint64 now) {
    const double rest =
        static_cast<double>(now - phase_at_) * 1000.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    const auto& t = phase_ms_;
    std::printf(
        "%s %.1f ms: logic %.1f, warm %.1f, build %.1f, draw %.1f, present %.1f, sleep %.1f, rest %.1f ms, %d "
        "raster%s here, scene %s\n",
        what, ms, t[0], t[1], t[2], t[3], t[4], t[5], rest, rasters_here_, rasters_here_ == 1 ? "" : "s",
        warmed_scene_.c_str());
  }

  // A scene's change, for the trace: from the frame that started it, its first kChangeFrames frames.
  void note_scene_change() {
    if (trace_fps_ && scene_frames_ < kChangeFrames && !change_scene_.empty()) trace_scene_change();
    change_scene_ = warmed_scene_;
    scene_frames_ = 0;
    scene_longest_ms_ = 0;
    scene_shown_at_ = -1;
  }
  // "hh-scene-change Main: shown at its frame 3, longest frame 17.2 ms of its first 30": the longest
  // frame from the one that changed the scene on, the change itself included.
  void trace_scene_change() const {
    std::printf("hh-scene-change %s: shown at its frame %d, longest frame %.1f ms of its first %d\n",
                change_scene_.c_str(), scene_shown_at_, scene_longest_ms_, scene_frames_);
    std::fflush(stdout);
  }

  // "hh-cpu main thread, 4210 drawn frames: median 1.2, p99 5.8, longest 61.0 ms" and the same for
  // the whole process: the CPU time of each drawn frame over the whole run.
  // And "hh-rasters 812 made, 640 off the main thread": what the sprite cache made over the run.
  void trace_cpu() const {
    main_cpu_.print("main thread");
    all_cpu_.print("whole process");
    if (draw_)
      std::printf("hh-rasters %llu made, %llu off the main thread\n",
                  static_cast<unsigned long long>(draw_->stats().rasterised),
                  static_cast<unsigned long long>(draw_->stats().rasterised_async));
    std::fflush(stdout);
  }

  void refresh_size() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
    if (draw_) draw_->set_texture_budget(SdlDraw::budget_for_screen(width_, height_));
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    sx_ = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1.0f;
    sy_ = wh > 0 ? static_cast<float>(height_) / static_cast<float>(wh) : 1.0f;
  }

  // Pointer positions are pixels of the drawable, which is larger than the window on dense screens.
  Vec2 from_window(int x, int y) const { return {static_cast<float>(x) * sx_, static_cast<float>(y) * sy_}; }
  Vec2 from_finger(float x, float y) const { return {x * static_cast<float>(width_), y * static_cast<float>(height_)}; }

  // Never faster than the display. A present that waits for vsync paces the loop by itself, and a
  // sleep on top of it could miss a refresh; so the loop trusts vsync until presents are seen to come
  // faster than the display refreshes (no vsync, a virtual display), then sleeps to a deadline.
  // A frame that presented nothing sleeps to the deadline whatever vsync does, and wakes early
  // for input.
  void pace(bool shown) {
#ifdef __EMSCRIPTEN__
    // The browser calls each frame when the display is ready for it: waiting here would only hold
    // up the page.
    (void)shown;
    return;
#endif
    const Uint64 now = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double target_ms = hidden_ ? 100.0 : period_ms_;
    if (vsync_ && !hidden_ && shown) {
      double since = static_cast<double>(now - last_present_) * 1000.0 / freq;
      last_present_ = now;
      fast_frames_ = since < 0.7 * period_ms_ ? fast_frames_ + 1 : 0;
      if (fast_frames_ < 10) return;
      vsync_ = false;
      log::info("sdl: presents do not wait for the display; the loop sleeps between frames");
    }
    const Uint64 step = static_cast<Uint64>(target_ms * freq / 1000.0);
    deadline_ = next_frame_due(deadline_, now, step);
    if (now < deadline_) {
      double wait = static_cast<double>(deadline_ - now) * 1000.0 / freq;
      if (wait >= 1.0) {
        if (shown) SDL_Delay(static_cast<Uint32>(wait));
        else if (SDL_WaitEventTimeout(nullptr, static_cast<int>(wait)) == 1) deadline_ = SDL_GetPerformanceCounter();
      }
    }
    last_present_ = SDL_GetPerformanceCounter();
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  std::unique_ptr<SdlDraw> draw_;
  bool vsync_;
  double period_ms_;
  Uint64 last_present_ = 0;
  Uint64 deadline_ = 0;
  int fast_frames_ = 0;
  int width_ = 1, height_ = 1;
  float sx_ = 1, sy_ = 1;
  bool hidden_ = false;
  bool presented_ = false;
  bool redraw_ = true;
  std::string warmed_scene_;
  // The scene change under way: the frames since it started, the longest of them, the frame its
  // first picture was presented in (-1: not yet), and whether the screen still keeps the picture
  // of the scene before while what the new one shows is rasterised (never longer than kHoldFrames).
  static constexpr int kChangeFrames = 30;
  static constexpr int kHoldFrames = 90;
  std::string change_scene_;
  int scene_frames_ = kChangeFrames;
  double scene_longest_ms_ = 0;
  int scene_shown_at_ = 0;
  bool holding_ = false;
  bool hold_prewarmed_ = false;  // what the held scene shows has been asked for
  // The scene's list of everything it holds (the renderer keeps it until the next scene's), asked
  // for ahead from everything_at_ on.
  const DrawList* everything_ = nullptr;
  size_t everything_at_ = 0;
  static constexpr double kAheadMsPerFrame = 3.0;
  bool run_first_scene_ = false;
  int held_frames_ = 0;
  WindowStats stats_;
  // HH_TRACE_FPS=1 prints the frames presented each second and the longest frame of that second
  // ("hh-fps 60 worst 17.1 ms steady 16.9 ms, resident 41.2 MB (peak 44.0), textures 9.8 MB, scene
  // Main"; steady
  // leaves out each scene's first frame).
  bool trace_fps_ = std::getenv("HH_TRACE_FPS") && std::strcmp(std::getenv("HH_TRACE_FPS"), "1") == 0;
  int fps_frames_ = 0;
  Uint64 fps_since_ = 0;
  Uint64 frame_start_ = 0;
  double worst_ms_ = 0, worst_steady_ms_ = 0;
  Uint64 phase_at_ = 0;
  std::array<double, static_cast<size_t>(Phase::Count)> phase_ms_{};
  // The CPU time of each drawn frame (from one frame's start to the next), the main thread's and the
  // whole process's, counted in tenths of a millisecond up to 100 ms and printed at the end with
  // HH_TRACE_FPS=1.
  struct CpuTimes {
    std::array<uint32_t, 1001> frames{};
    double at = -1, longest = 0;
    void add(double now, bool drawn) {
      if (at >= 0 && drawn) {
        const double ms = now - at;
        ++frames[std::min(static_cast<size_t>(std::max(ms, 0.0) * 10.0), frames.size() - 1)];
        longest = std::max(longest, ms);
      }
      at = now;
    }
    void print(const char* whose) const {
      uint64_t total = 0;
      for (uint32_t n : frames) total += n;
      if (total == 0) return;
      auto at_q = [&](double q) {
        const auto want = static_cast<uint64_t>(std::ceil(q * static_cast<double>(total)));
        uint64_t seen = 0;
        for (size_t i = 0; i < frames.size(); ++i)
          if ((seen += frames[i]) >= want) return static_cast<double>(i + 1) / 10.0;
        return 100.0;
      };
      std::printf("hh-cpu %s, %llu drawn frames: median %.1f, p99 %.1f, longest %.1f ms\n", whose,
                  static_cast<unsigned long long>(total), at_q(0.5), at_q(0.99), longest);
    }
  };
  CpuTimes main_cpu_, all_cpu_;
  bool frame_shown_ = false;
  bool trace_start_ = trace_start();
  int rasters_here_ = 0;            // rasterised on the main thread in this frame
  bool scene_first_frame_ = false;  // the frame that ends now started a scene
  bool down_ = false;
  SDL_FingerID finger_ = -1;
  Vec2 last_{0, 0};
};

}  // namespace

uint64_t next_frame_due(uint64_t due, uint64_t now, uint64_t period) {
  if (due == 0) return now + period;  // the first frame
  due += period;
  // A frame that ran late is followed at once (sleeping a whole period after it would make one late
  // frame two); one more than a period late starts the count again instead of hurrying to catch up.
  return now > due + period ? now : due;
}

const WindowStats* window_stats(const Platform* p) {
  auto* w = dynamic_cast<const WindowPlatform*>(p);
  return w ? &w->stats() : nullptr;
}

std::unique_ptr<Platform> create_window_platform(const WindowOptions& opt) {
#if defined(__GLIBC__)
  // Rasters are large, short-lived blocks: a fixed threshold keeps each in its own mapping, handed
  // back to the system when freed, instead of glibc raising the threshold after the first free and
  // keeping the freed space in the heap.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers are read as fingers, once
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
  watch_display(win);
  SDL_SetWindowMinimumSize(win, 320, 180);
  SDL_EnableScreenSaver();  // SDL keeps the screen awake by default; the game decides (app().set_screen_never_sleeps)
  SDL_Renderer* r = nullptr;
  if (gpu_present()) {
    r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r) log::warning(std::string("sdl: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
  } else {
    log::info("sdl: no graphics device; drawing with the software renderer (SDL_RENDER_DRIVER=opengl forces GL)");
  }
  if (!r) {
    // Straight into the window's own framebuffer: OpenGL in software would cost far more.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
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

// ---- offscreen ----------------------------------------------------------------------------------

Offscreen::Offscreen(int width, int height, const std::string& font_file) : width_(width), height_(height) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    log::error("offscreen: a size of " + std::to_string(width) + "x" + std::to_string(height) + " cannot be drawn");
    return;
  }
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    log::error(std::string("offscreen: no surface: ") + SDL_GetError());
    return;
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) {
    log::error(std::string("offscreen: no software renderer: ") + SDL_GetError());
    return;
  }
  draw_ = std::make_unique<SdlDraw>(renderer_, font_file);
  draw_->set_target(surface_);
}

Offscreen::~Offscreen() {
  draw_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

void Offscreen::draw(const DrawList& list) {
  if (!draw_) return;
  draw_->draw(list);
  SDL_RenderFlush(renderer_);
}

void Offscreen::draw(Engine& e) { draw(e.renderer().build(width_, height_)); }

void Offscreen::set_texture_budget(size_t bytes) {
  if (draw_) draw_->set_texture_budget(bytes);
}

void Offscreen::set_own_turning(bool on) {
  if (draw_) draw_->set_own_turning(on);
}

void Offscreen::set_own_blending(bool on) {
  if (draw_) draw_->set_own_blending(on);
}

bool Offscreen::own_blending() const { return draw_ && draw_->own_blending(); }

void Offscreen::set_cut_turned(bool on) {
  if (draw_) draw_->set_cut_turned(on);
}

void Offscreen::set_keep_nothing(bool on) {
  if (draw_) draw_->set_keep_nothing(on);
}

void Offscreen::set_opaque_copies(bool on) {
  if (draw_) draw_->set_opaque_copies(on);
}

const DrawStats& Offscreen::stats() const {
  static const DrawStats none;
  return draw_ ? draw_->stats() : none;
}

bool Offscreen::pixels(Pixels& out) const {
  if (!surface_) return false;
  out.width = width_;
  out.height = height_;
  out.argb.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  SDL_LockSurface(surface_);
  for (int y = 0; y < height_; ++y)
    std::memcpy(
        out.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(width_),
        static_cast<const uint8_t*>(surface_->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface_->pitch),
        static_cast<size_t>(width_) * 4u);
  SDL_UnlockSurface(surface_);
  return true;
}

namespace {
bool save_surface(SDL_Surface* s, const std::string& path) {
  IMG_Init(IMG_INIT_PNG);
  std::error_code ec;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (IMG_SavePNG(s, path.c_str()) != 0) {
    log::error("png: cannot write " + path + ": " + IMG_GetError());
    return false;
  }
  return true;
}
}  // namespace

bool Offscreen::save_png(const std::string& path) const { return surface_ && save_surface(surface_, path); }

bool write_png(const std::string& path, const Pixels& in) {
  if (in.width <= 0 || in.height <= 0 ||
      in.argb.size() != static_cast<size_t>(in.width) * static_cast<size_t>(in.height))
    return false;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(in.argb.data()), in.width, in.height, 32,
                                                      in.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return false;
  bool ok = save_surface(s, path);
  SDL_FreeSurface(s);
  return ok;
}

namespace {
// The pixels of a surface of any format, which it frees.
bool take_pixels(SDL_Surface* raw, Pixels& out) {
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  out.width = s->w;
  out.height = s->h;
  out.argb.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y)
    std::memcpy(out.argb.data() + static_cast<size_t>(y) * static_cast<size_t>(s->w),
                static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch),
                static_cast<size_t>(s->w) * 4u);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return true;
}
}  // namespace

bool read_png(const std::string& path, Pixels& out) {
  IMG_Init(IMG_INIT_PNG);
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) {
    log::error("png: cannot read " + path + ": " + IMG_GetError());
    return false;
  }
  return take_pixels(raw, out);
}

namespace {
// The software renderer draws into a plain surface: no display, window or GPU is needed.
void allow_without_display(Engine* engine) {
  if ((!engine || !engine->platform()->has_window()) && !std::getenv("SDL_VIDEODRIVER"))
    setenv("SDL_VIDEODRIVER", "dummy", 0);
}

size_t append_to_vector(SDL_RWops* rw, const void* data, size_t size, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
  const auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size * n);
  return n;
}

class SdlPictures : public PictureBackend {
 public:
  bool draw(const DrawList& list, const std::string& font_file, Picture& out) override {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) allow_without_display(nullptr);
    Offscreen target(list.width, list.height, font_file);
    if (!target.ok()) return false;
    target.set_keep_nothing(true);  // drawn once: each raster goes once it is drawn
    target.draw(list);
    return target.pixels(out);
  }
  bool encode_png(const Picture& in, std::vector<uint8_t>& out) override {
    if (!in.valid()) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(in.argb.data()), in.width, in.height, 32,
                                                        in.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    IMG_Init(IMG_INIT_PNG);
    out.clear();
    SDL_RWops* rw = SDL_AllocRW();
    bool ok = false;
    if (rw) {
      rw->type = SDL_RWOPS_UNKNOWN;
      rw->hidden.unknown.data1 = &out;
      rw->write = append_to_vector;
      rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
      rw->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
      rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
      rw->close = [](SDL_RWops* r) {
        SDL_FreeRW(r);
        return 0;
      };
      ok = IMG_SavePNG_RW(s, rw, 1) == 0 && !out.empty();
    }
    SDL_FreeSurface(s);
    return ok;
  }
  bool decode_png(const std::vector<uint8_t>& bytes, Picture& out) override {
    if (bytes.empty() || bytes.size() > (64u << 20)) return false;
    IMG_Init(IMG_INIT_PNG);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) return false;
    SDL_Surface* raw = IMG_LoadTyped_RW(rw, 1, "PNG");
    if (!raw || !take_pixels(raw, out)) return false;
    return out.valid();
  }
};
}  // namespace

std::shared_ptr<PictureBackend> make_picture_backend() {
  hold_shared_formats();  // the pictures may be drawn on a thread of their own
  return std::make_shared<SdlPictures>();
}

bool render_screenshot(Engine& engine, const std::string& png_path, int width, int height) {
  allow_without_display(&engine);
  Offscreen target(width, height, engine.assets().font_file());
  if (!target.ok()) return false;
  target.draw(engine);
  if (!target.save_png(png_path)) return false;
  log::info("screenshot: wrote " + png_path + " (" + std::to_string(width) + "x" + std::to_string(height) + ")");
  return true;
}

}  // namespace hh::sdl
