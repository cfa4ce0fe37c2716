// Layers that cover the whole screen (the parental gate, the resting screen): made from their
// template by name, and sitting on the screen, not in the world: they follow the main camera
// however the scene moves or zooms it. Designed for a camera 10 units high.
#pragma once
#include <optional>
#include <string>

#include "engine/app/log.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"

namespace game {

// The layer's component T from a new instance of the template; null when the template is missing
// or has no T, with one error line ("<who>: template <name> could not be made; <then>") and nothing
// left behind.
template <class T>
T* MakeCover(hh::Engine& e, const char* name, const char* who, const char* then) {
  std::optional<std::string> file = e.assets().template_file(name);
  hh::Object* o = file ? e.instantiate_file(*file) : nullptr;
  T* c = o ? o->get_component<T>() : nullptr;
  if (!c) {
    hh::log::error(std::string(who) + ": template " + name + " could not be made; " + then);
    if (o) e.destroy(o);
  }
  return c;
}

inline void CoverCamera(hh::Engine& e, hh::Transform& t) {
  hh::Camera* cam = e.main_camera();
  if (!cam) return;
  hh::Vec3 c = cam->transform().position();
  float s = cam->ortho_size / 5.0f;
  if (t.position() != hh::Vec3(c.x, c.y, 0)) t.set_position({c.x, c.y, 0});
  if (t.local_scale() != hh::Vec3(s, s, 1)) t.set_local_scale({s, s, 1});
}

}  // namespace game
