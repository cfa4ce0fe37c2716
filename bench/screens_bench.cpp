// Drawing the game's real screens (the home screen on a first launch, the selection screen, the
// finished house frame with its stars flying, and the same with a shower of stars) at 1280x720 with
// SDL's software renderer into an offscreen surface, side by side in one run with a bare SDL2
// program that draws the same items: each sprite rasterised once at its size, the same rectangles,
// colour changes, triangles and text lines.
// Also counts the heap allocations of a drawn frame (operator new, and SDL's own allocator), still
// and with the stars flying and spinning.
// Run: build/default/bench/screens_bench
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/backends/null/null_platform.h"
#include "engine/backends/sdl/sdl_draw.h"
#include "engine/backends/sdl/sdl_platform.h"
#include "engine/core/assets.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "game/demo/DemoDriver.h"
#include "game/game.h"

#include "bench/count_new.h"

namespace {
std::atomic<uint64_t> g_sdl{0};  // SDL's own allocations
}

namespace {

void* sdl_malloc(size_t n) {
  g_sdl.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n);
}
void* sdl_calloc(size_t n, size_t k) {
  g_sdl.fetch_add(1, std::memory_order_relaxed);
  return std::calloc(n, k);
}
void* sdl_realloc(void* p, size_t n) {
  g_sdl.fetch_add(1, std::memory_order_relaxed);
  return std::realloc(p, n);
}
void sdl_free(void* p) { std::free(p); }

constexpr int kW = 1280, kH = 720;

// Whether the house frame's Next button has come up into the view (it waits below it until the end).
bool next_on_screen(hh::Engine& e) {
  for (const hh::DrawItem& d : e.renderer().build(kW, kH).items)
    if (d.sprite && d.sprite->name == "button_next" && d.center.y + d.size.y * 0.5f < static_cast<float>(kH))
      return true;
  return false;
}

// The engine, headless, standing on one of the real screens.
struct Screen {
  std::unique_ptr<hh::Engine> e;
  explicit Screen(int which) {
    static bool once = [] {
      SDL_SetMemoryFunctions(sdl_malloc, sdl_calloc, sdl_realloc, sdl_free);
      if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 0);
      return true;
    }();
    (void)once;
    hh::log::set_echo(false);
    game::register_types();
    hh::EngineConfig cfg;
    cfg.data_dir = ":memory:";  // a first launch: the home screen asks for consent
    cfg.content_dir = HH_CONTENT_DIR;
    cfg.seed = 1;
    cfg.screen_width = kW;
    cfg.screen_height = kH;
    e = std::make_unique<hh::Engine>(cfg, hh::null::create_platform(cfg.screen_width, cfg.screen_height));
    game::LaunchOptions launch;
    if (which == 1) launch.start_scene = "SelectionScene";
    game::launch(*e, launch);
    e->load_scene_now(game::kBootScene);
    if (which >= 2) {
      game::autoplay::Demo demo;  // a fresh scripted child for this engine
      // The demo builds the house frame through the real input path; half a second after its Next
      // button has come in, the frame is finished and the stars of the completion still fly.
      int shown = 0;
      for (int i = 0; i < 60 * 600 && shown < 30 && demo.step(*e); ++i) {
        e->step(1.0f / 60.0f);
        if (shown > 0 || (e->scene_name() == "BuildHouse" && next_on_screen(*e))) ++shown;
      }
      if (which == 3) {
        // A shower: the completion's burst four times more, a few frames apart.
        for (int k = 0; k < 4; ++k) {
          burst(*e);
          for (int i = 0; i < 4; ++i) e->step(1.0f / 60.0f);
        }
      }
    } else {
      for (int i = 0; i < 360; ++i) e->step(1.0f / 60.0f);
    }
  }
  static void burst(hh::Engine& e) {
    if (hh::Object* o = e.find("PS1"))
      if (auto* ps = o->get_component<hh::ParticleSystem>()) ps->play();
  }
  // A frame on: the stars fly, fall and spin, and a new burst comes every fifth of a second.
  void next_frame(int frame) {
    if (frame % 12 == 0) burst(*e);
    e->step(1.0f / 60.0f);
  }
};

const char* const kNames[] = {"home", "selection", "frame done", "frame done, shower of stars"};

