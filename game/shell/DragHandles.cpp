#include "game/shell/DragHandles.h"

#include <algorithm>

#include "engine/app/services.h"
#include "engine/loop/engine.h"

namespace game {

namespace {

constexpr float kPathDepth = -1.0f;  // the path handle is drawn in front of the wall
constexpr int kMaxTurnsPerFrame = 4;

// v held between a and b; when a > b, a below a and b for everything else.
float Clamp(float v, float a, float b) { return v < a ? a : (v > b ? b : v); }

}  // namespace

// ---- Drag -----------------------------------------------------------------------------------------

void Drag::reflect(hh::Reflect<Drag>& r) {
  r.field("pos", &Drag::pos);
  r.op("Release", &Drag::Release);
}

void Drag::on_pointer_down(const hh::PointerEvent& ev) {
  pos = transform().position();
  offset = pos - hh::Vec3(ev.world.x, ev.world.y, screenPoint.z);
  ActionDownEvent();
}

void Drag::on_pointer_drag(const hh::PointerEvent& ev) {
  hh::Vec3 q = hh::Vec3(ev.world.x, ev.world.y, screenPoint.z) + offset;
  transform().set_position({q.x, q.y, 0});
  ActionMoveEvent();
}

void Drag::on_pointer_up(const hh::PointerEvent&) { Release(); }

void Drag::Release() {
  engine_of(*this).app().set_cursor_visible(true);
  transform().set_position(pos);
  ActionUpEvent();
}

// ---- Drag1 ----------------------------------------------------------------------------------------

hh::Ref<hh::Object> Drag1::Min;
hh::Ref<hh::Object> Drag1::Max;

void Drag1::reflect(hh::Reflect<Drag1>& r) {
  r.field("Axis", &Drag1::Axis);
  r.op("MakeBoolfalse", &Drag1::MakeBoolfalse);
  r.on_reset([] {
    Min.reset();
    Max.reset();
  });
}

void Drag1::start() {
  if (hh::Object* o = engine_of(*this).find_with_tag(kManagerTag)) Manager = o->get_component<DragAndDropManager>();
}

void Drag1::MakeBoolfalse() { CuttingDone = false; }

hh::Vec3 Drag1::Follow(hh::Vec3 p) const {
  hh::Vec3 at = transform().position();
  hh::Object* lo = Min.get();
  hh::Object* hi = Max.get();
  if (!lo || !hi) return at;
  hh::Vec3 a = lo->transform().position(), b = hi->transform().position();
  // Down and up the sides (y) the ends come as (Min, Max); along the bottom and the top (x) as
  // (Max, Min): with the handle as one end, either way it can only go forwards.
  if (Axis == 0) at.x = Clamp(p.x, b.x, a.x);
  else at.y = Clamp(p.y, a.y, b.y);
  return {at.x, at.y, kPathDepth};
}

void Drag1::on_pointer_down(const hh::PointerEvent& ev) {
  offset = transform().position() - hh::Vec3(ev.world.x, ev.world.y, screenPoint.z);
  if (hh::Object* c = object().child(0)) c->set_active(true);
  ActionDownEvent();
}

void Drag1::on_pointer_drag(const hh::PointerEvent& ev) {
  hh::Vec3 p = hh::Vec3(ev.world.x, ev.world.y, screenPoint.z) + offset;
  transform().set_position(Follow(p));
  if (DragAndDropManager* m = Manager.get()) m->SelectedReference.reset();
  ActionMoveEvent();
  // A quick finger goes round a corner within one frame: once the scene has turned the handle onto
  // the next side, the rest of the finger's way carries on along it (at most once round a path).
  for (int turns = 0; turns < kMaxTurnsPerFrame && object().active_in_hierarchy(); ++turns) {
    hh::Object* lo = Min.get();
    hh::Object* hi = Max.get();
    hh::Vec3 at = transform().position();
    hh::Vec3 next = Follow(p);
    if (!lo || !hi || glm::length(next - at) < 1e-6f) break;
    transform().set_position(next);
    ActionMoveEvent();
  }
}

void Drag1::on_pointer_up(const hh::PointerEvent&) {
  engine_of(*this).app().set_cursor_visible(true);
  ActionUpEvent();
}

}  // namespace game
