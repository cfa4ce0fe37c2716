// The consent dialog: asks once whether the player agrees to personalised ads, stores the answer
// under "ConsentSet" and starts the ad manager. It also opens and closes a privacy-policy panel.
#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace game {

class ConsentAndPolicy : public hh::Component {
 public:
  hh::Ref<hh::Object> consentPanel;  // the question, with Accept and Decline
  hh::Ref<hh::Object> privacyPanel;  // the privacy policy, with OK

  void Accept();
  void Decline();
  void ShowPrivacy();
  void PrivacyOkay();
  // The question again, from the grown-ups' corner: answered as on the first run; closed without
  // an answer (the back key there), the stored answer stays.
  void AskAgain();
  void CloseQuestion();

  void start() override;
  static void reflect(hh::Reflect<ConsentAndPolicy>& r);

 private:
  void Answer(int consent);
};

}  // namespace game