// The engine's whole draw of the frame as it stands: scene walk, draw list, caches, SDL calls.
void BM_EngineScreen(benchmark::State& state) {
  Screen s(static_cast<int>(state.range(0)));
  hh::sdl::Offscreen target(kW, kH, s.e->assets().font_file());
  for (int i = 0; i < 2 * hh::sdl::SdlDraw::kSettleFrames; ++i) target.draw(*s.e);  // a steady frame
  // Only the drawn frames are counted, not the benchmark's own bookkeeping around them (its counters
  // below each make a map entry).
  uint64_t news = 0, sdls = 0, frames = 0;
  for (auto _ : state) {
    const uint64_t new0 = g_allocs.load(), sdl0 = g_sdl.load();
    target.draw(*s.e);
    news += g_allocs.load() - new0;
    sdls += g_sdl.load() - sdl0;
    ++frames;
  }
  state.counters["items"] = static_cast<double>(s.e->renderer().last().items.size());
  state.counters["new_per_frame"] = static_cast<double>(news) / static_cast<double>(frames);
  state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdls) / static_cast<double>(frames);
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_EngineScreen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// A bare SDL2 program drawing the same items as a plain SDL2 program would: each sprite rasterised
// once at the size it is drawn (one texture for a sprite and size, shared by every item that shows
// it: one for a burst of stars), SDL_RenderCopy / SDL_RenderCopyExF with SDL's colour modulation,
// SDL_RenderGeometry for the triangles, text lines rendered once by SDL_ttf.
struct Bare {
  struct Item {
    SDL_Texture* tex = nullptr;  // null: a mesh without a texture
    SDL_Rect src{}, dst{};
    SDL_FRect fdst{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color mod{255, 255, 255, 255};
    bool turned = false, mesh = false;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
  };
  struct Raster {
    const hh::Sprite* sprite;
    int w, h;
    SDL_Texture* tex;
    SDL_Rect region;
  };
  struct Line {
    std::string text;
    SDL_Color colour;
    SDL_Texture* tex;
    int w, h;
  };
  SDL_Surface* target = nullptr;
  SDL_Renderer* r = nullptr;
  std::vector<Item> items;
  std::vector<Raster> rasters;
  std::vector<Line> lines;
  SDL_Color bg{}, bar{};
  SDL_Rect view{};
  TTF_Font* font = nullptr;

  static Uint8 u8(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

  // The sprite's texture at this size of its region, made the first time it is asked for.
  SDL_Texture* raster(const hh::Sprite& s, int region_w, int region_h, SDL_Rect& src) {
    for (const Raster& k : rasters)
      if (k.sprite == &s && k.w == region_w && k.h == region_h) {
        src = k.region;
        return k.tex;
      }
    // The whole file at the scale that gives the region its drawn size; the region cut from it.
    const float kx = static_cast<float>(region_w) / s.rw, ky = static_cast<float>(region_h) / s.rh;
    SDL_RWops* rw = SDL_RWFromFile(s.file.c_str(), "rb");
    SDL_Surface* img = rw ? IMG_LoadSizedSVG_RW(rw, std::max(1, static_cast<int>(std::lround(s.src_w * kx))),
                                                std::max(1, static_cast<int>(std::lround(s.src_h * ky))))
                          : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!img) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, img);
    src = {static_cast<int>(std::lround(s.rx * kx)), static_cast<int>(std::lround(s.ry * ky)), region_w, region_h};
    src.w = std::min(src.w, img->w - src.x);
    src.h = std::min(src.h, img->h - src.y);
    SDL_FreeSurface(img);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    rasters.push_back({&s, region_w, region_h, t, src});
    return t;
  }

  const Line* line(const std::string& text, SDL_Color c) {
    for (const Line& l : lines)
      if (l.text == text && l.colour.r == c.r && l.colour.g == c.g && l.colour.b == c.b) return &l;
    SDL_Surface* surf = TTF_RenderUTF8_Blended(font, text.c_str(), c);
    if (!surf) return nullptr;
    lines.push_back({text, c, SDL_CreateTextureFromSurface(r, surf), surf->w, surf->h});
    SDL_FreeSurface(surf);
    return &lines.back();
  }

  explicit Bare(const std::string& font_file) {
    target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    r = SDL_CreateSoftwareRenderer(target);
    if (TTF_Init() == 0 && !font_file.empty()) font = TTF_OpenFont(font_file.c_str(), 24);
  }
  Bare(const hh::DrawList& L, const std::string& font_file) : Bare(font_file) { set(L); }

