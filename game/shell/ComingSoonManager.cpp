/*
 * Runs a placeholder scene on SceneFlow's shared overlay and back-key handling, with the back
 * target and extra click exposed as reflected fields.
 */
#include "game/shell/ComingSoonManager.h"

#include "game/ads/MobAdsNetwork.h"

namespace game {

void ComingSoonManager::reflect(hh::Reflect<ComingSoonManager>& r) {
  r.field("BackTarget", &ComingSoonManager::BackTarget).field("ExtraClick", &ComingSoonManager::ExtraClick);
  reflect_flow(r);
}

void ComingSoonManager::start() {
  // Without an ads instance the scene starts just the same.
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->HideBanner();
  BindLoadingOverlay();
}

void ComingSoonManager::update() { HandleBackKey(BackTarget.c_str(), ExtraClick); }

}  // namespace game
