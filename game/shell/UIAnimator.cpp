/*
 * Plays the tweens described in an object's tweenProperties, by index or when the object is
 * enabled. PlayTween() checks the index and starts a sequence for the kind of tween; the sequence
 * waits out its delay, sets the starting value where one is wanted, and hands the new tween to
 * Take(). Take() keeps one running tween per channel, so a later one replaces an earlier one of
 * the same kind while other kinds go on.
 */
#include "game/shell/UIAnimator.h"

#include "engine/app/log.h"
#include "engine/loop/engine.h"
#include "engine/time/tween.h"

namespace game {

void TweenProperties::reflect(hh::RecordReflect<TweenProperties>& r) {
  r.field("tweenType", &TweenProperties::tweenType)
      .field("initialVector", &TweenProperties::initialVector)
      .field("finalVector", &TweenProperties::finalVector)
      .field("waitInStart", &TweenProperties::waitInStart)
      .field("time", &TweenProperties::time)
      .field("animationType", &TweenProperties::animationType)
      .field("OnStartPlay", &TweenProperties::OnStartPlay)
      .field("SuddenMove", &TweenProperties::SuddenMove);
}

void UIAnimator::reflect(hh::Reflect<UIAnimator>& r) {
  r.field("tweenProperties", &UIAnimator::tweenProperties);
  r.op("PlayTween", &UIAnimator::PlayTween);
}

void UIAnimator::on_enable() {
  // This happens each time the object is enabled, not just the first.
  for (size_t i = 0; i < tweenProperties.size(); ++i)
    if (tweenProperties[i].OnStartPlay) PlayTween(static_cast<int>(i));
  rectTransform = get_component<hh::RectTransform>();
}

void UIAnimator::PlayOn(hh::Object* o, int i) {
  if (o)
    if (auto* anim = o->get_component<UIAnimator>()) anim->PlayTween(i);
}

void UIAnimator::PlayTween(int i) {
  // The sign is tested before the cast, since a negative index would turn into a huge unsigned
  // number. With two descriptions, 0 and 1 are accepted.
  if (i < 0 || static_cast<size_t>(i) >= tweenProperties.size()) {
    hh::log::warning("UIAnimator: '" + object().path() + "' has no tween " + std::to_string(i));
    return;
  }
  if (!object().active_in_hierarchy()) return;  // sequences run only on active objects
  const TweenProperties& p = tweenProperties[static_cast<size_t>(i)];
  auto& sched = engine_of(*this).scheduler();
  switch (p.tweenType) {
    case TweenType::position: sched.start(this, TweenPosition(p)); break;
    case TweenType::rotation: sched.start(this, TweenRotation(p)); break;
    case TweenType::scale: sched.start(this, TweenScale(p)); break;
  }
}

void UIAnimator::Take(Channel c, hh::TweenId id) {
  // The old tween runs on through the new one's delay and stops only here. Two scale descriptions
  // started together with waits of 0 and 0.5 seconds therefore overlap: the second cuts the first
  // off after half a second.
  engine_of(*this).tweens().cancel(running_[c]);  // an ended tween's id matches nothing
  running_[c] = id;
}

// The description is taken by value so that the sequence owns a copy across the wait; a reference
// into tweenProperties could dangle if the list changed meanwhile.
hh::Sequence UIAnimator::TweenPosition(TweenProperties p) {
  co_await hh::wait(p.waitInStart);
  if (p.SuddenMove) transform().set_position(p.initialVector);
  auto& tw = engine_of(*this).tweens();
  // Each axis is a tween and a channel of its own, so all three must be taken over for a new move
  // to replace an old one fully.
  Take(kMoveX, tw.move_anchored(&object(), 0, p.finalVector.x, p.time).ease(p.animationType));
  Take(kMoveY, tw.move_anchored(&object(), 1, p.finalVector.y, p.time).ease(p.animationType));
  Take(kMoveZ, tw.move_anchored(&object(), 2, p.finalVector.z, p.time).ease(p.animationType));
}

hh::Sequence UIAnimator::TweenRotation(TweenProperties p) {
  co_await hh::wait(p.waitInStart);
  if (p.SuddenMove) transform().set_local_euler(p.initialVector);
  Take(kTurn, engine_of(*this).tweens().rotate(&object(), p.finalVector, p.time).ease(p.animationType));
}

hh::Sequence UIAnimator::TweenScale(TweenProperties p) {
  co_await hh::wait(p.waitInStart);
  // Unlike the other two kinds, scaling sets its initial value whether or not SuddenMove is set.
  transform().set_local_scale(p.initialVector);
  Take(kScale, engine_of(*this).tweens().scale(&object(), p.finalVector, p.time).ease(p.animationType));
}

}  // namespace game
