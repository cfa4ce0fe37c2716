/*
 * Leads the child through the steps of the house exterior: walls, roof, cutting, windows, doors,
 * designs and fence. step_ holds the current step; Advance moves it on by the table in Steps(),
 * while EndCuttingStep and DoneFencing set it after the last cut and the completion bar. The tools
 * report through the counters in Progress() and call Done in, and the button's one listener is
 * swapped as the steps change. start() must clear the progress before anything counts, then
 * schedules the zoom and the first panel. Hints are kept per step in HintOf(), so a press can stop
 * the one that belongs to it.
 */
#include "game/exterior/HouseExteriorManager.h"

#include <functional>

#include <charconv>

#include "engine/app/log.h"
#include "engine/audio/audio.h"
#include "engine/loop/engine.h"
#include "engine/physics/physics.h"
#include "engine/time/tween.h"
#include "engine/ui/ui.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/exterior/ExteriorTools.h"
#include "game/shell/DragHandles.h"
#include "game/shell/HousePhotos.h"
#include "game/shell/Pulse.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

namespace {

constexpr float kZoomSeconds = 1.0f;
constexpr float kPagePulse = 0.9f, kPagePulseSeconds = 0.5f;
constexpr float kHandPulse = 0.8f, kHandPulseSeconds = 0.2f;
constexpr float kHeadPulse = 0.38f, kHeadPulseSeconds = 0.05f;
constexpr float kRoundCutSeconds = 3.0f;
constexpr float kMachinePulse = 1.1f;

const hh::Color kDark{0, 0, 0, kPreviewAlpha};
const hh::Color kDesignDark{0, 0, 0, kDesignPreviewAlpha};

// The names WindowPlacingController matches against the openings. Pressing any of them stops the
// hints of all three placing steps.
bool IsWindowIcon(const std::string& n) {
  return n == "0" || n == "1" || n == "2" || n == "2Door" || n == "DoorDesign";
}

}  // namespace

void HouseExteriorManager::reflect(hh::Reflect<HouseExteriorManager>& r) {
  // The quoted names are registered separately from the members and can differ from them, as
  // "WindowSelectionPannel" does. Renaming a member must leave its string alone.
  r.field("HouseWall", &HouseExteriorManager::HouseWall)
      .field("DoneButton", &HouseExteriorManager::DoneButton)
      .field("WallUpButton", &HouseExteriorManager::WallUpButton)
      .field("WallDownButton", &HouseExteriorManager::WallDownButton)
      .field("WallsSelectionPanel", &HouseExteriorManager::WallsSelectionPanel)
      .field("RoofSelectionPanel", &HouseExteriorManager::RoofSelectionPanel)
      .field("RoofUpButton", &HouseExteriorManager::RoofUpButton)
      .field("RoofDownButton", &HouseExteriorManager::RoofDownButton)
      .field("HouseRoof", &HouseExteriorManager::HouseRoof)
      .field("HouseRoofBackLayer", &HouseExteriorManager::HouseRoofBackLayer)
      .field("CuttingMachine", &HouseExteriorManager::CuttingMachine)
      .field("Door", &HouseExteriorManager::Door)
      .field("Window1", &HouseExteriorManager::Window1)
      .field("Window2", &HouseExteriorManager::Window2)
      .field("Window3", &HouseExteriorManager::Window3)
      .field("Circle", &HouseExteriorManager::Circle)
      .field("Window1New", &HouseExteriorManager::Window1New)
      .field("Window2New", &HouseExteriorManager::Window2New)
      .field("Window3New", &HouseExteriorManager::Window3New)
      .field("CircleNew", &HouseExteriorManager::CircleNew)
      .field("DoorNew", &HouseExteriorManager::DoorNew)
      .field("Hand", &HouseExteriorManager::Hand)
      .field("Hand2", &HouseExteriorManager::Hand2)
      .field("CuttingMachine2", &HouseExteriorManager::CuttingMachine2)
      .field("WindowSelectionPannel", &HouseExteriorManager::WindowSelectionPanel)
      .field("SmallWindowSelectionPanel", &HouseExteriorManager::SmallWindowSelectionPanel)
      .field("DoorsSelectionPanel", &HouseExteriorManager::DoorsSelectionPanel)
      .field("DoorDesignPanel", &HouseExteriorManager::DoorDesignPanel)
      .field("DoorDesignParent", &HouseExteriorManager::DoorDesignParent)
      .field("BG", &HouseExteriorManager::BG)
      .field("House", &HouseExteriorManager::House)
      .field("Fence", &HouseExteriorManager::Fence)
      .field("FenceIcon", &HouseExteriorManager::FenceIcon)
      .field("Home", &HouseExteriorManager::Home)
      .field("Next", &HouseExteriorManager::Next)
      .field("Reload", &HouseExteriorManager::Reload)
      .field("MakePictureButton", &HouseExteriorManager::MakePictureButton)
      .field("LoadingAd", &HouseExteriorManager::LoadingAd)
      .field("FilledCircle", &HouseExteriorManager::FilledCircle)
      .field("HouseBackLayer", &HouseExteriorManager::HouseBackLayer)
      .field("WallsCuttingColors", &HouseExteriorManager::WallsCuttingColors)
      .field("StarPs", &HouseExteriorManager::StarPs)
      .field("PS2", &HouseExteriorManager::PS2)
      .field("PS3", &HouseExteriorManager::PS3);
  reflect_flow(r);
  reflect_locks(r);
  // Ops are found by their string. "BlendFrames", "BuiltFrameGone", "MoveItems", "ShowPanel" and
  // "StopAnimation" are passed as text to the tweens or the scheduler below, so both places must
  // change together.
  r.op("BlendFrames", &HouseExteriorManager::BlendFrames).op("BuiltFrameGone", &HouseExteriorManager::BuiltFrameGone);
  r.op("MoveItems", &HouseExteriorManager::MoveItems)
      .op("ShowPanel", &HouseExteriorManager::ShowPanel)
      .op("WallsChangingDone", &HouseExteriorManager::WallsChangingDone)
      .op("RoofChangingDone", &HouseExteriorManager::RoofChangingDone)
      .op("UpButton", &HouseExteriorManager::UpButton)
      .op("DownButton", &HouseExteriorManager::DownButton)
      .op("ShowSelectedWindow", &HouseExteriorManager::ShowSelectedWindow)
      .op("DoneWindowChanging", &HouseExteriorManager::DoneWindowChanging)
      .op("DoneDoorsChanging", &HouseExteriorManager::DoneDoorsChanging)
      .op("DoneDesignChanging", &HouseExteriorManager::DoneDesignChanging)
      .op("StopAnimation1", &HouseExteriorManager::StopAnimation1)
      .op("StopAnimation", &HouseExteriorManager::StopAnimation)
      .op("DoneFencing", &HouseExteriorManager::DoneFencing);
}

