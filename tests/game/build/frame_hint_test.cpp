// The house frame's hint hand, followed through its rounds, and the rule that only a place shown as
// a silhouette (alpha 0.6) takes a part, whatever else makes the ray hit it.
#include "game/build/BuildHouseManager.h"
#include "tests/game/build/frame_helpers.h"

namespace {

using namespace frame_test;
using game::BuildHouseManager;
using game_test::At;

// Runs until the given engine time (seconds since the scene was loaded at time `t0`).
void Until(Harness& h, double t0, double t) {
  while (h->time() < t0 + t - 1e-6) h.frame();
}

void ExpectNear(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 0.02f) << what;
  EXPECT_NEAR(a.y, b.y, 0.02f) << what;
}

TEST(FrameHint, TheHandGoesFromTheTrayToTheFrameInOneSecondThenWaitsAndGoesAgain) {
  Harness h;
  ASSERT_TRUE(h.load("BuildHouse"));
  AddSoundManager(h);
  const double t0 = h->time() - 1.0 / 60.0;  // the load's own frame
  Object* hand = h.find("Canvas/Hand");
  Object* tray = Panel(h, 1);
  Until(h, t0, 2.95);
  EXPECT_FALSE(hand->active_self()) << "the tray comes at 2 s, the hand a second later";
  // A round: 1 s wait, then the move of 1 s starts and a wait of 1.1 s with it.
  for (double round : {3.0, 5.1, 7.2}) {
    SCOPED_TRACE(round);
    Until(h, t0, round + 0.01);
    ASSERT_TRUE(hand->active_self());
    const Vec3 from = At(tray), to = At(House(h));
    const float step = glm::length(to - from) / 60.0f;  // one frame of the move
    EXPECT_LE(glm::length(At(hand) - from), step + 1e-3f) << "at the tray as the round starts";
    Vec3 p[3];
    for (int i = 0; i < 3; ++i) {
      Until(h, t0, round + 0.25 * (i + 1) + 0.001);
      p[i] = At(hand);
    }
    EXPECT_NEAR(glm::length(p[1] - p[0]), glm::length(p[2] - p[1]), 1e-3f) << "an even pace: linear";
    EXPECT_NEAR(glm::length(p[1] - (from + to) * 0.5f), 0.0f, step) << "halfway after half a second";
    Until(h, t0, round + 1.0 + 0.001);
    ExpectNear(At(hand), to, "on the frame after one second");
    Until(h, t0, round + 2.09);
    EXPECT_TRUE(hand->active_self()) << "visible between rounds";
    ExpectNear(At(hand), to, "it waits on the frame until the next round");
  }
}

TEST(FrameHint, AfterTheTwelfthPartTheHandGoesFromTheHammerToTheNail) {
  Harness h;
  LoadFrame(h);
  for (int panel = 1; panel <= 3; ++panel) {
    h.seconds(0.8f);
    for (Object* part : Parts(h, panel)) ASSERT_TRUE(DropPart(h, part, FreePlaceOf(h, part)));
  }
  Object* hand = h.find("Canvas/Hand");
  Object* nail = Nail(h, 0);  // the first nail to strike: the hammer is held by its face, so right on it
  // Its first round may begin any time after the hammer phase opened: find its start.
  Vec3 last = At(hand);
  bool moving = false;
  for (int i = 0; i < 5 * 60 && !moving; ++i) {
    h.frame();
    moving = hand->active_self() && glm::length(At(hand) - last) > 1e-4f;
    last = At(hand);
  }
  ASSERT_TRUE(moving);
  h.seconds(1.0f);
  ExpectNear(At(hand), At(nail), "the round ends on the nail");
  h.seconds(1.0f);
  ExpectNear(At(hand), At(nail), "and waits there until the next round");
  h.seconds(0.1f);
  ExpectNear(At(hand), At(Hammer(h)), "the next round starts again at the hammer");
}

// A child who stops is shown the next step again: after a few idle seconds the hand goes from a
// part still in the tray to its place, and later from the hammer to a nail not struck yet; a touch
// takes it away and the wait starts again.
TEST(FrameHint, TheHandComesBackAfterSomeIdleSecondsAndGoesAtTheNextTouch) {
  Harness h;
  LoadFrame(h);
  h.seconds(0.8f);
  Object* hand = h.find("Canvas/Hand");
  Object* first = Parts(h, 1).front();
  ASSERT_TRUE(DropPart(h, first, FreePlaceOf(h, first)));
  EXPECT_FALSE(hand->active_self()) << "the first grab stops the hint";
  h.seconds(game::kIdleHintSeconds - 0.5f);
  EXPECT_FALSE(hand->active_self()) << "not before the child has been still for a while";
  h.seconds(0.5f + game::kHintWaitSeconds + game::kHintMoveSeconds + 0.05f);
  ASSERT_TRUE(hand->active_self());
  Object* next = Parts(h, 1).front();
  ExpectNear(At(hand), At(FreePlaceOf(h, next)), "from the next part onto its place");
  h.tap({-6, 4, 0});
  EXPECT_FALSE(hand->active_self()) << "a touch takes it away";
  h.seconds(game::kIdleHintSeconds + game::kHintWaitSeconds + 0.1f);
  EXPECT_TRUE(hand->active_self()) << "and it comes back after the next still while";

  for (int panel = 1; panel <= 3; ++panel) {
    h.seconds(0.8f);
    for (Object* part : Parts(h, panel))
      if (part->active_self()) {
        ASSERT_TRUE(DropPart(h, part, FreePlaceOf(h, part)));
      }
  }
  ASSERT_TRUE(StrikeNail(h, Nail(h, 0)));
  // Once the hammer is given back, the hand's round ends on a nail still standing.
  bool there = false;
  for (int i = 0; i < 10 * 60 && !there; ++i) {
    h.frame();
    there = hand->active_self() && glm::length(hh::Vec2(At(hand) - At(Nail(h, 1)))) < 0.02f;
  }
  EXPECT_TRUE(there);
}

TEST(FrameDrop, OnlyAPlaceAtSilhouetteAlphaTakesThePart) {
  Harness h;
  LoadFrame(h);
  h.seconds(0.8f);
  Object* part = Parts(h, 1).front();
  Object* place = FreePlaceOf(h, part);
  ASSERT_NE(place, nullptr);
  h.press(Centre(part));
  ASSERT_FLOAT_EQ(Alpha(place), 0.6f) << "the press offers the silhouette";
  ASSERT_TRUE(Box(place)->enabled());
  // The same place, its collider still on, but drawn at another alpha: the part passes over it.
  for (float alpha : {0.59f, 0.61f, 1.0f}) {
    Renderer(place)->color.a = alpha;
    for (int i = 0; i < 40; ++i) h.move({At(place).x, At(place).y, 0});
    EXPECT_TRUE(part->active_self()) << "not taken at alpha " << alpha;
    EXPECT_EQ(BuildHouseManager::HousePartsCounter, 0);
  }
  Renderer(place)->color.a = 0.6f;
  for (int i = 0; i < 10 && part->active_self(); ++i) h.move({At(place).x, At(place).y, 0});
  EXPECT_FALSE(part->active_self()) << "taken at once at 0.6";
  EXPECT_EQ(BuildHouseManager::HousePartsCounter, 1);
  h.release();
}

}  // namespace
