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
  hh::ClipRef CuttingMachineSound = nullptr;

  void PlayEffect(hh::ClipRef x);  // one-shot on the effect source, over what it plays
  void PlayLoop(hh::ClipRef x);    // the loop source restarts with x (only takes the clip while the music is off)
  void StopLoop();                 // silence, and no clip

  // Plays one of the clips above on the effect source of the current manager, if there is one.
  static void Effect(hh::ClipRef SoundManager::*clip);

  // The grown-ups' switches, kept in the store (absent = on) and read when the manager is made.
  static constexpr const char* kMusicOffKey = "MusicOff";
  static constexpr const char* kSoundEffectsOffKey = "SoundEffectsOff";
  bool MusicOn() const { return musicOn_; }
  bool SoundEffectsOn() const { return soundEffectsOn_; }
  void SetMusicOn(bool on);         // stops the music now, or starts its clip again from the top
  void SetSoundEffectsOn(bool on);  // from the next effect on; also silences direct plays on effectSource
  // Whether effects may sound: for components that play on a source of their own.
  static bool EffectsAllowed();
  // While the game rests (the play-time limit), the scene under the resting screen plays no
  // effects (the parental gate's own still sound) and the music's share of its volume fades.
  void SetResting(bool on);
  void SetMusicShare(float share);  // 0 to 1 of the music source's own volume

  void awake() override;
  void start() override;
  static void reflect(hh::Reflect<SoundManager>& r);

 private:
  void ApplyEffectVolume();
  bool musicOn_ = true;
  bool soundEffectsOn_ = true;
  float effectVolume_ = 1.0f;  // the effect source's own volume, given back when effects come on
  float musicVolume_ = 1.0f;   // the music source's own volume
  bool resting_ = false;
};

}  // namespace game
