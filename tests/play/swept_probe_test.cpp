// A hurried finger crosses a target between two frames. Whatever the tool passed over on the way
// counts: the hammer's face swiped across a nail strikes it, the crayon swept over checkpoints reaches
// each in turn, and the cutting head carried past a corner turns it and runs on along the next side,
// all in the one frame of the swipe.
#include <functional>

#include "game/build/BuildHouseManager.h"
#include "game/exterior/HouseExteriorManager.h"
#include "tests/game/build/frame_helpers.h"
#include "tests/game/exterior/exterior_helpers.h"
#include "tests/game/picture/picture_helpers.h"

namespace {

using hh::Object;
using hh::Vec3;
using hh::test::Harness;

struct Case {
  const char* what;
  // Brings the scene to the moment before the swipe; returns where the finger is (down).
  std::function<Vec3(Harness&)> ready;
  // Where the one-frame swipe ends.
  std::function<Vec3(Harness&)> swipe_to;
  // What the swipe must have done by the end of its frame.
  std::function<void(Harness&)> expect;
};

// The frame with every part on, the hammer in the finger, its face held just below nail 1.
Vec3 HammerBelowTheFirstNail(Harness& h) {
  using namespace frame_test;
  h->store().set_int("ConsentSet", 1);
  EXPECT_TRUE(h.load("BuildHouse"));
  AddSoundManager(h);
  h.seconds(2.9f);
  for (int panel = 1; panel <= 3; ++panel) {
    h.seconds(0.8f);
    for (Object* part : Parts(h, panel)) EXPECT_TRUE(DropPart(h, part, FreePlaceOf(h, part)));
  }
  h.seconds(1.0f);
  Vec3 finger = Centre(Hammer(h));
  h.press(finger);
  Vec3 below = Nail(h, 0)->transform().position() + Vec3(0, -1.4f, 0);
  below.z = 0;
  for (int i = 1; i <= 30; ++i) h.move(finger + (below - finger) * (static_cast<float>(i) / 30.0f));
  for (int i = 0; i < 60; ++i) h.move(below);  // the hammer catches up, its face under the finger
  EXPECT_EQ(game::BuildHouseManager::HouseNailsCounter, 0);
  return below;
}

// The house outline to trace, the crayon on checkpoint 1 and in the finger.
Vec3 CrayonOnTheFirstCheckpoint(Harness& h) {
  using namespace picture_test;
  LoadPicture(h, "MakePicture", SeedFor(0));
  StartTracing(h);
  Vec3 grip = Grip(h);
  h.press(grip);
  EXPECT_FALSE(Box(Checkpoint(h, 1))->enabled()) << "checkpoint 1 is reached as the crayon wakes";
  return grip;
}

// The cutting head on the top-right corner of Window3, in the finger.
Vec3 HeadOnAWindow(Harness& h) {
  using namespace exterior_test;
  LoadExterior(h);
  ToTheCuttingStep(h);
  Object* w = h.find("House/Window3");
  EXPECT_TRUE(DropAlong(h, Icon(h), MachineWay(w), At(w)));
  Vec3 finger = Flat(At(Head(h)));
  h.press(finger);
  return finger;
}

TEST(SweptProbe, AFastSwipeCountsWhatItCrossesWithinOneFrame) {
  const Case cases[] = {
      {"a swipe of the hammer across a nail strikes it", HammerBelowTheFirstNail,
       [](Harness& h) { return frame_test::Nail(h, 0)->transform().position() * Vec3(1, 1, 0) + Vec3(0, 1.2f, 0); },
       [](Harness& h) {
         EXPECT_EQ(game::BuildHouseManager::HouseNailsCounter, 1);
         EXPECT_FALSE(frame_test::Box(frame_test::Nail(h, 0))->enabled());
       }},
      {"a stroke of the crayon over checkpoints 2 and 3 onto 4 reaches all three in order", CrayonOnTheFirstCheckpoint,
       [](Harness& h) {
         using namespace picture_test;
         return Grip(h) + Flat(At(Checkpoint(h, 4)) - At(Handle(h)));
       },
       [](Harness& h) {
         using namespace picture_test;
         for (int n = 2; n <= 4; ++n) EXPECT_FALSE(Box(Checkpoint(h, n))->enabled()) << n;
         EXPECT_TRUE(Box(Checkpoint(h, 5))->enabled());
         auto& pts = PathRope(h)->points;
         ASSERT_EQ(pts.size(), 4u);
         for (int n = 1; n <= 4; ++n) EXPECT_EQ(pts[static_cast<size_t>(n - 1)].get(), Checkpoint(h, n));
       }},
      {"a swipe of the cutting head past a corner turns it and runs on along the bottom", HeadOnAWindow,
       [](Harness& h) {
         Object* w = h.find("House/Window3");
         Vec3 br = w->child(1)->transform().position(), bl = w->child(2)->transform().position();
         return Vec3((br.x + bl.x) * 0.5f, br.y - 0.4f, 0);
       },
       [](Harness& h) {
         Object* w = h.find("House/Window3");
         Vec3 br = w->child(1)->transform().position(), bl = w->child(2)->transform().position();
         EXPECT_EQ(game::HouseExteriorManager::Progress(h.engine()).LineCounter, 1);
         Vec3 head = exterior_test::At(exterior_test::Head(h));
         EXPECT_EQ(head.y, br.y);
         EXPECT_NEAR(head.x, (br.x + bl.x) * 0.5f, 1e-3f) << "half way along the bottom";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    c.ready(h);
    if (testing::Test::HasFatalFailure()) return;
    h.move(c.swipe_to(h));
    c.expect(h);
    h.release();
  }
}

}  // namespace
