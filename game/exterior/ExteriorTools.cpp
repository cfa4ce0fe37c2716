/*
 * Takes the drops of dragged things on the house and leads the cutting head round a window or door
 * outline. Each OnHit gets the dragged object and the ray hit, changes the target's look, notes
 * the result on the manager and clears SelectedReference once the drop is accepted. A path cut
 * goes from StartPathCut to CutPath::Begin; from then on the head's Drag1 move events run
 * AfterMove, which passes sides 0, 1 and 2 to EndSide and side 3 to EndCut. These steps share
 * Drag1::Min and Drag1::Max, SelectedWindow, LineCounter and MaxScale, so all of them must be set
 * before the head is dragged.
 */
#include "game/exterior/ExteriorTools.h"

#include "engine/app/log.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "engine/time/scheduler.h"
#include "engine/ui/ui.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/CompletionBar.h"
#include "game/shell/DragHandles.h"
#include "game/shell/Pulse.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

namespace {

constexpr float kLineWidth = 0.2f;  // x scale of a finished edge line
constexpr float kFollowUpPulse = 1.1f;

hh::SpriteRenderer* Renderer(hh::Object* o) { return o ? o->get_component<hh::SpriteRenderer>() : nullptr; }
// A null object, or one without an Image, gives a null sprite. IndexFromSpriteName treats that as
// an empty name and answers -1.
hh::SpriteRef ImageSprite(hh::Object* o) {
  auto* img = o ? o->get_component<hh::Image>() : nullptr;
  return img ? img->sprite : nullptr;
}
// Without a place the particles play wherever they were last put; without particles nothing
// happens.
void PlayAt(hh::ParticleSystem* ps, hh::Object* where) {
  if (!ps) return;
  if (where) ps->transform().set_position(where->transform().position());
  ps->play();
}

// A swatch taken by the wall or the roof: the picture goes on, the swatch goes home, stars.
void TakeSwatch(HouseExteriorManager& m, hh::Object* swatch, const hh::RaycastHit& h) {
  SoundManager::Effect(&SoundManager::CongratsSound);
  h.collider->set_enabled(false);
  hh::Object* target = h.object.get();
  if (auto* sr = Renderer(target)) {
    sr->sprite = ImageSprite(swatch);
    // White at full alpha shows the sprite in its own colours. OnPress handed the same target to
    // Preview with a black tint, which must not stay on the finished wall or roof.
    sr->color = {1, 1, 1, 1};
  }
  swatch->transform().set_position(m.initialPos);
  m.SelectedReference.reset();
  // One counter serves both steps. StartRoofStep sets it back to 0 in between, so each step counts
  // its own swatches from 1.
  ++m.Progress().WallsCounter;
  PlayAt(m.StarPs.get(), target);
}

}  // namespace

// ---- walls and roof ------------------------------------------------------------------------------

void WallController::reflect(hh::Reflect<WallController>& r) { reflect_tool(r); }

// Done is called in by the first swatch, when the counter goes from 0 to 1. A second swatch makes
// it 2 and changes the picture without playing the button in again.
void WallController::OnHit(hh::Object* dragged, const hh::RaycastHit& h) {
  HouseExteriorManager& m = *Manager;
  TakeSwatch(m, dragged, h);
  if (m.Progress().WallsCounter == 1) m.DoneIn();
}

void RoofController::reflect(hh::Reflect<RoofController>& r) { reflect_tool(r); }

void RoofController::OnHit(hh::Object* dragged, const hh::RaycastHit& h) {
  HouseExteriorManager& m = *Manager;
  hh::SpriteRef roof = ImageSprite(dragged);
  TakeSwatch(m, dragged, h);
  hh::Object* back = m.HouseRoofBackLayer.get();
  if (auto* sr = Renderer(back)) {
    sr->color = {1, 1, 1, 1};
    // The back layer is matched by the name of the roof sprite: a roof named "3" takes
    // HouseBackLayer[3]. A name that is no valid index gives -1 and the back layer keeps its
    // sprite.
    int i = HouseExteriorManager::IndexFromSpriteName(roof, m.HouseBackLayer.size(), "HouseBackLayer");
    if (i >= 0) sr->sprite = m.HouseBackLayer[static_cast<size_t>(i)];
  }
  // The back layer is switched on together with the first roof. Its colour and sprite are set
  // above, so it appears already matching.
  if (m.Progress().WallsCounter == 1) {
    m.DoneIn();
    if (back) back->set_active(true);
  }
}

