/*
 * Decides whether a dragged part fits the place it touches and moves the scene on as places fill.
 * An accepted part is hidden and its place turns opaque, so the picture passes from the hand to
 * the frame. The shared counter then opens the next tray or, at twelve, the hammer phase.
 */
#include "game/build/HousePartsController.h"

#include "engine/app/log.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/build/BuildHouseManager.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

void HousePartsController::reflect(hh::Reflect<HousePartsController>& r) { reflect_tool(r); }

void HousePartsController::Probing(hh::Object*) { hh::log::info("WorkingStarted"); }

// A part with two places waiting for it (the middle posts) goes on the one it is let go over, not
// on the first one it passes on the way.
bool HousePartsController::TakesOnRelease(const hh::Object*) const {
  // With two free places the part waits for release; once one is filled the count is 1 and the
  // other matching part is taken in passing.
  BuildHouseManager* m = Manager.get();
  auto* img = get_component<hh::Image>();
  return m && img && m->FreePlaces(img->sprite).size() > 1;
}

void HousePartsController::OnHit(hh::Object*, const hh::RaycastHit& h) {
  BuildHouseManager* m = Manager.get();
  hh::Object* place = h.object.get();
  auto* sr = place->get_component<hh::SpriteRenderer>();
  // Exact comparison works because OfferPlaces writes this same constant; a filled place has alpha
  // 1 and is refused.
  if (!sr || sr->color.a != kSilhouetteAlpha) return;
  // A silhouette left over from a part with the same picture is not a place for a different part.
  auto* img = get_component<hh::Image>();
  if (!BuildHouseManager::SameSprite(place, img ? img->sprite : nullptr)) return;

  SoundManager::Effect(&SoundManager::CongratsSound);
  sr->color = {1, 1, 1, 1};
  h.collider->set_enabled(false);
  object().set_active(false);
  m->SelectedReference.reset();
  if (hh::ParticleSystem* stars = m->StarPS.get()) {
    stars->transform().set_position(place->transform().position());
    stars->play();
  }
  ++BuildHouseManager::HousePartsCounter;
  // Trays change at 4 and 8, and the hammer phase starts at 12.
  switch (BuildHouseManager::HousePartsCounter) {
    case kPartsPerPanel:
      if (hh::Object* p = m->HouseParts1.get()) p->set_active(false);
      if (hh::Object* p = m->HouseParts2.get()) p->set_active(true);
      break;
    case 2 * kPartsPerPanel:
      if (hh::Object* p = m->HouseParts2.get()) p->set_active(false);
      if (hh::Object* p = m->HouseParts3.get()) p->set_active(true);
      break;
    case kPartCount: StartHammerPhase(); break;
    default: break;
  }
}

void HousePartsController::StartHammerPhase() {
  BuildHouseManager* m = Manager.get();
  if (hh::Object* p = m->HouseParts3.get()) p->set_active(false);
  hh::Object* hammer = m->Hammer.get();
  UIAnimator::PlayOn(hammer, 0);
  // Runs before the loop below enables the colliders, so NailToStrike picks the first nail not yet
  // driven.
  m->HandAnim1 = m->StartHint(m->HandAnimation(m->Hammer, m->NailToStrike()->ref()));
  BuildHouseManager::PulseHammer(hammer);
  hh::Object* house = m->House.get();
  if (!house) return;
  for (size_t i = kFirstNailChild; i < kFirstNailChild + kNailCount; ++i) {
    hh::Object* nail = house->child(i);
    if (!nail) continue;
    if (auto* sr = nail->get_component<hh::SpriteRenderer>()) sr->color = {1, 1, 1, 1};
    // HammerController::OnHit switches each collider off again as its nail is struck.
    if (auto* box = nail->get_component<hh::BoxCollider>()) box->set_enabled(true);
  }
}

}  // namespace game
