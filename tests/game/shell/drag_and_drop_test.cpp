// The shared drag and drop of "SelectAble" objects: following the finger, probing only by the held
// object's own controller, previews, the glide back, and nothing done by a release after acceptance.
#include "engine/time/tween.h"
#include "game/shell/UIAnimator.h"
#include "tests/game/shell/drag_fixture.h"

namespace {

using namespace drag_test;

TEST(DragAndDrop, TheHeldObjectClosesTenTimesTheFramesShareOfTheGapAndAFrameOfATenthLandsOnTheFinger) {
  World w;
  Object* piece = w.Piece("Piece", {-3, 0, 0});
  w.h.frame();
  w.h.press({-3, 0, 0});
  ASSERT_EQ(w.manager->SelectedReference.get(), piece);
  EXPECT_EQ(w.manager->initialPos, Vec3(-3, 0, 0));

  // A 1/60 s frame: one sixth of the way, and the depth goes towards 10 as well.
  w.h->input().move_pointer(w.h.to_screen({-3, 3, 0}));
  w.h.frame(1.0f / 60.0f);
  Vec3 at = piece->transform().position();
  EXPECT_NEAR(at.y, 3.0f / 6.0f, 1e-3f);
  EXPECT_NEAR(at.z, 10.0f / 6.0f, 1e-3f);
  // A frame of 0.1 s, or a longer one (capped), lands on the finger at once.
  for (float dt : {0.1f, 0.25f}) {
    Vec3 finger = dt < 0.2f ? Vec3(-1, 2, 0) : Vec3(1, -2, 0);
    w.h->input().move_pointer(w.h.to_screen(finger));
    w.h.frame(dt);
    at = piece->transform().position();
    EXPECT_NEAR(at.x, finger.x, 1e-3f) << dt;
    EXPECT_NEAR(at.y, finger.y, 1e-3f) << dt;
    EXPECT_FLOAT_EQ(at.z, game::kDragDepth) << dt;
  }
}

TEST(DragAndDrop, AnUnacceptedReleaseWithdrawsThePreviewsAndGlidesBack) {
  World w;
  Object* piece = w.Piece("Piece", {-3, 0, 0});
  w.h.frame();
  w.h.press({-3, 0, 0});
  EXPECT_TRUE(World::Controller(piece)->StartWorking);
  EXPECT_EQ(w.target->get_component<hh::SpriteRenderer>()->color, (hh::Color{0, 0, 0, 0.6f}));
  EXPECT_TRUE(w.target->get_component<hh::BoxCollider>()->enabled());
  for (int i = 0; i < 30; ++i) w.h.move({-1, 3, 0});  // away from the target
  w.h.release();
  EXPECT_EQ(w.manager->releases, 1);
  EXPECT_FALSE(w.manager->SelectedReference);
  EXPECT_FALSE(World::Controller(piece)->StartWorking);
  EXPECT_EQ(w.target->get_component<hh::SpriteRenderer>()->color, (hh::Color{0, 0, 0, 0}));
  EXPECT_FALSE(w.target->get_component<hh::BoxCollider>()->enabled());
  w.h.seconds(0.3f);
  EXPECT_EQ(piece->transform().position(), Vec3(-3, 0, 0));

  // Caught again while it is still gliding home: it is put home first, and home stays its place.
  w.h.press({-3, 0, 0});
  for (int i = 0; i < 30; ++i) w.h.move({-1, 3, 0});
  w.h.release();
  w.h.frames(4);
  Vec3 mid = piece->transform().position();
  ASSERT_GT(glm::length(mid - Vec3(-3, 0, 0)), 0.1f);
  w.h.press({mid.x, mid.y, 0});
  ASSERT_EQ(w.manager->SelectedReference.get(), piece);
  EXPECT_EQ(w.manager->initialPos, Vec3(-3, 0, 0));
  w.h.release();
  w.h.seconds(0.3f);
  EXPECT_EQ(piece->transform().position(), Vec3(-3, 0, 0));
}

TEST(DragAndDrop, OnlyTheHeldObjectsOwnControllerProbesAndTheReleaseAfterAnAcceptanceChangesNothing) {
  World w;
  Object* other = w.Piece("Other", {-3, -2.5f, 0});  // earlier in the frame's update order
  Object* held = w.Piece("Held", {-3, 0, 0});
  w.h.frame();
  World::Controller(other)->StartWorking = true;  // left on, as after a placement in another scene
  w.h.press({-3, 0, 0});
  for (int i = 0; i < 60 && w.manager->SelectedReference; ++i) w.h.move({4, 0, 0});
  EXPECT_EQ(World::Controller(held)->hits, 1) << "accepted in mid-drag, once";
  EXPECT_EQ(World::Controller(other)->hits, 0);
  EXPECT_FALSE(w.manager->SelectedReference);

  Vec3 where = held->transform().position();
  w.h.move({0, 3, 0});
  w.h.release();
  w.h.seconds(0.5f);
  EXPECT_EQ(held->transform().position(), where);
  EXPECT_EQ(w.manager->releases, 0);
  EXPECT_EQ(w.target->get_component<hh::SpriteRenderer>()->color, (hh::Color{0, 0, 0, 0.6f}))
      << "an accepted drop's previews stay as the acceptance left them";
}

TEST(DragAndDrop, APressDuringAComeInStopsItsTweensWhereTheyAre) {
  World w;
  Object* piece = w.Piece("Piece", {-3, 0, 0});
  auto* anim = piece->add_component<game::UIAnimator>();
  game::TweenProperties later;  // a second move that would start after the press
  later.tweenType = game::TweenType::position;
  later.finalVector = {-6, 0, 0};
  later.waitInStart = 0.5f;
  later.time = 0.5f;
  anim->tweenProperties = {later};
  w.h.frame();
  w.h->tweens().move(piece, {3, 0, 0}, 2.0f);  // flying in
  anim->PlayTween(0);
  w.h.seconds(0.2f);
  Vec3 caught = piece->transform().position();
  w.h.press(caught);
  ASSERT_EQ(w.manager->SelectedReference.get(), piece);
  EXPECT_FALSE(w.h->tweens().any_on(piece));
  for (int i = 0; i < 60; ++i) w.h.move(caught);
  EXPECT_NEAR(piece->transform().position().x, caught.x, 1e-3f) << "neither move takes it from the finger";
}

TEST(DragAndDrop, PressesOnNothingOrOnObjectsNotTaggedSelectAbleSelectNothing) {
  World w;
  Object* plain = w.Piece("Plain", {-3, 0, 0}, "Untagged");
  w.h.frame();
  for (Vec3 at : {Vec3(-3, 0, 0), Vec3(0, 4, 0)}) {
    w.h.press(at);
    for (int i = 0; i < 10; ++i) w.h.move({2, 2, 0});
    EXPECT_FALSE(w.manager->SelectedReference);
    w.h.release();
  }
  EXPECT_EQ(plain->transform().position(), Vec3(-3, 0, 0));
  EXPECT_EQ(w.manager->presses, 0);
  EXPECT_FALSE(World::Controller(plain)->StartWorking);
}

}  // namespace