// ---- the cutting machine -------------------------------------------------------------------------

void CuttingMachineController::reflect(hh::Reflect<CuttingMachineController>& r) { reflect_tool(r); }

// The tag of the collider that was hit decides which window or door is cut, or that the cut is the
// round one. The dragged object's name is checked later, so the hit is counted and the sound
// started before either kind of cut begins.
void CuttingMachineController::OnHit(hh::Object* dragged, const hh::RaycastHit& h) {
  HouseExteriorManager& m = *Manager;
  hh::Object* outline = h.object.get();
  const std::string& tag = h.collider->object().tag();
  hh::Ref<hh::Object> window;
  bool round = false;
  // The strings must equal the scene's tags letter for letter, "Wibdow2" included. Tag and field
  // numbers do not run together: "Window1" picks Window2, and "Window" picks Window1.
  if (tag == "Wibdow2") window = m.Window3;
  else if (tag == "Window1") window = m.Window2;
  else if (tag == "Window") window = m.Window1;
  else if (tag == "2Door") window = m.Door;
  else if (tag == "1Circle") round = true;
  else return;  // not an outline: nothing is cut
  // A known tag whose reference is empty ends here, before the collider is switched off and the
  // cut is counted.
  if (!round && !window) return;
  h.collider->set_enabled(false);
  // Counted when a cut starts, not when it ends. The end of the last cut, in EndCut or
  // StopAnimation, therefore finds the counter already equal to kCutsToMake.
  ++m.Progress().MachineCounter;
  m.StartCuttingSound();
  if (dragged->name() == "CuttingMachine") {
    if (round) {
      StartRoundCut(m, dragged);
    } else {
      m.SelectedWindow = window;
      StartPathCut(m, dragged, outline);
    }
  }
  m.SelectedReference.reset();
}

// The round cut needs no finger: the head's Animator is switched on and StopAnimation1 schedules
// the end. No CutPath step takes part.
void CuttingMachineController::StartRoundCut(HouseExteriorManager& m, hh::Object* icon) {
  UIAnimator::PlayOn(icon, 1);
  hh::Object* head = m.CuttingMachine2.get();
  if (head) {
    if (auto* anim = head->get_component<hh::Animator>()) anim->set_enabled(true);
    if (auto* trail = head->get_component<hh::TrailRenderer>()) trail->set_enabled(true);
  }
  // The path handle has no side to follow while the head goes round by itself.
  Drag1::Min.reset();
  Drag1::Max.reset();
  icon->set_active(false);
  if (head) {
    head->set_active(true);
    if (hh::Object* c0 = head->child(0)) c0->set_active(true);
  }
  m.StopAnimation1();
}

// Sets up side 0 of a path cut. The window's children are its edge lines, and the position of
// child n + 1 is where side n ends; side 3 ends at child 0.
void CuttingMachineController::StartPathCut(HouseExteriorManager& m, hh::Object* icon, hh::Object* outline) {
  UIAnimator::PlayOn(icon, 1);
  icon->set_active(false);
  hh::Object* head = m.CuttingMachine2.get();
  hh::Object* w = m.SelectedWindow.get();
  hh::Object* first = outline->child(0);
  if (!head || !w || !first || !w->child(1)) return;
  head->set_active(true);
  head->transform().set_position(first->transform().position());
  // One end of the span is the corner ahead, the other is the head itself, so the span shrinks to
  // nothing as the side is cut. AfterMove reads the end of a side from that.
  Drag1::Min = w->child(1);
  Drag1::Max = head;
  // The line's full length has to be read before the line is collapsed to zero below. EndSide
  // gives it back when the side is done.
  m.Progress().MaxScale = w->child(0)->transform().local_scale().y;
  hh::log::info(std::to_string(m.Progress().MaxScale));
  if (auto* trail = head->get_component<hh::TrailRenderer>()) trail->set_enabled(true);
  first->transform().set_local_scale({0, 0, 0});
  first->set_active(true);
  if (hh::Object* c0 = head->child(0)) c0->set_active(true);
  // Begin takes over the position set above and changes its z, so it must follow the placing of
  // the head.
  CutPath::Begin(head, outline);
  // The hint comes last because StartHeadHint gives up unless the head is active and both Drag1
  // ends are set.
  m.StartHeadHint();
}

