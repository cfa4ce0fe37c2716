// Named easing curves: the standard set (in, out and in-out forms) plus spring, shake and punch.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/reflect.h"

namespace hh {

enum class Ease : int {
  Linear = 0,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBounce,
  OutBounce,
  InOutBounce,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  Spring,
  Shake,  // wobbles around the start and settles back on it
  Punch,  // kicks towards the target and springs back to the start
};

// Eased progress at t in [0, 1]: 0 at t = 0; 1 at t = 1 except shake and punch, which end at 0.
float ease(Ease e, float t);
// Interpolates from a to b along the curve.
inline float ease_lerp(Ease e, float a, float b, float t) { return a + (b - a) * ease(e, t); }
// Names as scene files write them: "linear", "easeOutExpo", "easeInOutBack", "spring", "shake", "punch".
std::optional<Ease> ease_from_name(std::string_view name);
const char* ease_name(Ease e);

template <>
struct EnumNames<Ease> {
  static const std::vector<std::pair<std::string, int>>& get();
};

}  // namespace hh
