/*
 * Animates object properties and plain values over time, with the tweens held in reusable slots.
 * make fills a slot and returns a builder that sets options through the tween's id; step later
 * moves each tween on through advance, which blends the two ends and passes the result to apply.
 * An id pairs a slot with a serial, and serial 0 marks a free slot, so an id kept after its tween
 * ended finds nothing. Callbacks may start or cancel tweens in the middle of a step, so slots are
 * looked up again after one has run.
 */
#include "engine/time/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/app/log.h"
#include "engine/core/check.h"

namespace hh {

Tweens::Tweens(World& w) : world_(w) { slots_.reserve(512); }

// Bad input still yields a builder on a live slot, so chained calls work. Without a live target
// the tween is dropped by the first advance that reaches it.
TweenBuilder Tweens::make(Object* o, TweenProp p, Vec3 to, float seconds) {
  // A value tween may run on no object (it has nothing to call back); the others move something.
  HH_CHECK(o || p == TweenProp::Value,
           "tween: a position, rotation, scale or anchor tween of no object; "
           "pass the object to animate. The tween does nothing");
  const bool gone = o && !HH_CHECK(!o->destroyed(), "tween: '" + o->path() +
                                                        "' is destroyed; animate a live object (or animate it "
                                                        "before destroying it, and destroy it when it is done). "
                                                        "The tween does nothing");
  if (!HH_CHECK(std::isfinite(seconds) && seconds >= 0, "tween: a duration of " + std::to_string(seconds) + " seconds" +
                                                            (o ? " for '" + o->path() + "'" : "") +
                                                            "; give a duration of 0 or more seconds. It ends at once"))
    seconds = 0;
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  // Skips 0 when the counter wraps, because 0 marks a free slot.
  if (++serial_ == 0) ++serial_;
  Tween& t = slots_[slot];
  // Clears what the slot's previous tween left behind, such as its delay and callbacks.
  t = Tween{};
  t.serial = serial_;
  t.prop = p;
  t.target = o && !gone ? o->ref() : Ref<Object>();
  t.to = to;
  t.duration = seconds > 0 ? seconds : 0;
  t.born_frame = world_.frame();
  ++live_;
  return TweenBuilder(*this, {slot, t.serial});
}

TweenBuilder Tweens::move(Object* o, Vec3 to, float s) { return make(o, TweenProp::Position, to, s); }
TweenBuilder Tweens::move_local(Object* o, Vec3 to, float s) { return make(o, TweenProp::LocalPosition, to, s); }
TweenBuilder Tweens::rotate(Object* o, Vec3 to, float s) { return make(o, TweenProp::Rotation, to, s); }
TweenBuilder Tweens::scale(Object* o, Vec3 to, float s) { return make(o, TweenProp::LocalScale, to, s); }
TweenBuilder Tweens::move_anchored(Object* o, int axis, float to, float s) {
  TweenProp p = axis == 0 ? TweenProp::AnchoredX : (axis == 1 ? TweenProp::AnchoredY : TweenProp::AnchoredZ);
  // The one number fills all three components; apply reads it back from v.x, whichever axis is
  // meant.
  return make(o, p, Vec3(to), s);
}
TweenBuilder Tweens::value(Object* o, float from, float to, float s) {
  TweenBuilder b = make(o, TweenProp::Value, Vec3(to, 0, 0), s);
  Tween* t = get(b.id());
  // The start is known here, so started is set and advance does not sample one. get cannot return
  // null right after make.
  t->from = Vec3(from, 0, 0);
  t->started = true;
  return b;
}

// If slot 3 held serial 7 and was reused with serial 12, the id {3, 7} no longer matches and gives
// null.
Tweens::Tween* Tweens::get(TweenId id) {
  if (id.slot < slots_.size() && slots_[id.slot].serial == id.serial && id.serial != 0) return &slots_[id.slot];
  return nullptr;
}

bool Tweens::running(TweenId id) const {
  return id.serial != 0 && id.slot < slots_.size() && slots_[id.slot].serial == id.serial;
}

// Leaves the property as it is and calls no completion operation. Zeroing the serial makes a
// second cancel of the same id do nothing, so a slot is not put on the free list twice.
void Tweens::cancel(TweenId id) {
  if (Tween* t = get(id)) {
    t->serial = 0;
    free_.push_back(id.slot);
    --live_;
  }
}

void Tweens::cancel_all(Object* o) {
  if (!o) return;
  Ref<Object> r = o->ref();
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].serial != 0 && slots_[i].target == r) cancel({i, slots_[i].serial});
}