// ---- the path of a rectangular cut ---------------------------------------------------------------

void CutPath::reflect(hh::Reflect<CutPath>&) {}

void CutPath::start() {
  if (hh::Object* o = engine_of(*this).find_with_tag(kManagerTag)) Manager = o->get_component<HouseExteriorManager>();
  if (auto* d = get_component<Drag1>()) {
    // The handlers hold a Ref and test it on each call instead of keeping a bare this, so an event
    // that finds the component gone does nothing.
    hh::Ref<CutPath> self(this);
    d->ActionMoveEvent.add([self] {
      if (CutPath* c = self.get()) c->AfterMove();
    });
    // The child has found the head: the hand that showed the way goes; it comes back if the finger
    // is lifted before the cut is done.
    d->ActionDownEvent.add([self] {
      if (CutPath* c = self.get())
        if (HouseExteriorManager* m = c->Manager.get()) m->StopHeadHint();
    });
    // StartHeadHint checks for itself that a path cut is in progress, so lifting the finger at
    // another time starts no hint.
    d->ActionUpEvent.add([self] {
      if (CutPath* c = self.get())
        if (HouseExteriorManager* m = c->Manager.get()) m->StartHeadHint();
    });
  }
}

void CutPath::Begin(hh::Object* head, hh::Object* outline) {
  auto* d = head->get_component<Drag1>();
  if (!d || !outline) return;
  d->Axis = 1;
  // Each flag marks one side as ended: calledonce side 0, pathCompleted side 1, pathCompleted1
  // side 2. They are cleared together so that every side of the new cut can end once.
  d->calledonce = d->pathCompleted = d->pathCompleted1 = false;
  hh::Vec3 p = head->transform().position();
  head->transform().set_position({p.x, p.y, -1.0f});
  head->transform().set_local_euler({0, 0, 0});
  HouseExteriorManager::Progress(engine_of(*head)).LineCounter = 0;
}

// Runs on each move of the head and ends the current side when the head stands on its corner. The
// comparisons are exact: a head at 1.99 with the corner at 2.0 has not arrived.
void CutPath::AfterMove() {
  HouseExteriorManager* m = Manager.get();
  auto* d = get_component<Drag1>();
  hh::Object* w = m ? m->SelectedWindow.get() : nullptr;
  hh::Object* lo = Drag1::Min.get();
  hh::Object* hi = Drag1::Max.get();
  // Only a path cut has sides: a grab of the head during the round cut, or after the last path was
  // finished, follows nothing and ends nothing.
  if (!d || !w || !lo || !hi || w->child_count() < 4) return;
  const hh::Vec3 head = transform().position();
  // Read once, and the tests below form one else-if chain, so a single move ends at most one side
  // even though EndSide raises LineCounter.
  const int side = m->Progress().LineCounter;
  if (side == 0 && !d->calledonce && w->child(1)->transform().position().y == head.y) EndSide(0);
  else if (side == 1 && !d->pathCompleted && hi->transform().position().x == lo->transform().position().x) EndSide(1);
  else if (side == 2 && !d->pathCompleted1 && hi->transform().position().y == lo->transform().position().y) EndSide(2);
  else if (side == 3 && !d->CuttingDone && hi->transform().position().x == lo->transform().position().x) EndCut();
}

