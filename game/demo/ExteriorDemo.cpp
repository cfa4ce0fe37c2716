#include "game/demo/ExteriorDemo.h"

#include "engine/core/engine.h"

namespace game::autoplay {

std::vector<hh::Vec3> CutRoute(const hh::Object* outline, float overshoot) {
  if (!outline || outline->child_count() < 4) return {};
  auto at = [&](size_t i) { return outline->child(i)->transform().position(); };
  hh::Vec3 tr = at(0), br = at(1), bl = at(2), tl = at(3);
  return {{tr.x, br.y - overshoot, 0},
          {bl.x - overshoot, br.y, 0},
          {bl.x, tl.y + overshoot, 0},
          {tr.x + overshoot, tl.y, 0}};
}

}  // namespace game::autoplay