bool Tweens::any_on(const Object* o) const {
  for (auto& t : slots_)
    if (t.serial != 0 && t.target.get() == o) return true;
  return false;
}

// Takes the first component whose operation has a fitting argument kind; one with the right name
// but the wrong kind is passed over and the search goes on. On failure target and info are left
// unchanged.
bool Tweens::resolve(Tween& t, std::string_view op, Ref<Component>& target, const OpInfo*& info, bool update) {
  Object* o = t.target.get();
  if (!o) return false;
  for (auto& c : o->components())
    if (const OpInfo* oi = c->type().op(op)) {
      if (update && oi->arg != ArgKind::Float && oi->arg != ArgKind::None) continue;
      if (!update && oi->arg != ArgKind::None) continue;
      target = Ref<Component>(c.get());
      info = oi;
      return true;
    }
  log::error("tween: no component on '" + o->path() + "' has the operation '" + std::string(op) + "'" +
             (update ? " taking a float or nothing" : " taking nothing") +
             "; name an operation of a component on the tween's object. The tween runs without it");
  return false;
}

Vec3 Tweens::current(const Tween& t) const {
  Object* o = t.target.get();
  if (!o) return Vec3(0);
  switch (t.prop) {
    case TweenProp::Position: return o->transform().position();
    case TweenProp::LocalPosition: return o->transform().local_position();
    // The angles are blended as plain numbers, with no shorter way round: a linear turn from 350
    // to 10 passes 180 halfway.
    case TweenProp::Rotation: return o->transform().euler();
    case TweenProp::LocalScale: return o->transform().local_scale();
    case TweenProp::AnchoredX:
    case TweenProp::AnchoredY:
    case TweenProp::AnchoredZ: {
      Vec3 a;
      // Without a hook, or when the hook declines the object, the local position stands in; apply
      // makes the same choice.
      if (!anchored_.get || !anchored_.get(*o, a)) a = o->transform().local_position();
      int axis = t.prop == TweenProp::AnchoredX ? 0 : (t.prop == TweenProp::AnchoredY ? 1 : 2);
      return Vec3(a[axis]);
    }
    case TweenProp::Value: return t.from;
  }
  return Vec3(0);
}

void Tweens::apply(Tween& t, Vec3 v) {
  Object* o = t.target.get();
  if (!o) return;
  switch (t.prop) {
    case TweenProp::Position: o->transform().set_position(v); break;
    case TweenProp::LocalPosition: o->transform().set_local_position(v); break;
    case TweenProp::Rotation: o->transform().set_euler(v); break;
    case TweenProp::LocalScale: o->transform().set_local_scale(v); break;
    case TweenProp::AnchoredX:
    case TweenProp::AnchoredY:
    case TweenProp::AnchoredZ: {
      int axis = t.prop == TweenProp::AnchoredX ? 0 : (t.prop == TweenProp::AnchoredY ? 1 : 2);
      // The other two axes are read afresh at each step, so tweens on different axes of one object
      // do not undo each other.
      if (Vec3 a; anchored_.get && anchored_.set && anchored_.get(*o, a)) {
        a[axis] = v.x;
        anchored_.set(*o, a);
      } else {
        Vec3 p = o->transform().local_position();
        p[axis] = v.x;
        o->transform().set_local_position(p);
      }
      break;
    }
    case TweenProp::Value: {
      Component* c = t.update_target.get();
      if (c && t.update_op) {
        // Nothing may use t after this call: the operation can start a tween, and growing slots_
        // can move its elements.
        const OpInfo* op = t.update_op;
        op->call(*c, Arg(v.x));
      }
      break;
    }
  }
}

namespace {
// Tweens that set a world value run after those that set local ones, so that they land on their
// target whatever the parent's own tweens did this frame.
bool sets_world(TweenProp p) { return p == TweenProp::Position || p == TweenProp::Rotation; }
}  // namespace

void Tweens::step(float dt) {
  const uint64_t frame = world_.frame();
  // Index loop over a size taken now: callbacks may start tweens (which wait for the next frame).
  const uint32_t n = static_cast<uint32_t>(slots_.size());
  world_steps_.clear();
  for (uint32_t i = 0; i < n; ++i) {
    // The frame test also covers a free slot that a callback fills during this loop: its tween
    // waits for the next frame.
    if (slots_[i].serial == 0 || slots_[i].born_frame >= frame) continue;
    if (sets_world(slots_[i].prop)) world_steps_.push_back({0, i, slots_[i].serial});
    else advance(i, dt);
  }
  if (world_steps_.empty()) return;
  // Parents before children: a child's world target is reached after its parent has moved.
  world_.hierarchy_order();
  // A tween whose target is gone keeps order 0; advance then cancels it.
  for (auto& w : world_steps_)
    if (Object* o = slots_[w.slot].target.get()) w.order = o->order_index();
  // std::sort is not stable, so the slot number settles ties and two tweens of one object run in a
  // fixed order.
  std::sort(world_steps_.begin(), world_steps_.end(), [](const WorldStep& a, const WorldStep& b) {
    return a.order != b.order ? a.order < b.order : a.slot < b.slot;
  });
  for (const auto& w : world_steps_)
    if (slots_[w.slot].serial == w.serial) advance(w.slot, dt);  // not cancelled by a callback meanwhile
}

