// On the hammer of the house frame scene. Once the twelve parts are on, six nails can be struck: the
// moment the dragged hammer's head passes over a nail, the hammer leaves the finger and hammers that
// nail in 1.4 seconds (four knocks, the nail sinking in two steps), then the driven nail shows with
// stars and a cheer. After the sixth the scene zooms out and the completion bar fills: this
// controller hosts the bar's callbacks and, at its end, the interstitial and the reveal of Home,
// Next and Reload.
#pragma once
#include <optional>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"
#include "engine/time/scheduler.h"

namespace game {

class BuildHouseManager;

inline constexpr float kBarFullWidth = 1.809581f;
inline constexpr float kBarHeight = 0.2859682f;
inline constexpr float kBarSeconds = 3.0f;

class HammerController : public hh::Component {
 public:
  hh::LayerMask CurrentlySelectedLayer;  // the layer of the nails
  bool StartWorking = false;             // the hammer is being dragged

  hh::Sequence HammerAnimation(hh::Ref<hh::Object> HitPos);
  void tweenOnUpdateCallBack(float newValue);  // the completion bar's width
  void ShowAdInt();                            // the bar is full: the ad, then the way on

  void start() override;
  void update() override;
  static void reflect(hh::Reflect<HammerController>& r);

 private:
  void Swing(float z);
  void Finish(hh::Object* nail);
  void StartCompletion();

  std::optional<hh::RaycastHit> hit;
  hh::Ref<BuildHouseManager> Manager;
  float barLeft = 0;  // the bar grows rightwards from this edge, in its parent's space
};

}  // namespace game
