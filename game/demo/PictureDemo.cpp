#include "game/demo/PictureDemo.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/loop/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/picture/ShapeMakerManager.h"

namespace game::autoplay {

namespace {

constexpr float kDrawSpeed = 4.0f;  // units per second: a steady small hand

ShapeMakerManager* Manager(hh::Engine& e) { return ShapeMakerManager::Find(e); }

hh::Vec3 Flat(hh::Vec3 v) { return {v.x, v.y, 0}; }

// The intro is up: the child taps it.
void TapIntro(Script& s, Finger& f) {
  s.then(WaitUntil([](hh::Engine& e) {
    ShapeMakerManager* m = Manager(e);
    return m && m->BG && m->BG->active_in_hierarchy();
  }));
  s.then(Wait(1.0f));
  s.then([&s, &f](hh::Engine& e) {
    if (ShapeMakerManager* m = Manager(e)) s.first({Tap(f, m->BG)});
    return true;
  });
}

// The finger down at the first point, then along the points at a steady speed; it stays down.
Step DrawAlong(Finger& f, std::function<std::vector<hh::Vec3>(hh::Engine&)> points) {
  struct State {
    std::vector<hh::Vec3> route;
    size_t next = 0;
    bool started = false;
  };
  // The state is shared because the step outlives this call and must find its place in the route
  // again on the next run.
  auto st = std::make_shared<State>();
  return [&f, points, st](hh::Engine& e) {
    if (!st->started) {
      // The points are read when the step first runs, not when it is planned, as the shape may not
      // exist before the intro is tapped.
      st->route = points(e);
      // Without points the step ends with the finger still up, which is why LiftAndWait asks
      // is_down first.
      if (st->route.empty()) return true;
      f.down(e, st->route.front());
      st->next = 1;
      st->started = true;
      return false;
    }
    if (st->next >= st->route.size()) return true;
    if (SlideToward(e, f, st->route[st->next], kDrawSpeed)) ++st->next;
    return false;
  };
}

// The reveal has run its course: the picture stands at full opacity.
Step WaitForPicture() {
  return WaitUntil([](hh::Engine& e) {
    ShapeMakerManager* m = Manager(e);
    hh::Object* shape = m ? m->WorkingShape() : nullptr;
    auto* sr = shape ? shape->get_component<hh::SpriteRenderer>() : nullptr;
    return sr && m->SelectedSpriteTemp && sr->sprite == m->SelectedSpriteTemp && sr->color.a >= 1.0f;
  });
}

void LiftAndWait(Script& s, Finger& f) {
  s.then([&f](hh::Engine& e) {
    if (f.is_down()) f.up(e);
    return true;
  });
  s.then(WaitForPicture());
  s.then(Wait(1.0f));
}

// The whole stroke, `route(e, first, last)` giving its points from index first to last-1. The hurried
// child lets go half way (at `half`), stops until the hand shows the way again, and draws on from there:
// the crayon waits on the last checkpoint, the dot line follows the finger again from its dot.
using Points = std::vector<hh::Vec3> (*)(hh::Engine&, size_t first, size_t last);
void DrawInTwo(Script& s, Finger& f, const char* where, size_t half, Points route) {
  constexpr size_t kAll = 1000;
  auto part = [route](size_t first, size_t last) {
    return [route, first, last](hh::Engine& e) { return route(e, first, last); };
  };
  if (!Hurried()) {
    s.then(DrawAlong(f, part(0, kAll)));
    return;
  }
  s.then(DrawAlong(f, part(0, half + 1)));
  s.then(IdlePause(where));
  s.then(DrawAlong(f, part(half, kAll)));
}

}  // namespace

void PlanPicture(Script& s, Finger& f) {
  TapIntro(s, f);
  // The crayon wakes up after 5 s.
  s.then(WaitUntil([](hh::Engine& e) {
    ShapeMakerManager* m = Manager(e);
    hh::Object* handle = m ? m->TapDrag.get() : nullptr;
    auto* box = handle ? handle->get_component<hh::BoxCollider>() : nullptr;
    return box && box->enabled();
  }));
  s.then(Wait(0.5f));
  // From the crayon through the checkpoints first..last-1 (child indices).
  DrawInTwo(s, f, "MakePicture", 8, [](hh::Engine& e, size_t first, size_t last) {
    std::vector<hh::Vec3> route;
    ShapeMakerManager* m = Manager(e);
    hh::Object* shape = m ? m->WorkingShape() : nullptr;
    if (!shape || !m->TapDrag) return route;
    route.push_back(Flat(m->TapDrag->transform().position()));
    for (size_t i = std::max<size_t>(first, 1); i < std::min(last, shape->child_count()); ++i)
      route.push_back(Flat(shape->child(i)->transform().position()));
    return route;
  });
  LiftAndWait(s, f);
}

void PlanDots(Script& s, Finger& f) {
  TapIntro(s, f);
  s.then(Wait(0.8f));
  // The dots first..last-1, from the first of them.
  DrawInTwo(s, f, "DotToDot", 8, [](hh::Engine& e, size_t first, size_t last) {
    std::vector<hh::Vec3> route;
    ShapeMakerManager* m = Manager(e);
    if (!m || !m->SelectedShape) return route;
    const std::vector<hh::Object*>& all = m->SelectedShape->children();
    for (size_t i = first; i < std::min(last, all.size()); ++i) route.push_back(Flat(all[i]->transform().position()));
    return route;
  });
  LiftAndWait(s, f);
}

}  // namespace game::autoplay
