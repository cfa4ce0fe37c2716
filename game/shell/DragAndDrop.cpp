/*
 * Turns pointer input into the drag of one object at a time. PointerStep runs a press, a hold or a
 * release; SelectedReference carries the object between them, and clearing it in mid-drag ends the
 * drag without a glide home. Tool controllers probe from their own updates while StartWorking is
 * on, which Press and Release switch. The previews last for one drag, while running glides are
 * remembered so that a new press can finish them.
 */
#include "game/shell/DragAndDrop.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/time/scheduler.h"
#include "engine/ui/ui.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

void StopOwnMotion(hh::Object* o) {
  if (!o) return;
  o->engine().tweens().cancel_all(o);
  if (auto* anim = o->get_component<UIAnimator>()) o->engine().scheduler().stop_all(anim);
}

// ---- the controllers' probe ------------------------------------------------------------------------

void ToolControllerBase::ProbeFor(DragAndDropManager* m) {
  if (!StartWorking || !m) return;
  hh::Object* dragged = m->SelectedReference.get();
  if (!dragged || !Holds(dragged)) return;
  Probing(dragged);
  hh::Camera* cam = engine().main_camera();
  std::optional<hh::Vec3> at = ProbePoint(dragged);
  // Returning here leaves hit as the last cast set it.
  if (!cam || !at) return;
  hh::Vec3 s = cam->world_to_screen(*at);
  hit = engine().physics().raycast_screen({s.x, s.y}, CurrentlySelectedLayer);
  if (hit && hit->object.get() && hit->collider.get()) OnHit(dragged, *hit);
}

// ---- the manager's press, hold and release ---------------------------------------------------------

void DragAndDropManager::PointerStep() {
  hh::Input& in = engine().input();
  if (in.pointer_pressed()) {
    hh::Object* sel = engine().events().selected();
    if (sel && sel->tag() == kSelectableTag) Press(sel);
  } else if (in.pointer_held()) {
    Hold();
  } else if (in.pointer_released()) {
    Release();
  }
}

ToolControllerBase* DragAndDropManager::ControllerFor(hh::Object* o) const {
  return o ? o->get_component<ToolControllerBase>() : nullptr;
}

// Remembers whether the collider was asked for, so that Release disables only those and just
// recolours the other targets.
void DragAndDropManager::Preview(hh::Object* target, hh::Color colour, bool collider) {
  if (!target) return;
  if (auto* sr = target->get_component<hh::SpriteRenderer>()) sr->color = colour;
  if (collider)
    if (auto* box = target->get_component<hh::BoxCollider>()) box->set_enabled(true);
  previews_.push_back({target->ref(), collider});
}

void DragAndDropManager::Press(hh::Object* sel) {
  // Must come before the selection, initialPos and the previews are overwritten, since Release
  // still needs the old ones.
  if (SelectedReference) Release();  // the pointer went up unseen (the window lost focus)
  // Must precede both the reading of initialPos and StopOwnMotion: a glide cut off halfway would
  // make that halfway point the object's new home.
  FinishGlide(sel);
  if (ClickOnPress()) SoundManager::Effect(&SoundManager::buttonClick);
  previews_.clear();  // those of an accepted drop stay as the acceptance left them
  SelectedReference = sel;
  initialPos = sel->transform().position();
  StopOwnMotion(sel);
  if (ToolControllerBase* c = ControllerFor(sel)) c->StartWorking = true;
  OnPress(sel);
}

hh::Vec3 DragAndDropManager::HoldTarget(hh::Object*, hh::Vec3 finger) const { return {finger.x, finger.y, kDragDepth}; }

void DragAndDropManager::Hold() {
  hh::Object* o = SelectedReference.get();
  hh::Camera* cam = engine().main_camera();
  if (!o || !cam) return;
  hh::Vec3 finger = cam->screen_to_world(engine().input().pointer_position());
  // A frame of 0.02 s closes 0.2 of the gap; from 0.1 s on the share stays 1, so a slow frame
  // cannot overshoot the finger.
  float k = std::clamp(engine().delta_time() * kFollowRate, 0.0f, 1.0f);
  hh::Vec3 at = o->transform().position();
  o->transform().set_position(at + (HoldTarget(o, finger) - at) * k);
}

