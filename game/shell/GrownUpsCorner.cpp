/*
 * Runs a settings board that opens through the parental gate and closes by its button, the back
 * key or being left alone. Open asks the gate, whose callback calls Show; Show takes the back key
 * and ties the gate's pass to the board, and Hide undoes both. While the board is up, update
 * counts idle time, watches the consent question and sends the back key to whatever is on top. The
 * switches change state kept by SoundManager and PlayClock, and Refresh then rebuilds the pictures
 * and labels from it.
 */
#include "game/shell/GrownUpsCorner.h"

#include "engine/app/log.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/storage/store.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/Language.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/PlayClock.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {

// Asks for the state in the hierarchy, so a panel that is active itself under a hidden parent
// counts as not shown.
bool Shown(const hh::Ref<hh::Object>& o) {
  hh::Object* obj = o.get();
  return obj && obj->active_in_hierarchy();
}

}  // namespace

void GrownUpsCorner::reflect(hh::Reflect<GrownUpsCorner>& r) {
  r.field("Corner", &GrownUpsCorner::Corner)
      .field("Consent", &GrownUpsCorner::Consent)
      .field("MusicImage", &GrownUpsCorner::MusicImage)
      .field("MusicLabel", &GrownUpsCorner::MusicLabel)
      .field("MusicOnSprite", &GrownUpsCorner::MusicOnSprite)
      .field("MusicOffSprite", &GrownUpsCorner::MusicOffSprite)
      .field("SoundImage", &GrownUpsCorner::SoundImage)
      .field("SoundLabel", &GrownUpsCorner::SoundLabel)
      .field("SoundOnSprite", &GrownUpsCorner::SoundOnSprite)
      .field("SoundOffSprite", &GrownUpsCorner::SoundOffSprite)
      .field("ConsentLabel", &GrownUpsCorner::ConsentLabel)
      .field("LimitLabel", &GrownUpsCorner::LimitLabel)
      .field("PrivacyPageUrl", &GrownUpsCorner::PrivacyPageUrl)
      .field("CloseAfterIdleSeconds", &GrownUpsCorner::CloseAfterIdleSeconds);
  r.op("Open", &GrownUpsCorner::Open)
      .op("CloseCorner", &GrownUpsCorner::CloseCorner)
      .op("ToggleMusic", &GrownUpsCorner::ToggleMusic)
      .op("ToggleSounds", &GrownUpsCorner::ToggleSounds)
      .op("NextLimit", &GrownUpsCorner::NextLimit)
      .op("ShowPrivacy", &GrownUpsCorner::ShowPrivacy)
      .op("AskConsentAgain", &GrownUpsCorner::AskConsentAgain)
      .op("RateGame", &GrownUpsCorner::RateGame)
      .op("OpenPrivacyPage", &GrownUpsCorner::OpenPrivacyPage);
}

void GrownUpsCorner::start() {
  if (hh::Object* c = Corner.get()) c->set_active(false);
  if (PrivacyPageUrl.empty()) hh::log::warning("grown-ups' corner: no PrivacyPageUrl set on '" + object().path() + "'");
}

bool GrownUpsCorner::IsOpen() const { return Shown(Corner); }

// ---- opening and closing ------------------------------------------------------------------------

void GrownUpsCorner::Open() {
  // A press while the board or the gate is already up is dropped before the click, so the gate is
  // not asked twice.
  if (IsOpen() || ParentalGate::IsOpen()) return;
  SoundManager::Effect(&SoundManager::buttonClick);
  // The gate answers later, when this component may be gone; the callback therefore holds a handle
  // and does nothing if it no longer resolves.
  hh::Ref<GrownUpsCorner> self(this);
  ParentalGate::Ask(engine_of(*this), [self] {
    if (GrownUpsCorner* c = self.get()) c->Show();
  });
}

void GrownUpsCorner::Show() {
  hh::Object* c = Corner.get();
  // Checked before anything is taken: without a board the back key stays where it was, since no
  // Hide would come to hand it back.
  if (!c) {
    hh::log::warning("grown-ups' corner: no Corner set on '" + object().path() + "'");
    return;
  }
  c->set_active(true);
  idle_ = 0;
  ParentalGate::HoldPassWhile(c);
  // A token of 0 means the key is not held. Taking it only then keeps a second Show from
  // overwriting a token that could no longer be released.
  if (!backToken_) backToken_ = engine_of(*this).input().take_back();
  Refresh();
}

void GrownUpsCorner::CloseCorner() {
  if (!IsOpen()) return;
  SoundManager::Effect(&SoundManager::buttonClick);
  Hide();
}

// Shared by CloseCorner, which adds the click, and the idle timeout, which calls it directly. The
// policy and the question are closed along with the board, so that neither stays up without the
// corner beneath it.
void GrownUpsCorner::Hide() {
  if (ConsentAndPolicy* consent = Consent.get()) {
    consent->PrivacyOkay();
    consent->CloseQuestion();
  }
  if (hh::Object* c = Corner.get()) c->set_active(false);
  ParentalGate::HoldPassWhile(nullptr);
  GiveBackKey();
}

// One closing can reach this twice, from Hide and from on_disable; setting the token to 0 makes
// the second call do nothing.
void GrownUpsCorner::GiveBackKey() {
  if (backToken_) engine_of(*this).input().release_back(backToken_);
  backToken_ = 0;
}

