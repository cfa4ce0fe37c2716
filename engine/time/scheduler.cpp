#include "engine/time/scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/app/log.h"
#include "engine/core/check.h"

namespace hh {

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

Sequence::~Sequence() {
  if (h_) h_.destroy();
}

void WaitSeconds::await_suspend(Sequence::Handle h) const noexcept {
  auto& p = h.promise();
  // A wait of NaN seconds would never end.
  const float s = HH_CHECK(!std::isnan(seconds),
                           "sequence: wait(NaN) would never end; wait a number of seconds (0 = the next frame). "
                           "It waits for the next frame")
                      ? seconds
                      : 0.0f;
  World* w = p.world ? p.world : World::current();
  p.wake_at = (w ? w->time() : 0.0) + static_cast<double>(s);
  p.wait_frame = w ? w->frame() : 0;
}

Scheduler::~Scheduler() {
  for (auto& r : seqs_)
    if (r.h) r.h.destroy();
  seqs_.clear();
}

bool Scheduler::invoke(Component* target, std::string_view op, float delay, Arg arg) {
  if (!HH_CHECK(target, "invoke: '" + std::string(op) +
                            "' asked of no component; pass the component "
                            "that has the operation. Nothing is called"))
    return false;
  if (!HH_CHECK(!target->destroyed() && !target->object().destroyed(),
                "invoke: '" + std::string(op) + "' asked of a " + target->type().name + " on '" +
                    target->object().path() + "', which is destroyed; ask it of a live component. Nothing is called"))
    return false;
  if (!HH_CHECK(!std::isnan(delay), "invoke: '" + std::string(op) + "' on '" + target->object().path() +
                                        "' asked with a delay of NaN seconds, which never comes; pass a number of "
                                        "seconds (0 = the next frame). Nothing is called"))
    return false;
  const OpInfo* info = target->type().op(op);
  if (!info) {
    log::error("invoke: " + target->type().name + " on '" + target->object().path() + "' has no operation '" +
               std::string(op) + "'; invoke one that its type lists. Nothing is called");
    return false;
  }
  invokes_.push_back(
      {Ref<Component>(target), info, world_.time() + static_cast<double>(delay), world_.frame(), std::move(arg)});
  return true;
}

void Scheduler::cancel_invokes(Component* target, std::string_view op) {
  Ref<Component> ref(target);
  for (auto& i : invokes_)
    if (i.target == ref && (op.empty() || i.op->name == op)) i.cancelled = true;
  for (auto& i : invokes_due_)  // due this frame but not yet run
    if (i.target == ref && (op.empty() || i.op->name == op)) i.cancelled = true;
}

bool Scheduler::invoke_pending(Component* target, std::string_view op) const {
  Ref<Component> ref(target);
  for (auto& i : invokes_)
    if (!i.cancelled && i.target == ref && i.op->name == op) return true;
  return false;
}

SequenceHandle Scheduler::start(Component* owner, Sequence seq) {
  if (!HH_CHECK(owner,
                "sequence: started on no component; pass the component it belongs to, "
                "start(this, Seq()), so that it ends with it. Nothing runs"))
    return {};
  if (!HH_CHECK(seq.valid(), "sequence: '" + owner->type().name +
                                 "' started a sequence that was already "
                                 "started or moved from; call the coroutine again for a new one. Nothing runs"))
    return {};
  if (!HH_CHECK(!owner->destroyed() && !owner->object().destroyed(),
                "sequence: started on a " + owner->type().name + " of '" + owner->object().path() +
                    "', which is destroyed; start it on a live component. Nothing runs"))
    return {};
  if (!owner->object().active_in_hierarchy()) {
    log::warning("sequence: not started on inactive object '" + owner->object().path() +
                 "'; activate it first, or start the sequence from its on_enable or start. Nothing runs");
    return {};
  }
  Running r{next_id_++, Ref<Component>(owner), &owner->object(), seq.release()};
  r.h.promise().world = &world_;
  seqs_.push_back(r);
  SequenceHandle h{r.id};
  // Runs at once up to its first wait (by id: resume may start further sequences).
  for (size_t i = seqs_.size(); i-- > 0;)
    if (seqs_[i].id == h.id) {
      resume(seqs_[i]);
      break;
    }
  if (!stepping_) compact();
  return h;
}

bool Scheduler::is_resuming(uint64_t id) const {
  for (uint64_t r : resuming_)
    if (r == id) return true;
  return false;
}

void Scheduler::kill(Running& r) {
  r.dead = true;
  // A sequence that ends itself (say, by hiding its own object), or one that is running further
  // up the stack (it started the one that stops it), is freed once it is suspended.
  if (is_resuming(r.id)) return;
  if (r.h) r.h.destroy();
  r.h = nullptr;
}

void Scheduler::resume(Running& r) {
  Sequence::Handle h = r.h;
  uint64_t id = r.id;
  resuming_.push_back(id);
  h.resume();  // may push to seqs_, so r may move: look it up again afterwards
  resuming_.pop_back();
  for (auto& s : seqs_)
    if (s.id == id) {
      if (h.done() || s.dead) {
        s.dead = true;
        if (s.h) s.h.destroy();
        s.h = nullptr;
      }
      break;
    }
}

void Scheduler::stop(SequenceHandle handle) {
  if (!handle) return;
  for (auto& s : seqs_)
    if (s.id == handle.id && !s.dead) {
      kill(s);
    }
  if (!stepping_) compact();
}

void Scheduler::stop_all(Component* owner) {
  Ref<Component> ref(owner);
  bool any = false;
  for (auto& s : seqs_)
    if (!s.dead && s.owner == ref) {
      kill(s);
      any = true;
    }
  if (any && !stepping_) compact();
}

bool Scheduler::running(SequenceHandle handle) const {
  if (!handle) return false;
  for (auto& s : seqs_)
    if (s.id == handle.id) return !s.dead;
  return false;
}

void Scheduler::on_deactivated(Object* o) {
  bool any = false;
  for (auto& s : seqs_) {
    if (s.dead) continue;
    Component* c = s.owner.get();
    if (!c || &c->object() == o || !c->object().active_in_hierarchy()) {
      kill(s);
      any = true;
    }
  }
  if (any && !stepping_) compact();
}

void Scheduler::compact() {
  seqs_.erase(std::remove_if(seqs_.begin(), seqs_.end(), [](const Running& r) { return r.dead; }), seqs_.end());
}

void Scheduler::step() {
  const double now = world_.time() + 1e-7;  // waits that end on this frame's time are due
  const uint64_t frame = world_.frame();
  // Delayed calls: take the due ones out first, since a call may schedule more.
  if (!invokes_.empty()) {
    invokes_due_.clear();
    for (auto& i : invokes_)
      if (!i.cancelled && i.due <= now && i.frame < frame) {
        i.cancelled = true;  // leaves the waiting list below
        invokes_due_.push_back(std::move(i));
        invokes_due_.back().cancelled = false;
      }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const Invoke& i) { return i.cancelled; }),
                   invokes_.end());
    // Calls due in the same frame run in the order they were due.
    std::stable_sort(invokes_due_.begin(), invokes_due_.end(),
                     [](const Invoke& a, const Invoke& b) { return a.due < b.due; });
    for (size_t k = 0; k < invokes_due_.size(); ++k) {
      Invoke& i = invokes_due_[k];
      // A call cancelled by an earlier call of this frame stays cancelled.
      if (i.cancelled) continue;
      Component* c = i.target.get();
      if (c && !c->destroyed()) i.op->call(*c, i.arg);
    }
    invokes_due_.clear();
  }
  stepping_ = true;
  size_t n = seqs_.size();  // sequences started during this pass wait for the next
  for (size_t i = 0; i < n; ++i) {
    Running& r = seqs_[i];
    if (r.dead) continue;
    Component* c = r.owner.get();
    // A sequence whose object was destroyed earlier in the frame goes now, not after one more step.
    if (!c || c->destroyed() || c->object().destroyed() || !c->object().active_in_hierarchy()) {
      kill(r);
      continue;
    }
    auto& p = r.h.promise();
    if (p.wait_frame < frame && p.wake_at <= now) resume(seqs_[i]);
  }
  stepping_ = false;
  compact();
}

}  // namespace hh
