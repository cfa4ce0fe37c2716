// Path tracing through the pointer: the crayon held back for 5 s, the checkpoints reached in order
// only, the return to the last one reached, the drawn outline, and the end at checkpoint 16.
#include "game/picture/miniGameCollision.h"
#include "tests/game/picture/picture_helpers.h"

namespace {

using namespace picture_test;

int Reached(Harness& h) { return static_cast<int>(PathRope(h)->points.size()); }

TEST(PathTracing, TheCrayonIsHeldBackForItsFirstFiveSeconds) {
  Harness h;
  LoadPicture(h);
  EXPECT_FLOAT_EQ(h->main_camera()->aspect, 1.5f) << "the picture's fixed 3:2 view";
  h.tap(Vec3(3, 3, 0));  // the start tap
  Vec3 start = At(Handle(h));
  h.drag(Grip(h), Grip(h) + Vec3(2, -1, 0));
  h.release();
  EXPECT_EQ(At(Handle(h)), start) << "a press before 5 s does not take the crayon";
  EXPECT_FALSE(h.logged("Trigger Enter"));
  EXPECT_EQ(Reached(h), 0);
  size_t cheers = h.sounds("congrats");
  h.seconds(game::kHandleHeldBack);
  // The crayon stands on checkpoint 1, so that one is reached the moment the crayon wakes up.
  EXPECT_TRUE(h.logged("Trigger Enter"));
  EXPECT_EQ(Reached(h), 1);
  EXPECT_EQ(h.sounds("congrats"), cheers + 1);
  EXPECT_FALSE(Box(Checkpoint(h, 1))->enabled());
  EXPECT_TRUE(Box(Checkpoint(h, 2))->enabled());
  EXPECT_FALSE(Box(Checkpoint(h, 3))->enabled());
  // Awake, it is taken by the middle of the crayon too, not only by its tip.
  Vec3 middle = Flat(At(Handle(h))) + Vec3(0.35f, 0.35f, 0);
  h.drag(middle, middle + Vec3(-1, -1, 0), 10);
  EXPECT_LT(glm::length(Flat(At(Handle(h))) - (start + Vec3(-1, -1, 0))), 1e-3f);
  h.release();
}

TEST(PathTracing, OnlyTheNextCheckpointCountsAndLettingGoReturnsToTheLastReached) {
  Harness h;
  LoadPicture(h);
  StartTracing(h);
  ASSERT_EQ(Reached(h), 1);
  auto* small = Manager(h)->SmallPs.get();
  size_t cheers = h.sounds("congrats");
  int bursts = small->play_count();

  // Straight to checkpoint 3, past 2's box on no side: nothing happens at 3.
  Vec3 grip = Grip(h);
  Vec3 offset = grip - Flat(At(Handle(h)));
  h.press(grip);
  Vec3 c1 = Flat(At(Checkpoint(h, 1))), c3 = Flat(At(Checkpoint(h, 3)));
  Vec3 away = (c1 + c3) * 0.5f + Vec3(0, -2.5f, 0);  // round, well inside the shape
  SlideTipTo(h, offset, c1, away);
  SlideTipTo(h, offset, away, c3);
  EXPECT_EQ(Reached(h), 1);
  EXPECT_TRUE(Box(Checkpoint(h, 3))->enabled() == false);
  h.release();
  EXPECT_LT(glm::length(At(Handle(h)) - At(Checkpoint(h, 1))), 1e-4f) << "back on the last checkpoint reached";

  // Now in order: 2, then 3; each plays the cheer and the small stars once, where it is.
  TraceThrough(h, 2, 3);
  EXPECT_EQ(Reached(h), 3);
  EXPECT_EQ(h.sounds("congrats"), cheers + 2);
  EXPECT_EQ(small->play_count(), bursts + 2);
  EXPECT_LT(glm::length(At(&small->object()) - At(Checkpoint(h, 3))), 1e-4f);
  // Let go on the way, off the outline: back on 3, the outline keeps its three points.
  Vec3 c3now = Flat(At(Checkpoint(h, 3)));
  Vec3 inwards = c3now + glm::normalize(Flat(At(Shape(h))) - c3now) * 1.2f;
  SlideTipTo(h, offset, c3now, inwards, 4);
  h.release();
  EXPECT_LT(glm::length(At(Handle(h)) - At(Checkpoint(h, 3))), 1e-4f);
  EXPECT_EQ(Reached(h), 3);
  auto* line = h.find("tapDrag")->get_component<hh::LineRenderer>();
  ASSERT_EQ(line->points.size(), 2u);
  // The handle's line joins the checkpoint and the tip where they are on the screen, although the
  // checkpoint's parent (the shape) stands elsewhere than the crayon.
  EXPECT_LT(glm::length(line->points[0] - At(Checkpoint(h, 3))), 1e-4f);
  EXPECT_LT(glm::length(line->points[1] - At(h.find("tapDrag/Tip"))), 1e-4f);
  std::vector<Vec3> drawn = PathRope(h)->lineRenderer->points;
  ASSERT_EQ(drawn.size(), 3u);
  for (int n = 1; n <= 3; ++n) EXPECT_LT(glm::length(drawn[static_cast<size_t>(n - 1)] - At(Checkpoint(h, n))), 1e-4f);
}

TEST(PathTracing, CheckpointSixteenClosesTheOutlineAndEndsTheDrawing) {
  Harness h;
  LoadPicture(h, "MakePicture", SeedFor(3));  // the heart: curved all round
  StartTracing(h);
  ShapeMakerManager* m = Manager(h);
  size_t cheers = h.sounds("congrats");
  size_t fanfares = h.sounds("completion");
  int small = m->SmallPs->play_count();
  TraceThrough(h, 2, 16);
  EXPECT_EQ(h.sounds("congrats"), cheers + 14) << "2 to 15 cheer; 16 plays the fanfare instead";
  EXPECT_EQ(h.sounds("completion"), fanfares + 1);
  EXPECT_EQ(m->SmallPs->play_count(), small + 14);
  EXPECT_EQ(m->FinalPs->play_count(), 1);
  EXPECT_EQ(h.logged_count("Here"), 1u);
  // 17 points: 1 to 16 and 1 again.
  std::vector<Vec3> drawn = PathRope(h)->lineRenderer->points;
  ASSERT_EQ(drawn.size(), 17u);
  EXPECT_EQ(drawn.front(), drawn.back());
  // The crayon is let go onto checkpoint 15 and can no longer be moved.
  Object* handle = Handle(h);
  h.release();
  h.frame();
  EXPECT_EQ(handle->get_component<game::Drag>(), nullptr);
  EXPECT_EQ(Box(handle), nullptr);
  EXPECT_LT(glm::length(At(handle) - At(Checkpoint(h, 15))), 1e-4f);
  EXPECT_FALSE(h.find("tapDrag/Crayon")->get_component<hh::Animator>()->enabled()) << "it pulses no more";
  Vec3 fixed = At(handle);
  h.drag(Grip(h), Grip(h) + Vec3(1, 1, 0));
  h.release();
  EXPECT_EQ(At(handle), fixed);
  // Home and Reload come in at once; the picture 1 s after the last checkpoint.
  EXPECT_TRUE(h->tweens().any_on(m->Home.get()));
  EXPECT_TRUE(h->tweens().any_on(m->Reload.get()));
  EXPECT_EQ(Renderer(Shape(h))->sprite, m->AllShapesOutlineSps[3]);
  h.seconds(1.0f);
  EXPECT_EQ(Renderer(Shape(h))->sprite, m->AllShapesSps[3]);
  h.seconds(3.0f);
  EXPECT_EQ(Renderer(Shape(h))->color, hh::Color(1, 1, 1, 1));
  EXPECT_EQ(h.sounds("completion"), fanfares + 1);
}

// Every shape can be traced all round, in order; waking up on checkpoint 1 reaches no other. (Where
// two checkpoints lie close, one slide may reach both, still one after the other.)
TEST(PathTracing, EveryShapeCanBeTracedAllRound) {
  for (int shape = 0; shape < game::kShapeCount; ++shape) {
    SCOPED_TRACE(shape);
    Harness h;
    LoadPicture(h, "MakePicture", SeedFor(shape));
    ASSERT_EQ(Manager(h)->RandomShapeNo, shape);
    StartTracing(h);
    EXPECT_EQ(Reached(h), 1);
    Vec3 grip = Grip(h);
    Vec3 offset = grip - Flat(At(Handle(h)));
    h.press(grip);
    for (int n = 2; n <= 16; ++n) {
      SlideTipTo(h, offset, Flat(At(Handle(h))), Flat(At(Checkpoint(h, n))));
      ASSERT_GE(Reached(h), n) << "checkpoint " << n;
    }
    h.release();
    const std::vector<hh::Ref<Object>>& points = PathRope(h)->points;
    ASSERT_EQ(points.size(), 17u);
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(points[static_cast<size_t>(n - 1)].get(), Checkpoint(h, n));
    EXPECT_EQ(points[16].get(), Checkpoint(h, 1));
  }
}

TEST(PathTracing, AnythingButTheCrayonOnlyWritesTheLogLine) {
  Harness h;
  LoadPicture(h);
  StartTracing(h);
  Object* stray = h->create_object("Stray");
  stray->add_component<hh::BoxCollider>();
  stray->transform().set_position(At(Checkpoint(h, 2)));
  size_t enters = h.logged_count("Trigger Enter");
  h.frames(2);
  EXPECT_EQ(h.logged_count("Trigger Enter"), enters + 1);
  EXPECT_EQ(Reached(h), 1);
  EXPECT_TRUE(Box(Checkpoint(h, 2))->enabled());
}

// Content that went wrong: a checkpoint without a next one, one with a name that is no number, and a
// point of the outline that was destroyed. The tracing goes on as far as it can and never crashes.
TEST(PathTracing, BrokenCheckpointsAreSkipped) {
  Harness h;
  LoadPicture(h);
  StartTracing(h);
  TraceThrough(h, 2, 3);
  h.release();
  ASSERT_EQ(Reached(h), 3);
  h->destroy(Checkpoint(h, 2));  // a point of the drawn outline goes
  h.frame();
  Checkpoint(h, 4)->set_name("four");  // the next one has lost its number
  Object* four = h.find("Shape/four");
  Vec3 grip = Grip(h);
  Vec3 offset = grip - Flat(At(Handle(h)));
  h.press(grip);
  SlideTipTo(h, offset, Flat(At(Handle(h))), Flat(At(four)));
  EXPECT_TRUE(h.logged("path tracing: checkpoint 'Shape/four' has no next checkpoint to open"));
  EXPECT_EQ(PathRope(h)->points.size(), 4u);
  EXPECT_EQ(PathRope(h)->lineRenderer->points.size(), 3u) << "the destroyed point is left out";
  EXPECT_FALSE(Box(Checkpoint(h, 5))->enabled());
  h.release();
  EXPECT_LT(glm::length(At(Handle(h)) - At(four)), 1e-4f);
}

TEST(PathTracing, ACheckpointWithoutItsNextStopsTheTracingThere) {
  Harness h;
  LoadPicture(h);
  h.tap(Vec3(3, 3, 0));
  Checkpoint(h, 2)->set_name("zwei");  // checkpoint "1" finds no "2"
  h.seconds(game::kHandleHeldBack + 0.1f);
  EXPECT_EQ(Reached(h), 1);
  EXPECT_TRUE(h.logged("path tracing: checkpoint 'Shape/1' has no next checkpoint to open"));
  EXPECT_FALSE(Box(h.find("Shape/zwei"))->enabled());
}

}  // namespace