// The corner's pass ends by itself once the board is hidden or gone; the back key is handed back.
void GrownUpsCorner::on_disable() { GiveBackKey(); }

void GrownUpsCorner::update() {
  if (!IsOpen()) return;
  hh::Input& in = engine_of(*this).input();
  // A held pointer sets the count back to 0, otherwise the frame time is added: at the default of
  // 60 the board closes on the first frame where the sum reaches 60 seconds. A
  // CloseAfterIdleSeconds of 0 or less turns the timeout off.
  idle_ = in.pointer_held() ? 0.0f : idle_ + engine_of(*this).delta_time();
  if (CloseAfterIdleSeconds > 0 && idle_ >= CloseAfterIdleSeconds) {
    hh::log::info("grown-ups' corner: left alone, it closes");
    Hide();
    return;
  }
  ConsentAndPolicy* consent = Consent.get();
  bool question = consent && Shown(consent->consentPanel);
  // consentShown_ still holds last frame's state here, so only the change from shown to hidden
  // refreshes the labels, not every frame without a question. It must be updated after this test.
  if (consentShown_ && !question) Refresh();  // answered (or closed): the label follows
  consentShown_ = question;
  if (!in.back_pressed_by(backToken_)) return;
  // The back key closes what is on top: the privacy policy, the question, then the corner.
  if (consent && Shown(consent->privacyPanel)) consent->PrivacyOkay();
  else if (question) consent->CloseQuestion();
  else CloseCorner();
}

// ---- the switches and the ways out --------------------------------------------------------------

void GrownUpsCorner::ToggleMusic() {
  if (SoundManager* s = SoundManager::instance.get()) {
    s->SetMusicOn(!s->MusicOn());
    // The click is a sound effect and follows the other switch, so turning the music off does not
    // silence it.
    s->PlayEffect(s->buttonClick);
  }
  Refresh();
}

void GrownUpsCorner::ToggleSounds() {
  if (SoundManager* s = SoundManager::instance.get()) {
    s->SetSoundEffectsOn(!s->SoundEffectsOn());
    s->PlayEffect(s->buttonClick);  // heard when they come back on, not when they go
  }
  Refresh();
}

void GrownUpsCorner::NextLimit() {
  SoundManager::Effect(&SoundManager::buttonClick);
  // Steps from the stored limit rather than from a copy kept here: 10 becomes 20, and 30 goes
  // round to 0, which Refresh shows as off.
  PlayClock::SetLimitMinutes(engine_of(*this), PlayClock::NextLimit(PlayClock::LimitMinutes(engine_of(*this))));
  Refresh();
}

void GrownUpsCorner::ShowPrivacy() {
  SoundManager::Effect(&SoundManager::buttonClick);
  if (ConsentAndPolicy* consent = Consent.get()) consent->ShowPrivacy();
}

void GrownUpsCorner::AskConsentAgain() {
  SoundManager::Effect(&SoundManager::buttonClick);
  if (ConsentAndPolicy* consent = Consent.get()) consent->AskAgain();
}

void GrownUpsCorner::RateGame() {
  SoundManager::Effect(&SoundManager::buttonClick);
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->RateUs();
  else hh::log::warning("grown-ups' corner: no ad manager, so no store page to open");
}

void GrownUpsCorner::OpenPrivacyPage() {
  SoundManager::Effect(&SoundManager::buttonClick);
  if (PrivacyPageUrl.empty()) {
    hh::log::warning("grown-ups' corner: no privacy page to open");
    return;
  }
  ParentalGate::OpenUrl(engine_of(*this), PrivacyPageUrl);
}

void GrownUpsCorner::Refresh() {
  SoundManager* s = SoundManager::instance.get();
  // Without a sound manager both switches are drawn as on, and the toggles leave them so.
  bool music = s ? s->MusicOn() : true;
  bool sounds = s ? s->SoundEffectsOn() : true;
  hh::Engine& e = engine_of(*this);
  if (hh::Image* i = MusicImage.get()) i->sprite = music ? MusicOnSprite : MusicOffSprite;
  if (hh::Text* t = MusicLabel.get()) t->text = Language::Text(e, music ? "corner.music_on" : "corner.music_off");
  if (hh::Image* i = SoundImage.get()) i->sprite = sounds ? SoundOnSprite : SoundOffSprite;
  if (hh::Text* t = SoundLabel.get()) t->text = Language::Text(e, sounds ? "corner.sounds_on" : "corner.sounds_off");
  // Only a stored 1 counts as personalised; a 0 or any other number gives the "no" label.
  bool personalised = e.store().get_int("ConsentSet") == 1;
  if (hh::Text* t = ConsentLabel.get()) t->text = Language::Text(e, personalised ? "corner.ads_yes" : "corner.ads_no");
  int limit = PlayClock::LimitMinutes(e);
  // A limit of 0 selects the "off" text; a limit of 20 puts "20" in place of n in the other one.
  if (hh::Text* t = LimitLabel.get())
    t->text = limit ? Language::Format(e, "corner.limit_on", {{"n", std::to_string(limit)}})
                    : Language::Text(e, "corner.limit_off");
}

}  // namespace game
