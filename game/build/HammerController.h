// On the hammer of the house frame scene. Once the twelve parts are on, six nails can be struck: the
// moment the dragged hammer's head passes over a nail, the hammer leaves the finger and hammers that
// nail in 1.4 seconds (four knocks, the nail sinking in two steps), then the driven nail shows with
// stars and a cheer. After the sixth the scene zooms out and the completion bar fills: this
// controller hosts the bar's callbacks and, at its end, the interstitial and the reveal of Home,
// Next and Reload.
#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/time/scheduler.h"
#include "game/build/BuildHouseManager.h"
#include "game/shell/CompletionBar.h"
#include "game/shell/DragAndDrop.h"

namespace game {

class HammerController : public ToolController<BuildHouseManager> {
 public:
  hh::Sequence HammerAnimation(hh::Ref<hh::Object> HitPos);
  void tweenOnUpdateCallBack(float newValue);  // the completion bar's width
  void ShowAdInt();                            // the bar is full: the ad, then the way on

  static void reflect(hh::Reflect<HammerController>& r);

 protected:
  std::optional<hh::Vec3> ProbePoint(hh::Object* dragged) const override;  // the head, child 0
  void OnHit(hh::Object* dragged, const hh::RaycastHit& h) override;

 private:
  void Swing(float z);
  void Finish(hh::Object* nail);
  void StartCompletion();
};

}  // namespace game
