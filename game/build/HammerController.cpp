/*
 * Turns a hit on a nail into a timed strike and, after the last nail, into the scene's ending.
 * OnHit locks the hammer and starts HammerAnimation, which plays the knocks and hands over to
 * Finish. Finish either unlocks the hammer for the next nail or starts the completion bar, whose
 * end leads to the ad and the buttons. The count goes up at the hit, so Finish sees a number that
 * already includes its own nail.
 */
#include "game/build/HammerController.h"

#include "engine/loop/engine.h"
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
  reflect_tool(r);
  // StartCompletion passes the first of these names to the bar as a string, so the two must match.
  r.op("tweenOnUpdateCallBack", &HammerController::tweenOnUpdateCallBack).op("ShowAdInt", &HammerController::ShowAdInt);
}

// ---- the strike --------------------------------------------------------------------------------------

std::optional<hh::Vec3> HammerController::ProbePoint(hh::Object* dragged) const {
  hh::Object* head = dragged->child(0);
  if (!head) return std::nullopt;
  return head->transform().position();
}

void HammerController::OnHit(hh::Object*, const hh::RaycastHit& h) {
  BuildHouseManager* m = Manager.get();
  hh::Object* nail = h.object.get();
  // Keeps the nail from being counted twice and makes NailToStrike pass on to the next one.
  h.collider->set_enabled(false);
  if (auto* b = get_component<hh::Button>()) b->set_interactable(false);
  m->SelectedReference.reset();
  ++BuildHouseManager::HouseNailsCounter;
  engine_of(*this).scheduler().start(this, HammerAnimation(nail->ref()));
  SoundManager::Effect(&SoundManager::HammerSound);
}

void HammerController::Swing(float z) {
  engine_of(*this).tweens().rotate(&object(), {0, 0, z}, kStepSeconds).ease(hh::Ease::Linear);
}

// Seven waits of 0.2 s make 1.4 s. The reference is taken by value, so it lives in the coroutine
// and the lambda's capture stays valid across the waits.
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
  // The nail does not sink on this last knock; Finish swaps in the driven picture after the wait.
  Swing(kDown);
  co_await hh::wait(kStepSeconds);
  Finish(HitPos.get());
}

void HammerController::Finish(hh::Object* nail) {
  BuildHouseManager* m = Manager.get();
  if (nail) {
    // Made transparent rather than deactivated, since deactivating the nail would hide its child,
    // the driven picture, too.
    if (auto* sr = nail->get_component<hh::SpriteRenderer>()) sr->color = {0, 0, 0, 0};
    if (hh::Object* driven = nail->child(0)) driven->set_active(true);
  }
  hh::ParticleSystem* stars = m ? m->StarPS.get() : nullptr;
  if (stars && nail) stars->transform().set_position(nail->transform().position());
  // Undoes the sinking to 0.6, which the driven child would otherwise inherit.
  if (nail) nail->transform().set_local_scale({1, 1, 1});
  if (stars) stars->play();
  SoundManager::Effect(&SoundManager::CongratsSound);
  if (BuildHouseManager::HouseNailsCounter == static_cast<int>(kNailCount)) {
    StartCompletion();
    // Leaves the button off, so the hammer stays locked after the sixth nail.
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
  CompletionBar::Start(*this, m ? m->LoadingAd.get() : nullptr, "tweenOnUpdateCallBack");
  SoundManager::Effect(&SoundManager::CompletionSound);
}

void HammerController::tweenOnUpdateCallBack(float newValue) {
  BuildHouseManager* m = Manager.get();
  CompletionBar::Size(m ? m->LoadingAd.get() : nullptr, newValue);
}

void HammerController::ShowAdInt() {
  // The buttons below are revealed whether or not there is an ads object.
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
