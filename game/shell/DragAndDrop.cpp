/*
 * Turns the pointer's press, hold and release into the motion of one selected object, and casts
 * the rays that tell its tool controller what it passes over. SelectedReference is the state both
 * sides share: Press sets it, a controller's OnHit may change it to accept the drop, and the
 * probes notice acceptance only by comparing it with the object they started with. A release
 * nobody accepts withdraws the previews and sends the object home.
 */
#include "game/shell/DragAndDrop.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/time/scheduler.h"
#include "engine/ui/ui.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

void StopOwnMotion(hh::Object* o) {
  if (!o) return;
  engine_of(*o).tweens().cancel_all(o);
  if (auto* anim = o->get_component<UIAnimator>()) engine_of(*o).scheduler().stop_all(anim);
}

// The target box is grown by `half`, so the moving box can be treated as a point; each axis then
// gives the stretch of the way spent inside, and the stretches are intersected. With x going 0 to
// 10, half 1 and a box from 4 to 6, x is inside from 0.3 to 0.7, giving 0.5 if y is inside
// throughout.
std::optional<float> SweptOver(hh::Vec3 a, hh::Vec3 b, hh::Vec2 half, hh::Vec3 mn, hh::Vec3 mx) {
  float enter = 0, leave = 1;
  for (int k = 0; k < 2; ++k) {
    float lo = mn[k] - half[k], hi = mx[k] + half[k], d = b[k] - a[k];
    // With almost no motion on this axis the division below would blow up: the point is outside
    // for the whole way, or the axis sets no limit.
    if (std::fabs(d) < 1e-7f) {
      if (a[k] < lo || a[k] > hi) return std::nullopt;
      continue;
    }
    float t0 = (lo - a[k]) / d, t1 = (hi - a[k]) / d;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return std::nullopt;
  }
  if (enter <= 0) return std::nullopt;  // already over it where it started: not a passing
  return (enter + leave) * 0.5f;
}

// ---- the controllers' probe ------------------------------------------------------------------------

bool ToolControllerBase::RayAt(DragAndDropManager* m, hh::Object* dragged, hh::Vec3 at) {
  hh::Camera* cam = engine_of(*this).main_camera();
  if (!cam) return false;
  hh::Vec3 s = cam->world_to_screen(at);
  hit = engine_of(*this).physics().raycast_screen({s.x, s.y}, CurrentlySelectedLayer);
  if (!hit || !hit->object.get() || !hit->collider.get()) return false;
  OnHit(dragged, *hit);
  // A hit alone is not a taken drop: if OnHit leaves the selection as it was, the caller goes on
  // probing.
  return m->SelectedReference.get() != dragged;
}

bool ToolControllerBase::SweepAlong(DragAndDropManager* m, hh::Object* dragged, hh::Vec3 a, hh::Vec3 b) {
  float len = glm::length(hh::Vec2(b - a));
  // A way 0.35 long gets 4 rays, the last exactly at b; a itself is left out. The lower bound
  // gives a still object one ray, and the upper one widens the spacing beyond 40 units.
  int n = std::clamp(static_cast<int>(std::ceil(len / kSweepStep)), 1, 400);
  for (int i = 1; i <= n; ++i)
    if (RayAt(m, dragged, a + (b - a) * (static_cast<float>(i) / static_cast<float>(n)))) return true;
  return false;
}

