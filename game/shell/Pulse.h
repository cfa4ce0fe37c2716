// The pulse that marks what the child should touch next: an endless ping-pong of the object's local
// scale to a factor on every axis (linear unless a scene asks for another curve, such as the spring
// of the cutting head).
#pragma once
#include "engine/loop/engine.h"
#include "engine/time/tween.h"

namespace game {

inline constexpr float kPulseLegSeconds = 0.3f;

inline hh::TweenId Pulse(hh::Object* o, float factor, float leg_seconds = kPulseLegSeconds,
                         hh::Ease ease = hh::Ease::Linear, float delay_seconds = 0) {
  if (!o) return {};
  return engine_of(*o).tweens().scale(o, hh::Vec3(factor), leg_seconds).ease(ease).ping_pong().delay(delay_seconds);
}

}  // namespace game
