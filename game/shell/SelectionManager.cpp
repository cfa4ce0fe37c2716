/*
 * Runs the selection screen: start() asks for the banner, binds the loading overlay and starts an
 * endless sequence that animates the buttons, while update() only watches the back key.
 */
#include "game/shell/SelectionManager.h"

#include "engine/loop/engine.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/UIAnimator.h"

namespace game {

void SelectionManager::reflect(hh::Reflect<SelectionManager>& r) {
  r.field("SelectionButtonsParent", &SelectionManager::SelectionButtonsParent);
  reflect_flow(r);
}

void SelectionManager::start() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->showBanner();
  BindLoadingOverlay();
  engine_of(*this).scheduler().start(this, ButtonsAnimation());
}

void SelectionManager::update() { HandleBackKey("Main", false); }

hh::Sequence SelectionManager::ButtonsAnimation() {
  for (;;) {
    // The wait stands at the top so that the continue below passes through it too; without it a
    // missing parent would make the loop spin without giving the frame back.
    co_await hh::wait(3.0f);
    hh::Object* parent = SelectionButtonsParent.get();
    if (!parent) continue;
    for (size_t i = 0; i < 3; ++i) {
      hh::Object* button = parent->child(i);
      UIAnimator* anim = button ? button->get_component<UIAnimator>() : nullptr;
      if (!anim) continue;
      anim->PlayTween(0);
      anim->PlayTween(1);
    }
  }
}

}  // namespace game
