/*
 * Sets up the home screen and leads from its buttons to the other scenes. On start it prepares the
 * ads, music and animations, then makes or finds the loading overlay, which outlives scene loads.
 * A scene button does not load at once: it gives StartSceneChange the registered name of the
 * method that does. Two static flags carry state: one says whether the overlay exists, the other
 * whether the mini-games panel is open.
 */
#include "game/shell/HomeManager.h"

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/loop/engine.h"
#include "engine/storage/store.h"
#include "engine/time/tween.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/Pulse.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

// True once an overlay that is kept across loads exists. GameBoot sets it too when the run begins
// in another scene, and CreateOrFindOverlay then looks for that overlay instead of making a
// second.
bool HomeManager::instantiated = false;
bool HomeManager::isPanelShown = false;

namespace {

void Play(const hh::Ref<hh::Object>& o, int description) { UIAnimator::PlayOn(o.get(), description); }

}  // namespace

void HomeManager::reflect(hh::Reflect<HomeManager>& r) {
  // Two keys, MiniGamesPannel and PrivacyPolicyPanal, are spelled differently from their members.
  // The key is the name the field is registered under, so correcting it would break whatever
  // refers to the field by that name.
  r.field("PlayButton", &HomeManager::PlayButton)
      .field("Title", &HomeManager::Title)
      .field("MiniGamesPannel", &HomeManager::MiniGamesPanel)
      .field("MiniGameButton", &HomeManager::MiniGameButton)
      .field("loadingPrefab", &HomeManager::loadingPrefab)
      .field("PrivacyPolicyPanal", &HomeManager::PrivacyPolicyPanel);
  reflect_overlay(r);
  r.op("LoadSelectionScene", &HomeManager::LoadSelectionScene)
      .op("LoadPuzzleScene", &HomeManager::LoadPuzzleScene)
      .op("LoadPictureScene", &HomeManager::LoadPictureScene)
      .op("LoadDotToDotScene", &HomeManager::LoadDotToDotScene)
      .op("LoadNextScene", &HomeManager::LoadNextScene)
      .op("LoadNextScenePuzzle", &HomeManager::LoadNextScenePuzzle)
      .op("LoadNextScenePicture", &HomeManager::LoadNextScenePicture)
      .op("LoadNextSceneDotToDot", &HomeManager::LoadNextSceneDotToDot)
      .op("ShowMiniGamePanel", &HomeManager::ShowMiniGamePanel)
      .op("PrivacyBtn", &HomeManager::PrivacyBtn)
      .op("PrivacyOkBtn", &HomeManager::PrivacyOkBtn)
      .op("ShowAds", &HomeManager::ShowAds);
  // Static flags outlast the objects they describe. If instantiated stayed true after a reset,
  // start would search for an overlay that nobody had made.
  r.on_reset([] {
    instantiated = false;
    isPanelShown = false;
  });
}

void HomeManager::start() {
  hh::Store& store = engine_of(*this).store();
  store.set_int("ConsentSet", 0);
  store.set_int("PrivacyPanelShownOnce", 1);

  if (hh::Object* privacy = PrivacyPolicyPanel.get()) privacy->set_active(false);
  // Skipped once the ad manager is initialised, so coming back to the home screen does not
  // initialise it again.
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get(); ads && !ads->initialized) {
    ads->InitializeAds();
    ads->showBanner();  // on the first visit the banner comes with the end of initialisation
  }

  // The flag is static and may still be true from a visit that was left with the panel open;
  // cleared, it makes the first press open the panel.
  isPanelShown = false;

  if (SoundManager* sound = SoundManager::instance.get()) sound->PlayLoop(sound->BGSound);

  engine_of(*this).app().set_screen_never_sleeps(true);
  engine_of(*this).app().set_multitouch(false);

  Pulse(PlayButton.get(), 1.2f);

  Play(PlayButton, 0);
  Play(Title, 0);
  Play(MiniGamesPanel, 0);
  Play(MiniGameButton, 0);

  engine_of(*this).scheduler().start(this, AnimateTile());

  CreateOrFindOverlay();
}

// Endless, and it needs no stop of its own, since a sequence ends with its object. The wait comes
// first, so the title's animation 1 first plays 4 seconds after the start and leaves animation 0
// that time to itself.
hh::Sequence HomeManager::AnimateTile() {
  for (;;) {
    co_await hh::wait(4.0f);
    Play(Title, 1);
  }
}

void HomeManager::CreateOrFindOverlay() {
  if (instantiated) {
    hh::log::info("Here");
    LoadingPanel = FindLoadingOverlay(engine_of(*this));
  } else {
    hh::Object* overlay = engine_of(*this).instantiate(loadingPrefab);
    // The flag is set only when an overlay was really made; after a failure it stays false, and
    // the next visit tries again.
    if (overlay) {
      overlay->keep_across_loads();
      instantiated = true;
    } else {
      hh::log::error("HomeManager: no loading overlay template set on '" + object().path() + "'");
    }
    LoadingPanel = overlay;
  }
  BindBar();
}

void HomeManager::LoadSelectionScene() { StartSceneChange("LoadNextScene"); }
void HomeManager::LoadPuzzleScene() { StartSceneChange("LoadNextScenePuzzle"); }
void HomeManager::LoadPictureScene() { StartSceneChange("LoadNextScenePicture"); }
void HomeManager::LoadDotToDotScene() { StartSceneChange("LoadNextSceneDotToDot"); }
void HomeManager::LoadNextScene() { LoadScene("SelectionScene"); }
void HomeManager::LoadNextScenePuzzle() { LoadScene("MiniGamePuzzle"); }
void HomeManager::LoadNextScenePicture() { LoadScene("MakePicture"); }
void HomeManager::LoadNextSceneDotToDot() { LoadScene("DotToDot"); }

// Each press flips the flag and plays the matching animation on the panel: from false it plays 1
// and sets the flag, and the next press plays 2 and clears it.
void HomeManager::ShowMiniGamePanel() {
  if (isPanelShown) {
    isPanelShown = false;
    Play(MiniGamesPanel, 2);
  } else {
    isPanelShown = true;
    Play(MiniGamesPanel, 1);
  }
}

void HomeManager::PrivacyBtn() {
  SoundManager::Effect(&SoundManager::buttonClick);
  if (hh::Object* privacy = PrivacyPolicyPanel.get()) privacy->set_active(true);
}

void HomeManager::PrivacyOkBtn() {
  SoundManager::Effect(&SoundManager::buttonClick);
  engine_of(*this).store().set_int("PrivacyPanelShownOnce", 1);
  if (hh::Object* privacy = PrivacyPolicyPanel.get()) privacy->set_active(false);
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) {
    // With the ads not yet initialised, only the initialisation is started, as the banner follows
    // when that ends.
    if (ads->initialized) ads->showBanner();
    else ads->InitializeAds();
  }
}

void HomeManager::ShowAds() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) {
    ads->loadBanner();
    ads->showBanner();
  }
}

}  // namespace game
