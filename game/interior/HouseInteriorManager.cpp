#include "game/interior/HouseInteriorManager.h"

#include "engine/app/log.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/ui/ui.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/CompletionBar.h"
#include "game/shell/HousePhotos.h"
#include "game/shell/Pulse.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

int HouseInteriorManager::SelectedLockNo = 0;
int HouseInteriorManager::ItemsPlacingCounter = 0;

namespace {

constexpr float kIntroWait = 1.0f;
constexpr float kBounceSeconds = 0.2f;
constexpr float kBounceUp = 1.1f;
constexpr float kPutAwaySeconds = 0.35f;

void Click() { SoundManager::Effect(&SoundManager::buttonClick); }

void SetShown(const hh::Ref<hh::Object>& o, bool on) {
  if (hh::Object* p = o.get()) p->set_active(on);
}

bool ChoosesADesign(const hh::Button& b) {
  for (const hh::ClickBinding& c : b.on_click)
    if (c.op == "ChangeItem") return true;
  return false;
}

// The first design button under `o` (depth first, shown ones only) that a press would choose now.
hh::Object* FirstChoosable(hh::Object* o) {
  for (hh::Object* c : o->children()) {
    if (!c->active_self() || c->destroyed()) continue;
    if (auto* b = c->get_component<hh::Button>(); b && b->interactable && ChoosesADesign(*b)) return c;
    if (hh::Object* f = FirstChoosable(c)) return f;
  }
  return nullptr;
}

}  // namespace

void HouseInteriorManager::reflect(hh::Reflect<HouseInteriorManager>& r) {
  r.field("Canvas", &HouseInteriorManager::Canvas)
      .field("Canvas2", &HouseInteriorManager::Canvas2)
      .field("Done", &HouseInteriorManager::Done)
      .field("Hand", &HouseInteriorManager::Hand)
      .field("Home", &HouseInteriorManager::Home)
      .field("Reload", &HouseInteriorManager::Reload)
      .field("PuzzleButton", &HouseInteriorManager::PuzzleButton)
      .field("MaskImage", &HouseInteriorManager::MaskImage)
      .field("LoadingAd", &HouseInteriorManager::LoadingAd)
      .field("PS", &HouseInteriorManager::PS)
      .field("PS2", &HouseInteriorManager::PS2);
  reflect_flow(r);
  reflect_locks(r);
  r.op("ShowPanelforItemsChangning", &HouseInteriorManager::ShowPanelForItems)
      .op("ChangeItem", &HouseInteriorManager::ChangeItem)
      .op("UpButton", &HouseInteriorManager::UpButton)
      .op("DownButton", &HouseInteriorManager::DownButton)
      .op("InternalChangingDone", &HouseInteriorManager::InternalChangingDone)
      .op("tweenOnUpdateCallBack1", &HouseInteriorManager::tweenOnUpdateCallBack1)
      .op("ShowAdInt", &HouseInteriorManager::ShowAdInt);
  r.on_reset([] {
    SelectedLockNo = 0;
    ItemsPlacingCounter = 0;
  });
}

// ---- scene start and the intro ------------------------------------------------------------------

void HouseInteriorManager::start() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) {
    ads->HideBanner();
    ads->LoadInterstitial();
  }
  ItemsPlacingCounter = 0;
  BindLoadingOverlay();
  Pulse(Hand.get(), kHandPulseTo, kHandPulseLeg);
  engine_of(*this).scheduler().start(this, InitialAnimation());
  RestoreLocks();
  if (hh::Object* c = Canvas.get())
    for (hh::Object* panel : c->children()) ShowPagingButtons(panel);
}

hh::Sequence HouseInteriorManager::InitialAnimation() {
  co_await hh::wait(kIntroWait);
  ScaleCanvas2Children(kBounceUp);
  co_await hh::wait(kBounceSeconds);
  ScaleCanvas2Children(1.0f);
  co_await hh::wait(kBounceSeconds);
  ScaleCanvas2Children(kBounceUp);
  co_await hh::wait(kBounceSeconds);
  ScaleCanvas2Children(1.0f);
}

void HouseInteriorManager::ScaleCanvas2Children(float k) {
  hh::Object* c2 = Canvas2.get();
  if (!c2) return;
  for (hh::Object* c : c2->children())
    engine_of(*this).tweens().scale(c, hh::Vec3(k), kBounceSeconds).ease(hh::Ease::Linear);
}

