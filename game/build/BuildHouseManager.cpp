/*
 * Drives the house scene from the opening zoom to the closing one. start() zeroes the two static
 * counters and schedules the zoom and the first tray; after that each update() handles the back
 * key, the pointer and the reminder hand, in that order. The alpha of a place on the frame is the
 * state shared with the parts' controller: below 1 it still waits, at 0.6 it is offered to the
 * part in the hand, at 1 it is filled. The controllers raise the counters, and the reminder reads
 * them to choose between a part and the hammer.
 */
#include "game/build/BuildHouseManager.h"

#include <algorithm>

#include "engine/app/log.h"
#include "engine/loop/engine.h"
#include "engine/ui/ui.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/build/HammerController.h"
#include "game/build/HousePartsController.h"
#include "game/shell/Pulse.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

// Static, so they outlive the manager and must be zeroed for each new round. HousePartsController
// raises the first, HammerController the second.
int BuildHouseManager::HousePartsCounter = 0;
int BuildHouseManager::HouseNailsCounter = 0;

namespace {

constexpr float kZoomSeconds = 1.0f;
constexpr float kPulseScale = 1.2f;
constexpr float kGrowSeconds = 0.2f;  // a pressed part grows to the size of its silhouette
// Behaviour is chosen by object name: a tray child with another name gets no controller here and
// is passed over by ThickenFlatParts and RemindNextStep.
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
  // start() schedules MoveItems and ShowPanel by these strings, so a rename has to be made in both
  // places.
  r.op("MoveItems", &BuildHouseManager::MoveItems)
      .op("ShowPanel", &BuildHouseManager::ShowPanel)
      .op("DoneFencing", &BuildHouseManager::DoneFencing);
  // The counters belong to no instance, so they are zeroed here as well as in start().
  r.on_reset([] {
    HousePartsCounter = 0;
    HouseNailsCounter = 0;
  });
}

// ---- scene start and the two zooms ----------------------------------------------------------------

void BuildHouseManager::start() {
  HousePartsCounter = 0;
  HouseNailsCounter = 0;
  ThickenFlatParts();
  BindLoadingOverlay();
  auto& sched = engine_of(*this).scheduler();
  // The zoom begins at 1 s and lasts kZoomSeconds, so it ends at 2 s, just when the first tray and
  // its hint appear.
  sched.invoke(this, "MoveItems", 1.0f);
  sched.invoke(this, "ShowPanel", 2.0f);
  // The scene also plays with no ads object. The interstitial requested here is the one
  // HammerController::ShowAdInt shows at the end.
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) {
    ads->HideBanner();
    ads->LoadInterstitial();
  }
}

// A long flat part (a beam, many times longer than it is thick) drawn true to shape in its tray
// would be a thin line a child hardly sees: there it is drawn as thick as a child's finger
// (kFlatPartThickness), in the hand and on the frame true to shape again.
void BuildHouseManager::ThickenFlatParts() {
  for (hh::Object* tray : {HouseParts1.get(), HouseParts2.get(), HouseParts3.get()}) {
    if (!tray) continue;
    for (hh::Object* part : tray->children()) {
      auto* img = part->get_component<hh::Image>();
      auto* rt = part->get_component<hh::RectTransform>();
      // An image that does not preserve its aspect is skipped: the correction below works by
      // switching that flag off.
      if (part->name() != kPartName || !img || !rt || !img->sprite || !img->preserve_aspect) continue;
      const hh::Vec2 own = img->sprite->size_units(), box = rt->rect_size();
      if (own.x <= 0 || own.y <= 0 || box.x <= 0) continue;
      // A sprite of 8 by 0.5 in a box of 4 by 1 is fitted at min(0.5, 2) = 0.5, so it is drawn
      // 0.25 thick. That is under 0.75, so the box becomes 4 by 0.75 and the sprite is stretched
      // to fill it.
      const float drawn = std::min(box.x / own.x, box.y / own.y) * own.y;  // its thickness as drawn
      // A box lower than the wanted thickness is left alone, so this step can lower a box but not
      // make it taller.
      if (drawn >= kFlatPartThickness || box.y < kFlatPartThickness) continue;
      rt->size_delta = {box.x, kFlatPartThickness};
      img->preserve_aspect = false;
      // Remembered because the cleared flag alone does not tell a thickened part; OnPress and
      // OnRelease switch the flag only for parts in this list.
      flat_.push_back(part->ref());
    }
  }
}

