// Where a UI object stands and how large it is, in world units: for checks of touch targets.
#pragma once
#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace ui_box {

struct Box {
  float x0, y0, x1, y1;
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
};

// The object's rect in world units, at `grow` times its size about its centre.
inline Box WorldBox(hh::Object* o, float grow = 1.0f) {
  auto* rt = o->get_component<hh::RectTransform>();
  hh::Vec2 mn, sz;
  rt->local_rect(mn, sz);
  hh::Vec3 a = o->transform().transform_point({mn.x, mn.y, 0});
  hh::Vec3 b = o->transform().transform_point({mn.x + sz.x, mn.y + sz.y, 0});
  hh::Vec3 c = (a + b) * 0.5f, half = (b - a) * (0.5f * grow);
  return {c.x - std::abs(half.x), c.y - std::abs(half.y), c.x + std::abs(half.x), c.y + std::abs(half.y)};
}

// The space between two boxes: negative when they overlap.
inline float Gap(const Box& a, const Box& b) {
  return std::max(std::max(a.x0, b.x0) - std::min(a.x1, b.x1), std::max(a.y0, b.y0) - std::min(a.y1, b.y1));
}

}  // namespace ui_box
