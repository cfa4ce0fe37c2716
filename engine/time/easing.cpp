/*
 * Turns linear progress into eased progress and translates between curves and their names. ease
 * clamps its input, then hands it to a tweeny curve run from 0 to 1 or to one of the three local
 * curves. Both name lookups search one table, built on first use, whose numbers must match the
 * order of the Ease enumerators.
 */
#include "engine/time/easing.h"

#include <tweeny/easing.h>
#include <cmath>

namespace hh {
namespace {
constexpr float kPi = 3.14159265358979f;

// A damped overshoot that lands on 1.
float spring(float t) {
  // Needs t at or below 1, since pow of a negative base with this exponent is NaN; ease clamps
  // first. At t = 0.5 the sine term adds about 0.157, so s is 0.657, and the factor 1.6 lifts it
  // to about 1.05, already past the target.
  float s = std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1.0f - t, 2.2f) + t;
  return s * (1.0f + (1.2f * (1.0f - t)));
}
// Oscillates about 0 with a decaying amplitude; ends at 0.
float shake(float t) { return std::sin(t * kPi * 6.0f) * (1.0f - t); }
// Rises to 1 quickly, then rings back down to 0.
float punch(float t) {
  if (t <= 0.0f || t >= 1.0f) return 0.0f;
  // The sine makes three half waves, so the value is negative between t = 1/3 and 2/3. Below 0.16
  // a ramp softens the start: at t = 0.08 it halves the value.
  return std::sin(t * kPi * 3.0f) * std::exp(-3.0f * t) * (1.0f / 0.75f) * (t < 0.16f ? t / 0.16f : 1.0f);
}
}  // namespace

float ease(Ease e, float t) {
  // The clamp also lets the cases below test for the ends with exact comparisons.
  if (t <= 0.0f) t = 0.0f;
  if (t >= 1.0f) t = 1.0f;
  using TE = tweeny::easing;
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InQuad: return TE::quadraticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutQuad: return TE::quadraticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutQuad: return TE::quadraticInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InCubic: return TE::cubicInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutCubic: return TE::cubicOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutCubic: return TE::cubicInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InQuart: return TE::quarticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutQuart: return TE::quarticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutQuart: return TE::quarticInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InQuint: return TE::quinticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutQuint: return TE::quinticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutQuint: return TE::quinticInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InSine: return TE::sinusoidalInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutSine: return TE::sinusoidalOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutSine: return TE::sinusoidalInOutEasing::run(t, 0.0f, 1.0f);
    // The usual exponential formula gives 2^-10, about 0.001, at its flat end instead of 0, so the
    // Expo cases return their ends directly.
    case Ease::InExpo: return t == 0.0f ? 0.0f : TE::exponentialInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutExpo: return t == 1.0f ? 1.0f : TE::exponentialOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutExpo: return t == 0.0f ? 0.0f : (t == 1.0f ? 1.0f : TE::exponentialInOutEasing::run(t, 0.0f, 1.0f));
    case Ease::InCirc: return TE::circularInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutCirc: return TE::circularOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutCirc: return TE::circularInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InBounce: return TE::bounceInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutBounce: return TE::bounceOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutBounce: return TE::bounceInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InBack: return TE::backInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutBack: return TE::backOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutBack: return TE::backInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InElastic: return t == 0.0f || t == 1.0f ? t : TE::elasticInEasing::run(t, 0.0f, 1.0f);
    case Ease::OutElastic: return t == 0.0f || t == 1.0f ? t : TE::elasticOutEasing::run(t, 0.0f, 1.0f);
    case Ease::InOutElastic: return t == 0.0f || t == 1.0f ? t : TE::elasticInOutEasing::run(t, 0.0f, 1.0f);
    case Ease::Spring: return t == 1.0f ? 1.0f : spring(t);
    case Ease::Shake: return t == 1.0f ? 0.0f : shake(t);
    case Ease::Punch: return punch(t);
  }
  // Reached only by a number that is no enumerator; it is treated as linear.
  return t;
}

const std::vector<std::pair<std::string, int>>& EnumNames<Ease>::get() {
  static const std::vector<std::pair<std::string, int>> names = [] {
    std::vector<std::pair<std::string, int>> v{{"linear", 0}};
    const char* kinds[] = {"Quad", "Cubic", "Quart", "Quint", "Sine", "Expo", "Circ", "Bounce", "Back", "Elastic"};
    // Linear has 0, so the kinds start at 1 and take three numbers each: Quad 1 to 3, Expo 16 to
    // 18, Elastic 28 to 30. A new kind must be placed alike here and in the enum.
    int i = 1;
    for (const char* k : kinds) {
      v.push_back({std::string("easeIn") + k, i++});
      v.push_back({std::string("easeOut") + k, i++});
      v.push_back({std::string("easeInOut") + k, i++});
    }
    v.push_back({"spring", static_cast<int>(Ease::Spring)});
    v.push_back({"shake", static_cast<int>(Ease::Shake)});
    // A second name for the same curve. It follows "shake" so that ease_name, which takes the
    // first match, returns "shake".
    v.push_back({"easeShake", static_cast<int>(Ease::Shake)});
    v.push_back({"punch", static_cast<int>(Ease::Punch)});
    return v;
  }();
  return names;
}

std::optional<Ease> ease_from_name(std::string_view name) {
  for (auto& [n, v] : EnumNames<Ease>::get())
    if (n == name) return static_cast<Ease>(v);
  return std::nullopt;
}

// The pointer stays valid because the table is static and is not changed after it is built.
const char* ease_name(Ease e) {
  for (auto& [n, v] : EnumNames<Ease>::get())
    if (v == static_cast<int>(e)) return n.c_str();
  return "linear";
}

}  // namespace hh
