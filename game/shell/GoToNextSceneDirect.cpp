#include "game/shell/GoToNextSceneDirect.h"

#include "engine/loop/engine.h"
#include "engine/time/scheduler.h"
#include "engine/ui/ui.h"
#include "game/shell/SoundManager.h"

namespace game {

int GoToNextSceneDirect::AdsCount = 0;

void GoToNextSceneDirect::reflect(hh::Reflect<GoToNextSceneDirect>& r) {
  r.field("arrayOfButtonsToHide", &GoToNextSceneDirect::arrayOfButtonsToHide)
      .field("nextSceneName", &GoToNextSceneDirect::nextSceneName)
      .field("showAdNext", &GoToNextSceneDirect::showAdNext)
      .field("isUseSaving", &GoToNextSceneDirect::isUseSaving);
  r.op("goToNext", &GoToNextSceneDirect::goToNext);
  r.on_reset([] { AdsCount = 0; });
}

void GoToNextSceneDirect::start() {
  if (auto* button = get_component<hh::Button>()) {
    // The button may outlive this component: the listener holds a handle, not a pointer.
    hh::Ref<GoToNextSceneDirect> self(this);
    listener_ = button->add_listener([self] {
      if (GoToNextSceneDirect* me = self.get()) me->GoToNextScene();
    });
  }
}

void GoToNextSceneDirect::on_destroy() {
  if (listener_ != 0)
    if (auto* button = get_component<hh::Button>()) button->remove_listener(listener_);
}

void GoToNextSceneDirect::GoToNextScene() {
  if (stop) return;
  stop = true;
  SoundManager::Effect(&SoundManager::buttonClick);
  for (auto& o : arrayOfButtonsToHide)
    if (hh::Object* obj = o.get()) obj->set_active(false);
  if (showAdNext) ++AdsCount;
  // A delayed call rather than a sequence: the button often hides itself, and a sequence would end
  // with its object.
  engine_of(*this).scheduler().invoke(this, "goToNext", 2.0f);
}

void GoToNextSceneDirect::goToNext() { engine_of(*this).load_scene(nextSceneName, /*background=*/true); }

}  // namespace game
