// Fuzzes the SVG path: an input is a sprite file whose size is read as the game reads it, then
// drawn by the SDL backend at a small and at a very large size (the raster must stay bounded).
#include <filesystem>

#include "engine/app/log.h"
#include "engine/backends/null/null_platform.h"
#include "engine/backends/sdl/sdl_platform.h"
#include "engine/core/assets.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "fuzz/fuzz_support.h"
#include "game/game.h"

namespace fs = std::filesystem;

namespace {
std::string g_content;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hh::log::set_echo(false);
  game::register_types();
  g_content = hh::fuzz::scratch() + "/svg";
  fs::create_directories(g_content);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hh::fuzz::write_file(g_content + "/fz.svg", data, size);
  hh::EngineConfig cfg;
  cfg.content_dir = g_content;
  cfg.data_dir = ":memory:";
  hh::Engine e(cfg, hh::null::create_platform(cfg.screen_width, cfg.screen_height));
  hh::Object* cam = e.create_object("Main Camera");
  cam->set_tag("MainCamera");
  cam->transform().set_local_position({0, 0, -10});
  cam->add_component<hh::Camera>();
  hh::Object* o = e.create_object("Sprite");
  o->add_component<hh::SpriteRenderer>()->sprite = e.assets().sprite("fz");
  hh::sdl::Offscreen target(160, 90, "");
  e.step(1.0f / 60.0f);
  target.draw(e);
  o->transform().set_local_scale({60, 60, 1});
  e.step(1.0f / 60.0f);
  target.draw(e);
  return 0;
}
