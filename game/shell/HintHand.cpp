/*
 * Plays looping drag hints on the owner's scheduler, with one hand shared among them. Start ends
 * the earlier rounds before launching the next and records its handle in started_, the list that
 * StopAll and Running go through. Remind, called every frame, adds up the time without a touch and
 * runs its own round through the same Start and Stop.
 */
#include "game/shell/HintHand.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/time/tween.h"

namespace game {

hh::Sequence HintHand::Round(hh::Ref<hh::Object> hand, hh::Ref<hh::Object> from, hh::Ref<hh::Object> to) {
  for (;;) {
    co_await hh::wait(kHintWaitSeconds);
    hh::Object* h = hand.get();
    hh::Object* a = from.get();
    hh::Object* b = to.get();
    // The references are resolved afresh in each round, after the wait, because the objects may go
    // in between. If one is missing, the round shows nothing and keeps waiting.
    if (h && a && b) {
      h->set_active(true);
      h->transform().set_position(a->transform().position());
      engine_of(*h).tweens().move(h, b->transform().position(), kHintMoveSeconds).ease(hh::Ease::Linear);
    }
    co_await hh::wait(kHintPauseSeconds);
  }
}

hh::SequenceHandle HintHand::Start(hh::Component* owner, hh::Ref<hh::Object> hand, hh::Sequence round) {
  // Must come before the two assignments below: StopAll needs the earlier owner to stop its rounds
  // and the earlier hand to hide it.
  StopAll();
  owner_ = owner;
  hand_ = hand;
  if (!owner) return {};
  hh::SequenceHandle h = engine_of(*owner).scheduler().start(owner, std::move(round));
  if (h) started_.push_back(h);
  return h;
}

void HintHand::Forget(hh::SequenceHandle h) {
  if (hh::Component* o = owner_.get(); o && h) engine_of(*o).scheduler().stop(h);
  started_.erase(std::remove(started_.begin(), started_.end(), h), started_.end());
}

void HintHand::HideHand() {
  if (hh::Object* hand = hand_.get()) {
    engine_of(*hand).tweens().cancel_all(hand);  // a hidden hand must not keep sliding
    hand->set_active(false);
  }
}

void HintHand::Stop(hh::SequenceHandle& h) {
  Forget(h);
  h = {};
  HideHand();
}

void HintHand::StopRound(hh::SequenceHandle& h) {
  Forget(h);
  h = {};
}

void HintHand::StopAll() {
  if (hh::Component* o = owner_.get())
    for (hh::SequenceHandle h : started_) engine_of(*o).scheduler().stop(h);
  started_.clear();
  HideHand();
}

bool HintHand::Running() const {
  hh::Component* o = owner_.get();
  if (!o) return false;
  for (hh::SequenceHandle h : started_)
    if (engine_of(*o).scheduler().running(h)) return true;
  return false;
}

bool HintHand::Reminding() const {
  hh::Component* o = owner_.get();
  return o && reminder_ && engine_of(*o).scheduler().running(reminder_);
}

void HintHand::Remind(hh::Component* owner, hh::Ref<hh::Object> hand, hh::Object* from, hh::Object* to) {
  if (!owner) return;
  hh::Engine& e = engine_of(*owner);
  hh::Input& in = e.input();
  if (in.pointer_pressed() || in.pointer_held()) {
    idle_ = 0;
    if (Reminding()) Stop(reminder_);
    return;
  }
  bool same = from == reminder_from_.get() && to == reminder_to_.get();
  if (Reminding()) {
    if (same) return;
    Stop(reminder_);  // the step moved on: the hand goes with it
  }
  idle_ += e.delta_time();
  // A change of step does not reset idle_, so after the Stop above the count is already past 4
  // seconds and the new round starts in this same call. The hand then appears after the round's
  // own wait of 1 second.
  if (idle_ < kIdleHintSeconds || !from || !to || Running()) return;
  reminder_from_ = from->ref();
  reminder_to_ = to->ref();
  reminder_ = Start(owner, hand, Round(hand, from->ref(), to->ref()));
}

}  // namespace game
