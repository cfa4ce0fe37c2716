#include "game/build/BuildHouseManager.h"

#include <algorithm>

#include "engine/app/log.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/build/HammerController.h"
#include "game/build/HousePartsController.h"
#include "game/shell/Pulse.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

int BuildHouseManager::HousePartsCounter = 0;
int BuildHouseManager::HouseNailsCounter = 0;

namespace {

constexpr float kZoomSeconds = 1.0f;
constexpr float kFollowRate = 10.0f;  // the dragged object closes this share of the gap per second
constexpr float kDragDepth = 10.0f;
constexpr float kGlideSeconds = 0.25f;  // a part let go far from its place goes home this fast
constexpr float kPulseScale = 1.2f;
constexpr float kGrowSeconds = 0.2f;    // a pressed part grows to the size of its silhouette
constexpr const char* kPartName = "Part";
constexpr const char* kHammerName = "Hammer";

}  // namespace

void BuildHouseManager::reflect(hh::Reflect<BuildHouseManager>& r) {
  r.field("House", &BuildHouseManager::House)
      .field("HouseParts1", &BuildHouseManager::HouseParts1)
      .field("HouseParts2", &BuildHouseManager::HouseParts2)
      .field("HouseParts3", &BuildHouseManager::HouseParts3)
      .field("Hammer", &BuildHouseManager::Hammer)
      .field("Hand", &BuildHouseManager::Hand)
      .field("Nail", &BuildHouseManager::Nail)
      .field("BG", &BuildHouseManager::BG)
      .field("HouseBackLayer1", &BuildHouseManager::HouseBackLayer1)
      .field("HouseBackLayer2", &BuildHouseManager::HouseBackLayer2)
      .field("Tree", &BuildHouseManager::Tree)
      .field("Home", &BuildHouseManager::Home)
      .field("Next", &BuildHouseManager::Next)
      .field("Reload", &BuildHouseManager::Reload)
      .field("LoadingAd", &BuildHouseManager::LoadingAd)
      .field("StarPS", &BuildHouseManager::StarPS)
      .field("PS1", &BuildHouseManager::PS1);
  reflect_flow(r);
  r.op("MoveItems", &BuildHouseManager::MoveItems)
      .op("ShowPanel", &BuildHouseManager::ShowPanel)
      .op("DoneFencing", &BuildHouseManager::DoneFencing);
  r.on_reset([] {
    HousePartsCounter = 0;
    HouseNailsCounter = 0;
  });
}

// ---- scene start and the two zooms ----------------------------------------------------------------

void BuildHouseManager::start() {
  HousePartsCounter = 0;
  HouseNailsCounter = 0;
  BindLoadingOverlay();
  auto& sched = engine().scheduler();
  sched.invoke(this, "MoveItems", 1.0f);
  sched.invoke(this, "ShowPanel", 2.0f);
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) {
    ads->HideBanner();
    ads->LoadInterstitial();
  }
}

