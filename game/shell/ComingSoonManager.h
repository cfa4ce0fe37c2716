// The manager of an activity that is still being built: its screen shows a friendly toolbox and
// the Home and Reload buttons. It hides the banner like every activity, takes over the loading
// overlay and answers the back key with the target its activity will have.
#pragma once
#include <string>

#include "engine/core/reflect.h"
#include "game/shell/SceneFlow.h"

namespace game {

class ComingSoonManager : public SceneFlow {
 public:
  std::string BackTarget = "SelectionScene";  // where the back key leads
  bool ExtraClick = true;                     // the back key clicks once more before the change

  void start() override;
  void update() override;
  static void reflect(hh::Reflect<ComingSoonManager>& r);
};

}  // namespace game