void HouseInteriorManager::update() {
  HandleBackKey("SelectionScene", true);
  RemindNextStep();
  OfferOnLockedTap();
}

namespace {

// The object a button passes with its operation `op`, or null.
hh::Object* PassedBy(const hh::Object* o, const char* op) {
  auto* b = o ? o->get_component<hh::Button>() : nullptr;
  if (!b) return nullptr;
  for (const hh::ClickBinding& c : b->on_click)
    if (c.op == op && c.has_object) return c.object.get();
  return nullptr;
}

// The piece the panel's designs furnish.
hh::Object* PieceOf(hh::Object* panel) {
  hh::Object* design = panel ? FirstChoosable(panel) : nullptr;
  return PassedBy(design, "ChangeItem");
}

bool Furnished(const hh::Object* piece) {
  auto* img = piece ? piece->get_component<hh::Image>() : nullptr;
  return img && img->color.a == 1.0f;
}

}  // namespace

// A child who stops for a while is shown the next thing to press again, with the same hand the panels
// use: a design for the open panel's piece while it has none, else the button of a piece that has
// none yet, and Done once it is there.
void HouseInteriorManager::RemindNextStep() {
  hh::Input& in = engine_of(*this).input();
  hh::Object* hand = Hand.get();
  if (!hand) return;
  if (in.pointer_pressed() || in.pointer_held() || completing_) {
    idle_ = 0;
    if (reminding_) SetShown(Hand, false);  // the touch has taken over; a panel shows it again
    reminding_ = false;
    return;
  }
  idle_ += engine_of(*this).delta_time();
  if (idle_ < kIdleHintSeconds || hand->active_self()) return;
  hh::Object* target = nullptr;
  hh::Object* open = nullptr;
  if (hh::Object* c = Canvas.get())
    for (size_t i = 0; i < kDesignPanels && !open; ++i)
      if (hh::Object* p = c->child(i); p && p->active_self()) open = p;
  if (open && !Furnished(PieceOf(open))) target = FirstChoosable(open);
  if (!target && ItemsPlacingCounter >= kPiecesForDone) {
    hh::Object* done = Done.get();
    auto* b = done ? done->get_component<hh::Button>() : nullptr;
    if (b && b->interactable && !engine_of(*this).tweens().any_on(done)) target = done;
  }
  if (!target)
    if (hh::Object* c2 = Canvas2.get())
      for (hh::Object* c : c2->children())
        if (hh::Object* panel = PassedBy(c, "ShowPanelforItemsChangning"); panel && c->active_self())
          if (hh::Object* piece = PieceOf(panel); piece && !Furnished(piece)) {
            target = c;
            break;
          }
  if (!target) return;
  hand->transform().set_position(target->transform().position());
  SetShown(Hand, true);
  reminding_ = true;
}

// ---- panels -------------------------------------------------------------------------------------

void HouseInteriorManager::HideAllPanels() {
  hh::Object* c = Canvas.get();
  if (!c) return;
  // A scene with fewer panels closes those it has.
  for (size_t i = 0; i < kDesignPanels; ++i)
    if (hh::Object* p = c->child(i)) p->set_active(false);
}

void HouseInteriorManager::ShowPanelForItems(hh::Object* Panel) {
  // Once Done is pressed the room is finished: a panel opened now would stay over the reveal.
  if (completing_) return;
  Click();
  HideAllPanels();
  if (Panel) Panel->set_active(true);
  SetShown(Hand, true);
  PointHandAt(Panel);
}

void HouseInteriorManager::PointHandAt(hh::Object* panel) {
  hh::Object* hand = Hand.get();
  hh::Object* design = panel ? FirstChoosable(panel) : nullptr;
  if (!hand || !design) return;
  hand->transform().set_position(design->transform().position());
}

void HouseInteriorManager::ShowPagingButtons(hh::Object* panel) {
  hh::Object* first = panel ? panel->child(0) : nullptr;
  if (!first || !panel->child(1)) return;  // not a paged panel
  const bool on_first = first->active_self();
  for (hh::Object* c : panel->children()) {
    auto* call = c->get_component<ManagerButton>();
    if (!call) continue;
    if (call->Operation == "UpButton") c->set_active(!on_first);
    if (call->Operation == "DownButton") c->set_active(on_first);
  }
}

