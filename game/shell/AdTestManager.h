// The ad test scene's manager: it hides the loading overlay that brought the scene in and, like
// every scene, leads back to the home screen with the back key.
#pragma once
#include "game/shell/SceneFlow.h"

namespace game {

class AdTestManager : public SceneFlow {
 public:
  void start() override;
  void update() override;
  static void reflect(hh::Reflect<AdTestManager>& r);
};

}  // namespace game
