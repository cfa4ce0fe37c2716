#include "game/shell/SoundManager.h"

namespace game {

hh::Ref<SoundManager> SoundManager::instance;

void SoundManager::reflect(hh::Reflect<SoundManager>& r) {
  r.field("effectSource", &SoundManager::effectSource)
      .field("loopSource", &SoundManager::loopSource)
      .field("buttonClick", &SoundManager::buttonClick)
      .field("CongratsSound", &SoundManager::CongratsSound)
      .field("CompletionSound", &SoundManager::CompletionSound)
      .field("BGSound", &SoundManager::BGSound)
      .field("HammerSound", &SoundManager::HammerSound)
      .field("CuttingMachineSOund", &SoundManager::CuttingMachineSOund);
  r.op("StopLoop", &SoundManager::StopLoop);
  r.on_reset([] { instance.reset(); });
}

// A second sound manager takes over as instance; the first keeps playing what it plays.
void SoundManager::awake() { instance = this; }

void SoundManager::start() { object().keep_across_loads(); }

void SoundManager::PlayEffect(hh::ClipRef x) {
  if (auto* src = effectSource.get()) src->play_one_shot(x);
}

void SoundManager::PlayLoop(hh::ClipRef x) {
  if (auto* src = loopSource.get()) {
    src->clip = x;
    src->play();
  }
}

void SoundManager::StopLoop() {
  if (auto* src = loopSource.get()) {
    src->stop();
    src->clip = nullptr;
  }
}

void SoundManager::Effect(hh::ClipRef SoundManager::*clip) {
  if (SoundManager* s = instance.get()) s->PlayEffect(s->*clip);
}

}  // namespace game