void Tweens::advance(uint32_t i, float dt) {
  TweenId id{i, slots_[i].serial};
  float d = dt;
  {
    Tween& t = slots_[i];
    if (!t.target) {
      cancel(id);
      return;
    }
    if (t.delay > 0) {
      t.delay -= d;
      if (t.delay > 0) return;
      // With 0.05 s of delay left and a step of 0.06 s, delay falls to -0.01 and the tween starts
      // with 0.01 s already played.
      d = -t.delay;  // the rest of the frame after the delay
      t.delay = 0;
    }
    // The start is sampled after the delay, so movement made while waiting is taken into account.
    if (!t.started) {
      t.from = current(t);
      t.started = true;
    }
    t.elapsed += d;
  }
  bool leg_done = slots_[i].elapsed >= slots_[i].duration;
  // A zero duration would divide by zero; it counts as complete on its first step.
  float k = slots_[i].duration > 0 ? std::min(slots_[i].elapsed / slots_[i].duration, 1.0f) : 1.0f;
  {
    Tween& t = slots_[i];
    Vec3 a = t.forward ? t.from : t.to;
    Vec3 b = t.forward ? t.to : t.from;
    // A finished leg uses b itself, so rounding in the blend cannot leave it slightly off.
    Vec3 v = leg_done ? b : a + (b - a) * ease(t.ease, k);
    if (leg_done && (t.ease == Ease::Shake || t.ease == Ease::Punch)) v = a;  // these end where they began
    apply(t, v);
  }
  if (!running(id)) return;  // the update callback cancelled it
  if (!leg_done) return;
  Tween& t = slots_[i];
  // A negative count repeats without end. With 3 legs the count goes 3, 2, 1 and the tween
  // finishes after going there, back and there again.
  if (t.legs_left < 0 || t.legs_left > 1) {
    if (t.legs_left > 1) --t.legs_left;
    t.forward = !t.forward;
    // Carries the overshoot into the next leg: 0.6 s played of a 0.5 s leg starts the next at 0.1
    // s. fmod by a zero duration would give NaN, hence the test.
    t.elapsed = t.duration > 0 ? std::fmod(t.elapsed - t.duration, t.duration) : 0.0f;
    return;
  }
  // Copied before cancel, since the completion operation may start a tween that reuses this slot.
  // Cancelling first also means that running(id) is already false inside that operation.
  Ref<Component> ct = t.complete_target;
  const OpInfo* cop = t.complete_op;
  cancel(id);
  if (Component* c = ct.get(); c && cop) cop->call(*c, Arg{});
}

TweenBuilder& TweenBuilder::ease(Ease e) {
  if (auto* t = tweens_.get(id_)) t->ease = e;
  return *this;
}
// A negative delay acts as none, because advance only counts down a positive one.
TweenBuilder& TweenBuilder::delay(float s) {
  if (!HH_CHECK(std::isfinite(s), "tween: a delay of " + std::to_string(s) +
                                      " seconds never ends; give a number of seconds. The tween starts at once"))
    s = 0;
  if (auto* t = tweens_.get(id_)) t->delay = s;
  return *this;
}
// Zero legs is taken as one; a negative number is kept and means endless.
TweenBuilder& TweenBuilder::ping_pong(int legs) {
  if (auto* t = tweens_.get(id_)) t->legs_left = legs == 0 ? 1 : legs;
  return *this;
}
// The operation is called from the Value case of apply, with the current value as its argument.
TweenBuilder& TweenBuilder::on_update(std::string_view op) {
  if (auto* t = tweens_.get(id_)) tweens_.resolve(*t, op, t->update_target, t->update_op, true);
  return *this;
}
TweenBuilder& TweenBuilder::on_complete(std::string_view op) {
  if (auto* t = tweens_.get(id_)) tweens_.resolve(*t, op, t->complete_target, t->complete_op, false);
  return *this;
}

}  // namespace hh