void HouseInteriorManager::UpButton() {
  SwitchPage(true);
  if (hh::Object* sel = engine_of(*this).events().selected()) ShowPagingButtons(sel->parent());
}

void HouseInteriorManager::DownButton() {
  SwitchPage(false);
  if (hh::Object* sel = engine_of(*this).events().selected()) ShowPagingButtons(sel->parent());
}

// ---- a design onto a piece ----------------------------------------------------------------------

void HouseInteriorManager::ChangeItem(hh::Object* Item) {
  hh::Image* piece = Item ? Item->get_component<hh::Image>() : nullptr;
  hh::Object* design = engine_of(*this).events().selected();
  hh::Image* picture = design ? design->get_component<hh::Image>() : nullptr;
  if (!piece || !picture || !picture->sprite) {
    std::string line = "interior: no design put on ";
    if (Item) {
      line += '\'';
      line += Item->path();
      line += '\'';
    } else {
      line += "a missing piece";
    }
    line += !piece ? " (it has no image)" : " (the chosen button shows no design)";
    hh::log::warning(line);
    return;
  }
  SoundManager::Effect(&SoundManager::CongratsSound);
  bool first = piece->color.a != 1.0f;
  if (first) ++ItemsPlacingCounter;
  piece->color = {1, 1, 1, 1};
  piece->sprite = picture->sprite;
  if (hh::ParticleSystem* ps = PS.get()) {
    ps->transform().set_position(Item->transform().position());
    ps->play();
  }
  UIAnimator::PlayOn(design, 0);
  // Only the choice that makes it four brings Done in: a new design on a piece already furnished
  // leaves the counter at four, and later first designs raise it past four.
  if (first && ItemsPlacingCounter == kPiecesForDone) UIAnimator::PlayOn(Done.get(), 0);
  SetShown(Hand, false);
}

// ---- the finish ---------------------------------------------------------------------------------

void HouseInteriorManager::InternalChangingDone() {
  // Done stays pressable until the reveal; a second press while the bar fills must not start a
  // second bar and a second interstitial.
  if (completing_) return;
  completing_ = true;
  SoundManager::Effect(&SoundManager::CompletionSound);
  SetShown(Hand, false);
  HideAllPanels();
  // The furnished room as the child leaves it, kept beside the houses: without the panels, the
  // piece buttons, the top layer (Done, the end buttons, the hand, the stars) or the bar.
  HousePhotos::Take(engine_of(*this), HousePhotos::Kind::Room,
                    {Canvas.get(), Canvas2.get(), HousePhotos::CanvasOf(Done.get()), LoadingAd.get()});
  PutAwayPanelButtons();
  CompletionBar::Start(*this, LoadingAd.get(), "tweenOnUpdateCallBack1");
}

// The room is finished: its panel buttons shrink away rather than stay, breathing, with nothing
// left for them to open.
void HouseInteriorManager::PutAwayPanelButtons() {
  hh::Object* c2 = Canvas2.get();
  if (!c2) return;
  for (hh::Object* c : c2->children()) {
    if (auto* b = c->get_component<hh::Button>()) b->set_interactable(false);
    engine_of(*this).tweens().cancel_all(c);  // an intro bounce still running
    engine_of(*this).tweens().scale(c, hh::Vec3(0), kPutAwaySeconds).ease(hh::Ease::InBack);
  }
}

void HouseInteriorManager::tweenOnUpdateCallBack1(float newValue) { CompletionBar::Size(LoadingAd.get(), newValue); }

void HouseInteriorManager::ShowAdInt() {
  if (revealed_) return;
  revealed_ = true;
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->ShowInterstitial();
  SetShown(LoadingAd, false);
  if (hh::Object* done = Done.get()) {
    UIAnimator::PlayOn(done, 1);
    if (auto* b = done->get_component<hh::Button>()) b->set_interactable(false);
  }
  if (hh::ParticleSystem* ps = PS2.get()) ps->play();
  for (hh::Object* o : {Home.get(), Reload.get(), PuzzleButton.get()}) UIAnimator::PlayOn(o, 0);
  Pulse(PuzzleButton.get(), kPuzzlePulseTo);
  SetShown(MaskImage, true);
}

}  // namespace game
