/*
 * Shows or hides two panels and starts the ads once an answer to the consent question is known. At
 * start a stored answer starts the ads at once and hides the question; otherwise the question is
 * shown and Answer, reached through Accept or Decline, does both. The panels' buttons reach these
 * methods by the names registered in reflect.
 */
#include "game/shell/ConsentAndPolicy.h"

#include "engine/loop/engine.h"
#include "engine/storage/store.h"
#include "game/ads/MobAdsNetwork.h"

namespace game {

namespace {
void InitializeAds() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->InitializeAds();
}
}  // namespace

void ConsentAndPolicy::reflect(hh::Reflect<ConsentAndPolicy>& r) {
  r.field("consentPanel", &ConsentAndPolicy::consentPanel).field("privacyPanel", &ConsentAndPolicy::privacyPanel);
  r.op("Accept", &ConsentAndPolicy::Accept)
      .op("Decline", &ConsentAndPolicy::Decline)
      .op("ShowPrivacy", &ConsentAndPolicy::ShowPrivacy)
      .op("PrivacyOkay", &ConsentAndPolicy::PrivacyOkay)
      .op("AskAgain", &ConsentAndPolicy::AskAgain)
      .op("CloseQuestion", &ConsentAndPolicy::CloseQuestion);
}

void ConsentAndPolicy::start() {
  hh::Object* panel = consentPanel.get();
  // Only the key's presence counts: a refusal is stored as 0 and is an answer too.
  if (engine_of(*this).store().has("ConsentSet")) {
    InitializeAds();
    if (panel) panel->set_active(false);
  } else if (panel) {
    panel->set_active(true);
  }
}

// Either answer starts the ads, and an answer given after AskAgain starts them again in the same
// run.
void ConsentAndPolicy::Answer(int consent) {
  engine_of(*this).store().set_int("ConsentSet", consent);
  if (hh::Object* panel = consentPanel.get()) panel->set_active(false);
  InitializeAds();
}

void ConsentAndPolicy::Accept() { Answer(1); }
void ConsentAndPolicy::Decline() { Answer(0); }

void ConsentAndPolicy::ShowPrivacy() {
  if (hh::Object* p = privacyPanel.get()) p->set_active(true);
}

void ConsentAndPolicy::PrivacyOkay() {
  if (hh::Object* p = privacyPanel.get()) p->set_active(false);
}

void ConsentAndPolicy::AskAgain() {
  if (hh::Object* panel = consentPanel.get()) panel->set_active(true);
}

void ConsentAndPolicy::CloseQuestion() {
  if (hh::Object* panel = consentPanel.get()) panel->set_active(false);
}

}  // namespace game
