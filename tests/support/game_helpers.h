// What the game's tests of every activity share when they drive a scene like a child: the pieces of
// an object they look at, where a UI object is in the world, a drag along an arc, and the sound
// manager for a scene loaded without the boot scene.
#pragma once
#include "engine/loop/engine.h"
#include "game/shell/SoundManager.h"
#include "tests/support/harness.h"

namespace game_test {

using hh::Object;
using hh::Vec3;
using hh::test::Harness;

inline hh::SpriteRenderer* Renderer(Object* o) { return o ? o->get_component<hh::SpriteRenderer>() : nullptr; }
inline hh::BoxCollider* Box(Object* o) { return o ? o->get_component<hh::BoxCollider>() : nullptr; }
inline float Alpha(Object* o) { return Renderer(o)->color.a; }  // of the object's sprite
inline Vec3 At(Object* o) { return o->transform().position(); }
inline Vec3 Flat(Vec3 v) { return {v.x, v.y, 0}; }

// The middle of a UI object's rectangle in the world (of any other object, its position), at z = 0.
inline Vec3 Centre(Object* o) {
  Vec3 c = o->transform().position();
  if (auto* rt = o->get_component<hh::RectTransform>()) {
    hh::Vec2 mn, sz;
    rt->local_rect(mn, sz);
    c = o->transform().transform_point(Vec3(mn + sz * 0.5f, 0));
  }
  return {c.x, c.y, 0};
}

// Presses at `from`, then moves the finger along an arc to `to` in `steps` frames, then keeps it
// there for up to `hold` frames or until `done()` says so. The finger stays down.
template <class Done>
void DragAlongArc(Harness& h, Vec3 from, Vec3 to, int steps, int hold, Done done) {
  h.press(from);
  Vec3 bend = (from + to) * 0.5f + Vec3(0, 1.5f, 0);
  for (int i = 1; i <= steps && !done(); ++i) {
    float t = static_cast<float>(i) / static_cast<float>(steps);
    h.move(from * (1 - t) * (1 - t) + bend * 2.0f * t * (1 - t) + to * t * t);
  }
  for (int i = 0; i < hold && !done(); ++i) h.move(to);
}

// A sound manager with the game's clips, for scenes loaded without the boot scene.
inline void AddSoundManager(Harness& h) {
  Object* o = h->create_object("SoundManager");
  Object* fx = h->create_object("Effects", o);
  auto* src = fx->add_component<hh::AudioSource>();
  auto* sm = o->add_component<game::SoundManager>();
  sm->effectSource = src;
  sm->buttonClick = h->assets().clip("click");
  sm->CongratsSound = h->assets().clip("congrats");
  sm->CompletionSound = h->assets().clip("completion");
  sm->HammerSound = h->assets().clip("hammer");
  sm->CuttingMachineSound = h->assets().clip("cutting_machine");
}

}  // namespace game_test
