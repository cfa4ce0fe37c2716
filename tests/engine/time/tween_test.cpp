// Tweens of positions, rotations, scales, anchored positions and plain values; easing curves.
#include "tests/engine/probe.h"

namespace hh::test {
namespace {

// The run goes half a second past the end, so a second completion or a late extra update would
// show up in the counts. With frames of 1/60 s, a three-second tween has covered 1/180 after the
// first one.
TEST(Tween, ValueZeroToOneOverThreeSecondsEndsOnExactlyOneAndCompletesOnce) {
  EngineHarness h;
  auto* f = h->create_object("Bar")->add_component<FieldProbe>();
  h->tweens().value(&f->object(), 0, 1, 3).ease(Ease::Linear).on_update("Value").on_complete("Hit");
  h.seconds(3.5f);
  ASSERT_FALSE(f->values.empty());
  EXPECT_EQ(f->values.back(), 1.0f) << "exactly 1, not nearly";
  EXPECT_EQ(f->hits, 1);
  for (size_t i = 1; i < f->values.size(); ++i) ASSERT_GE(f->values[i], f->values[i - 1]) << "linear goes one way";
  EXPECT_NEAR(f->values.front(), 1.0f / 180.0f, 1e-4f) << "one frame's worth at first";
  EXPECT_EQ(h->tweens().count(), 0u);
}

// The parent sits at x = 10, so world and local positions differ: the target (1, 2, 3) in the
// world is (-9, 2, 3) under the parent. A tween that wrote its target as a local position would
// end at x = 11.
TEST(Tween, TransformPropertiesReachTheirExactEnd) {
  EngineHarness h;
  Object* parent = h->create_object("P");
  parent->transform().set_local_position({10, 0, 0});
  Object* o = h->create_object("O", parent);
  auto& tw = h->tweens();
  tw.move(o, {1, 2, 3}, 0.5f).ease(Ease::OutQuad);
  tw.rotate(o, {0, 0, 90}, 0.5f).ease(Ease::InOutBack);
  tw.scale(o, {2, 2, 2}, 0.5f).ease(Ease::OutElastic);
  // Two frames are 1/30 s of the 0.5 s. OutQuad is then at about 0.13, so x has come down from 10
  // to roughly 8.8.
  h.frames(2);
  Vec3 mid = o->transform().position();
  EXPECT_GT(mid.x, 1.0f) << "on its way from x = 10";
  EXPECT_LT(mid.x, 10.0f);
  // Back and elastic curves pass their target on the way, so the exact comparisons below depend on
  // the last step writing the end value itself.
  h.seconds(0.6f);
  EXPECT_EQ(o->transform().position(), Vec3(1, 2, 3)) << "world position";
  EXPECT_EQ(o->transform().euler(), Vec3(0, 0, 90));
  EXPECT_EQ(o->transform().local_scale(), Vec3(2, 2, 2));

  // Anchored position of a UI rect, one axis per tween.
  Object* canvas = h->create_object("Canvas");
  canvas->add_component<Canvas>();
  Object* panel = h->create_object("Panel", canvas);
  auto* rt = panel->add_component<RectTransform>();
  rt->anchor_min = rt->anchor_max = {0.5f, 1.0f};  // anchored to the top edge
  rt->set_anchored_position({1, -1, 0});
  // The second argument is the axis, 1 for y and 0 for x. The two tweens overlap on one rect and
  // end at different times, so each must leave the other's axis alone.
  tw.move_anchored(panel, 1, -4, 0.4f).ease(Ease::OutBack);
  tw.move_anchored(panel, 0, 2, 0.2f);
  h.seconds(0.5f);
  EXPECT_EQ(rt->anchored_position(), Vec3(2, -4, 0));
  EXPECT_NEAR(panel->transform().position().y, 5.0f - 4.0f, 1e-5f) << "the top edge is at y = 5";
}

TEST(Tween, ATweenedChildOfATweenedParentEndsOnItsTarget) {
  // The exterior's opening zoom: the background scales and moves while a child of it moves to a
  // world point. The child's tween is started first, so slot order alone would apply it first.
  struct Case {
    const char* name;
    bool parent_world;  // the parent's move sets its world position too
  };
  for (const Case& c : {Case{"parent moved locally", false}, Case{"parent moved in the world", true}}) {
    SCOPED_TRACE(c.name);
    EngineHarness h;
    Object* grand = h->create_object("Scene");
    // A scaled grandparent keeps the two cases apart: the local target (-4, 1, 0) lies at (-8, 2,
    // 0) in the world, while the world target stays at (-4, 1, 0).
    grand->transform().set_local_scale({2, 2, 1});
    Object* bg = h->create_object("Background", grand);
    Object* sign = h->create_object("Sign", bg);
    sign->transform().set_local_position({1, 1, 0});
    auto& tw = h->tweens();
    // This target is a world point, so the sign's local position has to be worked out from the
    // parent's final move, scale and rotation. Worked out from the parent's previous pose, it
    // would be carried off the target in the last frame.
    tw.move(sign, {3, -2, 0}, 1.0f).ease(Ease::OutQuad);
    if (c.parent_world) tw.move(bg, {-4, 1, 0}, 1.0f).ease(Ease::InOutBack);
    else tw.move_local(bg, {-4, 1, 0}, 1.0f).ease(Ease::InOutBack);
    tw.scale(bg, {1.5f, 0.5f, 1}, 1.0f).ease(Ease::OutExpo);
    tw.rotate(bg, {0, 0, 30}, 1.0f);
    // All four tweens last one second and finish in the same frame, after which nothing is left
    // running to correct the child.
    h.seconds(1.2f);
    Vec3 p = sign->transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p.y, -2.0f, 1e-4f);
    EXPECT_NEAR(bg->transform().euler().z, 30.0f, 1e-3f);
    EXPECT_EQ(h->tweens().count(), 0u);
  }
}

TEST(Tween, PingPongDelayAndStopping) {
  EngineHarness h;
  Object* o = h->create_object("Pulse");
  auto& tw = h->tweens();
  // An endless pulse: out and back, again and again.
  TweenId pulse = tw.scale(o, {1.2f, 1.2f, 1.2f}, 0.3f).ease(Ease::Linear).ping_pong();
  // The minimum starts at 2, above any scale the pulse reaches, so the first value seen after the
  // peak replaces it.
  float biggest = 1, smallest_after_peak = 2;
  // Sixty frames are one second, and a leg of 0.3 s takes 18 frames: the peak comes near frame 18
  // and the return to 1 near frame 36.
  for (int i = 0; i < 60; ++i) {
    h.frame();
    float s = o->transform().local_scale().x;
    biggest = std::max(biggest, s);
    if (biggest > 1.19f) smallest_after_peak = std::min(smallest_after_peak, s);
  }
  EXPECT_FLOAT_EQ(biggest, 1.2f);
  EXPECT_NEAR(smallest_after_peak, 1.0f, 0.02f) << "it came back";
  EXPECT_TRUE(tw.running(pulse));

  // A fixed number of legs, then it completes where it began.
  Object* twice = h->create_object("Twice");
  auto* f = twice->add_component<FieldProbe>();
  // Two legs of 0.2 s end at 0.4 s. The completion belongs to the whole tween and not to a leg,
  // hence one hit.
  tw.move(twice, {1, 0, 0}, 0.2f).ping_pong(2).on_complete("Hit");
  h.seconds(0.5f);
  EXPECT_EQ(twice->transform().position(), Vec3(0));
  EXPECT_EQ(f->hits, 1);

  // A delay holds the start value until it is over.
  Object* late = h->create_object("Late");
  tw.move(late, {0, 5, 0}, 0.2f).delay(0.5f);
  late->transform().set_position({0, 1, 0});  // moved before the delay ends: the tween starts from here
  // The checks fall at 0.45 s, still inside the delay, at 0.55 s, a quarter of the way through the
  // move, and at 0.75 s, after its end at 0.7 s.
  h.seconds(0.45f);
  EXPECT_EQ(late->transform().position(), Vec3(0, 1, 0));
  h.seconds(0.1f);
  float y = late->transform().position().y;
  EXPECT_GT(y, 1.0f);
  EXPECT_LT(y, 5.0f);
  h.seconds(0.2f);
  EXPECT_EQ(late->transform().position(), Vec3(0, 5, 0));

  // Stop one; stop all on an object.
  Object* busy = h->create_object("Busy");
  TweenId one = tw.move(busy, {9, 0, 0}, 1);
  tw.rotate(busy, {0, 0, 45}, 1);
  tw.scale(busy, {3, 3, 3}, 1);
  // Cancelled before any frame has run, the move never writes a position, while the rotation and
  // scale on the same object carry on.
  tw.cancel(one);
  EXPECT_FALSE(tw.running(one));
  h.frame();
  EXPECT_EQ(busy->transform().position(), Vec3(0));
  EXPECT_TRUE(tw.any_on(busy));
  tw.cancel_all(busy);
  EXPECT_FALSE(tw.any_on(busy));
  // Cancelling leaves the value where the last step put it, neither back at the start nor at the
  // target.
  Vec3 scale_now = busy->transform().local_scale();
  h.frames(3);
  EXPECT_EQ(busy->transform().local_scale(), scale_now);
  EXPECT_TRUE(tw.running(pulse)) << "other objects' tweens run on";
}

// Callbacks that start and cancel tweens while tweens are being stepped.
struct Chain : Component {
  int completions = 0;
  TweenId victim;
  void Next() {
    ++completions;
    // Starts a tween from inside the completion of another. The first and second completions start
    // a successor and the third does not, so the chain ends by itself.
    if (completions < 3) engine_of(*this).tweens().value(&object(), 0, 1, 0.1f).on_complete("Next");
    // Runs on every completion, so the second and third calls cancel an id that has already ended,
    // which must do no harm.
    engine_of(*this).tweens().cancel(victim);
  }
  // Completions are given by name, so the method has to be registered under the name the tweens
  // use.
  static void reflect(Reflect<Chain>& r) { r.op("Next", &Chain::Next); }
};

TEST(Tween, CallbacksMayStartAndCancelTweens) {
  register_type<Chain>("Chain");
  EngineHarness h;
  Object* o = h->create_object("Chain");
  auto* c = o->add_component<Chain>();
  Object* other = h->create_object("Other");
  c->victim = h->tweens().move(other, {5, 0, 0}, 10);
  h->tweens().value(o, 0, 1, 0.1f).on_complete("Next");
  // The fillers last 0.05 s and are over before the first completion at 0.1 s, so the chain starts
  // its tweens among slots just given up.
  for (int i = 0; i < 50; ++i) h->tweens().scale(h->create_object("Filler"), {2, 2, 2}, 0.05f);  // reuse of slots
  h.seconds(0.5f);
  EXPECT_EQ(c->completions, 3) << "each completion started the next, once per frame at most";
  EXPECT_FALSE(h->tweens().running(c->victim));
  EXPECT_LT(other->transform().position().x, 1.0f);

  // A tween whose object goes away ends quietly.
  Object* gone = h->create_object("Gone");
  h->tweens().move(gone, {1, 1, 0}, 1);
  h->destroy(gone);
  h.frames(2);
  EXPECT_EQ(h->tweens().count(), 0u);
}

TEST(Easing, EveryNameResolvesAndEachCurveStartsAtZeroAndEnds) {
  const auto& names = EnumNames<Ease>::get();
  EXPECT_GE(names.size(), 34u);
  for (const char* must : {"linear", "spring", "easeOutExpo", "easeInOutBack", "easeInQuad", "easeOutBounce",
                           "easeInOutElastic", "shake", "punch"})
    EXPECT_TRUE(ease_from_name(must).has_value()) << must;
  EXPECT_FALSE(ease_from_name("easeSideways").has_value());
  for (auto& [name, value] : names) {
    SCOPED_TRACE(name);
    Ease e = static_cast<Ease>(value);
    ASSERT_EQ(ease_from_name(name), e);
    EXPECT_NEAR(ease(e, 0.0f), 0.0f, 1e-6f);
    // These two curves describe a displacement that dies away, so they end at 0 where the others
    // end at 1.
    const bool returns = e == Ease::Shake || e == Ease::Punch;
    EXPECT_NEAR(ease(e, 1.0f), returns ? 0.0f : 1.0f, 1e-6f);
    for (float t = 0; t <= 1.0f; t += 0.05f) EXPECT_TRUE(std::isfinite(ease(e, t)));
    if (returns) {
      float peak = 0;
      // The absolute value is taken because a curve that swings may have its largest move below
      // zero.
      for (float t = 0; t <= 1.0f; t += 0.01f) peak = std::max(peak, std::fabs(ease(e, t)));
      EXPECT_GT(peak, 0.3f) << "it moves in between";
    }
  }
  EXPECT_NEAR(ease(Ease::InQuad, 0.5f), 0.25f, 1e-6f);
  EXPECT_NEAR(ease(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
  EXPECT_LT(ease(Ease::InBack, 0.2f), 0.0f) << "back curves overshoot";
  EXPECT_GT(ease(Ease::OutBack, 0.8f), 1.0f);
}

TEST(Easing, ShakeAndPunchTweensEndWhereTheyBegan) {
  EngineHarness h;
  Object* o = h->create_object("O");
  o->transform().set_position({2, 0, 0});
  // The target only sets the direction and size of the punch. As the curve ends at 0, the object
  // finishes at x = 2 and not at 3.
  h->tweens().move(o, {3, 0, 0}, 0.3f).ease(Ease::Punch);
  h.frames(5);
  EXPECT_NE(o->transform().position().x, 2.0f);
  h.seconds(0.3f);
  EXPECT_EQ(o->transform().position(), Vec3(2, 0, 0));
}

}  // namespace
}  // namespace hh::test
