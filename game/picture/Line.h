// On the drag handle of path tracing: a line from the last checkpoint reached to the handle's tip,
// the picture scene's fixed 3:2 view, and the handle held back for its first 5 seconds.
#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/render.h"

namespace game {

inline constexpr float kPictureAspect = 1.5f;
inline constexpr float kHandleHeldBack = 5.0f;  // seconds before the handle can be pressed
inline constexpr int kHandleLineOrder = 100;

class Line : public hh::Component {
 public:
  hh::Ref<hh::Object> startingPointPart1;       // the last checkpoint reached
  hh::Ref<hh::LineRenderer> firstLineRenderer;  // from there to the tip
  hh::Ref<hh::Object> endingPointClaw;          // the handle's tip

  void start() override;
  void update() override;
  static void reflect(hh::Reflect<Line>& r);

 private:
  void popupDone();   // the handle's collider on
  hh::Vec3 last_{0};  // where the handle was at the last update
  bool seen_ = false;
};

}  // namespace game
