/*
 * Polls the back key every frame and swaps the home screen between two states: the dialog and its
 * backdrop shown with the home buttons hidden, or the reverse. Whether ExitPopBg is active is the
 * only record of which state holds, so update reads it before opening and NoButton resets it.
 * YesButton and NoButton are registered by name in reflect, and both click first.
 */
#include "game/shell/ExitPopUp.h"

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {
// An empty reference is skipped, which lets the optional home buttons stay unset.
void SetActive(const hh::Ref<hh::Object>& o, bool on) {
  if (hh::Object* obj = o.get()) obj->set_active(on);
}
}  // namespace

void ExitPopUp::reflect(hh::Reflect<ExitPopUp>& r) {
  r.field("ExitPopBg", &ExitPopUp::ExitPopBg)
      .field("blackTexture", &ExitPopUp::blackTexture)
      .field("playOfMainPage", &ExitPopUp::playOfMainPage)
      .field("rateOfMainPage", &ExitPopUp::rateOfMainPage)
      .field("privacyPanel", &ExitPopUp::privacyPanel)
      .field("buttonAudioSource", &ExitPopUp::buttonAudioSource)
      .field("buttonClickSound", &ExitPopUp::buttonClickSound);
  r.op("YesButton", &ExitPopUp::YesButton).op("NoButton", &ExitPopUp::NoButton);
}

void ExitPopUp::start() {
  SetActive(ExitPopBg, false);
  SetActive(blackTexture, false);
}

void ExitPopUp::update() {
  // The key is read as held, not as newly pressed, so the check for an open dialog keeps the
  // opening from being repeated on each further frame.
  if (!engine_of(*this).input().back_held()) return;
  hh::Object* dialog = ExitPopBg.get();
  if (dialog && dialog->active_self()) return;
  if (hh::Object* privacy = privacyPanel.get(); privacy && privacy->active_in_hierarchy()) return;
  hh::log::info("Exit Button Pressed");
  SetActive(ExitPopBg, true);
  SetActive(blackTexture, true);
  SetActive(playOfMainPage, false);
  SetActive(rateOfMainPage, false);
}

void ExitPopUp::Click() {
  if (!SoundManager::EffectsAllowed()) return;  // the grown-ups' switch holds for this click too
  if (hh::AudioSource* src = buttonAudioSource.get()) src->play_one_shot(buttonClickSound);
}

void ExitPopUp::YesButton() {
  Click();
  engine_of(*this).app().quit();
}

void ExitPopUp::NoButton() {
  Click();
  SetActive(ExitPopBg, false);
  SetActive(blackTexture, false);
  SetActive(playOfMainPage, true);
  SetActive(rateOfMainPage, true);
}

}  // namespace game