// The progress is looked up through the engine, not held in this component. CutPath::Begin can
// reach it without a manager for the same reason.
ExteriorProgress& HouseExteriorManager::Progress() const { return Progress(engine_of(*this)); }

int& HouseExteriorManager::LockNumber(hh::Component& self) { return Progress(engine_of(self)).SelectedLockNo; }

// ---- small helpers ---------------------------------------------------------------------------------

void HouseExteriorManager::SetColour(hh::Object* o, hh::Color c) {
  if (o)
    if (auto* sr = o->get_component<hh::SpriteRenderer>()) sr->color = c;
}

void HouseExteriorManager::Show(hh::Object* o, bool on) {
  if (o) o->set_active(on);
}

void HouseExteriorManager::SetCollider(hh::Object* o, bool on) {
  if (o)
    if (auto* box = o->get_component<hh::BoxCollider>()) box->set_enabled(on);
}

// Reads the design's number from the tag of the icon's first child. The whole tag must be a number
// from 0 to kDesignOverlays - 1: "2" gives 2, while "2a", "-1" and a missing child give -1.
int HouseExteriorManager::DesignIndex(const hh::Object* icon) {
  const hh::Object* c = icon ? icon->child(0) : nullptr;
  if (!c) return -1;
  const std::string& t = c->tag();
  int v = -1;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || end != t.data() + t.size() || v < 0 || v >= kDesignOverlays) return -1;
  return v;
}

// Turns a sprite's name into an index into a list of the given size. With five entries "4" gives
// 4, but "5", "4b" and a null sprite give -1 and a warning, and the callers then change nothing.
int HouseExteriorManager::IndexFromSpriteName(hh::SpriteRef s, size_t size, const char* what) {
  const std::string name = s ? s->name : std::string();
  int v = -1;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
  if (name.empty() || ec != std::errc() || end != name.data() + name.size() || v < 0 ||
      static_cast<size_t>(v) >= size) {
    hh::log::warning(std::string("exterior: sprite '") + name + "' names no entry of " + what + " (" +
                     std::to_string(size) + " entries); left as it is");
    return -1;
  }
  return v;
}

void HouseExteriorManager::DoneIn() {
  hh::Object* done = DoneButton.get();
  if (!done) return;
  // DoneOut makes the button deaf to taps, so it has to be woken each time it comes back.
  if (auto* b = done->get_component<hh::Button>()) b->set_interactable(true);
  UIAnimator::PlayOn(done, 0);
}

void HouseExteriorManager::DoneOut() {
  hh::Object* done = DoneButton.get();
  if (!done) return;
  // A second quick tap while it leaves would run the next step's Done as well.
  if (auto* b = done->get_component<hh::Button>()) b->set_interactable(false);
  UIAnimator::PlayOn(done, 1);
}

void HouseExteriorManager::SetDoneListener(void (HouseExteriorManager::*op)()) {
  auto* b = DoneButton ? DoneButton->get_component<hh::Button>() : nullptr;
  if (!b) return;
  // The former listener goes first, otherwise one tap would run two steps. Listeners added by
  // others are not touched.
  if (doneListener_) b->remove_listener(doneListener_);
  hh::Ref<HouseExteriorManager> self(this);
  doneListener_ = b->add_listener([self, op] {
    if (HouseExteriorManager* m = self.get()) (m->*op)();
  });
}

