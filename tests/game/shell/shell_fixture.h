// Small helpers shared by the shell's tests: a booted game, and the run's loading overlay.
#pragma once
#include <string>

#include "tests/support/harness.h"

namespace shell_test {

// Boots the real game into the home screen. A returning player (consent stored) unless first_run.
inline void Boot(hh::test::Harness& h, bool first_run = false) {
  if (!first_run) h->store().set_int("ConsentSet", 1);
  ASSERT_TRUE(h.boot());
}

// Every object tagged "Loading" in the world, shown or hidden.
inline int OverlayCount(hh::test::Harness& h) {
  int n = 0;
  h->for_each_object([&](hh::Object* o) { n += (o->tag() == "Loading" && !o->destroyed()) ? 1 : 0; });
  return n;
}

inline hh::Object* Overlay(hh::test::Harness& h) {
  hh::Object* found = nullptr;
  h->for_each_object([&](hh::Object* o) {
    if (!found && o->tag() == "Loading" && !o->destroyed()) found = o;
  });
  return found;
}

inline float Bar(hh::test::Harness& h) {
  hh::Object* o = Overlay(h);
  return o ? o->child(2)->child(0)->get_component<hh::Image>()->fill_amount : -1.0f;
}

// Lets a scene change that was asked for run to its end (the 3-second bar and the load).
inline void FinishSceneChange(hh::test::Harness& h) { h.seconds(3.1f); }

}  // namespace shell_test
