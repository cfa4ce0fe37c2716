// Layers that cover the whole screen (the parental gate, the resting screen) sit on the screen, not
// in the world: they follow the main camera however the scene moves or zooms it. Designed for a
// camera 10 units high.
#pragma once
#include "engine/loop/engine.h"
#include "engine/render/render.h"

namespace game {

inline void CoverCamera(hh::Engine& e, hh::Transform& t) {
  hh::Camera* cam = e.main_camera();
  if (!cam) return;
  hh::Vec3 c = cam->transform().position();
  float s = cam->ortho_size / 5.0f;
  if (t.position() != hh::Vec3(c.x, c.y, 0)) t.set_position({c.x, c.y, 0});
  if (t.local_scale() != hh::Vec3(s, s, 1)) t.set_local_scale({s, s, 1});
}

}  // namespace game
