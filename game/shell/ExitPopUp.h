// The home screen's exit dialog: the back key opens it, Yes quits the game, No closes it again.
// It plays its own click on its own audio source.
#pragma once
#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace game {

class ExitPopUp : public hh::Component {
 public:
  hh::Ref<hh::Object> ExitPopBg;       // the dialog with its Yes and No buttons
  hh::Ref<hh::Object> blackTexture;    // the dark backdrop behind it
  hh::Ref<hh::Object> playOfMainPage;  // optional: hidden while the dialog is open
  hh::Ref<hh::Object> rateOfMainPage;  // optional: hidden while the dialog is open
  hh::Ref<hh::Object> privacyPanel;    // while it is shown the back key leaves the dialog closed
  hh::Ref<hh::AudioSource> buttonAudioSource;
  hh::ClipRef buttonClickSound = nullptr;

  void YesButton();
  void NoButton();

  void start() override;
  void update() override;
  static void reflect(hh::Reflect<ExitPopUp>& r);

 private:
  void Click();
};

}  // namespace game
