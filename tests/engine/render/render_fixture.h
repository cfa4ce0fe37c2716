// An engine on the engine's own test content (tests/engine/content: sprites, a sound, scenes), so
// that drawing tests do not move when the game's art changes. It runs on the null backend unless
// a backend (a window, a sound device) is given.
#pragma once
#include <memory>

#include "engine/app/platform.h"
#include "engine/core/engine.h"
#include "tests/support/engine/driver.h"

namespace hh::test {

inline EngineDriverOptions render_options(int screen_w, int screen_h) {
  EngineDriverOptions o;
  o.screen_width = screen_w;
  o.screen_height = screen_h;
  return o;
}

struct RenderWorld : EngineDriver {
  Engine* const e;
  explicit RenderWorld(std::unique_ptr<Platform> platform = nullptr, int screen_w = 1920, int screen_h = 1080)
      : EngineDriver(render_options(screen_w, screen_h), std::move(platform)), e(&engine()) {}
};

}  // namespace hh::test