bool BuildHouseManager::IsFlat(const hh::Object* part) const {
  return std::any_of(flat_.begin(), flat_.end(), [part](const hh::Ref<hh::Object>& f) { return f.get() == part; });
}

// The six tweens start together with the same length and linear easing, so house, tree and
// background move like one camera zoom.
void BuildHouseManager::MoveItems() {
  auto& tw = engine_of(*this).tweens();
  if (hh::Object* h = House.get()) tw.scale(h, {1, 1, 1}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* t = Tree.get()) tw.scale(t, {2, 2, 2}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* b = BG.get()) tw.scale(b, hh::Vec3(2.4158f), kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* t = Tree.get()) tw.move(t, {-0.33f, -1.32f, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* b = BG.get()) tw.move(b, {0, 0, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* h = House.get()) tw.move(h, {0, 0, 0}, kZoomSeconds).ease(hh::Ease::Linear);
}

// Called by HammerController once the sixth nail is in. The house shrinks to half size and rises
// by 0.65 while tree and background go to scale 1.
void BuildHouseManager::DoneFencing() {
  auto& tw = engine_of(*this).tweens();
  if (hh::Object* b = BG.get()) tw.scale(b, {1, 1, 1}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* b = BG.get()) tw.move(b, {0, 0, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* t = Tree.get()) tw.scale(t, {1, 1, 1}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* t = Tree.get()) tw.move(t, {0, 0, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* h = House.get()) tw.scale(h, hh::Vec3(0.5f), kZoomSeconds).ease(hh::Ease::Linear);
  if (hh::Object* h = House.get()) tw.move(h, {0, 0.65f, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  // Switched on as the zoom starts, not when it ends, so the back layers are visible throughout
  // it.
  if (hh::Object* l = HouseBackLayer1.get()) l->set_active(true);
  if (hh::Object* l = HouseBackLayer2.get()) l->set_active(true);
}

// ---- the hint hand ---------------------------------------------------------------------------------

void BuildHouseManager::ShowPanel() {
  // The second and third trays are opened by HousePartsController, when 4 and 8 parts are placed.
  if (hh::Object* p = HouseParts1.get()) p->set_active(true);
  HandAnim = StartHint(HandAnimation(HouseParts1, House));
}

hh::Sequence BuildHouseManager::HandAnimation(hh::Ref<hh::Object> InitialPosition, hh::Ref<hh::Object> FinalPos) {
  return HintHand::Round(Hand, InitialPosition, FinalPos);
}

hh::SequenceHandle BuildHouseManager::StartHint(hh::Sequence hint) { return hints_.Start(this, Hand, std::move(hint)); }

void BuildHouseManager::StopHints(bool hammer_hint_too) {
  // HandAnim1 is set by HousePartsController when the last part lands, so pressing a part leaves
  // it alone and only a press on the hammer ends it.
  hints_.Stop(HandAnim);
  if (hammer_hint_too) hints_.Stop(HandAnim1);
}

// ---- pointer ---------------------------------------------------------------------------------------

void BuildHouseManager::update() {
  HandleBackKey("SelectionScene", true);
  PointerStep();
  // Runs after the pointer step, so the reminder is chosen from the state this frame's press or
  // release has left.
  RemindNextStep();
}

void BuildHouseManager::RemindNextStep() {
  // Both stay null when there is nothing to point at, for instance while the hammer is striking,
  // and are passed to Remind like that.
  hh::Object* from = nullptr;
  hh::Object* to = nullptr;
  if (HousePartsCounter < kPartCount) {
    for (hh::Object* tray : {HouseParts1.get(), HouseParts2.get(), HouseParts3.get()}) {
      if (!tray || !tray->active_in_hierarchy()) continue;
      for (hh::Object* part : tray->children()) {
        auto* img = part->get_component<hh::Image>();
        // A placed part is deactivated by its controller, so an active one is still to be placed.
        if (part->name() != kPartName || !part->active_self() || !img) continue;
        std::vector<hh::Object*> places = FreePlaces(img->sprite);
        if (places.empty()) continue;
        from = part;
        to = places.front();
        break;
      }
      // Only the first visible tray is searched, even if it yields no part.
      break;
    }
  } else if (HouseNailsCounter < static_cast<int>(kNailCount)) {
    hh::Object* hammer = Hammer.get();
    auto* button = hammer ? hammer->get_component<hh::Button>() : nullptr;
    // The button is off from the moment a nail is hit until Finish turns it on again, so no hint
    // is given during a strike.
    if (button && button->interactable) {
      from = hammer;
      to = NailToStrike();
    }
  }
  hints_.Remind(this, Hand, from, to);
}

// Returns the matching places with alpha below 1, offered or not. SameSprite has already required
// a SpriteRenderer, so it is read without a check. HousePartsController uses the number of results
// to decide when a part is taken.
std::vector<hh::Object*> BuildHouseManager::FreePlaces(hh::SpriteRef part_sprite) const {
  std::vector<hh::Object*> out;
  if (hh::Object* house = House.get())
    for (hh::Object* place : house->children())
      if (SameSprite(place, part_sprite) && place->get_component<hh::SpriteRenderer>()->color.a < 1.0f)
        out.push_back(place);
  return out;
}

hh::Object* BuildHouseManager::NailToStrike() const {
  hh::Object* house = House.get();
  if (!house) return Nail.get();
  hh::Object* standing = nullptr;  // not driven in yet (the hammer phase may be opening this frame)
  // An enabled collider marks a nail that can be struck now. With children 13 and 14 already hit,
  // their colliders are off and child 15 is returned. If no collider is on, the first nail whose
  // driven picture (child 0) is still hidden is used.
  for (size_t i = kFirstNailChild; i < kFirstNailChild + kNailCount; ++i) {
    hh::Object* nail = house->child(i);
    if (!nail) continue;
    if (auto* box = nail->get_component<hh::BoxCollider>(); box && box->enabled()) return nail;
    hh::Object* driven = nail->child(0);
    if (!standing && driven && !driven->active_self()) standing = nail;
  }
  return standing ? standing : Nail.get();
}

// The hammer is held by its striking face: the finger points where it strikes.
hh::Vec3 BuildHouseManager::HoldTarget(hh::Object* o, hh::Vec3 finger) const {
  hh::Vec3 goal = DragAndDropManager::HoldTarget(o, finger);
  if (o->name() != kHammerName) return goal;
  // If the head sits 1 left of and 2 above the hammer's origin, the goal moves 1 right and 2 down,
  // which puts the head under the finger. Depth stays as the base class set it. HammerController
  // probes from this same child.
  if (hh::Object* head = o->child(0)) {
    hh::Vec3 off = head->transform().position() - o->transform().position();
    goal -= hh::Vec3(off.x, off.y, 0);
  }
  return goal;
}

bool BuildHouseManager::SameSprite(const hh::Object* place, hh::SpriteRef part_sprite) {
  // Sprites are compared by name, and a missing sprite matches nothing. A true result guarantees
  // that the place has a SpriteRenderer, which callers rely on.
  if (!place || !part_sprite) return false;
  auto* sr = place->get_component<hh::SpriteRenderer>();
  return sr && sr->sprite && sr->sprite->name == part_sprite->name;
}

void BuildHouseManager::OfferPlaces(hh::SpriteRef part_sprite) {
  hh::Object* house = House.get();
  if (!house || !part_sprite) return;
  for (hh::Object* place : house->children()) {
    if (!SameSprite(place, part_sprite)) continue;
    if (place->get_component<hh::SpriteRenderer>()->color.a >= 1.0f) continue;  // already holds its part
    hh::log::info("In for");
    // HousePartsController::OnHit tests for exactly this alpha, so offering a place with any other
    // value would make it refuse the part.
    Preview(place, {0, 0, 0, kSilhouetteAlpha});
  }
}

ToolControllerBase* BuildHouseManager::ControllerFor(hh::Object* o) const {
  if (o->name() == kPartName) return o->get_component<HousePartsController>();
  if (o->name() == kHammerName) return o->get_component<HammerController>();
  return nullptr;  // dragged all the same, with nothing to take it
}

float BuildHouseManager::PulseScaleOf(hh::Object* o) const { return o->name() == kHammerName ? kPulseScale : 0.0f; }

void BuildHouseManager::OnPress(hh::Object* sel) {
  if (sel->name() == kPartName) {
    StopHints(false);
    hh::log::info("here");
    // This also moves the part to the end of its tray's children, so RemindNextStep comes to it
    // last.
    sel->set_as_last_sibling();
    auto* img = sel->get_component<hh::Image>();
    // Only the thickness changes: an 8 by 0.5 sprite in a 4 by 0.75 box goes from 0.75 thick to
    // 0.25 and stays 4 wide.
    if (img && IsFlat(sel)) img->preserve_aspect = true;  // true to shape in the hand
    OfferPlaces(img ? img->sprite : nullptr);
    // The part in the hand matches the shadow it is looking for.
    float k = GrowToPlace(sel, img ? img->sprite : nullptr);
    engine_of(*this).tweens().scale(sel, {k, k, 1}, kGrowSeconds).ease(hh::Ease::OutBack);
  } else if (sel->name() == kHammerName) {
    StopHints(true);  // its pulse stopped with the press, where it was
  }
}

// Undoes what OnPress did to the look: the part's scale and a flat part's true shape, or the
// hammer's stopped pulse.
void BuildHouseManager::OnRelease(hh::Object* o) {
  if (o->name() == kPartName) {
    engine_of(*this).tweens().scale(o, {1, 1, 1}, kGlideBackSeconds).ease(hh::Ease::OutQuad);  // back to tray size
    if (auto* img = o->get_component<hh::Image>(); img && IsFlat(o)) img->preserve_aspect = false;
  } else if (o->name() == kHammerName) {
    PulseHammer(o);
  }
}

// The scale at which a part, as its tray shows it, is as wide as its first place on the frame.
float BuildHouseManager::GrowToPlace(const hh::Object* part, hh::SpriteRef sprite) const {
  const hh::Object* house = House.get();
  auto* rt = part->get_component<hh::RectTransform>();
  auto* img = part->get_component<hh::Image>();
  // 1 means no growth, the answer whenever something needed for measuring is missing.
  if (!house || !rt || !img || !sprite) return 1.0f;
  for (const hh::Object* place : house->children()) {
    if (!SameSprite(place, sprite)) continue;
    hh::Vec2 place_size =
        place->get_component<hh::SpriteRenderer>()->drawn_size() * hh::Vec2(place->transform().lossy_scale());
    hh::Vec2 rect = rt->rect_size();
    hh::Vec2 own = sprite->size_units();
    // What the image shows of the sprite inside its rect.
    hh::Vec2 shown = rect;
    if (img->preserve_aspect && own.x > 0 && own.y > 0) {
      // A sprite of 2 by 1 in a rect of 1 by 1 fits at min(0.5, 1) = 0.5 and shows as 1 by 0.5.
      // Under a tray of scale 1, a place 1.5 wide then gives a growth of 1.5.
      float fit = std::min(rect.x / own.x, rect.y / own.y);
      shown = own * fit;
    }
    const hh::Object* tray = part->parent();
    // The tray's scale is used, not the part's own, because the part's scale is what is being
    // worked out and may be in the middle of a tween.
    hh::Vec2 tray_scale = tray ? hh::Vec2(tray->transform().lossy_scale()) : hh::Vec2(1);
    float width = shown.x * tray_scale.x;
    // Avoids dividing by zero for an empty rect or a tray scaled to nothing.
    if (width <= 0) return 1.0f;
    // Keeps odd sizes in bounds: a place ten times as wide as the part gives 4, not 10.
    return std::clamp(place_size.x / width, 0.5f, 4.0f);
  }
  return 1.0f;
}

void BuildHouseManager::PulseHammer(hh::Object* hammer) { Pulse(hammer, kPulseScale); }

// A part (a piece) grown in the hand goes home at its size in the tray.
float BuildHouseManager::HomeScaleOf(hh::Object* o) const {
  return o->name() == kPartName ? 1.0f : DragAndDropManager::HomeScaleOf(o);
}

}  // namespace game
