#include "game/picture/Line.h"

#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/physics/physics.h"
#include "engine/time/scheduler.h"
#include "game/picture/miniGameCollision.h"

namespace game {

void Line::reflect(hh::Reflect<Line>& r) {
  r.field("startingPointPart1", &Line::startingPointPart1)
      .field("firstLineRenderer", &Line::firstLineRenderer)
      .field("endingPointClaw", &Line::endingPointClaw);
  // The scheduler is given this operation by name in start(), so the two strings must stay the
  // same.
  r.op("popupDone", &Line::popupDone);
}

void Line::start() {
  if (hh::Camera* cam = engine_of(*this).main_camera()) cam->aspect = kPictureAspect;
  if (hh::LineRenderer* lr = firstLineRenderer.get()) lr->sorting_order = kHandleLineOrder;
  engine_of(*this).scheduler().invoke(this, "popupDone", kHandleHeldBack);
}

void Line::popupDone() {
  if (auto* box = get_component<hh::BoxCollider>()) box->set_enabled(true);
}

void Line::update() {
  // Only the finger's way counts, not the jump back to the last checkpoint when it lets go.
  const bool dragged =
      engine_of(*this).input().pointer_held() && engine_of(*this).physics().pointer_target() == &object();
  if (seen_ && dragged) miniGameCollision::SweepHandle(object(), last_);
  last_ = transform().position();
  seen_ = true;
  hh::LineRenderer* lr = firstLineRenderer.get();
  if (!lr) return;
  hh::Object* from = startingPointPart1.get();
  hh::Object* to = endingPointClaw.get();
  if (!from || !to) {
    lr->set_position_count(0);
    return;
  }
  // The checkpoint and the tip have different parents: the line joins their places on the screen.
  lr->use_world_space = true;
  lr->set_position_count(2);
  lr->set_position(0, from->transform().position());
  lr->set_position(1, to->transform().position());
}

}  // namespace game
