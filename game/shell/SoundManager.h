// The one sound player of the game: an effect source for short one-shots that may overlap, and a
// loop source for the background music. It lives for the whole run.
#pragma once
#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace game {

class SoundManager : public hh::Component {
 public:
  static hh::Ref<SoundManager> instance;  // the current sound manager; empty until one is created

  hh::Ref<hh::AudioSource> effectSource;
  hh::Ref<hh::AudioSource> loopSource;
  hh::ClipRef buttonClick = nullptr;
  hh::ClipRef CongratsSound = nullptr;
  hh::ClipRef CompletionSound = nullptr;
  hh::ClipRef BGSound = nullptr;
  hh::ClipRef HammerSound = nullptr;
  hh::ClipRef CuttingMachineSOund = nullptr;

  void PlayEffect(hh::ClipRef x);  // one-shot on the effect source, over what it plays
  void PlayLoop(hh::ClipRef x);    // the loop source restarts with x
  void StopLoop();                 // silence, and no clip

  // Plays one of the clips above on the effect source of the current manager, if there is one.
  static void Effect(hh::ClipRef SoundManager::*clip);

  void awake() override;
  void start() override;
  static void reflect(hh::Reflect<SoundManager>& r);
};

}  // namespace game