// The roof's two paging buttons are not among these; their pulses start in StartRoofStep.
void HouseExteriorManager::StartPulses() {
  pulses_.push_back(Pulse(Hand2.get(), kHandPulse, kHandPulseSeconds));
  pulses_.push_back(Pulse(WallUpButton.get(), kPagePulse, kPagePulseSeconds));
  pulses_.push_back(Pulse(WallDownButton.get(), kPagePulse, kPagePulseSeconds));
  pulses_.push_back(Pulse(CuttingMachine2.get(), kHeadPulse, kHeadPulseSeconds, hh::Ease::Spring));
}

void HouseExteriorManager::StopPulse(hh::Object* o) {
  // This ends every tween on the object, not just the pulse. OnPress cancels the machine's pulse
  // by its handle instead, because the icon may still be moving in.
  if (o) engine_of(*this).tweens().cancel_all(o);  // its scale stays where the pulse left it
}

// ---- scene start and the two zooms ------------------------------------------------------------------

void HouseExteriorManager::start() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) {
    // The interstitial is loaded as the scene starts, well before FenceController::ShowAdInt asks
    // for it at the end.
    ads->HideBanner();
    ads->LoadInterstitial();
  }
  // The progress lives with the engine, so counts from an earlier round could still be there. With
  // WallsCounter left at 1, the first swatch would make it 2 and Done would not come in.
  Progress() = {};
  BindLoadingOverlay();
  StartPulses();
  RestoreLocks();
  ShowPagingButtons();
  SetDoneListener(&HouseExteriorManager::WallsChangingDone);
  if (hh::Object* done = DoneButton.get())
    if (auto* b = done->get_component<hh::Button>()) b->set_interactable(false);  // out of view
  auto& sched = engine_of(*this).scheduler();
  // The zoom starts after one second and lasts one, so the panel opens at two seconds, just as the
  // house comes to rest.
  sched.invoke(this, "MoveItems", 1.0f);
  sched.invoke(this, "ShowPanel", 2.0f);
}

