// The boot scene's one component: creates what lives for the whole run (the sound manager; the ad
// manager comes with the boot scene itself and keeps only its first copy), then goes on to the
// home screen, or to the scene asked for on the command line.
#pragma once
#include <string>

#include "engine/core/assets.h"
#include "engine/core/reflect.h"

namespace game {

class GameBoot : public hh::Component {
 public:
  hh::TemplateRef soundManagerPrefab;  // the sound manager with its two sources and six clips
  // Made here only when the run starts elsewhere than the home screen, which otherwise makes it.
  hh::TemplateRef loadingPrefab;
  std::string NextScene = "Main";

  void start() override;
  void update() override;
  static void reflect(hh::Reflect<GameBoot>& r);

 private:
  std::string target_;  // the scene to go on to, taken at start
  bool loading_ = false;
};

}  // namespace game
