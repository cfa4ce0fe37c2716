/*
 * Progress along the outline is kept in the checkpoints' boxes: an enabled box marks the
 * checkpoint that can be reached now. A trigger contact or a swept stroke leads to Reached, which
 * disables that box, enables the one on the checkpoint numbered one higher and passes the new
 * point to the rope. The last checkpoint opens nothing; it takes the drag and the collider off the
 * handle, and Complete then closes the outline and tells the manager.
 */
#include "game/picture/miniGameCollision.h"

#include <charconv>
#include <string>

#include "engine/app/log.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "game/picture/Line.h"
#include "game/picture/NextMark.h"
#include "game/picture/Rope.h"
#include "game/picture/ShapeMakerManager.h"
#include "game/shell/DragAndDrop.h"
#include "game/shell/DragHandles.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {

hh::BoxCollider* BoxOf(hh::Object* o) { return o ? o->get_component<hh::BoxCollider>() : nullptr; }

Rope* PathRope(hh::Engine& e) {
  hh::Object* path = e.find(kPathName);
  return path ? path->get_component<Rope>() : nullptr;
}

}  // namespace

void miniGameCollision::reflect(hh::Reflect<miniGameCollision>&) {}

void miniGameCollision::start() {
  Manager = ShapeMakerManager::Find(engine_of(*this));
  // The checkpoint that can be reached first is marked from the start.
  if (hh::BoxCollider* box = BoxOf(&object()); box && box->enabled()) MarkNext(&object());
}

void miniGameCollision::on_trigger_enter(hh::Collider& other) {
  hh::log::info("Trigger Enter");
  if (other.object().name() != kHandleName) return;
  Reached(other.object());
}

// Each round finds the open checkpoint and tests the whole stroke against it. Reached opens the
// following one, which the next round tests: a stroke over "5", "6" and "7" takes three rounds,
// and a fourth returns at "8".
void miniGameCollision::SweepHandle(hh::Object& handle, hh::Vec3 from) {
  auto* box = handle.get_component<hh::BoxCollider>();
  if (!box || !box->active_and_enabled()) return;
  const hh::Vec3 to = handle.transform().position();
  // Only x and y count, so a handle moved in depth alone is treated as still.
  if (glm::length(hh::Vec2(to - from)) < 1e-5f) return;
  hh::Vec3 mn, mx;
  box->world_bounds(mn, mx);
  const hh::Vec2 half = hh::Vec2(mx - mn) * 0.5f;
  // With the origin at x = 2 and a box from 1.5 to 3.5, the middle is 2.5 and the offset 0.5;
  // adding it to both ends sweeps the box, not the origin.
  const hh::Vec3 centre = (mn + mx) * 0.5f - to;  // the box's middle from the handle's origin
  hh::Engine& e = engine_of(handle);
  for (int n = 0; n < 16; ++n) {
    // The one checkpoint that can be reached now.
    miniGameCollision* next = nullptr;
    e.for_each_object([&](hh::Object* o) {
      if (next || !o->active_in_hierarchy()) return;
      auto* c = o->get_component<miniGameCollision>();
      hh::BoxCollider* b = c ? BoxOf(o) : nullptr;
      if (b && b->enabled()) next = c;
    });
    if (!next) return;
    hh::Vec3 cmn, cmx;
    BoxOf(&next->object())->world_bounds(cmn, cmx);
    if (!SweptOver(from + centre, to + centre, half, cmn, cmx)) return;
    next->Reached(handle);
    // Reached destroys the handle's box at the last checkpoint, so it is looked up afresh instead
    // of through `box`.
    if (!handle.get_component<hh::BoxCollider>()) return;  // the last one: the handle is done
  }
}

void miniGameCollision::Reached(hh::Object& handle) {
  // Disabled before the next one opens, or SweepHandle's search could find this checkpoint again.
  if (hh::BoxCollider* box = BoxOf(&object())) box->set_enabled(false);
  Unmark(&object());
  ShapeMakerManager* manager = Manager.get();
  const bool last = object().name() == kLastCheckpoint;
  if (!last) {
    SoundManager::Effect(&SoundManager::CongratsSound);
    const std::string& name = object().name();
    int n = 0;
    auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), n);
    hh::Object* next = nullptr;
    // The whole name must be a number: "7" leads to "8", while "7b" leaves `next` null and ends in
    // the warning below.
    if (err == std::errc() && end == name.data() + name.size()) next = engine_of(*this).find(std::to_string(n + 1));
    if (hh::BoxCollider* box = BoxOf(next)) {
      box->set_enabled(true);
      MarkNext(next);
    } else {
      // The tracing cannot go on from here; the child keeps what is drawn and can leave by Home.
      hh::log::warning("path tracing: checkpoint '" + object().path() + "' has no next checkpoint to open");
    }
    if (auto* line = handle.get_component<Line>()) line->startingPointPart1 = object().ref();
    if (auto* drag = handle.get_component<Drag>()) drag->pos = transform().position();
    if (manager && manager->SmallPs) {
      manager->SmallPs->transform().set_position(transform().position());
      manager->SmallPs->play();
    }
  } else {
    if (auto* drag = handle.get_component<Drag>()) {
      drag->Release();
      handle.destroy_component(drag);
    }
    if (hh::BoxCollider* box = BoxOf(&handle)) handle.destroy_component(box);
    // It can no longer be taken, so nothing on it pulses any more.
    for (hh::Object* c : handle.children())
      if (auto* pulse = c->get_component<hh::Animator>()) {
        pulse->sample(0);  // back at rest
        pulse->set_enabled(false);
      }
  }
  // Added before Complete, so that the closing point "1" follows "16" in the rope.
  if (Rope* rope = PathRope(engine_of(*this))) rope->addingNewPoint(&object());
  if (last) Complete();
}

void miniGameCollision::Complete() {
  SoundManager::Effect(&SoundManager::CompletionSound);
  hh::log::info("Here");
  if (Rope* rope = PathRope(engine_of(*this))) rope->addingNewPoint(engine_of(*this).find(kFirstCheckpoint));
  if (ShapeMakerManager* manager = Manager.get()) manager->FinishDrawing();
}

}  // namespace game
