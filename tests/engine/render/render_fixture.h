// An engine whose content is the small test set in tests/data/render (sprites, a sound, scenes),
// so that drawing tests do not move when the game's own art changes.
#pragma once
#include <memory>

#include "engine/app/log.h"
#include "engine/app/platform.h"
#include "engine/core/engine.h"
#include "game/game.h"

namespace hh::test {

struct RenderWorld {
  std::unique_ptr<Engine> e;
  explicit RenderWorld(std::unique_ptr<Platform> platform = nullptr, int screen_w = 1920, int screen_h = 1080) {
    log::set_echo(false);
    log::set_capture(true);
    log::clear();
    game::register_types();
    EngineConfig cfg;
    cfg.content_dir = HH_TEST_DATA_DIR "/render";
    cfg.data_dir = ":memory:";
    cfg.seed = 1;
    cfg.capture_log = true;
    cfg.screen_width = screen_w;
    cfg.screen_height = screen_h;
    e = std::make_unique<Engine>(cfg, std::move(platform));
  }
  ~RenderWorld() {
    e.reset();
    log::set_echo(true);
  }
  Engine* operator->() { return e.get(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e->step(1.0f / 60.0f);
  }
};

}  // namespace hh::test
