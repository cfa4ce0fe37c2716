// The activity selection screen: shows the banner, keeps the first three activity buttons gently
// animated every few seconds, and leads to the chosen activity behind the loading overlay.
#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/time/scheduler.h"
#include "game/shell/SceneFlow.h"

namespace game {

class SelectionManager : public SceneFlow {
 public:
  // Children 0, 1 and 2 carry a UIAnimator whose descriptions 0 and 1 make up their animation.
  hh::Ref<hh::Object> SelectionButtonsParent;

  void start() override;
  void update() override;
  static void reflect(hh::Reflect<SelectionManager>& r);

 private:
  hh::Sequence ButtonsAnimation();
};

}  // namespace game
