#include "game/build/HousePartsController.h"

#include "engine/app/log.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/build/BuildHouseManager.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

void HousePartsController::reflect(hh::Reflect<HousePartsController>& r) {
  r.field("CurrentlySelectedLayer", &HousePartsController::CurrentlySelectedLayer)
      .field("StartWorking", &HousePartsController::StartWorking);
}

void HousePartsController::start() {
  if (hh::Object* m = engine().find_with_tag(kManagerTag)) Manager = m->get_component<BuildHouseManager>();
}

void HousePartsController::update() {
  BuildHouseManager* m = Manager.get();
  if (!StartWorking || !m) return;
  // Only the part that the finger holds looks for its place.
  hh::Object* dragged = m->SelectedReference.get();
  if (dragged != &object()) return;
  hh::log::info("WorkingStarted");
  hh::Camera* cam = engine().main_camera();
  if (!cam) return;
  hh::Vec3 s = cam->world_to_screen(dragged->transform().position());
  hit = engine().physics().raycast_screen({s.x, s.y}, CurrentlySelectedLayer);
  if (!hit) return;
  hh::Object* place = hit->object.get();
  auto* sr = place ? place->get_component<hh::SpriteRenderer>() : nullptr;
  if (!sr || sr->color.a != kSilhouetteAlpha) return;
  // A silhouette left over from a part with the same picture is not a place for a different part.
  auto* img = get_component<hh::Image>();
  if (!BuildHouseManager::SameSprite(place, img ? img->sprite : nullptr)) return;
  Accept(place, hit->collider.get());
}

void HousePartsController::Accept(hh::Object* place, hh::Collider* collider) {
  BuildHouseManager* m = Manager.get();
  SoundManager::Effect(&SoundManager::CongratsSound);
  place->get_component<hh::SpriteRenderer>()->color = {1, 1, 1, 1};
  if (collider) collider->set_enabled(false);
  object().set_active(false);
  m->SelectedReference.reset();
  if (hh::ParticleSystem* stars = m->StarPS.get()) {
    stars->transform().set_position(place->transform().position());
    stars->play();
  }
  ++BuildHouseManager::HousePartsCounter;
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
  m->HandAnim1 = engine().scheduler().start(m, m->HandAnimation(m->Hammer, m->Nail));
  BuildHouseManager::PulseHammer(hammer);
  hh::Object* house = m->House.get();
  if (!house) return;
  for (size_t i = kFirstNailChild; i < kFirstNailChild + kNailCount; ++i) {
    hh::Object* nail = house->child(i);
    if (!nail) continue;
    if (auto* sr = nail->get_component<hh::SpriteRenderer>()) sr->color = {1, 1, 1, 1};
    if (auto* box = nail->get_component<hh::BoxCollider>()) box->set_enabled(true);
  }
}

}  // namespace game
