// What the child can reach next pulses: the next checkpoint of the outline, the next dot of the
// figure. The pulse is on the object's child named "Spot" (its picture), so that its collider and
// its other children keep their size.
#pragma once
#include "engine/loop/engine.h"
#include "engine/time/tween.h"
#include "game/shell/Pulse.h"

namespace game {

inline constexpr float kNextMarkScale = 1.35f;

inline hh::Object* SpotOf(hh::Object* o) { return o ? o->find_child("Spot") : nullptr; }

inline void Unmark(hh::Object* o) {
  if (hh::Object* spot = SpotOf(o)) {
    engine_of(*spot).tweens().cancel_all(spot);
    spot->transform().set_local_scale(hh::Vec3(1));
  }
}

// Marking again starts the pulse afresh rather than adding a second one.
inline void MarkNext(hh::Object* o) {
  Unmark(o);
  if (hh::Object* spot = SpotOf(o)) Pulse(spot, kNextMarkScale);
}

}  // namespace game
