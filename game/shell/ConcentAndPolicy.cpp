/*
 * Ties the start of the ads to a stored answer. At start, an existing answer initialises the ads
 * and hides the question; otherwise the question opens and the ads wait for Accept or Decline,
 * which both go through Answer. The privacy panel opens and closes independently and touches
 * neither the store nor the ads.
 */
#include "game/shell/ConcentAndPolicy.h"

#include "engine/core/engine.h"
#include "engine/storage/store.h"
#include "game/ads/MobAdsNetwork.h"

namespace game {

namespace {
void InitializeAds() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->InitializeAds();
}
}  // namespace

void ConcentAndPolicy::reflect(hh::Reflect<ConcentAndPolicy>& r) {
  r.field("consentPanel", &ConcentAndPolicy::consentPanel).field("privacyPanel", &ConcentAndPolicy::privacyPanel);
  r.op("Accept", &ConcentAndPolicy::Accept)
      .op("Decline", &ConcentAndPolicy::Decline)
      .op("ShowPrivacy", &ConcentAndPolicy::ShowPrivacy)
      .op("PrivacyOkay", &ConcentAndPolicy::PrivacyOkay)
      .op("AskAgain", &ConcentAndPolicy::AskAgain)
      .op("CloseQuestion", &ConcentAndPolicy::CloseQuestion);
}

void ConcentAndPolicy::start() {
  hh::Object* panel = consentPanel.get();
  // The key's presence counts, not its value: a stored 0 from Decline is also an answer and keeps
  // the question closed.
  if (engine().store().has("ConsentSet")) {
    InitializeAds();
    if (panel) panel->set_active(false);
  } else if (panel) {
    panel->set_active(true);
  }
}

void ConcentAndPolicy::Answer(int consent) {
  // Stored before the ads are initialised, so a read of the key from then on finds the new answer.
  engine().store().set_int("ConsentSet", consent);
  if (hh::Object* panel = consentPanel.get()) panel->set_active(false);
  InitializeAds();
}

void ConcentAndPolicy::Accept() { Answer(1); }
void ConcentAndPolicy::Decline() { Answer(0); }

void ConcentAndPolicy::ShowPrivacy() {
  if (hh::Object* p = privacyPanel.get()) p->set_active(true);
}

void ConcentAndPolicy::PrivacyOkay() {
  if (hh::Object* p = privacyPanel.get()) p->set_active(false);
}

void ConcentAndPolicy::AskAgain() {
  if (hh::Object* panel = consentPanel.get()) panel->set_active(true);
}

// Writes nothing, so if no answer was ever stored, the next start asks again.
void ConcentAndPolicy::CloseQuestion() {
  if (hh::Object* panel = consentPanel.get()) panel->set_active(false);
}

}  // namespace game
