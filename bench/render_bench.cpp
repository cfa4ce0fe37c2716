// Drawing 500 sprites a frame at 1280x720 with SDL's software renderer: the engine (scene walk, draw
// list, sprite cache, SDL calls) against a bare SDL2 program that blits the same textures at the same
// places. Run: build/default/bench/render_bench
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/app/log.h"
#include "engine/backends/null/null_platform.h"
#include "engine/backends/sdl/sdl_draw.h"
#include "engine/backends/sdl/sdl_platform.h"
#include "engine/core/assets.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "game/game.h"

namespace {

constexpr int kW = 1280, kH = 720, kSprites = 500;
const char* const kSprite = "button_home";  // 1.2 units: 86 px at 720p

// The same 500 places for both: a jittered grid over the view, in world units.
std::vector<hh::Vec2> places() {
  std::vector<hh::Vec2> v;
  uint32_t s = 12345;
  auto next = [&] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / 16777216.0f;
  };
  for (int i = 0; i < kSprites; ++i) v.push_back({(next() - 0.5f) * 16.0f, (next() - 0.5f) * 8.8f});
  return v;
}

struct EngineScene {
  std::unique_ptr<hh::Engine> e;
  EngineScene() {
    hh::log::set_echo(false);
    game::register_types();
    hh::EngineConfig cfg;
    cfg.data_dir = ":memory:";
    cfg.content_dir = HH_CONTENT_DIR;
    cfg.screen_width = kW;
    cfg.screen_height = kH;
    e = std::make_unique<hh::Engine>(cfg, hh::null::create_platform(cfg.screen_width, cfg.screen_height));
    hh::Object* cam = e->create_object("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform().set_local_position({0, 0, -10});
    cam->add_component<hh::Camera>();
    hh::SpriteRef sprite = e->assets().sprite(kSprite);
    for (hh::Vec2 p : places()) {
      hh::Object* o = e->create_object("Sprite");
      o->transform().set_local_position({p.x, p.y, 0});
      o->add_component<hh::SpriteRenderer>()->sprite = sprite;
    }
    e->step(1.0f / 60.0f);
  }
};

void BM_Engine500Sprites(benchmark::State& state) {
  EngineScene scene;
  hh::sdl::Offscreen target(kW, kH, scene.e->assets().font_file());
  target.draw(*scene.e);  // rasterises the sprite once
  for (auto _ : state) target.draw(*scene.e);
  state.counters["rasterised"] = static_cast<double>(target.stats().rasterised);
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_Engine500Sprites)->Unit(benchmark::kMillisecond);

// What building the draw list alone costs (the scene walk and sort, no pixels).
void BM_EngineDrawList500Sprites(benchmark::State& state) {
  EngineScene scene;
  for (auto _ : state) benchmark::DoNotOptimize(scene.e->renderer().build(kW, kH).items.data());
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_EngineDrawList500Sprites)->Unit(benchmark::kMicrosecond);

// The bare program: one texture rasterised at the drawn size, 500 SDL_RenderCopy calls a frame.
void BM_BareSdl500Sprites(benchmark::State& state) {
  EngineScene scene;  // only to find the same SVG and the same places as the engine uses
  hh::SpriteRef sprite = scene.e->assets().sprite(kSprite);
  const float ppu = static_cast<float>(kH) / 10.0f;
  const int px_w = static_cast<int>(std::lround(sprite->rw / 100.0f * ppu));
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  SDL_RWops* rw = SDL_RWFromFile(sprite->file.c_str(), "rb");
  SDL_Surface* img = IMG_LoadSizedSVG_RW(rw, px_w, 0);
  SDL_RWclose(rw);
  SDL_Texture* tex = SDL_CreateTextureFromSurface(r, img);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  std::vector<SDL_Rect> dst;
  for (hh::Vec2 p : places()) {
    float cx = (p.x / 17.7777778f + 0.5f) * kW, cy = (0.5f - p.y / 10.0f) * kH;
    dst.push_back({static_cast<int>(std::lround(cx - static_cast<float>(img->w) * 0.5f)),
                   static_cast<int>(std::lround(cy - static_cast<float>(img->h) * 0.5f)), img->w, img->h});
  }
  SDL_FreeSurface(img);
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0x8f, 0xd3, 0xff, 255);
    SDL_RenderClear(r);
    for (const SDL_Rect& d : dst) SDL_RenderCopy(r, tex, nullptr, &d);
    SDL_RenderFlush(r);
  }
  state.SetItemsProcessed(state.iterations() * kSprites);
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
}
BENCHMARK(BM_BareSdl500Sprites)->Unit(benchmark::kMillisecond);

// The slow paths of the software renderer, for scale: the same sprites tinted, and turned.
void BM_Engine500SpritesTintedOrTurned(benchmark::State& state) {
  EngineScene scene;
  int i = 0;
  for (hh::Object* o : scene.e->roots()) {
    auto* sr = o->get_component<hh::SpriteRenderer>();
    if (!sr) continue;
    if (state.range(0) == 0) sr->color = {1, 0.8f, 0.8f, 1};
    else o->transform().set_local_euler({0, 0, static_cast<float>(i++ % 90)});
  }
  hh::sdl::Offscreen target(kW, kH, "");
  target.draw(*scene.e);
  for (auto _ : state) target.draw(*scene.e);
  state.SetLabel(state.range(0) == 0 ? "tinted" : "turned");
}
BENCHMARK(BM_Engine500SpritesTintedOrTurned)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