namespace {

// The drawn outline keeps the outline's corners where no checkpoint stands (the house's eaves, the
// car's wheel arches): on its way to a checkpoint it passes the corners before it, for the house as
// laid out in the scene and for a shape laid out from its template.
TEST(PathTracing, TheDrawnOutlineKeepsTheCornersBetweenCheckpoints) {
  using namespace picture_test;
  for (int shape : {0, 4}) {
    SCOPED_TRACE(shape);
    Harness h;
    LoadPicture(h, "MakePicture", SeedFor(shape));
    ASSERT_EQ(Manager(h)->RandomShapeNo, shape);
    StartTracing(h);
    TraceThrough(h, 2, 16);
    h.release();
    std::vector<Vec3> expected;
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 1}) {
      Object* cp = Checkpoint(h, n);
      if (!expected.empty())
        for (Object* c : cp->children())
          if (c->name() == "Via" && c->active_self()) expected.push_back(At(c));
      expected.push_back(At(cp));
    }
    game::Rope* rope = PathRope(h);
    EXPECT_EQ(rope->positionsOfPoints.size(), 17u) << "the checkpoints, and the first again";
    EXPECT_GT(expected.size(), 17u) << "this shape has corners between its checkpoints";
    EXPECT_EQ(rope->lineRenderer->points, expected);
  }
}

}  // namespace