void DragAndDropManager::Release() {
  hh::Object* o = SelectedReference.get();
  if (!o) return;
  if (ToolControllerBase* c = ControllerFor(o)) c->StartWorking = false;
  // SelectedReference is still set while the scene's hook runs; it is cleared at the end.
  OnRelease(o);
  hh::Color withdrawn = WithdrawnColour(o);
  for (const Shown& p : previews_) {
    hh::Object* t = p.target.get();
    if (!t) continue;
    if (auto* sr = t->get_component<hh::SpriteRenderer>()) sr->color = withdrawn;
    if (p.collider)
      if (auto* box = t->get_component<hh::BoxCollider>()) box->set_enabled(false);
  }
  previews_.clear();
  FinishGlide(o);
  hh::Vec3 to = InView(o, initialPos, PulseScaleOf(o));
  hh::TweenId id = engine().tweens().move(o, to, kGlideBackSeconds).ease(hh::Ease::OutQuad);
  // Keeps the adjusted target, not initialPos, so a press during the glide puts the object where
  // it was really heading.
  gliding_.push_back({o->ref(), to, id});
  SelectedReference.reset();
}

// Also drops the entries of other objects whose glide has ended or which are gone, so the list
// doesn't grow.
void DragAndDropManager::FinishGlide(hh::Object* o) {
  auto& tw = engine().tweens();
  for (size_t i = 0; i < gliding_.size();) {
    Glide& g = gliding_[i];
    hh::Object* go = g.object.get();
    bool done = !go || !tw.running(g.tween);
    if (go == o && !done) {
      // Cancelled before the jump, or the tween would go on moving the object away from its
      // target.
      tw.cancel(g.tween);
      o->transform().set_position(g.to);
      done = true;
    }
    // After an erase the next entry sits at i, so i advances only when nothing was removed.
    if (done) gliding_.erase(gliding_.begin() + static_cast<long>(i));
    else ++i;
  }
}

hh::Vec3 DragAndDropManager::InView(hh::Object* o, hh::Vec3 to, float grows_to) const {
  auto* rt = o->get_component<hh::RectTransform>();
  hh::Camera* cam = engine().main_camera();
  if (!rt || !cam) return to;
  hh::Vec2 mn, sz;
  rt->local_rect(mn, sz);
  hh::Vec3 lo(1e9f), hi(-1e9f);
  // Bit 0 of i picks the right side and bit 1 the top; taking world points of all four corners
  // covers a rotated object too.
  for (int i = 0; i < 4; ++i) {
    hh::Vec3 c = o->transform().transform_point({mn.x + ((i & 1) ? sz.x : 0), mn.y + ((i & 2) ? sz.y : 0), 0});
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  hh::Vec3 at = o->transform().position();
  float s = o->transform().local_scale().x;
  // At scale 1 a pulse to 1.2 gives 1.2; a pulse of 0, or one below the present scale, gives 1.
  float grow = s > 0 && grows_to > s ? grows_to / s : 1.0f;  // room for the pulse
  hh::Vec3 centre = cam->transform().position();
  float half_h = cam->ortho_size, half_w = half_h * cam->aspect;
  for (int a = 0; a < 2; ++a) {
    float half = a == 0 ? half_w : half_h;
    // The edges are measured from where the object is now and carried over to `to`, so it needn't
    // be moved to test the fit.
    float low = to[a] + (lo[a] - at[a]) * grow, high = to[a] + (hi[a] - at[a]) * grow;
    // With the centre at 0, half 8 and edges 1 either side, a target of 9 reaches 10 and is pulled
    // back to 7. If both edges stick out, the low one is brought into view.
    if (low < centre[a] - half) to[a] += centre[a] - half - low;
    else if (high > centre[a] + half) to[a] -= high - (centre[a] + half);
  }
  return to;
}

}  // namespace game
