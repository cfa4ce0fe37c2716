// Fuzzes the scene and template loader with the game's own component types: an input is written
// as a scene file and as a template file beside the game's content, loaded, instantiated and run
// for a few frames with a touch, as a broken content file would be in the game.
#include <filesystem>

#include "engine/app/log.h"
#include "engine/backends/null/null_platform.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "fuzz/fuzz_support.h"
#include "game/game.h"

namespace fs = std::filesystem;

namespace {
std::string g_content;  // the game's content folders, linked, plus fuzz/ with the input
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hh::log::set_echo(false);
  game::register_types();
  g_content = hh::fuzz::scratch() + "/content";
  fs::create_directories(g_content + "/fuzz");
  for (auto& entry : fs::directory_iterator(HH_CONTENT_DIR)) {
    fs::path link = fs::path(g_content) / entry.path().filename();
    std::error_code ec;
    if (!fs::exists(link, ec)) fs::create_directory_symlink(entry.path(), link, ec);
  }
  // Present before each engine scans the content, rewritten for every input.
  const uint8_t empty[] = {'{', '}'};
  hh::fuzz::write_file(g_content + "/fuzz/Fuzz.scene.json", empty, sizeof empty);
  hh::fuzz::write_file(g_content + "/fuzz/Fuzz.template.json", empty, sizeof empty);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hh::fuzz::write_file(g_content + "/fuzz/Fuzz.scene.json", data, size);
  hh::fuzz::write_file(g_content + "/fuzz/Fuzz.template.json", data, size);
  hh::EngineConfig cfg;
  cfg.content_dir = g_content;
  cfg.data_dir = ":memory:";
  cfg.seed = 1;
  hh::Engine e(cfg, hh::null::create_platform(cfg.screen_width, cfg.screen_height));
  if (e.load_scene_now("Fuzz")) {
    e.input().set_pointer({960, 540}, true);
    for (int i = 0; i < 10; ++i) e.step(1.0f / 60.0f);
    e.input().set_pointer({400, 300}, false);
    for (int i = 0; i < 10; ++i) e.step(0.1f);
  }
  // The same text as a template, instantiated at run time.
  e.instantiate_file(g_content + "/fuzz/Fuzz.template.json");
  for (int i = 0; i < 5; ++i) e.step(1.0f / 60.0f);
  return 0;
}