  // The items of this frame, from the textures it has.
  void set(const hh::DrawList& L) {
    items.clear();
    bg = {u8(L.background.r), u8(L.background.g), u8(L.background.b), 255};
    bar = {u8(L.bar_color.r), u8(L.bar_color.g), u8(L.bar_color.b), 255};
    view = {static_cast<int>(std::lround(L.view.viewport.x)), static_cast<int>(std::lround(L.view.viewport.y)),
            static_cast<int>(std::lround(L.view.viewport.w)), static_cast<int>(std::lround(L.view.viewport.h))};
    for (const hh::DrawItem& d : L.items) {
      Item it;
      it.mod = {u8(d.color.r), u8(d.color.g), u8(d.color.b), u8(d.color.a)};
      if (d.kind == hh::DrawKind::Sprite && d.sprite) {
        const int rw = std::max(1, static_cast<int>(std::lround(d.raster.x)));
        const int rh = std::max(1, static_cast<int>(std::lround(d.raster.y)));
        SDL_Rect whole;
        it.tex = raster(*d.sprite, rw, rh, whole);
        if (!it.tex) continue;
        it.src = {whole.x + static_cast<int>(std::lround(d.u0 * static_cast<float>(rw))),
                  whole.y + static_cast<int>(std::lround(d.v0 * static_cast<float>(rh))),
                  static_cast<int>(std::lround((d.u1 - d.u0) * static_cast<float>(rw))),
                  static_cast<int>(std::lround((d.v1 - d.v0) * static_cast<float>(rh)))};
        it.angle = d.angle;
        it.flip = d.flip_v ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
        it.turned = std::abs(std::fmod(d.angle, 360.0f)) > 0.01f;
        it.fdst = {d.center.x - d.size.x * 0.5f, d.center.y - d.size.y * 0.5f, d.size.x, d.size.y};
        it.dst = {static_cast<int>(std::lround(d.center.x - static_cast<float>(it.src.w) * 0.5f)),
                  static_cast<int>(std::lround(d.center.y - static_cast<float>(it.src.h) * 0.5f)), it.src.w, it.src.h};
      } else if (d.kind == hh::DrawKind::Mesh) {
        it.mesh = true;
        SDL_Rect whole{};
        if (d.sprite) {
          it.tex = raster(*d.sprite, std::max(1, static_cast<int>(std::lround(d.raster.x))),
                          std::max(1, static_cast<int>(std::lround(d.raster.y))), whole);
          SDL_SetTextureColorMod(it.tex, 255, 255, 255);
        }
        int tw = 1, th = 1;
        if (it.tex) SDL_QueryTexture(it.tex, nullptr, nullptr, &tw, &th);
        for (uint32_t i = 0; i < d.vertex_count; ++i) {
          const hh::DrawVertex& v = L.vertices[d.first_vertex + i];
          SDL_Vertex sv;
          sv.position = {std::round(v.pos.x), std::round(v.pos.y)};
          sv.color = {u8(v.color.r), u8(v.color.g), u8(v.color.b), u8(v.color.a)};
          sv.tex_coord = {
              (static_cast<float>(whole.x) + v.uv.x * static_cast<float>(whole.w)) / static_cast<float>(tw),
              (static_cast<float>(whole.y) + v.uv.y * static_cast<float>(whole.h)) / static_cast<float>(th)};
          it.vertices.push_back(sv);
        }
        it.indices.assign(L.indices.begin() + d.first_index, L.indices.begin() + d.first_index + d.index_count);
      } else if (d.kind == hh::DrawKind::Text && font && d.text < L.texts.size()) {
        // One line per text, rendered once (what a bare program would keep).
        const Line* l = line(L.texts[d.text], {it.mod.r, it.mod.g, it.mod.b, 255});
        if (!l || !l->tex) continue;
        it.tex = l->tex;
        it.src = {0, 0, l->w, l->h};
        it.fdst = {d.center.x - static_cast<float>(l->w) * 0.5f, d.center.y - static_cast<float>(l->h) * 0.5f,
                   static_cast<float>(l->w), static_cast<float>(l->h)};
        it.turned = true;  // texts go through the float path, as the engine's do
      } else {
        continue;
      }
      items.push_back(std::move(it));
    }
  }
  ~Bare() {
    for (const Raster& k : rasters) SDL_DestroyTexture(k.tex);
    for (const Line& l : lines)
      if (l.tex) SDL_DestroyTexture(l.tex);
    if (font) TTF_CloseFont(font);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
  }

