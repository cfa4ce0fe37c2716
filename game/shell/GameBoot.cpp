#include "game/shell/GameBoot.h"

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/loop/engine.h"
#include "game/game.h"
#include "game/shell/HomeManager.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/PlayClock.h"
#include "game/shell/SoundManager.h"

namespace game {

void GameBoot::reflect(hh::Reflect<GameBoot>& r) {
  r.field("soundManagerPrefab", &GameBoot::soundManagerPrefab)
      .field("loadingPrefab", &GameBoot::loadingPrefab)
      .field("NextScene", &GameBoot::NextScene);
}

void GameBoot::start() {
  // The command line's scene is taken once, here; a later visit of the boot scene goes home.
  std::string& start_scene = session(engine_of(*this)).launch.start_scene;
  target_ = start_scene.empty() ? NextScene : start_scene;
  start_scene.clear();
  ParentalGate::GuardRatePrompt(engine_of(*this));
  PlayClock::Make(engine_of(*this));
  // A second visit of the boot scene finds the sound manager of the first and makes no other.
  if (!SoundManager::instance) {
    if (!engine_of(*this).instantiate(soundManagerPrefab))
      hh::log::error("boot: no sound manager template set on '" + object().path() + "'");
  }
}

void GameBoot::update() {
  if (loading_) {
    // Still here a frame after the load was due: the scene file could not be read (its error is
    // logged). The scene asked for gives way to the home screen; without a home screen the child
    // would be left on this background with no way on, so the game says so and stops.
    loading_ = false;
    if (target_ != NextScene) {
      hh::log::error("boot: the scene '" + target_ + "' cannot be shown; going to the home screen");
      target_ = NextScene;
    } else {
      hh::log::error("boot: the home screen '" + NextScene + "' cannot be shown; the game stops");
      session(engine_of(*this)).exit_code = 1;
      engine_of(*this).app().quit();
      return;
    }
  }
  if (engine_of(*this).app().quit_requested()) return;
  // The sound manager keeps itself across loads when it starts, one frame after it was made.
  if (SoundManager* sound = SoundManager::instance.get(); sound && !sound->object().kept_across_loads()) return;
  if (target_ != "Main" && !HomeManager::instantiated) {
    // Every other scene takes the overlay over from the scene change that led to it: hand it one
    // as such a change would, shown, so that its manager finds it and its scene changes show it.
    if (hh::Object* overlay = engine_of(*this).instantiate(loadingPrefab)) {
      overlay->keep_across_loads();
      HomeManager::instantiated = true;
    }
  }
  loading_ = engine_of(*this).load_scene(target_);
  if (!loading_ && target_ != NextScene) {  // an unknown name: home
    target_ = NextScene;
    loading_ = engine_of(*this).load_scene(target_);
  }
  if (!loading_) {
    hh::log::error("boot: there is no home screen '" + NextScene + "'; the game stops");
    session(engine_of(*this)).exit_code = 1;
    engine_of(*this).app().quit();
  }
}

}  // namespace game
