/*
 * Carries a scene manager from a button or the back key to the next scene. StartSceneChange()
 * shows the overlay and starts a tween on the manager's own object; the tween calls the bar update
 * and the final operation by name, so both must be registered in the manager's reflect. The final
 * operation reaches LoadScene(), which also plans the clean-up for a load that fails.
 * BindLoadingOverlay() should run first, but a missing overlay or bar only means a change without
 * that picture.
 */
#include "game/shell/SceneFlow.h"

#include "engine/app/log.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"
#include "game/shell/SoundManager.h"

namespace game {

void LoadingOverlayUser::tweenOnUpdateCallBack(float newValue) {
  if (hh::Image* bar = FillImage.get()) bar->fill_amount = newValue;
}

void LoadingOverlayUser::BindBar() {
  // Cleared first, so that a failed search below leaves no bar from an earlier overlay behind.
  FillImage.reset();
  hh::Object* overlay = LoadingPanel.get();
  if (!overlay) return;
  // The bar is found by position, not by name, so reordering the overlay's children breaks this.
  // The overlay is hidden even when no bar is found.
  hh::Object* holder = overlay->child(2);
  hh::Object* bar = holder ? holder->child(0) : nullptr;
  hh::Image* img = bar ? bar->get_component<hh::Image>() : nullptr;
  if (!img) {
    hh::log::error("loading overlay '" + overlay->path() + "' has no bar image at child 0 of child 2");
  } else {
    FillImage = img;
    img->fill_amount = 0;
  }
  overlay->set_active(false);
}

hh::Object* LoadingOverlayUser::FindLoadingOverlay(hh::Engine& e) {
  if (hh::Object* shown = e.find_with_tag(kLoadingTag)) return shown;
  // BindBar() leaves the overlay inactive, which is why the tag search alone is not enough. This
  // pass sees root objects only, so the overlay must not be placed under another object.
  for (hh::Object* root : e.roots())
    if (root->kept_across_loads() && !root->destroyed() && root->tag() == kLoadingTag) return root;
  return nullptr;
}

void LoadingOverlayUser::BindLoadingOverlay() {
  LoadingPanel = FindLoadingOverlay(engine_of(*this));
  if (!LoadingPanel) hh::log::warning("no loading overlay in this run; scene changes go without it");
  BindBar();
}

void LoadingOverlayUser::StartSceneChange(const char* complete_op) {
  SoundManager::Effect(&SoundManager::buttonClick);
  leaving_ = true;
  if (hh::Object* overlay = LoadingPanel.get()) overlay->set_active(true);
  engine_of(*this)
      .tweens()
      .value(&object(), 0.0f, 1.0f, kSceneChangeSeconds)
      .ease(hh::Ease::Linear)
      .on_update("tweenOnUpdateCallBack")
      .on_complete(complete_op);
}

void SceneFlow::LoadSelectedLevel(std::string LoadSceneName) {
  StartSceneChange("LoadNextScene");
  // The name is not needed until LoadNextScene() runs at the end of the tween, so it is in time
  // although the tween has already started.
  SceneName = std::move(LoadSceneName);
}

void LoadingOverlayUser::LoadScene(const std::string& name) {
  engine_of(*this).load_scene(name);
  // The call belongs to this manager, so it takes effect only if the manager is still there after
  // the load was tried.
  engine_of(*this).scheduler().invoke(this, "OverlayBackAfterFailedLoad", 0.0f);
}

void LoadingOverlayUser::OverlayBackAfterFailedLoad() {
  leaving_ = false;
  if (hh::Object* overlay = LoadingPanel.get(); overlay && overlay->active_self()) {
    hh::log::warning("the scene change did not happen; the loading overlay goes away");
    if (hh::Image* bar = FillImage.get()) bar->fill_amount = 0;
    overlay->set_active(false);
  }
}

void SceneFlow::LoadNextScene() { LoadScene(SceneName); }

void SceneFlow::HandleBackKey(const char* target, bool extra_click) {
  // back_held() stays true for as long as the key is down; without EscapePressed each of those
  // frames would start another change.
  if (!engine_of(*this).input().back_held() || EscapePressed) return;
  // This click comes on top of the one StartSceneChange() plays.
  if (extra_click) SoundManager::Effect(&SoundManager::buttonClick);
  LoadSelectedLevel(target);
  EscapePressed = true;
}

void SceneFlow::SwitchPage(bool first_page) {
  SoundManager::Effect(&SoundManager::buttonClick);
  hh::Object* sel = engine_of(*this).events().selected();
  hh::Object* parent = sel ? sel->parent() : nullptr;
  // With nothing selected the click has sounded, but the pages stay as they are.
  if (!parent) return;
  if (hh::Object* p = parent->child(0)) p->set_active(first_page);
  if (hh::Object* p = parent->child(1)) p->set_active(!first_page);
}

}  // namespace game
