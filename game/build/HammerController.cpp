#include "game/build/HammerController.h"

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/time/tween.h"
#include "engine/ui/ui.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/build/BuildHouseManager.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

namespace {

constexpr float kStepSeconds = 0.2f;  // each swing, and the pause after each step
constexpr float kRaised = 30.0f;
constexpr float kDown = -8.0f;
const hh::Vec3 kBesideNail{-1.3f, -0.35f, 0};

}  // namespace

void HammerController::reflect(hh::Reflect<HammerController>& r) {
  r.field("CurrentlySelectedLayer", &HammerController::CurrentlySelectedLayer)
      .field("StartWorking", &HammerController::StartWorking);
  r.op("tweenOnUpdateCallBack", &HammerController::tweenOnUpdateCallBack).op("ShowAdInt", &HammerController::ShowAdInt);
}

void HammerController::start() {
  if (hh::Object* m = engine().find_with_tag(kManagerTag)) Manager = m->get_component<BuildHouseManager>();
  if (BuildHouseManager* m = Manager.get())
    if (hh::Object* bar_panel = m->LoadingAd.get())
      if (hh::Object* bar = bar_panel->child(2))
        if (auto* sr = bar->get_component<hh::SpriteRenderer>())
          barLeft = bar->transform().local_position().x - sr->size.x * 0.5f;
}

// ---- the strike --------------------------------------------------------------------------------------

void HammerController::update() {
  BuildHouseManager* m = Manager.get();
  if (!StartWorking || !m) return;
  hh::Object* dragged = m->SelectedReference.get();
  if (dragged != &object()) return;
  hh::Object* head = dragged->child(0);
  hh::Camera* cam = engine().main_camera();
  if (!head || !cam) return;
  hh::Vec3 s = cam->world_to_screen(head->transform().position());
  hit = engine().physics().raycast_screen({s.x, s.y}, CurrentlySelectedLayer);
  if (!hit) return;
  hh::Collider* col = hit->collider.get();
  hh::Object* nail = hit->object.get();
  if (!col || !nail) return;
  col->set_enabled(false);
  if (auto* b = get_component<hh::Button>()) b->set_interactable(false);
  m->SelectedReference.reset();
  ++BuildHouseManager::HouseNailsCounter;
  engine().scheduler().start(this, HammerAnimation(nail->ref()));
  SoundManager::Effect(&SoundManager::HammerSound);
}

void HammerController::Swing(float z) {
  engine().tweens().rotate(&object(), {0, 0, z}, kStepSeconds).ease(hh::Ease::Linear);
}

hh::Sequence HammerController::HammerAnimation(hh::Ref<hh::Object> HitPos) {
  auto sink = [&HitPos](float y) {
    if (hh::Object* n = HitPos.get()) n->transform().set_local_scale({1, y, 1});
  };
  if (hh::Object* n = HitPos.get()) object().transform().set_position(n->transform().position() + kBesideNail);
  co_await hh::wait(kStepSeconds);
  Swing(kRaised);
  co_await hh::wait(kStepSeconds);
  SoundManager::Effect(&SoundManager::HammerSound);
  Swing(kDown);
  sink(0.8f);
  co_await hh::wait(kStepSeconds);
  Swing(kRaised);
  co_await hh::wait(kStepSeconds);
  SoundManager::Effect(&SoundManager::HammerSound);
  Swing(kDown);
  sink(0.6f);
  co_await hh::wait(kStepSeconds);
  Swing(kRaised);
  co_await hh::wait(kStepSeconds);
  SoundManager::Effect(&SoundManager::HammerSound);
  Swing(kDown);
  co_await hh::wait(kStepSeconds);
  Finish(HitPos.get());
}

void HammerController::Finish(hh::Object* nail) {
  BuildHouseManager* m = Manager.get();
  if (nail) {
    if (auto* sr = nail->get_component<hh::SpriteRenderer>()) sr->color = {0, 0, 0, 0};
    if (hh::Object* driven = nail->child(0)) driven->set_active(true);
  }
  hh::ParticleSystem* stars = m ? m->StarPS.get() : nullptr;
  if (stars && nail) stars->transform().set_position(nail->transform().position());
  if (nail) nail->transform().set_local_scale({1, 1, 1});
  if (stars) stars->play();
  SoundManager::Effect(&SoundManager::CongratsSound);
  if (BuildHouseManager::HouseNailsCounter == static_cast<int>(kNailCount)) {
    StartCompletion();
    return;
  }
  if (auto* b = get_component<hh::Button>()) b->set_interactable(true);
  UIAnimator::PlayOn(&object(), 0);
  BuildHouseManager::PulseHammer(&object());
}

// ---- the completion bar ------------------------------------------------------------------------------

void HammerController::StartCompletion() {
  BuildHouseManager* m = Manager.get();
  UIAnimator::PlayOn(&object(), 1);
  if (m) m->DoneFencing();
  if (hh::Object* bar_panel = m ? m->LoadingAd.get() : nullptr) bar_panel->set_active(true);
  engine()
      .tweens()
      .value(&object(), 0.0f, kBarFullWidth, kBarSeconds)
      .ease(hh::Ease::Linear)
      .on_update("tweenOnUpdateCallBack")
      .on_complete("ShowAdInt");
  SoundManager::Effect(&SoundManager::CompletionSound);
}

void HammerController::tweenOnUpdateCallBack(float newValue) {
  BuildHouseManager* m = Manager.get();
  hh::Object* bar_panel = m ? m->LoadingAd.get() : nullptr;
  hh::Object* bar = bar_panel ? bar_panel->child(2) : nullptr;
  auto* sr = bar ? bar->get_component<hh::SpriteRenderer>() : nullptr;
  if (!sr) return;
  sr->size = {newValue, kBarHeight};
  // The renderer centres a sprite on its object: keep the left edge where it is.
  hh::Vec3 p = bar->transform().local_position();
  bar->transform().set_local_position({barLeft + newValue * 0.5f, p.y, p.z});
}

void HammerController::ShowAdInt() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->ShowInterstitial();
  BuildHouseManager* m = Manager.get();
  if (!m) return;
  if (hh::Object* bar_panel = m->LoadingAd.get()) bar_panel->set_active(false);
  if (hh::ParticleSystem* ps = m->PS1.get()) ps->play();
  UIAnimator::PlayOn(m->Home.get(), 0);
  UIAnimator::PlayOn(m->Next.get(), 0);
  UIAnimator::PlayOn(m->Reload.get(), 0);
}

}  // namespace game