void ToolControllerBase::ProbeFor(DragAndDropManager* m) {
  if (!StartWorking || !m) return;
  hh::Object* dragged = m->SelectedReference.get();
  if (!dragged || !Holds(dragged)) return;
  Probing(dragged);
  std::optional<hh::Vec3> at = ProbePoint(dragged);
  if (!at) return;
  hh::Vec3 finger = m->UnderFinger(dragged, *at).value_or(*at);
  const uint64_t frame = engine_of(*this).frame();
  // Points remembered from another object or from before a skipped frame must not be joined to
  // today's: a probe in frame 10 followed by one in frame 12 starts afresh.
  const bool fresh = swept_for_.get() != dragged || swept_frame_ + 1 != frame;
  hh::Vec3 from_at = fresh ? *at : last_at_, from_finger = fresh ? finger : last_finger_;
  // Remembered before any return below, so that the next frame's sweep starts here whatever this
  // one finds.
  swept_for_ = dragged->ref();
  swept_frame_ = frame;
  last_at_ = *at;
  last_finger_ = finger;
  if (TakesOnRelease(dragged)) return;
  if (fresh && RayAt(m, dragged, *at)) return;
  if (!fresh && SweepAlong(m, dragged, from_at, *at)) return;
  // On a fresh start both finger points are equal, so this is a single ray, left out when the
  // finger is right on the probe point.
  if (glm::length(hh::Vec2(finger - *at)) > 1e-4f || !fresh) SweepAlong(m, dragged, from_finger, finger);
}

bool ToolControllerBase::ProbeAtRelease(DragAndDropManager* m) {
  hh::Object* dragged = m ? m->SelectedReference.get() : nullptr;
  // The manager calls this directly, not through update, so a disabled controller has to be turned
  // away here.
  if (!StartWorking || !dragged || !Holds(dragged) || !active_and_enabled()) return false;
  std::optional<hh::Vec3> at = ProbePoint(dragged);
  if (!at) return false;
  hh::Vec3 finger = m->UnderFinger(dragged, *at).value_or(*at);
  // The last stretch of the way, then where the finger let go, then just around it.
  if (!TakesOnRelease(dragged) && swept_for_.get() == dragged && SweepAlong(m, dragged, last_finger_, finger))
    return true;
  if (RayAt(m, dragged, finger)) return true;
  // Eight points 45 degrees apart on a circle of radius kDropSlack; the first ray that takes the
  // drop ends the search.
  for (int i = 0; i < 8; ++i) {
    float a = static_cast<float>(i) * 0.785398f;
    if (RayAt(m, dragged, finger + hh::Vec3(std::cos(a), std::sin(a), 0) * kDropSlack)) return true;
  }
  return false;
}

// ---- the manager's press, hold and release ---------------------------------------------------------

