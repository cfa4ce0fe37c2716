// Delayed calls by name and timed sequences.
#include "tests/engine/probe.h"

namespace hh::test {
namespace {

constexpr float kDt = 1.0f / 60.0f;

TEST(Invoke, CallsByNameAfterTheDelayUnlessCancelled) {
  EngineHarness h;
  Object* o = h->create_object("A");
  auto* f = o->add_component<FieldProbe>();
  auto& s = h->scheduler();
  EXPECT_TRUE(s.invoke(f, "Hit", 0.5f));
  EXPECT_TRUE(s.invoke(f, "Add", 0.25f, 5));
  EXPECT_TRUE(s.invoke(f, "Say", 0.0f, std::string("now")));
  EXPECT_TRUE(s.invoke_pending(f, "Hit"));
  EXPECT_EQ(f->said.size(), 0u) << "a delay of 0 still waits for the next frame";
  h.frame();
  EXPECT_EQ(f->said, (std::vector<std::string>{"now"}));
  h.seconds(0.25f);
  EXPECT_EQ(f->added, 5);
  EXPECT_EQ(f->hits, 0);
  h.seconds(0.25f);
  EXPECT_EQ(f->hits, 1);
  EXPECT_FALSE(s.invoke_pending(f, "Hit"));

  s.invoke(f, "Hit", 0.1f);
  s.invoke(f, "Add", 0.1f, 1);
  s.cancel_invokes(f, "Hit");
  h.seconds(0.2f);
  EXPECT_EQ(f->hits, 1) << "cancelled";
  EXPECT_EQ(f->added, 6) << "the other call still ran";

  // Unknown operations are refused with an error line.
  log::clear();
  EXPECT_FALSE(s.invoke(f, "NoSuchOp", 0.1f));
  EXPECT_EQ(error_lines().size(), 1u);

  // A pending call goes with its component.
  s.invoke(f, "Hit", 0.1f);
  o->destroy_component(f);
  h.seconds(0.2f);  // asan would catch a call on the freed component
  EXPECT_EQ(o->get_component<FieldProbe>(), nullptr);
}

TEST(Invoke, CallsDueTogetherRunInTheOrderTheyWereDueAndMayCancelEachOther) {
  EngineHarness h;
  auto* f = h->create_object("A")->add_component<FieldProbe>();
  auto* g = h->create_object("B")->add_component<Probe>();
  auto& s = h->scheduler();
  s.invoke(f, "Say", 0.03f, std::string("second"));
  s.invoke(f, "Say", 0.01f, std::string("first"));
  g->action = nullptr;
  h.frame(0.05f);
  EXPECT_EQ(f->said, (std::vector<std::string>{"first", "second"}));

  // A call that cancels another due in the same frame: the other does not run.
  f->said.clear();
  s.invoke(g, "Ping", 0.01f);
  s.invoke(f, "Say", 0.02f, std::string("late"));
  g->action = [&](Probe&, const std::string& hook) {
    if (hook == "Ping") s.cancel_invokes(f);
  };
  h.frame(0.05f);
  EXPECT_TRUE(f->said.empty());
}

// ---- sequences -----------------------------------------------------------------------------------

struct Runner : Component {
  std::vector<std::string> steps;
  Sequence Waits(float a, float b) {
    steps.push_back("begin");
    co_await wait(a);
    steps.push_back("after a");
    co_await wait(b);
    steps.push_back("end");
  }
  Sequence Forever() {
    for (;;) {
      co_await wait(0);
      steps.push_back("tick");
    }
  }
  Sequence HideSelf() {
    co_await wait(0.1f);
    object().set_active(false);
    steps.push_back("after hiding");  // runs on to the next wait, then ends
    co_await wait(0.1f);
    steps.push_back("never");
  }
  SequenceHandle inner;
  Sequence StopsItsStarter(SequenceHandle* outer) {
    engine_of(*this).scheduler().stop(*outer);
    steps.push_back("stopped the starter");
    co_await wait(0.1f);
    steps.push_back("inner done");
  }
  Sequence Starter(SequenceHandle* self) {
    co_await wait(0);  // its own handle is known from here on
    steps.push_back("starter");
    inner = engine_of(*this).scheduler().start(this, StopsItsStarter(self));
    steps.push_back("starter goes on until its next wait");
    co_await wait(0.1f);
    steps.push_back("starter never resumes");
  }
  static void reflect(Reflect<Runner>&) {}
};

TEST(Sequence, WaitsInSeconds) {
  register_type<Runner>("Runner");
  EngineHarness h;
  auto* r = h->create_object("A")->add_component<Runner>();
  SequenceHandle seq = h->scheduler().start(r, r->Waits(0.5f, 0.25f));
  EXPECT_EQ(r->steps, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";
  EXPECT_TRUE(h->scheduler().running(seq));
  h.seconds(0.5f - kDt);
  EXPECT_EQ(r->steps.size(), 1u);
  h.frame();
  EXPECT_EQ(r->steps.back(), "after a");
  h.seconds(0.25f);
  EXPECT_EQ(r->steps.back(), "end");
  EXPECT_FALSE(h->scheduler().running(seq));
  h->scheduler().stop(seq);  // stopping an ended sequence does nothing

  // wait(0) resumes in the next frame, once per frame.
  r->steps.clear();
  SequenceHandle ticks = h->scheduler().start(r, r->Forever());
  EXPECT_TRUE(r->steps.empty());
  h.frames(3);
  EXPECT_EQ(r->steps.size(), 3u);
  h->scheduler().stop(ticks);
  h.frames(2);
  EXPECT_EQ(r->steps.size(), 3u) << "stopped by its handle";
}

TEST(Sequence, EndsWithItsObject) {
  register_type<Runner>("Runner");
  EngineHarness h;
  Object* parent = h->create_object("P");
  Object* o = h->create_object("A", parent);
  auto* r = o->add_component<Runner>();
  SequenceHandle a = h->scheduler().start(r, r->Forever());
  h.frame();
  parent->set_active(false);  // deactivating an ancestor ends it too
  EXPECT_FALSE(h->scheduler().running(a));
  parent->set_active(true);
  h.frames(2);
  EXPECT_EQ(r->steps.size(), 1u) << "it does not come back with the object";

  log::clear();
  o->set_active(false);
  EXPECT_FALSE(h->scheduler().start(r, r->Forever())) << "no start on an inactive object";
  o->set_active(true);

  // A sequence that hides its own object runs on to its next wait and ends there.
  r->steps.clear();
  SequenceHandle hide = h->scheduler().start(r, r->HideSelf());
  h.seconds(0.3f);
  EXPECT_EQ(r->steps, (std::vector<std::string>{"after hiding"}));
  EXPECT_FALSE(h->scheduler().running(hide));

  // Destruction ends it, and stopping a sequence that was already freed is harmless.
  o->set_active(true);
  SequenceHandle b = h->scheduler().start(r, r->Forever());
  h->destroy(o);
  h.frame();
  EXPECT_FALSE(h->scheduler().running(b));
  h->scheduler().stop(b);
  EXPECT_EQ(h->scheduler().running_count(), 0u);
}

TEST(Sequence, ASequenceStoppedByTheOneItStarted) {
  register_type<Runner>("Runner");
  EngineHarness h;
  auto* r = h->create_object("A")->add_component<Runner>();
  SequenceHandle outer;
  outer = h->scheduler().start(r, r->Starter(&outer));
  h.frame();
  EXPECT_EQ(r->steps,
            (std::vector<std::string>{"starter", "stopped the starter", "starter goes on until its next wait"}));
  EXPECT_FALSE(h->scheduler().running(outer));
  EXPECT_TRUE(h->scheduler().running(r->inner));
  h.seconds(0.2f);
  EXPECT_EQ(r->steps.back(), "inner done");
  EXPECT_EQ(h->scheduler().running_count(), 0u);
}

}  // namespace
}  // namespace hh::test
