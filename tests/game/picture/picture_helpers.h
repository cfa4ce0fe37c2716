// Drives the picture scenes like a child: the start tap, the crayon dragged along the outline from
// checkpoint to checkpoint, a line pulled from dot to dot, all through the harness's pointer.
#pragma once
#include <string>
#include <vector>

#include "engine/loop/engine.h"
#include "game/picture/Line.h"
#include "game/picture/MatchingObjs.h"
#include "game/picture/Rope.h"
#include "game/picture/ShapeMakerManager.h"
#include "game/shell/DragHandles.h"
#include "tests/support/game_helpers.h"

namespace picture_test {

using game::ShapeMakerManager;
using game_test::At;
using game_test::Box;
using game_test::Flat;
using game_test::Renderer;
using hh::Object;
using hh::Vec3;
using hh::test::Harness;

inline ShapeMakerManager* Manager(Harness& h) { return h.manager<ShapeMakerManager>(); }
inline Object* Shape(Harness& h) { return h.find("Shape"); }
inline Object* Checkpoint(Harness& h, int n) { return h.find("Shape/" + std::to_string(n)); }
inline Object* Handle(Harness& h) { return h.find("tapDrag"); }
inline game::Rope* PathRope(Harness& h) { return h.find("Path")->get_component<game::Rope>(); }

// The point of the crayon a finger takes: the middle of its box.
inline Vec3 Grip(Harness& h) {
  auto* box = Box(Handle(h));
  return Flat(Handle(h)->transform().transform_point(box ? box->center : Vec3(0)));
}

// The game booted (so the sound manager and the overlay are there), then the scene loaded with the
// random numbers seeded; a returning player, so no consent dialog.
inline void LoadPicture(Harness& h, const std::string& scene = "MakePicture", uint32_t seed = 1) {
  h->store().set_int("ConsentSet", 1);
  ASSERT_TRUE(h.boot());
  h->random().seed(seed);
  ASSERT_TRUE(h.load(scene));
}

// A seed whose first shape drawn is `shape`.
inline uint32_t SeedFor(int shape) {
  for (uint32_t s = 1;; ++s) {
    hh::Random r(s);
    if (r.range(0, game::kShapeCount) == shape) return s;
  }
}

// The start tap on the intro, then the wait until the crayon can be taken.
inline void StartTracing(Harness& h) {
  h.tap(Vec3(3, 3, 0));
  h.seconds(game::kHandleHeldBack + 0.1f);
}

// Moves the finger (already down on the crayon) so that the crayon's tip goes to `to` in small
// steps, one frame each, keeping the grab offset.
inline void SlideTipTo(Harness& h, Vec3 grip_offset, Vec3 from, Vec3 to, int steps = 12) {
  for (int i = 1; i <= steps; ++i)
    h.move(Flat(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps))) + grip_offset);
}

// Takes the crayon and draws through checkpoints first..last in order, without letting go.
inline void TraceThrough(Harness& h, int first, int last) {
  Vec3 grip = Grip(h);
  Vec3 offset = grip - Flat(At(Handle(h)));
  h.press(grip);
  Vec3 tip = Flat(At(Handle(h)));
  for (int n = first; n <= last; ++n) {
    Vec3 to = Flat(At(Checkpoint(h, n)));
    SlideTipTo(h, offset, tip, to);
    tip = to;
  }
}

// The dots of the figure, in drawing order.
inline std::vector<Object*> Dots(Harness& h) { return h.find("Figure")->children(); }
inline Object* Lines(Harness& h) { return h.find("Lines"); }

// Presses the dot and pulls the line through the next dots up to index `last`, finger kept down.
inline void DrawThrough(Harness& h, size_t first, size_t last, int steps = 10) {
  std::vector<Object*> dots = Dots(h);
  Vec3 at = Flat(At(dots[first]));
  h.press(at);
  for (size_t i = first + 1; i <= last && i < dots.size(); ++i) {
    Vec3 to = Flat(At(dots[i]));
    for (int k = 1; k <= steps; ++k) h.move(at + (to - at) * (static_cast<float>(k) / static_cast<float>(steps)));
    at = to;
  }
}

}  // namespace picture_test
