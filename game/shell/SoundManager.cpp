/*
 * Plays effects and music through two sources and applies the grown-ups' switches and the rest to
 * them. Effects pass through PlayEffect(), which also tells the play clock about cheers; music
 * keeps its clip on the loop source, so it can be started again later. The volumes found in
 * awake() are the base from which muting and fading are worked out.
 */
#include "game/shell/SoundManager.h"

#include <algorithm>

#include "engine/loop/engine.h"
#include "engine/storage/store.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/PlayClock.h"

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
      .field("CuttingMachineSOund", &SoundManager::CuttingMachineSound);
  r.op("StopLoop", &SoundManager::StopLoop);
  r.on_reset([] { instance.reset(); });
}

// A second sound manager takes over as instance; the first keeps playing what it plays.
void SoundManager::awake() {
  instance = this;
  hh::Store& store = engine_of(*this).store();
  musicOn_ = store.get_int(kMusicOffKey) != 1;
  soundEffectsOn_ = store.get_int(kSoundEffectsOffKey) != 1;
  // Both volumes have to be read before ApplyEffectVolume(), which may set the effect source to 0;
  // read afterwards, that 0 would be kept as the volume to give back.
  if (auto* src = effectSource.get()) effectVolume_ = src->volume;
  if (auto* src = loopSource.get()) musicVolume_ = src->volume;
  ApplyEffectVolume();
}

void SoundManager::start() { object().keep_across_loads(); }

void SoundManager::PlayEffect(hh::ClipRef x) {
  // Every step a child gets right is cheered: the play clock hears it, sounds on or off.
  if (x && (x == CongratsSound || x == CompletionSound)) PlayClock::StepDone();
  // During a rest effects are dropped unless the gate is open, so that its own can be heard.
  if (!soundEffectsOn_ || (resting_ && !ParentalGate::IsOpen())) return;
  if (auto* src = effectSource.get()) src->play_one_shot(x);
}

void SoundManager::PlayLoop(hh::ClipRef x) {
  if (auto* src = loopSource.get()) {
    // The clip is set even with the music off, so that SetMusicOn(true) has something to start.
    src->clip = x;
    if (musicOn_) src->play();
  }
}

void SoundManager::SetMusicOn(bool on) {
  musicOn_ = on;
  engine_of(*this).store().set_int(kMusicOffKey, on ? 0 : 1);
  auto* src = loopSource.get();
  if (!src) return;
  if (!on) src->stop();
  else if (src->clip && !src->is_playing()) src->play();
}

void SoundManager::SetSoundEffectsOn(bool on) {
  soundEffectsOn_ = on;
  engine_of(*this).store().set_int(kSoundEffectsOffKey, on ? 0 : 1);
  ApplyEffectVolume();
}

// Components that start the effect source themselves (the cutting machine's loop) are silenced
// through its volume.
void SoundManager::ApplyEffectVolume() {
  if (auto* src = effectSource.get()) src->volume = soundEffectsOn_ ? effectVolume_ : 0.0f;
}

bool SoundManager::EffectsAllowed() {
  SoundManager* s = instance.get();
  // With no manager there is no switch to ask, so effects are allowed. The rest is not looked at
  // here.
  return !s || s->soundEffectsOn_;
}

void SoundManager::SetResting(bool on) { resting_ = on; }

void SoundManager::SetMusicShare(float share) {
  // The share is taken from the remembered volume, not the current one, so a call in every frame
  // of a fade does not multiply up: 0.8 at a share of 0.5 gives 0.4 however often it is set.
  if (auto* src = loopSource.get()) src->volume = musicVolume_ * std::clamp(share, 0.0f, 1.0f);
}

void SoundManager::StopLoop() {
  if (auto* src = loopSource.get()) {
    src->stop();
    // Without a clip, switching the music off and on again does not bring the stopped loop back.
    src->clip = nullptr;
  }
}

void SoundManager::Effect(hh::ClipRef SoundManager::*clip) {
  if (SoundManager* s = instance.get()) s->PlayEffect(s->*clip);
}

}  // namespace game
