/*
 * Tests the animator that plays described scale, position and rotation tweens on a UI object.
 * Fixture builds a canvas and a button carrying the given descriptions, PlayTween starts one by
 * its index, and the harness then advances time so that the transform can be read. Between them
 * the tests settle where a tween starts from, when it starts by itself, and what happens when
 * several run together or the request is not valid.
 */
#include "engine/loop/engine.h"
#include "game/shell/UIAnimator.h"
#include "tests/support/harness.h"

namespace {

using game::TweenProperties;
using game::TweenType;
using game::UIAnimator;
using hh::Vec3;
using hh::test::Harness;

// The ease is linear, so a value part-way through can be worked out from the elapsed share of the
// time.
TweenProperties Desc(TweenType type, Vec3 from, Vec3 to, float wait, float time, bool on_start = false,
                     bool sudden = false) {
  TweenProperties p;
  p.tweenType = type;
  p.initialVector = from;
  p.finalVector = to;
  p.waitInStart = wait;
  p.time = time;
  p.animationType = hh::Ease::Linear;
  p.OnStartPlay = on_start;
  p.SuddenMove = sudden;
  return p;
}

// A UI object on a canvas at the origin, with its animator's descriptions; active at the end.
struct Fixture {
  Harness h;
  hh::Object* ui = nullptr;
  UIAnimator* anim = nullptr;
  explicit Fixture(std::vector<TweenProperties> descs) {
    hh::Object* canvas = h->create_object("Canvas");
    canvas->add_component<hh::Canvas>();
    ui = h->create_object("Button", canvas);
    // The object stays inactive until its descriptions are in place. Activating it last is what
    // plays those marked for start; activated earlier, it would have none to play.
    ui->set_active(false);
    ui->add_component<hh::RectTransform>();
    anim = ui->add_component<UIAnimator>();
    anim->tweenProperties = std::move(descs);
    ui->set_active(true);
  }
  Vec3 pos() const { return ui->transform().local_position(); }
  Vec3 scale() const { return ui->transform().local_scale(); }
  float turn() const { return ui->transform().local_euler().z; }
};

TEST(UIAnimator, AScaleAlwaysStartsFromItsInitialValue) {
  Fixture f({Desc(TweenType::scale, {0.5f, 0.5f, 1}, {1.5f, 1.5f, 1}, 0, 1)});
  f.anim->PlayTween(0);
  EXPECT_EQ(f.scale(), Vec3(1)) << "a delay of 0 still waits for the next frame";
  f.h.frame();
  EXPECT_FLOAT_EQ(f.scale().x, 0.5f);
  f.h.seconds(0.5f);
  // Half of the one second from 0.5 to 1.5 gives 1.0; the tolerance covers the few hundredths that
  // a frame more or less makes.
  EXPECT_NEAR(f.scale().x, 1.0f, 0.05f);
  f.anim->PlayTween(0);  // played again half-way: the pop starts over
  f.h.frame();
  EXPECT_NEAR(f.scale().x, 0.5f, 0.05f);
  f.h.seconds(1.1f);
  EXPECT_FLOAT_EQ(f.scale().x, 1.5f);
  EXPECT_FLOAT_EQ(f.scale().z, 1.0f);
}

TEST(UIAnimator, MovesAndTurnsWithoutAJumpGoOnFromWhereTheObjectIs) {
  Fixture f({Desc(TweenType::position, {}, {-4, -3, 0}, 0, 0.5f),   // open
             Desc(TweenType::position, {}, {-13, -3, 0}, 0, 0.5f),  // close
             Desc(TweenType::rotation, {}, {0, 0, 30}, 0, 0.5f),
             Desc(TweenType::position, {0, 8, 0}, {0, 2, 0}, 0, 0.5f, false, true)});
  // Begins at the closed place, so the first open has a real distance to cover. The descriptions
  // give a zero start, and a tween that used it would jump to the origin.
  f.ui->transform().set_local_position({-13, -3, 0});
  for (int round = 0; round < 2; ++round) {
    f.anim->PlayTween(0);
    f.h.seconds(0.6f);
    EXPECT_NEAR(f.pos().x, -4.0f, 1e-4f);
    f.anim->PlayTween(1);
    // About 0.6 of the way from -4 to -13, near -9.4, so strictly between the two ends.
    f.h.seconds(0.3f);
    EXPECT_GT(f.pos().x, -13.0f);
    EXPECT_LT(f.pos().x, -4.0f) << "on its way back";
    f.h.seconds(0.3f);
    EXPECT_NEAR(f.pos().x, -13.0f, 1e-4f);
    EXPECT_NEAR(f.pos().y, -3.0f, 1e-4f);
  }
  f.anim->PlayTween(2);
  f.h.seconds(0.6f);
  EXPECT_NEAR(f.turn(), 30.0f, 1e-3f);
  f.anim->PlayTween(2);  // already there: stays
  f.h.seconds(0.6f);
  EXPECT_NEAR(f.turn(), 30.0f, 1e-3f);

  // With SuddenMove the move jumps to its start first.
  f.anim->PlayTween(3);
  f.h.frame();
  // From 8 to 2 in half a second is 12 units a second, so 0.3 allows for the travel of a single
  // short frame after the jump.
  EXPECT_NEAR(f.pos().y, 8.0f, 0.3f);
  f.h.seconds(0.6f);
  EXPECT_NEAR(f.pos().y, 2.0f, 1e-4f);
  // The jump sets x too: it was -13 after the last close and both ends of this move have 0.
  EXPECT_NEAR(f.pos().x, 0.0f, 1e-4f);
}

TEST(UIAnimator, EveryEnableReplaysTheDescriptionsMarkedToPlayOnStart) {
  Fixture f({Desc(TweenType::scale, {0.2f, 0.2f, 1}, {1, 1, 1}, 0, 0.5f, true),
             Desc(TweenType::rotation, {}, {0, 0, 90}, 0, 0.5f)});
  f.h.frame();
  EXPECT_NEAR(f.scale().x, 0.2f, 0.05f);
  f.h.seconds(0.6f);
  EXPECT_FLOAT_EQ(f.scale().x, 1.0f);
  EXPECT_EQ(f.turn(), 0.0f) << "not marked: not played";
  f.ui->set_active(false);
  // The scale stays at 1 from the first run, so a small value after showing it again can only come
  // from a new run.
  f.h.frames(3);
  f.ui->set_active(true);
  f.h.frame();
  EXPECT_NEAR(f.scale().x, 0.2f, 0.05f) << "shown again, it pops in again";
  f.h.seconds(0.6f);
  EXPECT_FLOAT_EQ(f.scale().x, 1.0f);
}

TEST(UIAnimator, DescriptionsWithDifferentDelaysRunIndependently) {
  Fixture f({Desc(TweenType::scale, {1, 1, 1}, {2, 2, 1}, 0.2f, 0.5f),
             Desc(TweenType::rotation, {}, {0, 0, 45}, 1.0f, 0.5f)});
  f.anim->PlayTween(0);
  f.anim->PlayTween(1);
  // The scale runs from 0.2 to 0.7 seconds and the turn from 1.0 to 1.5. The checks fall at about
  // 0.1, before both; at 0.8, between them; and at 1.5, when the turn ends.
  f.h.seconds(0.1f);
  EXPECT_EQ(f.scale().x, 1.0f);
  f.h.seconds(0.7f);
  EXPECT_FLOAT_EQ(f.scale().x, 2.0f);
  EXPECT_EQ(f.turn(), 0.0f) << "the turn still waits";
  f.h.seconds(0.7f);
  EXPECT_NEAR(f.turn(), 45.0f, 1e-3f);
}

// A description played while another of its kind still runs takes over: the earlier one, though it
// would end later, no longer moves the object. One of another kind runs on untouched.
TEST(UIAnimator, ALaterDescriptionOfOneKindTakesOverFromTheOneStillRunning) {
  Fixture f({Desc(TweenType::position, {}, {-4, -3, 0}, 0, 1.0f),   // a slow open
             Desc(TweenType::position, {}, {-13, -3, 0}, 0, 0.3f),  // a quick close
             Desc(TweenType::scale, {1, 1, 1}, {2, 2, 1}, 0, 1.0f),
             Desc(TweenType::scale, {1, 1, 1}, {0.5f, 0.5f, 1}, 0, 0.2f),
             Desc(TweenType::rotation, {}, {0, 0, 30}, 0, 1.0f)});
  f.ui->transform().set_local_position({-13, -3, 0});
  f.anim->PlayTween(0);
  f.anim->PlayTween(2);
  f.anim->PlayTween(4);
  f.h.seconds(0.2f);
  EXPECT_GT(f.pos().x, -13.0f) << "the open is on its way";
  f.anim->PlayTween(1);
  f.anim->PlayTween(3);
  // At about 0.7 seconds the quick close and the quick pop, started at 0.2, have ended, while the
  // slow ones would still have until 1.0. The last wait goes on to about 1.3.
  f.h.seconds(0.5f);
  EXPECT_NEAR(f.pos().x, -13.0f, 1e-4f);
  EXPECT_FLOAT_EQ(f.scale().x, 0.5f);
  f.h.seconds(0.6f);  // past the end the slow ones would have had
  EXPECT_NEAR(f.pos().x, -13.0f, 1e-4f) << "the open does not come back";
  EXPECT_NEAR(f.pos().y, -3.0f, 1e-4f);
  EXPECT_FLOAT_EQ(f.scale().x, 0.5f) << "nor does the slow pop";
  EXPECT_NEAR(f.turn(), 30.0f, 1e-3f) << "the turn, another kind, ran to its end";
}

TEST(UIAnimator, AnIndexTheSceneDoesNotProvidePlaysNothing) {
  Fixture f({Desc(TweenType::scale, {0, 0, 1}, {2, 2, 1}, 0, 0.5f)});
  // With one description only index 0 is valid, so this tries one past the end and one below zero.
  f.anim->PlayTween(1);
  f.anim->PlayTween(-1);
  // Now the index is valid but the kind is none of those used here, and it must be ignored as
  // well. Had the tween played, the scale would have finished at 2 instead of staying at 1.
  f.anim->tweenProperties[0].tweenType = static_cast<TweenType>(7);
  f.anim->PlayTween(0);
  f.h.seconds(0.6f);
  EXPECT_EQ(f.scale(), Vec3(1));
}

}  // namespace