// The side just ended is drawn as its solid line at its full length; the next side's line starts
// collapsed at its corner, and the head turns a quarter to run along it.
void CutPath::EndSide(int side) {
  // Relies on AfterMove having checked the manager, the Drag1, the window and its four children.
  // Side is 0, 1 or 2 here, so side + 1 is still a valid child.
  HouseExteriorManager* m = Manager.get();
  auto* d = get_component<Drag1>();
  hh::Object* w = m->SelectedWindow.get();
  hh::Object* done = w->child(static_cast<size_t>(side));
  hh::Object* next = w->child(static_cast<size_t>(side + 1));
  if (auto* trail = get_component<hh::TrailRenderer>()) trail->clear();
  // The angle is set outright rather than added to: -90 after side 0, -180 after side 1, -270
  // after side 2.
  transform().set_local_euler({0, 0, -90.0f * static_cast<float>(side + 1)});
  // MaxScale still belongs to the finished side here and is replaced on the next line. With edges
  // of 1.5 and 0.8, this side is drawn 1.5 long, then 0.8 is kept for the next one before its line
  // is collapsed.
  done->transform().set_local_scale({kLineWidth, m->Progress().MaxScale, 0});
  m->Progress().MaxScale = next->transform().local_scale().y;
  next->transform().set_local_scale({0, 0, 0});
  next->set_active(true);
  m->Progress().LineCounter = side + 1;
  switch (side) {
    case 0:
      Drag1::Min = &object();
      Drag1::Max = w->child(2);
      d->calledonce = true;
      break;
    case 1:
      Drag1::Min = &object();
      Drag1::Max = w->child(3);
      d->pathCompleted = true;
      break;
    // This is side 2. The head now becomes the Max end, as it was on side 0, and the corner of
    // child 0 closes the outline.
    default:
      Drag1::Max = &object();
      Drag1::Min = w->child(0);
      d->pathCompleted1 = true;
      break;
  }
  d->Axis = (side + 1) % 2 == 0 ? 1 : 0;  // sides 0 and 2 run along y, 1 and 3 along x
}

void CutPath::EndCut() {
  HouseExteriorManager* m = Manager.get();
  auto* d = get_component<Drag1>();
  hh::Object* w = m->SelectedWindow.get();
  w->child(3)->transform().set_local_scale({kLineWidth, m->Progress().MaxScale, 0});
  object().set_active(false);
  if (auto* trail = get_component<hh::TrailRenderer>()) {
    trail->clear();
    trail->set_enabled(false);
  }
  m->Progress().LineCounter = 0;
  // Keeps AfterMove from ending the same cut a second time.
  d->CuttingDone = true;
  m->MachineBack();
  transform().set_local_euler({0, 0, 0});
  PlayAt(m->StarPs.get(), w);
  d->calledonce = d->pathCompleted = d->pathCompleted1 = false;
  engine_of(*this).scheduler().invoke(d, "MakeBoolfalse", 1.0f);
  if (hh::Object* c0 = object().child(0)) c0->set_active(false);
  m->StopCuttingSound();
  // The ends of this cut's last side name nothing to follow any more.
  Drag1::Min.reset();
  Drag1::Max.reset();
  // Stays last: EndCuttingStep(true) destroys the head, which is the object this component sits
  // on.
  if (m->Progress().MachineCounter == kCutsToMake) m->EndCuttingStep(true);
}

// ---- windows, doors, designs ---------------------------------------------------------------------

void WindowPlacingController::reflect(hh::Reflect<WindowPlacingController>& r) { reflect_tool(r); }