void BuildHouseManager::MoveItems() {
  auto& tw = engine().tweens();
  if (hh::Object* h = House.get()) tw.scale(h, {1, 1, 1}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* t = Tree.get()) tw.scale(t, {2, 2, 2}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* b = BG.get()) tw.scale(b, hh::Vec3(2.4158f), kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* t = Tree.get()) tw.move(t, {-0.33f, -1.32f, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* b = BG.get()) tw.move(b, {0, 0, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* h = House.get()) tw.move(h, {0, 0, 0}, kZoomSeconds).ease(hh::Ease::Linear);
}

void BuildHouseManager::DoneFencing() {
  auto& tw = engine().tweens();
  if (hh::Object* b = BG.get()) tw.scale(b, {1, 1, 1}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* b = BG.get()) tw.move(b, {0, 0, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* t = Tree.get()) tw.scale(t, {1, 1, 1}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* t = Tree.get()) tw.move(t, {0, 0, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* h = House.get()) tw.scale(h, hh::Vec3(0.5f), kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* h = House.get()) tw.move(h, {0, 0.65f, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* l = HouseBackLayer1.get()) l->set_active(true);
  if (hh::Object* l = HouseBackLayer2.get()) l->set_active(true);
}

// ---- the hint hand ---------------------------------------------------------------------------------

void BuildHouseManager::ShowPanel() {
  if (hh::Object* p = HouseParts1.get()) p->set_active(true);
  HandAnim = engine().scheduler().start(this, HandAnimation(HouseParts1, House));
}

hh::Sequence BuildHouseManager::HandAnimation(hh::Ref<hh::Object> IntitialPos, hh::Ref<hh::Object> FinalPos) {
  for (;;) {
    co_await hh::wait(1.0f);
    hh::Object* hand = Hand.get();
    hh::Object* from = IntitialPos.get();
    hh::Object* to = FinalPos.get();
    if (hand && from && to) {
      hand->set_active(true);
      hand->transform().set_position(from->transform().position());
      engine().tweens().move(hand, to->transform().position(), 1.0f).ease(hh::Ease::Linear);
    }
    co_await hh::wait(1.1f);
  }
}

void BuildHouseManager::StopHints(bool hammer_hint_too) {
  auto& sched = engine().scheduler();
  if (HandAnim) sched.stop(HandAnim);
  HandAnim = {};
  if (hammer_hint_too) {
    if (HandAnim1) sched.stop(HandAnim1);
    HandAnim1 = {};
  }
  if (hh::Object* hand = Hand.get()) {
    engine().tweens().cancel_all(hand);  // a hidden hand must not keep sliding
    hand->set_active(false);
  }
}

// ---- pointer ---------------------------------------------------------------------------------------

void BuildHouseManager::update() {
  HandleBackKey("SelectionScene", true);
  hh::Input& in = engine().input();
  if (in.pointer_pressed()) Press();
  else if (in.pointer_held()) Hold();
  else if (in.pointer_released()) Release();
}

bool BuildHouseManager::SameSprite(const hh::Object* place, hh::SpriteRef part_sprite) {
  if (!place || !part_sprite) return false;
  auto* sr = place->get_component<hh::SpriteRenderer>();
  return sr && sr->sprite && sr->sprite->name == part_sprite->name;
}

void BuildHouseManager::OfferPlaces(hh::SpriteRef part_sprite, bool offer) {
  hh::Object* house = House.get();
  if (!house || !part_sprite) return;
  for (hh::Object* place : house->children()) {
    if (!SameSprite(place, part_sprite)) continue;
    auto* sr = place->get_component<hh::SpriteRenderer>();
    if (sr->color.a >= 1.0f) continue;  // already holds its part
    auto* box = place->get_component<hh::BoxCollider>();
    if (offer) {
      hh::log::info("In for");
      sr->color = {0, 0, 0, kSilhouetteAlpha};
    } else {
      sr->color = {0, 0, 0, 0};
    }
    if (box) box->set_enabled(offer);
  }
}

void BuildHouseManager::Press() {
  hh::Object* sel = engine().events().selected();
  if (!sel || sel->tag() != kSelectableTag) return;
  if (SelectedReference) Release();  // the pointer went up unseen (the window lost focus)
  FinishGlide(sel);
  SoundManager::Effect(&SoundManager::buttonClick);
  SelectedReference = sel;
  initialPos = sel->transform().position();
  if (sel->name() == kPartName) {
    StopHints(false);
    hh::log::info("here");
    if (auto* c = sel->get_component<HousePartsController>()) c->StartWorking = true;
    sel->set_as_last_sibling();
    auto* img = sel->get_component<hh::Image>();
    OfferPlaces(img ? img->sprite : nullptr, true);
    // The part in the hand matches the shadow it is looking for; a pop-in or a shrink gives way.
    engine().tweens().cancel_all(sel);
    if (auto* anim = sel->get_component<UIAnimator>()) engine().scheduler().stop_all(anim);
    float k = GrowToPlace(sel, img ? img->sprite : nullptr);
    engine().tweens().scale(sel, {k, k, 1}, kGrowSeconds).ease(hh::Ease::OutBack);
  } else if (sel->name() == kHammerName) {
    StopHints(true);
    // The pulse stops where it is; a come-in still on its way gives way to the finger.
    engine().tweens().cancel_all(sel);
    if (auto* anim = sel->get_component<UIAnimator>()) engine().scheduler().stop_all(anim);
    if (auto* c = sel->get_component<HammerController>()) c->StartWorking = true;
  }
}

void BuildHouseManager::Hold() {
  hh::Object* o = SelectedReference.get();
  hh::Camera* cam = engine().main_camera();
  if (!o || !cam) return;
  hh::Vec3 p = cam->screen_to_world(engine().input().pointer_position());
  float k = std::clamp(engine().delta_time() * kFollowRate, 0.0f, 1.0f);
  hh::Vec3 at = o->transform().position();
  o->transform().set_position(at + (hh::Vec3(p.x, p.y, kDragDepth) - at) * k);
}

void BuildHouseManager::Release() {
  hh::Object* o = SelectedReference.get();
  if (!o) return;
  if (o->name() == kPartName) {
    if (auto* c = o->get_component<HousePartsController>()) c->StartWorking = false;
    auto* img = o->get_component<hh::Image>();
    OfferPlaces(img ? img->sprite : nullptr, false);
    engine().tweens().scale(o, {1, 1, 1}, kGlideSeconds).ease(hh::Ease::OutQuad);  // back to tray size
  } else if (o->name() == kHammerName) {
    if (auto* c = o->get_component<HammerController>()) c->StartWorking = false;
    PulseHammer(o);
  }
  SendBack(o, initialPos);
  SelectedReference.reset();
}

// The scale at which a part, as its tray shows it, is as wide as its first place on the frame.
float BuildHouseManager::GrowToPlace(const hh::Object* part, hh::SpriteRef sprite) const {
  const hh::Object* house = House.get();
  auto* rt = part->get_component<hh::RectTransform>();
  auto* img = part->get_component<hh::Image>();
  if (!house || !rt || !img || !sprite) return 1.0f;
  for (const hh::Object* place : house->children()) {
    if (!SameSprite(place, sprite)) continue;
    hh::Vec2 place_size = place->get_component<hh::SpriteRenderer>()->drawn_size() *
                          hh::Vec2(place->transform().lossy_scale());
    hh::Vec2 rect = rt->rect_size();
    hh::Vec2 own = sprite->size_units();
    // What the image shows of the sprite inside its rect.
    hh::Vec2 shown = rect;
    if (img->preserve_aspect && own.x > 0 && own.y > 0) {
      float fit = std::min(rect.x / own.x, rect.y / own.y);
      shown = own * fit;
    }
    const hh::Object* tray = part->parent();
    hh::Vec2 tray_scale = tray ? hh::Vec2(tray->transform().lossy_scale()) : hh::Vec2(1);
    float width = shown.x * tray_scale.x;
    if (width <= 0) return 1.0f;
    return std::clamp(place_size.x / width, 0.5f, 4.0f);
  }
  return 1.0f;
}

void BuildHouseManager::PulseHammer(hh::Object* hammer) { Pulse(hammer, kPulseScale); }

// A hammer taken while it was still flying in was pressed half off the screen: it goes back to where
// the whole of it can be seen and taken again.
hh::Vec3 BuildHouseManager::InView(hh::Object* o, hh::Vec3 to, float grows_to) const {
  auto* rt = o->get_component<hh::RectTransform>();
  hh::Camera* cam = engine().main_camera();
  if (!rt || !cam) return to;
  hh::Vec2 mn, sz;
  rt->local_rect(mn, sz);
  hh::Vec3 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 4; ++i) {
    hh::Vec3 c = o->transform().transform_point({mn.x + ((i & 1) ? sz.x : 0), mn.y + ((i & 2) ? sz.y : 0), 0});
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  hh::Vec3 at = o->transform().position();
  float s = o->transform().local_scale().x;
  float grow = s > 0 && grows_to > s ? grows_to / s : 1.0f;  // room for the pulse
  hh::Vec3 centre = cam->transform().position();
  float half_h = cam->ortho_size, half_w = half_h * cam->aspect;
  for (int a = 0; a < 2; ++a) {
    float half = a == 0 ? half_w : half_h;
    float low = to[a] + (lo[a] - at[a]) * grow, high = to[a] + (hi[a] - at[a]) * grow;
    if (low < centre[a] - half) to[a] += centre[a] - half - low;
    else if (high > centre[a] + half) to[a] -= high - (centre[a] + half);
  }
  return to;
}

void BuildHouseManager::SendBack(hh::Object* o, hh::Vec3 to) {
  FinishGlide(o);
  to = InView(o, to, o->name() == kHammerName ? kPulseScale : 0.0f);
  hh::TweenId id = engine().tweens().move(o, to, kGlideSeconds).ease(hh::Ease::OutQuad);
  gliding_.push_back({o->ref(), to, id});
}

void BuildHouseManager::FinishGlide(hh::Object* o) {
  auto& tw = engine().tweens();
  for (size_t i = 0; i < gliding_.size();) {
    Glide& g = gliding_[i];
    hh::Object* go = g.object.get();
    bool done = !go || !tw.running(g.tween);
    if (go == o && !done) {
      tw.cancel(g.tween);
      o->transform().set_position(g.to);
      done = true;
    }
    if (done) gliding_.erase(gliding_.begin() + static_cast<long>(i));
    else ++i;
  }
}

}  // namespace game