  void draw() {
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, bar.r, bar.g, bar.b, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(r, &view);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(r, &view);
    for (Item& it : items) {
      if (it.mesh) {
        SDL_RenderGeometry(r, it.tex, it.vertices.data(), static_cast<int>(it.vertices.size()), it.indices.data(),
                           static_cast<int>(it.indices.size()));
        continue;
      }
      SDL_SetTextureColorMod(it.tex, it.mod.r, it.mod.g, it.mod.b);
      SDL_SetTextureAlphaMod(it.tex, it.mod.a);
      if (it.turned) SDL_RenderCopyExF(r, it.tex, &it.src, &it.fdst, it.angle, nullptr, it.flip);
      else if (it.flip != SDL_FLIP_NONE) SDL_RenderCopyEx(r, it.tex, &it.src, &it.dst, 0, nullptr, it.flip);
      else SDL_RenderCopy(r, it.tex, &it.src, &it.dst);
    }
    SDL_RenderSetClipRect(r, nullptr);
    SDL_RenderFlush(r);
  }
};

void BM_BareSdlScreen(benchmark::State& state) {
  Screen s(static_cast<int>(state.range(0)));
  Bare bare(s.e->renderer().build(kW, kH), s.e->assets().font_file());
  bare.draw();
  const uint64_t sdl0 = g_sdl.load();
  uint64_t frames = 0;
  for (auto _ : state) {
    bare.draw();
    ++frames;
  }
  state.counters["items"] = static_cast<double>(bare.items.size());
  state.counters["textures"] = static_cast<double>(bare.rasters.size());
  state.counters["sdl_allocs_per_frame"] = static_cast<double>(g_sdl.load() - sdl0) / static_cast<double>(frames);
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_BareSdlScreen)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The shower of stars in motion: each frame the engine steps (not timed) and the stars fly, fall and
// spin, so every star is turned anew; then the frame is drawn (timed), the draw list built with it.
void BM_EngineStarsInFlight(benchmark::State& state) {
  Screen s(3);
  hh::sdl::Offscreen target(kW, kH, s.e->assets().font_file());
  int frame = 0;
  for (; frame < 120; ++frame) {  // bursts come and go: the textures a shower needs are there
    s.next_frame(frame);
    target.draw(*s.e);
  }
  uint64_t news = 0, sdls = 0, frames = 0, items = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.next_frame(frame++);
    const uint64_t new0 = g_allocs.load(), sdl0 = g_sdl.load();
    state.ResumeTiming();
    target.draw(*s.e);
    state.PauseTiming();
    news += g_allocs.load() - new0;
    sdls += g_sdl.load() - sdl0;
    items += s.e->renderer().last().items.size();
    ++frames;
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(items) / static_cast<double>(frames);
  state.counters["new_per_frame"] = static_cast<double>(news) / static_cast<double>(frames);
  state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdls) / static_cast<double>(frames);
}
BENCHMARK(BM_EngineStarsInFlight)->Unit(benchmark::kMillisecond);

// The same frames drawn by the bare program (its items set from each frame's list, not timed).
void BM_BareSdlStarsInFlight(benchmark::State& state) {
  Screen s(3);
  Bare bare(s.e->assets().font_file());
  int frame = 0;
  for (; frame < 120; ++frame) {
    s.next_frame(frame);
    bare.set(s.e->renderer().build(kW, kH));
    bare.draw();
  }
  uint64_t sdls = 0, frames = 0, items = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.next_frame(frame++);
    bare.set(s.e->renderer().build(kW, kH));
    const uint64_t sdl0 = g_sdl.load();
    state.ResumeTiming();
    bare.draw();
    state.PauseTiming();
    sdls += g_sdl.load() - sdl0;
    items += bare.items.size();
    ++frames;
    state.ResumeTiming();
  }
  state.counters["items"] = static_cast<double>(items) / static_cast<double>(frames);
  state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdls) / static_cast<double>(frames);
}
BENCHMARK(BM_BareSdlStarsInFlight)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