// A piece fits an opening of the same name, so any other opening the ray meets is ignored. Door
// designs all share the name "DoorDesign" and are told apart by the tag of the icon's first child.
void WindowPlacingController::OnHit(hh::Object* dragged, const hh::RaycastHit& h) {
  hh::log::info("RayHit");
  hh::Object* target = h.object.get();
  if (target->name() != dragged->name()) return;
  HouseExteriorManager& m = *Manager;
  SoundManager::Effect(&SoundManager::CongratsSound);
  hh::log::info("Here");
  hh::SpriteRef picture = ImageSprite(dragged);
  auto* sr = Renderer(target);
  if (sr) sr->sprite = picture;
  dragged->transform().set_position(m.initialPos);
  if (hh::ParticleSystem* ps = m.PS2.get()) ps->transform().set_position(target->transform().position());
  if (sr) sr->color = {1, 1, 1, 1};
  if (hh::ParticleSystem* ps = m.PS2.get()) ps->play();
  const std::string& n = dragged->name();
  // Style "1" dresses a pair: both Window1New and Window2New take the picture, whichever was hit.
  if (n == "1") {
    for (hh::Object* pane : {m.Window1New.get(), m.Window2New.get()})
      if (auto* p = Renderer(pane)) {
        p->sprite = picture;
        p->color = {1, 1, 1, 1};
      }
  }
  // Done once, with the first piece placed. Doing it again would put the windows' listener back
  // over the one Advance sets for doors and designs.
  if (!m.DoneForWindowsCalled) {
    m.DoneIn();
    m.SetDoneListener(&HouseExteriorManager::DoneWindowChanging);
    m.DoneForWindowsCalled = true;
  }
  if (target->name() == "DoorDesign") {
    ++m.Progress().DesignsCounter;
    // All overlays are made transparent before the chosen one is shown, so a new design replaces
    // the former one.
    for (hh::Object* overlay : target->children())
      if (auto* o = Renderer(overlay)) o->color = {1, 1, 1, 0};
    int i = HouseExteriorManager::DesignIndex(dragged);
    if (auto* own = Renderer(i >= 0 ? target->child(static_cast<size_t>(i)) : nullptr)) own->color = {1, 1, 1, 1};
    else hh::log::warning("exterior: the door design '" + dragged->path() + "' names no overlay of the door");
  }
  // Needed on every placement: Advance sends Done out at each change of step, and the first door
  // or design must bring it back.
  m.DoneIn();
  if (n == "0" || n == "1" || n == "2") ++m.Progress().WindowsPlaced;
  if (n == "2Door") ++m.Progress().DoorsPlaced;
  // Placed window icons leave the panel until ShowSelectedWindow switches them on again. Doors and
  // designs stay, so the child can try another.
  if (n == "0" || n == "1" || n == "2") dragged->set_active(false);
  m.SelectedReference.reset();
}

// ---- the fence and the end of the activity -------------------------------------------------------

void FenceController::reflect(hh::Reflect<FenceController>& r) {
  reflect_tool(r);
  r.op("tweenOnUpdateCallBack", &FenceController::tweenOnUpdateCallBack).op("ShowAdInt", &FenceController::ShowAdInt);
}

void FenceController::OnHit(hh::Object* dragged, const hh::RaycastHit& h) {
  hh::Object* fence = h.object.get();
  if (fence->name() != dragged->name()) return;
  HouseExteriorManager& m = *Manager;
  if (auto* sr = Renderer(fence)) sr->color = {1, 1, 1, 1};
  h.collider->set_enabled(false);
  if (hh::Object* icon = m.FenceIcon.get()) {
    if (auto* b = icon->get_component<hh::Button>()) b->set_interactable(false);
    // The icon is made transparent rather than inactive, and its button no longer reacts, so it
    // cannot be taken again through the button.
    if (auto* img = icon->get_component<hh::Image>()) img->color = {1, 1, 1, 0};
  }
  m.SelectedReference.reset();
  // The bar reaches its two callbacks by name, so these strings must match the ops registered in
  // reflect.
  CompletionBar::Start(*this, m.LoadingAd.get(), "tweenOnUpdateCallBack", "ShowAdInt");
  SoundManager::Effect(&SoundManager::CompletionSound);
}

void FenceController::tweenOnUpdateCallBack(float newValue) {
  if (HouseExteriorManager* m = Manager.get()) CompletionBar::Size(m->LoadingAd.get(), newValue);
}

// The ad does not depend on the manager and is asked for first. The rest hides the bar, plays the
// buttons in and hands over to DoneFencing, which takes the photo and zooms out.
void FenceController::ShowAdInt() {
  if (MobAdsNetwork* ads = MobAdsNetwork::instance.get()) ads->ShowInterstitial();
  HouseExteriorManager* m = Manager.get();
  if (!m) return;
  if (hh::Object* bar = m->LoadingAd.get()) bar->set_active(false);
  if (hh::ParticleSystem* ps = m->PS3.get()) ps->play();
  for (hh::Object* b : {m->Home.get(), m->Next.get(), m->Reload.get(), m->MakePictureButton.get()})
    UIAnimator::PlayOn(b, 0);
  m->DoneFencing();
  Pulse(m->MakePictureButton.get(), kFollowUpPulse);
}

}  // namespace game
