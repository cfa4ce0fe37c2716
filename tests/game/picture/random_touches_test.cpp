// A child who touches everywhere: random presses, slides and lifts over both picture scenes, with
// and without the drawing finished. Nothing breaks, nothing is counted twice, no error is logged.
#include <random>

#include "tests/game/picture/picture_helpers.h"

namespace {

using namespace picture_test;

std::vector<std::string> Errors() {
  std::vector<std::string> out;
  for (auto& l : hh::log::lines())
    if (l.level == hh::log::Level::Error) out.push_back(l.text);
  return out;
}

// The points are drawn in braces, whose elements are evaluated in order (the arguments of a call
// are not, and each compiler picks its own): a seed scribbles the same whoever built the test.
// Once a press starts a scene change (Home or Reload, when the drawing is done) the finger stops:
// what is checked afterwards is the visit that was scribbled on.
void Scribble(Harness& h, std::mt19937& rng, int frames) {
  std::uniform_real_distribution<float> x(-7.5f, 7.5f), y(-5.0f, 5.0f), u(0, 1);
  bool down = false;
  Vec3 at(0);
  for (int i = 0; i < frames && !(Manager(h) && Manager(h)->Leaving()); ++i) {
    float r = u(rng);
    if (!down && r < 0.1f) {
      at = Vec3{x(rng), y(rng), 0};
      h.press(at);
      down = true;
    } else if (down && r < 0.05f) {
      h.release();
      down = false;
    } else if (down) {
      at += Vec3{u(rng) - 0.5f, u(rng) - 0.5f, 0};
      h.move(at);
    } else {
      h.frame();
    }
  }
  if (down) h.release();
}

TEST(RandomTouches, TheTracingSurvivesAndCountsNothingTwice) {
  std::mt19937 rng(7);
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Harness h;
    LoadPicture(h, "MakePicture", seed);
    Scribble(h, rng, 1500);
    EXPECT_LE(PathRope(h)->points.size(), 17u);
    TraceThrough(h, static_cast<int>(PathRope(h)->points.size()) + 1, 16);  // finish what is left
    h.release();
    Scribble(h, rng, 600);  // after the end
    EXPECT_EQ(PathRope(h)->points.size(), 17u);
    EXPECT_EQ(h.sounds("completion"), 1u);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
  }
}

TEST(RandomTouches, TheDotsSurviveAndNeverDrawMoreThanTheFigure) {
  std::mt19937 rng(11);
  Harness h;
  LoadPicture(h, "DotToDot");
  Scribble(h, rng, 3000);
  EXPECT_LE(ShapeMakerManager::LinesCounter, 16);
  EXPECT_LE(Lines(h)->child_count(), 17u) << "the fixed lines and at most one in progress";
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

}  // namespace
