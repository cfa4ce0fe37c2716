// Plays one activity's scripted child (the demo's plan for it) through the harness, frame by frame.
#pragma once
#include "game/demo/DemoScript.h"
#include "tests/support/harness.h"

namespace play_test {

enum class Lift { Leave, Finger };  // whether a finger still down at the end is lifted

// Runs PLAN's steps for at most `seconds` of game time; true when every step has run.
inline bool PlayScript(hh::test::Harness& h, void (*plan)(game::autoplay::Script&, game::autoplay::Finger&),
                       float seconds, Lift lift = Lift::Leave) {
  game::autoplay::Script script;
  game::autoplay::Finger finger;
  plan(script, finger);
  const int frames = static_cast<int>(seconds * 60.0f);
  for (int i = 0; i < frames && script.step(h.engine()); ++i) h.frame();
  if (lift == Lift::Finger && finger.is_down()) finger.up(h.engine());
  return script.empty();
}

}  // namespace play_test