void DragAndDropManager::PointerStep() {
  hh::Input& in = engine_of(*this).input();
  // A press wins over a hold in the same frame, so the object begins to follow the finger in a
  // later one.
  if (in.pointer_pressed()) {
    hh::Object* sel = engine_of(*this).events().selected();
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

std::optional<hh::Vec3> DragAndDropManager::UnderFinger(hh::Object* o, hh::Vec3 at) const {
  hh::Input& in = engine_of(*this).input();
  hh::Camera* cam = engine_of(*this).main_camera();
  if (!o || !cam || !(in.pointer_held() || in.pointer_released())) return std::nullopt;
  hh::Vec3 finger = cam->screen_to_world(in.pointer_position());
  hh::Vec3 goal = HoldTarget(o, finger);
  // The probe point moves by as much as the object would: object at x 2, its point at 2.5 and the
  // goal at 5 give 5.5.
  hh::Vec3 p = at + (goal - o->transform().position());
  return hh::Vec3(p.x, p.y, at.z);
}

void DragAndDropManager::Preview(hh::Object* target, hh::Color colour, bool collider) {
  if (!target) return;
  if (auto* sr = target->get_component<hh::SpriteRenderer>()) sr->color = colour;
  if (collider)
    if (auto* box = target->get_component<hh::BoxCollider>()) box->set_enabled(true);
  // Neither the old colour nor the box's old state is kept; the flag only tells Release whether to
  // switch the box off.
  previews_.push_back({target->ref(), collider});
}

void DragAndDropManager::Press(hh::Object* sel) {
  if (SelectedReference) Release();  // the pointer went up unseen (the window lost focus)
  // Must come before initialPos is read, or a point halfway home would become the new home, and
  // before StopOwnMotion, which would cancel the glide without finishing it.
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
  hh::Camera* cam = engine_of(*this).main_camera();
  if (!o || !cam) return;
  hh::Vec3 finger = cam->screen_to_world(engine_of(*this).input().pointer_position());
  // At 60 frames a second this closes about a sixth of the gap; a frame of 0.1 seconds or more
  // lands on the goal, and the clamp keeps it from overshooting.
  float k = std::clamp(engine_of(*this).delta_time() * kFollowRate, 0.0f, 1.0f);
  hh::Vec3 at = o->transform().position();
  o->transform().set_position(at + (HoldTarget(o, finger) - at) * k);
}

void DragAndDropManager::Release() {
  hh::Object* o = SelectedReference.get();
  if (!o) return;
  ToolControllerBase* c = ControllerFor(o);
  // Probed while StartWorking is still on, since ProbeAtRelease refuses otherwise. A taken drop
  // returns early, leaving the previews and the controller as OnHit left them.
  if (c && c->ProbeAtRelease(this)) {  // let go on its target, or just beside it
    if (SelectedReference.get() != o) return;
  }
  if (c) c->StartWorking = false;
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
  const float pulse = PulseScaleOf(o);
  // Room is kept for the larger of the two sizes: a pulse to 1.2 on an object of scale 1 at home
  // reserves 1.2.
  hh::Vec3 to = InView(o, initialPos, pulse > 0 ? std::max(pulse, HomeScaleOf(o)) : HomeScaleOf(o));
  hh::TweenId id = engine_of(*this).tweens().move(o, to, kGlideBackSeconds).ease(hh::Ease::OutQuad);
  gliding_.push_back({o->ref(), to, id});
  SelectedReference.reset();
}

void DragAndDropManager::FinishGlide(hh::Object* o) {
  auto& tw = engine_of(*this).tweens();
  for (size_t i = 0; i < gliding_.size();) {
    Glide& g = gliding_[i];
    hh::Object* go = g.object.get();
    // Glides that have ended, or whose object is gone, are dropped here too, whichever object was
    // asked for, so the list does not pile up.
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

hh::Vec3 DragAndDropManager::InView(hh::Object* o, hh::Vec3 to, float grows_to) const {
  auto* rt = o->get_component<hh::RectTransform>();
  hh::Camera* cam = engine_of(*this).main_camera();
  if (!rt || !cam) return to;
  hh::Vec2 mn, sz;
  rt->local_rect(mn, sz);
  hh::Vec3 lo(1e9f), hi(-1e9f);
  for (int i = 0; i < 4; ++i) {
    // The two low bits of i pick the corner. Corners are measured where the object is now and used
    // below as offsets from its position, scaled by `grow`.
    hh::Vec3 c = o->transform().transform_point({mn.x + ((i & 1) ? sz.x : 0), mn.y + ((i & 2) ? sz.y : 0), 0});
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  hh::Vec3 at = o->transform().position();
  float s = o->transform().local_scale().x;
  float grow = s > 0 && grows_to > 0 ? grows_to / s : 1.0f;  // room for the pulse, or the size at home
  hh::Vec3 centre = cam->transform().position();
  float half_h = cam->ortho_size, half_w = half_h * cam->aspect;
  for (int a = 0; a < 2; ++a) {
    float half = a == 0 ? half_w : half_h;
    float low = to[a] + (lo[a] - at[a]) * grow, high = to[a] + (hi[a] - at[a]) * grow;
    // With the view's centre at 0, half 5, `to` at 4.5 and edges 1 to either side, the high edge
    // is at 5.5 and `to` becomes 4. If both edges stick out, the low one is brought in.
    if (low < centre[a] - half) to[a] += centre[a] - half - low;
    else if (high > centre[a] + half) to[a] -= high - (centre[a] + half);
  }
  return to;
}

}  // namespace game
