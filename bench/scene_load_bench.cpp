// Loading a scene file of 1,000 objects (written once into a temporary content folder), with the
// unloading of the copy before it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/app/log.h"
#include "engine/backends/null/null_platform.h"
#include "engine/loop/engine.h"

namespace fs = std::filesystem;

namespace {

using namespace hh;

// Measures how long the engine takes to load a generated scene of 1,000 objects. The content is
// written to a temporary folder first, and one engine is opened on it, both outside the timed
// loop. Each pass loads the same scene again, so every pass after the first also replaces the
// previous copy. The folder is deleted at the end.
std::string write_content() {
  std::random_device rd;
  // The random suffix keeps two runs from sharing a folder.
  fs::path dir = fs::temp_directory_path() / ("hh-bench-" + std::to_string(rd()));
  fs::create_directories(dir / "sprites");
  // The unnamed stream closes at the end of this statement, so the picture is complete on disk
  // before the scene that names it is loaded.
  std::ofstream(dir / "sprites" / "tile.svg")
      << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect width="100" height="100"/></svg>)";
  std::ofstream f(dir / "Bench1000.scene.json");
  f << "// 1,000 objects: a camera, 40 groups of 20 sprites with colliders, a canvas with 158 buttons\n";
  f << "{\"objects\": [\n";
  f << R"({"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}, {"type": "AudioSource"}]},)"
    << "\n";
  // Counts the camera. The 40 groups of 21 objects bring it to 841 and the canvas to 842, which
  // leaves 158 buttons.
  int made = 1;
  for (int g = 0; g < 40; ++g) {
    f << R"({"name": "Group)" << g << R"(", "position": [)" << g % 8 << ", " << g / 8 << R"(], "children": [)";
    for (int i = 0; i < 20; ++i) {
      f << (i ? ",\n" : "\n") << R"(  {"name": "Item)" << i << R"(", "layer": )" << i % 4 << R"(, "position": [)"
        << 0.1 * i << R"(, 0, 0], "scale": [1, 1], "rotation": )" << i * 3
        << R"(, "components": [{"type": "SpriteRenderer", "sprite": "tile", "color": [1, 0.8, 0.6, 1], "sorting_order": )"
        << i << R"(}, {"type": "BoxCollider2D", "size": [1, 1], "is_trigger": )" << (i % 5 == 0 ? "true" : "false")
        << "}]}";
      ++made;
    }
    // The comma is right after the last group too, because the canvas always follows.
    f << "]},\n";
    ++made;
  }
  f << R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)";
  ++made;
  // Buttons fill rows of 16, one unit apart: number 17 lands at 1.5, 1.5.
  for (int i = 0; made < 1000; ++i, ++made)
    f << (i ? ",\n" : "\n") << R"(  {"name": "Button)" << i
      << R"(", "components": [{"type": "RectTransform", "size": [1, 1], "anchor_min": [0, 0], "anchor_max": [0, 0], "anchored_position": [)"
      << 0.5 + i % 16 << ", " << 0.5 + i / 16
      << R"(]}, {"type": "Image", "sprite": "tile", "color": "#FFD23F"}, {"type": "Button", "on_click": [{"target": "Camera", "op": "Stop"}]}]})";
  f << "]}\n]}\n";
  // The scene file is flushed and closed as f goes out of scope here, before the caller opens an
  // engine on the folder.
  return dir.string();
}

void BM_LoadScene1000(benchmark::State& state) {
  log::set_echo(false);
  std::string dir = write_content();
  EngineConfig cfg;
  cfg.data_dir = ":memory:";
  cfg.content_dir = dir;
  Engine e(cfg, null::create_platform(cfg.screen_width, cfg.screen_height));
  size_t objects = 0;
  for (auto _ : state) {
    if (!e.load_scene_now("Bench1000")) {
      state.SkipWithError("the scene did not load");
      break;
    }
  }
  e.for_each_object([&](Object*) { ++objects; });
  state.counters["objects"] = static_cast<double>(objects);
  std::error_code ec;
  // The error_code form does not throw on a file system error, so a failed clean-up does not spoil
  // the measurement.
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
