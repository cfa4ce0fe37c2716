// The bar that fills at the end of a house scene before the ad and the way on: the panel is shown
// and a value tween on the host goes from 0 to the bar's full width over 3 seconds, linear, calling
// the host's update operation (which sizes the bar with Size) and, at its end, its completion
// operation, both by name. The frame's hammer, the exterior's fence and the interior host it.
#pragma once
#include "engine/core/object.h"
#include "engine/time/tween.h"

namespace game {

inline constexpr float kBarFullWidth = 1.809581f;
inline constexpr float kBarHeight = 0.2859682f;
inline constexpr float kBarSeconds = 3.0f;
inline constexpr size_t kBarChild = 2;  // the bar is this child of the panel

struct CompletionBar {
  // Shows `panel` and starts the fill on `host`; an empty panel still runs the tween, so the way on
  // comes all the same.
  static hh::TweenId Start(hh::Component& host, hh::Object* panel, const char* update_op,
                           const char* complete_op = "ShowAdInt");
  // The update callback's work: the bar (child 2 of `panel`) `width` wide and kBarHeight high,
  // its left end kept where it is. Nothing if the panel or its bar is missing.
  static void Size(hh::Object* panel, float width);
};

}  // namespace game
