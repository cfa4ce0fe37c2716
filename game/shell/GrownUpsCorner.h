// The grown-ups' corner on the home screen, behind the parental gate: music and sound effects on
// or off, a daily play-time limit (see PlayClock), the privacy policy (and its page online), the consent question
// again, and rating the game. Reached from a small, quiet button that neither pulses nor moves. While it is open, a
// grown-up is in charge: what it opens needs no second answer at the gate.
#pragma once
#include <string>

#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui.h"
#include "game/shell/ConsentAndPolicy.h"

namespace game {

class GrownUpsCorner : public hh::Component {
 public:
  hh::Ref<hh::Object> Corner;         // the board with its backdrop; hidden until opened
  hh::Ref<ConsentAndPolicy> Consent;  // the consent question and privacy panel of the screen
  hh::Ref<hh::Image> MusicImage;
  hh::Ref<hh::Text> MusicLabel;
  hh::SpriteRef MusicOnSprite = nullptr;
  hh::SpriteRef MusicOffSprite = nullptr;
  hh::Ref<hh::Image> SoundImage;
  hh::Ref<hh::Text> SoundLabel;
  hh::SpriteRef SoundOnSprite = nullptr;
  hh::SpriteRef SoundOffSprite = nullptr;
  hh::Ref<hh::Text> ConsentLabel;
  hh::Ref<hh::Text> LimitLabel;
  std::string PrivacyPageUrl;  // the full privacy policy online
  // A corner left alone this long closes itself, so that a child who finds it open meets the gate.
  float CloseAfterIdleSeconds = 60.0f;

  void Open();  // the quiet button: asks the gate, then shows the corner
  void CloseCorner();
  void ToggleMusic();
  void ToggleSounds();
  void NextLimit();    // off, 10, 20, 30 minutes a day, and round again
  void ShowPrivacy();  // the privacy policy panel, over the corner
  void AskConsentAgain();
  void RateGame();         // the game's store page
  void OpenPrivacyPage();  // the policy online; from a privacy panel outside the corner, behind the gate
  bool IsOpen() const;

  void start() override;
  void update() override;
  void on_disable() override;
  static void reflect(hh::Reflect<GrownUpsCorner>& r);

 private:
  void Show();
  void Hide();
  void Refresh();  // the switches' pictures and the labels, from what is stored
  void GiveBackKey();

  int backToken_ = 0;
  float idle_ = 0;             // seconds without a press while open
  bool consentShown_ = false;  // the consent question was up in the last frame
};

}  // namespace game
