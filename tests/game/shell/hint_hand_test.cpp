// The hint hand's round (wait 1 s, move 1 s, wait 1.1 s, again), and hints that, once stopped, never
// come back: neither when stopped by their handle nor when a new hint took their place.
#include "game/shell/HintHand.h"
#include "tests/game/shell/drag_fixture.h"

namespace {

using drag_test::MakeCamera;
using hh::Object;
using hh::Vec3;
using hh::test::Harness;

class Host : public hh::Component {
 public:
  static void reflect(hh::Reflect<Host>&) {}
};

struct Scene {
  Harness h;
  Host* host = nullptr;
  Object* hand = nullptr;
  Object* a = nullptr;
  Object* b = nullptr;
  Object* c = nullptr;
  game::HintHand hints;
  Scene() {
    MakeCamera(h);
    host = h->create_object("Manager")->add_component<Host>();
    hand = h->create_object("Hand");
    hand->set_active(false);
    a = h->create_object("A");
    a->transform().set_position({-4, 0, 0});
    b = h->create_object("B");
    b->transform().set_position({4, 0, 0});
    c = h->create_object("C");
    c->transform().set_position({0, 3, 0});
  }
  hh::SequenceHandle Start(Object* from, Object* to) {
    return hints.Start(host, hand, game::HintHand::Round(hand, from, to));
  }
  Vec3 at() const { return hand->transform().position(); }
  // Whether the hand ever shows up during `s` seconds, and where it was last seen.
  bool EverShown(float s) {
    bool shown = false;
    for (float t = 0; t < s; t += 1.0f / 60.0f) {
      h.frame();
      shown = shown || hand->active_self();
    }
    return shown;
  }
};

TEST(HintHand, WaitsOneSecondMovesForOneThenPausesForOnePointOneAndGoesAgain) {
  Scene s;
  hh::SequenceHandle hint = s.Start(s.a, s.b);
  EXPECT_TRUE(hint);
  s.h.seconds(0.95f);
  EXPECT_FALSE(s.hand->active_self());
  s.h.seconds(0.1f);  // 1.05 s
  EXPECT_TRUE(s.hand->active_self());
  EXPECT_NEAR(s.at().x, -4 + 8 * 0.05f, 0.1f) << "from A, at a constant speed";
  s.h.seconds(0.5f);  // 1.55 s
  EXPECT_NEAR(s.at().x, -4 + 8 * 0.55f, 0.1f);
  s.h.seconds(1.0f);  // 2.55 s: arrived, waiting for the next round, still shown
  EXPECT_EQ(s.at(), s.b->transform().position());
  EXPECT_TRUE(s.hand->active_self());
  s.b->transform().set_position({4, -2, 0});  // the target moved: the next round goes where it is
  s.h.seconds(0.6f);                          // 3.15 s: the second round began at 1 + 1.1 + 1 = 3.1 s
  EXPECT_LT(s.at().x, -3.0f);
  s.h.seconds(1.0f);
  EXPECT_EQ(s.at(), Vec3(4, -2, 0));
}

TEST(HintHand, AStoppedHintHidesTheHandAndNeverComesBack) {
  Scene s;
  hh::SequenceHandle hint = s.Start(s.a, s.b);
  s.h.seconds(1.5f);  // mid-way
  s.hints.Stop(hint);
  EXPECT_FALSE(hint) << "the handle is cleared";
  EXPECT_FALSE(s.hand->active_self());
  Vec3 left = s.at();
  EXPECT_FALSE(s.EverShown(10.0f));
  EXPECT_EQ(s.at(), left) << "its move stopped with it";
  EXPECT_FALSE(s.hints.Running());
  s.hints.Stop(hint);  // stopping again does nothing
}

TEST(HintHand, ANewHintStopsTheOldOneEvenWhenItsHandleIsOverwritten) {
  Scene s;
  hh::SequenceHandle slot = s.Start(s.a, s.b);
  s.h.seconds(1.5f);
  slot = s.Start(s.a, s.c);  // the first hint's handle is lost here
  EXPECT_FALSE(s.hand->active_self()) << "the old hint's hand goes";
  // Only the new hint shows: the hand never heads for B again.
  for (float t = 0; t < 8.0f; t += 1.0f / 60.0f) {
    s.h.frame();
    if (s.hand->active_self()) {
      ASSERT_LT(s.at().x, 0.01f) << "at " << t;
    }
  }
  s.hints.Stop(slot);
  EXPECT_FALSE(s.EverShown(8.0f));
}

TEST(HintHand, AHintOnAGoneObjectWaitsQuietlyAndTheHintEndsWithItsHost) {
  Scene s;
  hh::SequenceHandle hint = s.Start(s.a, s.b);
  s.h->destroy(s.b);
  EXPECT_FALSE(s.EverShown(3.0f)) << "nothing to point at";
  s.h->destroy(&s.host->object());
  s.h.frame();
  EXPECT_FALSE(s.hints.Running());
  s.hints.Stop(hint);  // a host that has gone: nothing to stop, nothing breaks
}

}  // namespace
