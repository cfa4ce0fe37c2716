// An engine on the engine's own test content (tests/engine/content: sprites, a sound, scenes), so
// that drawing tests do not move when the game's art changes. It runs on the null backend unless
// a backend (a window, a sound device) is given.
#pragma once
#include <memory>

#include "engine/app/platform.h"
#include "engine/loop/engine.h"
#include "tests/support/engine/driver.h"

namespace hh::test {

inline EngineDriverOptions render_options(int screen_w, int screen_h) {
  EngineDriverOptions o;
  o.screen_width = screen_w;
  o.screen_height = screen_h;
  return o;
}

// The main camera, looking at the scene from at.
inline Camera* add_camera(Engine& e, Vec3 at = {0, 0, -10}) {
  Object* o = e.create_object("Main Camera");
  o->set_tag("MainCamera");
  o->transform().set_local_position(at);
  return o->add_component<Camera>();
}

// An object named name at at that shows the content's sprite of that name.
inline SpriteRenderer* add_sprite(Engine& e, const char* name, const char* sprite, Vec3 at = {0, 0, 0},
                                  Object* parent = nullptr) {
  Object* o = e.create_object(name, parent);
  o->transform().set_local_position(at);
  auto* sr = o->add_component<SpriteRenderer>();
  sr->sprite = e.assets().sprite(sprite);
  return sr;
}

struct RenderWorld : EngineDriver {
  Engine* const e;
  explicit RenderWorld(std::unique_ptr<Platform> platform = nullptr, int screen_w = 1920, int screen_h = 1080)
      : EngineDriver(render_options(screen_w, screen_h), std::move(platform)), e(&engine()) {}
};

}  // namespace hh::test