// Zooms in by running all tweens for the same kZoomSeconds, so house and background arrive
// together. DoneFencing is the way back out.
void HouseExteriorManager::MoveItems() {
  auto& tw = engine_of(*this).tweens();
  hh::Object* house = House.get();
  hh::Object* bg = BG.get();
  hh::Object* front = bg ? bg->child(0) : nullptr;
  if (house) tw.scale(house, {1, 1, 1}, kZoomSeconds).ease(hh::Ease::Linear);
  if (bg) tw.scale(bg, {2, 2, 2}, kZoomSeconds).ease(hh::Ease::Linear);
  if (front) tw.move(front, {0, -1.5f, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (bg) tw.move(bg, {-0.75f, 0.96f, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (house) tw.move(house, {0, 0, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  // The frame the child built gives way to this scene's own frame, base and bush as it zooms in.
  if (house && house->find_child("BuiltFrame"))
    tw.value(&object(), 0, 1, kZoomSeconds)
        .ease(hh::Ease::Linear)
        .on_update("BlendFrames")
        .on_complete("BuiltFrameGone");
}

// Cross-fades the two frames with v going from 0 to 1: at 0.25 the built parts have alpha 0.75 and
// the scene's own parts 0.25. Parts that are missing are skipped.
void HouseExteriorManager::BlendFrames(float v) {
  hh::Object* house = House.get();
  if (!house) return;
  if (hh::Object* built = house->find_child("BuiltFrame"))
    for (hh::Object* part : built->children())
      if (auto* sr = part->get_component<hh::SpriteRenderer>()) sr->color.a = 1 - v;
  for (const char* own : {"Frame", "Base", "Bush"})
    if (hh::Object* o = house->find_child(own))
      if (auto* sr = o->get_component<hh::SpriteRenderer>()) sr->color.a = v;
}

void HouseExteriorManager::BuiltFrameGone() {
  // Sets the end values itself, so the scene's own parts are fully opaque whatever value the last
  // update brought.
  BlendFrames(1);
  if (hh::Object* house = House.get())
    if (hh::Object* built = house->find_child("BuiltFrame")) built->set_active(false);
}

void HouseExteriorManager::DoneFencing() {
  // The photo has to come before the tweens, which shrink the house to half its size.
  KeepPhoto();
  auto& tw = engine_of(*this).tweens();
  hh::Object* house = House.get();
  hh::Object* bg = BG.get();
  hh::Object* front = bg ? bg->child(0) : nullptr;
  if (house) tw.scale(house, hh::Vec3(0.5f), kZoomSeconds).ease(hh::Ease::Linear);
  if (bg) tw.scale(bg, {1, 1, 1}, kZoomSeconds).ease(hh::Ease::Linear);
  if (front) tw.move(front, {0, 0, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (bg) tw.move(bg, {0, 0, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  if (house) tw.move(house, {0, 0.65f, 0}, kZoomSeconds).ease(hh::Ease::Linear);
  // Completion has no case in RemindNextStep, so no new target is given to the hand from here on.
  step_ = Step::Completion;
}

// The finished house as the child sees it as the zoom begins, without the screen's buttons, panels
// and hand (all on the UI canvas), the bar, or the stars of the moment.
void HouseExteriorManager::KeepPhoto() {
  std::vector<const hh::Object*> left_out{HousePhotos::CanvasOf(Home.get()), LoadingAd.get()};
  // The particle systems may be unset, so each is tested before its object joins the list.
  for (const auto& ps : {StarPs, PS2, PS3})
    if (ps) left_out.push_back(&ps->object());
  HousePhotos::Take(engine_of(*this), HousePhotos::Kind::House, left_out);
}

// ---- hints -----------------------------------------------------------------------------------------

hh::Sequence HouseExteriorManager::HandAnimation(hh::Ref<hh::Object> InitialPosition, hh::Ref<hh::Object> FinalPos) {
  return HintHand::Round(Hand, InitialPosition, FinalPos);
}

hh::SequenceHandle HouseExteriorManager::StartHint(hh::Ref<hh::Object> from, hh::Ref<hh::Object> to) {
  return hand_.Start(this, Hand, HandAnimation(from, to));
}

void HouseExteriorManager::StopHint(hh::SequenceHandle& h) { hand_.Stop(h); }

void HouseExteriorManager::StartHeadHint() {
  hh::Object* head = CuttingMachine2.get();
  hh::Object* w = SelectedWindow.get();
  // Only a path cut in progress has a side; each side ends on the corner of the next edge line.
  if (!head || !head->active_in_hierarchy() || !w || w->child_count() < 4 || !Drag1::Min || !Drag1::Max) return;
  // The corner ahead is the child after the current side, wrapping at the end: LineCounter 0
  // points to child 1, and 3 points to child 0.
  hh::Object* corner = w->child(static_cast<size_t>((Progress().LineCounter + 1) % 4));
  headHint_ = StartHint(CuttingMachine2, hh::Ref<hh::Object>(corner));
}

// Brings the machine icon back after a cut, since both kinds of cut hide it when they begin.
void HouseExteriorManager::MachineBack() {
  hh::Object* icon = CuttingMachine.get();
  if (!icon) return;
  icon->set_active(true);
  UIAnimator::PlayOn(icon, 0);
  // Pulses while outlines remain to be cut, and not twice: OnPress empties machinePulse_, so a
  // full handle means the pulse is still running.
  if (!machinePulse_ && Progress().MachineCounter < kCutsToMake) machinePulse_ = Pulse(icon, kMachinePulse);
}

void HouseExteriorManager::StopHeadHint() {
  if (headHint_) StopHint(headHint_);
}

void HouseExteriorManager::StopPlacingHints() {
  // All three are checked because a hint from an earlier placing step may still be held when a
  // later icon is pressed.
  for (Step s : {Step::Windows, Step::Doors, Step::Designs})
    if (HintOf(s)) StopHint(HintOf(s));
}

// ---- the steps ---------------------------------------------------------------------------------------

// Every change of step that ShowPanel or a Done makes, in the order of the steps. The cutting step
// ends with its last cut (EndCuttingStep), the fence with the completion bar (DoneFencing).
const std::vector<HouseExteriorManager::StepChange>& HouseExteriorManager::Steps() {
  using M = HouseExteriorManager;
  // The rows hold pointers to members, not objects, so one table serves any manager and Advance
  // looks the references up at the moment of the change. An empty next_done leaves the present
  // listener in place.
  static const std::vector<StepChange> steps = {
      {.from = Step::Opening,
       .by_done = false,
       .stop_pulses = {},
       .hide = {},
       .show = {&M::WallsSelectionPanel},
       .also = nullptr,
       .next_done = nullptr,
       .hint_from = &M::WallsSelectionPanel,
       .hint_to = &M::HouseWall},
      {.from = Step::Walls,
       .by_done = true,
       .stop_pulses = {&M::WallUpButton, &M::WallDownButton},
       .hide = {&M::WallsSelectionPanel},
       .show = {&M::RoofSelectionPanel},
       .also = &M::StartRoofStep,
       .next_done = &M::RoofChangingDone,
       .hint_from = &M::WallsSelectionPanel,
       .hint_to = &M::HouseRoof},
      {.from = Step::Roof,
       .by_done = true,
       .stop_pulses = {&M::RoofUpButton, &M::RoofDownButton},
       .hide = {&M::RoofSelectionPanel},
       .show = {&M::Circle, &M::Door, &M::Window1, &M::Window2, &M::Window3},
       .also = &M::StartCuttingStep,
       .next_done = nullptr,
       .hint_from = &M::CuttingMachine,
       .hint_to = &M::Window3},
      {.from = Step::Windows,
       .by_done = true,
       .stop_pulses = {},
       .hide = {&M::WindowSelectionPanel, &M::SmallWindowSelectionPanel},
       .show = {&M::DoorsSelectionPanel},
       .also = nullptr,
       .next_done = &M::DoneDoorsChanging,
       .hint_from = &M::DoorsSelectionPanel,
       .hint_to = &M::Door},
      {.from = Step::Doors,
       .by_done = true,
       .stop_pulses = {},
       .hide = {&M::DoorsSelectionPanel},
       .show = {&M::DoorDesignPanel},
       .also = nullptr,
       .next_done = &M::DoneDesignChanging,
       .hint_from = &M::DoorsSelectionPanel,
       .hint_to = &M::DoorDesignParent},
      {.from = Step::Designs,
       .by_done = true,
       .stop_pulses = {},
       .hide = {&M::DoorDesignPanel},
       .show = {&M::FenceIcon},
       .also = nullptr,
       .next_done = nullptr,
       .hint_from = &M::FenceIcon,
       .hint_to = &M::Fence},
  };
  return steps;
}

void HouseExteriorManager::Advance(Step from) {
  // A late or repeated call is dropped here. RoofChangingDone is still the button's listener
  // during cutting, for example, but step_ is no longer Roof and nothing happens.
  if (step_ != from) return;
  const StepChange* change = nullptr;
  for (const StepChange& c : Steps())
    if (c.from == from) change = &c;
  if (!change) return;
  // The next step is the following enum value, so the order of Step must stay the order of play.
  const Step next = static_cast<Step>(static_cast<int>(from) + 1);
  step_ = next;
  if (change->by_done) {
    SoundManager::Effect(&SoundManager::buttonClick);
    if (hh::ParticleSystem* ps = PS2.get()) ps->play();
  }
  for (Field f : change->stop_pulses) StopPulse((this->*f).get());
  for (Field f : change->hide) Show((this->*f).get(), false);
  for (Field f : change->show) Show((this->*f).get(), true);
  if (change->by_done) DoneOut();
  if (change->next_done) SetDoneListener(change->next_done);
  // Runs after the panels have changed and before the hint, so the hint starts on a step that is
  // set up.
  if (change->also) (this->*(change->also))();
  // The hint is stored under the step being entered, not the one left. The opening's hint is kept
  // under Walls, where pressing a wall swatch finds and stops it.
  HintOf(next) = StartHint(this->*(change->hint_from), this->*(change->hint_to));
}

void HouseExteriorManager::ShowPanel() { Advance(Step::Opening); }
void HouseExteriorManager::WallsChangingDone() { Advance(Step::Walls); }
void HouseExteriorManager::RoofChangingDone() { Advance(Step::Roof); }
void HouseExteriorManager::DoneWindowChanging() { Advance(Step::Windows); }
void HouseExteriorManager::DoneDoorsChanging() { Advance(Step::Doors); }
void HouseExteriorManager::DoneDesignChanging() { Advance(Step::Designs); }

// ---- the pointer -----------------------------------------------------------------------------------

void HouseExteriorManager::update() {
  HandleBackKey("SelectionScene", true);
  PointerStep();
  RemindNextStep();
  OfferOnLockedTap();
}

namespace {

// An object without a Button counts as usable as long as it is shown; one with a Button must also
// be interactable.
bool Usable(const hh::Object* o) {
  if (!o || !o->active_in_hierarchy()) return false;
  auto* b = o->get_component<hh::Button>();
  return !b || b->interactable;
}

// The first object under o, depth first, that is shown and can be taken (tag "SelectAble") and that
// `fits` accepts.
hh::Object* FirstSelectable(hh::Object* o, const std::function<bool(hh::Object*)>& fits) {
  if (!o || !o->active_in_hierarchy()) return nullptr;
  for (hh::Object* c : o->children()) {
    if (!c->active_self()) continue;
    if (c->tag() == kSelectableTag && fits(c)) return c;
    if (hh::Object* f = FirstSelectable(c, fits)) return f;
  }
  return nullptr;
}

}  // namespace

// A child who stops for a while is shown the step again by the hand: a swatch or icon onto its
// place, the machine onto an outline still to cut, the head along its side, and Done once what the
// step needs is there.
void HouseExteriorManager::RemindNextStep() {
  hh::Object* from = nullptr;
  hh::Object* to = nullptr;
  hh::Object* done = DoneButton.get();
  // Done counts as in once its tweens have ended, so the hand does not point at a button that is
  // still moving.
  const bool done_in = Usable(done) && !engine_of(*this).tweens().any_on(done);
  auto any = [](hh::Object*) { return true; };
  switch (step_) {
    case Step::Walls:
    case Step::Roof: {
      const bool walls = step_ == Step::Walls;
      if (Progress().WallsCounter >= 1 && done_in) {
        // The same object as start and goal marks a tap rather than a drag.
        from = to = done;
      } else {
        from = FirstSelectable((walls ? WallsSelectionPanel : RoofSelectionPanel).get(), any);
        to = (walls ? HouseWall : HouseRoof).get();
      }
      break;
    }
    case Step::Cutting: {
      hh::Object* head = CuttingMachine2.get();
      hh::Object* w = SelectedWindow.get();
      // While the head is shown the icon is away. In a round cut the Drag1 ends are empty, so
      // neither start nor goal is set and the hand has nothing to show.
      if (head && head->active_in_hierarchy()) {
        if (w && w->child_count() >= 4 && Drag1::Min && Drag1::Max) {
          from = head;
          to = w->child(static_cast<size_t>((Progress().LineCounter + 1) % 4));
        }
      } else if (Usable(CuttingMachine.get())) {
        from = CuttingMachine.get();
        // The tool switches off an outline's collider when its cut starts, so the first one still
        // enabled is the next to cut. The order starts with Window3, the goal of the step's first
        // hint.
        for (hh::Object* o : {Window3.get(), Window1.get(), Door.get(), Window2.get(), Circle.get()})
          if (auto* box = o ? o->get_component<hh::BoxCollider>() : nullptr;
              box && box->enabled() && o->active_self()) {
            to = o;
            break;
          }
      }
      break;
    }
    case Step::Windows: {
      hh::Object* styles = SmallWindowSelectionPanel.get();
      // Done comes first, then a style onto the opening of the same name, and if no styles are
      // open, the first kind of window to tap.
      if (Progress().WindowsPlaced > 0 && done_in) {
        from = to = done;
      } else if (styles && styles->active_in_hierarchy()) {
        from = FirstSelectable(styles, any);
        if (from)
          for (hh::Object* o : {CircleNew.get(), Window1New.get(), Window3New.get()})
            if (o && o->name() == from->name()) to = o;
      } else if (hh::Object* kinds = WindowSelectionPanel.get(); kinds && kinds->active_in_hierarchy()) {
        from = to = kinds->child(0);
      }
      break;
    }
    case Step::Doors:
    case Step::Designs: {
      const bool doors = step_ == Step::Doors;
      hh::Object* icon = FirstSelectable((doors ? DoorsSelectionPanel : DoorDesignPanel).get(), any);
      // The step's own counter is asked as well as the button, so Done is pointed out once this
      // step has a piece in place.
      if (done_in && (doors ? Progress().DoorsPlaced > 0 : Progress().DesignsCounter > 0)) {
        from = to = done;
      } else {
        from = icon;
        to = (doors ? DoorNew : DoorDesignParent).get();
      }
      break;
    }
    case Step::Fence:
      from = Usable(FenceIcon.get()) ? FenceIcon.get() : nullptr;
      to = Fence.get();
      break;
    default: break;
  }
  // Called in every frame, also with both objects null, as in the opening and completion steps.
  hand_.Remind(this, Hand, from, to);
}

// Prepares the scene for what has just been taken: the matching hint stops and the target is shown
// as a dark preview. Names not listed here need no preparation.
void HouseExteriorManager::OnPress(hh::Object* o) {
  const std::string& n = o->name();
  if (n == "Wall" || n == "Roof") {
    StopHint(HintOf(n == "Wall" ? Step::Walls : Step::Roof));
    o->set_as_last_sibling();
    if (n == "Wall") {
      Preview(HouseWall.get(), kDark);
    } else {
      Preview(HouseRoof.get(), kDark);
      // The back layer is previewed along with the roof because both change with the same swatch.
      Preview(HouseRoofBackLayer.get(), kDark, false);
    }
  } else if (n == "CuttingMachine") {
    if (machinePulse_) {
      // Only the pulse: the icon may still be on its way in.
      engine_of(*this).tweens().cancel(machinePulse_);
      machinePulse_ = {};
      // The cancelled pulse leaves the icon at some size in between, so its normal scale is put
      // back.
      o->transform().set_local_scale({1, 1, 1});
    }
    if (HintOf(Step::Cutting)) StopHint(HintOf(Step::Cutting));
    // The roof's hint has stopped the walls' already: only the round of either is left to stop.
    for (Step s : {Step::Walls, Step::Roof})
      if (HintOf(s)) hand_.StopRound(HintOf(s));
    // Hidden here directly, as StopRound and StopHint run only for hints that are held.
    Show(Hand.get(), false);
  } else if (IsWindowIcon(n)) {
    StopPlacingHints();
    o->set_as_last_sibling();
    if (n == "DoorDesign") {
      hh::Object* target = DoorDesignParent.get();
      // The door takes designs while one is held; OnRelease switches the collider off again.
      SetCollider(target, true);
      int i = DesignIndex(o);
      if (target && i >= 0 && i <= 3) SetColour(target->child(static_cast<size_t>(i)), kDesignDark);
    }
  } else if (n == "fence") {
    Preview(Fence.get(), kDesignDark, false);
    if (HintOf(Step::Fence)) StopHint(HintOf(Step::Fence));
  }
}

// The cutting head is not pulled to the finger here: it keeps its own place, with y held between
// the first two edge lines. With those at -1 and 2, a head at 2.5 is held at 2. Everything else
// follows the base class.
hh::Vec3 HouseExteriorManager::HoldTarget(hh::Object* o, hh::Vec3 finger) const {
  if (o->name() != "CuttingMachine2") return DragAndDropManager::HoldTarget(o, finger);
  hh::Vec3 c = o->transform().position();
  hh::Object* w = SelectedWindow.get();
  hh::Object* a = w ? w->child(0) : nullptr;
  hh::Object* b = w ? w->child(1) : nullptr;
  // With no window chosen there are no edges to hold to, so the head stays where it is, at the
  // drag depth.
  if (!a || !b) return {c.x, c.y, kDragDepth};
  float lo = a->transform().position().y, hi = b->transform().position().y;
  float y = c.y < lo ? lo : (c.y > hi ? hi : c.y);
  return {c.x, y, kDragDepth};
}

void HouseExteriorManager::OnRelease(hh::Object* o) {
  if (o->name() != "DoorDesign") return;
  hh::Object* target = DoorDesignParent.get();
  SetCollider(target, false);
  int i = DesignIndex(o);
  if (target && i >= 0)
    SetColour(target->child(static_cast<size_t>(i)), {1, 1, 1, Progress().DesignsCounter != 0 ? 1.0f : 0.0f});
}

hh::Color HouseExteriorManager::WithdrawnColour(hh::Object* o) const {
  const std::string& n = o->name();
  // A target that already took a swatch in this step goes back to full white; one that has none
  // goes back to invisible. The count restarts for the roof, so a painted wall does not make an
  // empty roof appear.
  if (n == "Wall" || n == "Roof") return {1, 1, 1, Progress().WallsCounter >= 1 ? 1.0f : 0.0f};
  if (n == "fence") return {1, 1, 1, 0};
  return {0, 0, 0, 0};
}

// ---- walls and roof --------------------------------------------------------------------------------

void HouseExteriorManager::ColourOutlines() {
  auto* wall = HouseWall ? HouseWall->get_component<hh::SpriteRenderer>() : nullptr;
  int n = IndexFromSpriteName(wall ? wall->sprite : nullptr, WallsCuttingColors.size(), "WallsCuttingColors");
  if (n < 0) return;
  hh::Color c = WallsCuttingColors[static_cast<size_t>(n)];
  for (hh::Object* o : {Circle.get(), Door.get(), Window1.get(), Window2.get(), Window3.get()}) SetColour(o, c);
}

void HouseExteriorManager::StartRoofStep() {
  // RoofController waits for the count to reach 1. If the walls' count stayed, Done would not come
  // in for the roof.
  Progress().WallsCounter = 0;
  Pulse(RoofUpButton.get(), kPagePulse, kPagePulseSeconds);
  Pulse(RoofDownButton.get(), kPagePulse, kPagePulseSeconds);
  // Done once the wall is final and before the next change of step shows the outlines.
  ColourOutlines();
}

void HouseExteriorManager::ShowPagingButtons() {
  const struct {
    hh::Object *panel, *up, *down;
  } sets[] = {{WallsSelectionPanel.get(), WallUpButton.get(), WallDownButton.get()},
              {RoofSelectionPanel.get(), RoofUpButton.get(), RoofDownButton.get()}};
  for (const auto& p : sets) {
    hh::Object* first = p.panel ? p.panel->child(0) : nullptr;
    // The first child of the panel is its first page: when it is active, Down is offered,
    // otherwise Up. A missing panel or page counts as the first page.
    const bool on_first = !first || first->active_self();
    Show(p.up, !on_first);
    Show(p.down, on_first);
  }
}

void HouseExteriorManager::UpButton() {
  // The page must switch first, since the buttons are chosen from the page that is active
  // afterwards.
  SwitchPage(true);
  ShowPagingButtons();
}

void HouseExteriorManager::DownButton() {
  SwitchPage(false);
  ShowPagingButtons();
}

// ---- cutting ---------------------------------------------------------------------------------------

void HouseExteriorManager::StartCuttingSound() {
  SoundManager* s = SoundManager::instance.get();
  hh::AudioSource* src = s ? s->effectSource.get() : nullptr;
  if (!src) return;
  src->clip = s->CuttingMachineSound;
  src->play();
  // The buzz loops until StopCuttingSound, because a path cut lasts as long as the child takes.
  src->set_loop(true);
  cutting_sound_ = true;
}

void HouseExteriorManager::StopCuttingSound() {
  SoundManager* s = SoundManager::instance.get();
  hh::AudioSource* src = s ? s->effectSource.get() : nullptr;
  if (src) {
    src->stop();
    // Looping is switched off too, so the next clip played on this source is not repeated.
    src->set_loop(false);
  }
  cutting_sound_ = false;
}

// The run's sound manager outlives the scene: a cut left half done must not buzz on in the next one.
void HouseExteriorManager::on_disable() {
  if (cutting_sound_) StopCuttingSound();
}

void HouseExteriorManager::StopAnimation1() {
  // The round cut ends by the clock: StopAnimation runs after three seconds without asking the
  // Animator. A change to the length of the motion needs a change to kRoundCutSeconds.
  engine_of(*this).scheduler().invoke(this, "StopAnimation", kRoundCutSeconds);
}

void HouseExteriorManager::StartCuttingStep() { UIAnimator::PlayOn(CuttingMachine.get(), 0); }

// Ends the round cut, as CutPath::EndCut ends a path cut: the sound stops, then either the whole
// step ends or the machine returns for the next outline.
void HouseExteriorManager::StopAnimation() {
  StopCuttingSound();
  if (Progress().MachineCounter == kCutsToMake) {
    EndCuttingStep(false);
  } else {
    MachineBack();
    // With cuts still to make, the circle stays in view and takes its filled sprite. After the
    // last cut EndCuttingStep hides it, so this is not needed there.
    if (hh::Object* c = Circle.get())
      if (auto* sr = c->get_component<hh::SpriteRenderer>(); sr && FilledCircle) sr->sprite = FilledCircle;
  }
  SelectedReference.reset();
  // Fetched and tested here, after EndCuttingStep(false) may have destroyed the head.
  hh::Object* head = CuttingMachine2.get();
  if (!head) return;
  head->set_active(false);
  if (auto* anim = head->get_component<hh::Animator>()) anim->set_enabled(false);
  if (auto* trail = head->get_component<hh::TrailRenderer>()) trail->clear();
  head->transform().set_local_euler({0, 0, 0});
  if (hh::ParticleSystem* stars = StarPs.get()) {
    if (hh::Object* c = Circle.get()) stars->transform().set_position(c->transform().position());
    stars->play();
  }
  if (hh::Object* c0 = head->child(0)) c0->set_active(false);
}

void HouseExteriorManager::EndCuttingStep(bool after_path) {
  // Cutting has no row in Steps(), so the step is set by hand. DoneWindowChanging depends on it,
  // as Advance refuses any other step.
  step_ = Step::Windows;
  hh::Object* icon = CuttingMachine.get();
  hh::Object* head = CuttingMachine2.get();
  if (after_path) SoundManager::Effect(&SoundManager::CongratsSound);
  if (hh::Object* hand = Hand2.get()) {
    // The second hand points at the panel of window kinds until ShowSelectedWindow hides it on the
    // first choice.
    if (hh::Object* p = WindowSelectionPanel.get()) hand->transform().set_position(p->transform().position());
    hand->set_active(true);
  }
  if (!after_path) {
    if (icon) engine_of(*this).destroy(icon);
    if (head) engine_of(*this).destroy(head);
  }
  if (after_path && icon)
    if (auto* b = icon->get_component<hh::Button>()) b->set_interactable(false);
  if (hh::Object* blade = icon ? icon->child(0) : nullptr)
    if (auto* anim = blade->get_component<hh::Animator>()) anim->set_enabled(false);
  if (after_path)
    if (hh::Object* w = Window3.get()) w->transform().set_local_scale({1, 1, 1});
  Show(WindowSelectionPanel.get(), true);
  // The cut outlines give way to the openings that take the windows and the door. Both sets are
  // switched in the same call, so the house is not left without either.
  for (hh::Object* o : {Circle.get(), Window1.get(), Window2.get(), Window3.get(), Door.get()}) Show(o, false);
  for (hh::Object* o : {DoorNew.get(), Window1New.get(), Window2New.get(), Window3New.get(), CircleNew.get()})
    Show(o, true);
  SelectedReference.reset();
  // After a path cut the call comes from CutPath on the head itself, so head and icon are
  // destroyed once all other work is done.
  if (after_path) {
    if (icon) engine_of(*this).destroy(icon);
    if (head) engine_of(*this).destroy(head);
  }
}

// ---- windows, doors, designs -------------------------------------------------------------------------

void HouseExteriorManager::ShowSelectedWindow(int WindowNo) {
  // Opens the styles for one kind of window. All groups are closed before one is opened, so
  // changing from group 0 to group 1 does not leave both in view.
  SoundManager::Effect(&SoundManager::buttonClick);
  hh::Object* panel = SmallWindowSelectionPanel.get();
  if (!panel) return;
  for (hh::Object* group : panel->children()) {
    group->set_active(false);
    // Brings back the first three styles of each group, since WindowPlacingController hides an
    // icon once it is placed.
    for (size_t i = 0; i < 3; ++i)
      if (hh::Object* style = group->child(i)) style->set_active(true);
  }
  panel->set_active(true);
  // A number outside the panel's groups leaves the panel open with no group in it and logs a
  // warning.
  if (WindowNo < 0 || static_cast<size_t>(WindowNo) >= panel->child_count()) {
    hh::log::warning("exterior: there is no window group " + std::to_string(WindowNo) + " to show");
  } else {
    panel->child(static_cast<size_t>(WindowNo))->set_active(true);
  }
  // The first choice alone starts the dragging hint and sends the second hand away; later choices
  // just switch groups.
  if (!WindowsClicked) {
    HintOf(Step::Windows) = StartHint(SmallWindowSelectionPanel, Window1);
    Show(Hand2.get(), false);
    WindowsClicked = true;
  }
}

}  // namespace game
