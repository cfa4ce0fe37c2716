// Misused engine calls: each names what was wrong and what to do, and the call falls back to its
// safe result (here with the test's handler in place of a debug build's stop).
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"
#include "tests/engine/probe.h"

namespace hh::test {
namespace {

// Runs a table of deliberate engine misuses, each against a fresh harness with the Basic scene
// loaded and a CatchMisuse collecting the reports. A row's lambda makes the mistake and returns
// whether the fallback held; the loop then looks for the row's piece of message in the first
// report and for that whole report in the log. Counting and the probes write to shared state
// (g_steps, Probe::events), so rows that read it reset it first. Two further tests cover correct
// calls, which must report nothing, and a misuse with no catcher installed, which ends a debug
// build and is a plain refusal in a release build.
Sequence Forever() {
  for (;;) co_await wait(1.0f);
}

// How far a Counting sequence has got: 0 is not entered, 1 is held at its wait, 2 is past it.
int g_steps = 0;
Sequence Counting(float first_wait) {
  // The destroyed-object row calls Counting(0) and still expects 0 steps, so calling a Sequence
  // function must not run its body; only a successful start may.
  ++g_steps;
  co_await wait(first_wait);
  ++g_steps;
}

// NaN compares false with every number, itself included, so a range check such as "x < 0" lets it
// through; the engine has to test for it by name.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A destroyed object that still exists until the end of the frame, with a probe on it.
Object* Doomed(EngineHarness& h) {
  Object* o = h->create_object("Doomed");
  o->add_component<Probe>();
  // The object goes at the end of the frame, so the returned pointer is good only until the next
  // h.frame(). Rows that look at the object after a frame take a Ref first or go by its name in
  // the events.
  h->destroy(o);
  return o;
}

// One row: "call" both makes the mistake and judges the outcome, and "says" is matched as a plain
// substring, not a pattern.
struct Misuse {
  const char* what;
  std::function<bool(EngineHarness&)> call;  // makes the mistake; true when the safe result holds
  const char* says;                          // a piece of the message
};

// A tween given a duration it cannot run for jumps to its end in its first step.
std::function<bool(EngineHarness&)> TweenEndsAtOnce(float seconds) {
  // The duration is captured by value, since the lambda runs long after TweenEndsAtOnce has
  // returned.
  return [seconds](EngineHarness& h) {
    Object* o = h->create_object("A");
    h->tweens().move(o, Vec3(3, 0, 0), seconds);
    h.frames(2);
    return o->transform().position() == Vec3(3, 0, 0) && h->tweens().count() == 0;
  };
}

TEST(Misuse, EachCallSaysWhatWasWrongAndWhatToDoAndFallsBackSafely) {
  const std::vector<Misuse> cases = {
      {"a sequence on no component",
       [](EngineHarness& h) {
         return !h->scheduler().start(nullptr, Forever()) && h->scheduler().running_count() == 0;
       },
       "pass the component it belongs to"},
      {"a sequence started twice",
       [](EngineHarness& h) {
         Probe* p = h->create_object("A")->add_component<Probe>();
         Sequence s = Forever();
         bool first = static_cast<bool>(h->scheduler().start(p, std::move(s)));
         // The first start moved the sequence out, so the second gets an empty one. A count of 1
         // shows that the refusal neither stopped the running sequence nor added another.
         return first && !h->scheduler().start(p, std::move(s)) && h->scheduler().running_count() == 1;
       },
       "already started or moved from"},
      {"a sequence on a destroyed object",
       [](EngineHarness& h) {
         g_steps = 0;
         Probe* p = Doomed(h)->get_component<Probe>();
         return !h->scheduler().start(p, Counting(0)) && g_steps == 0;
       },
       "'Doomed', which is destroyed; start it on a live component"},
      {"a wait of NaN seconds",
       [](EngineHarness& h) {
         g_steps = 0;
         Probe* p = h->create_object("A")->add_component<Probe>();
         // Reaching the wait makes g_steps 1. A wait that took NaN literally would leave it there,
         // so the 2 checked below can only come from the engine giving up on the wait.
         h->scheduler().start(p, Counting(kNaN));
         h.frames(2);
         return g_steps == 2;  // went on in the next frame instead of never
       },
       "wait(NaN) would never end"},
      {"an invoke on no component", [](EngineHarness& h) { return !h->scheduler().invoke(nullptr, "Anything", 0.5f); },
       "'Anything' asked of no component"},
      {"an invoke on a destroyed component",
       [](EngineHarness& h) {
         Probe::clear();
         Probe* p = h->create_object("A")->add_component<Probe>();
         p->object().destroy_component(p);
         // The probe is destroyed before its first frame, so the expected list has no "start". The
         // two frames that follow give a wrongly accepted invoke the time to run.
         bool refused = !h->scheduler().invoke(p, "Ping", 0);
         h.frames(2);
         return refused && events_of("A") == std::vector<std::string>{"awake", "enable", "disable", "destroy"};
       },
       "which is destroyed; ask it of a live component"},
      {"an invoke with a NaN delay",
       [](EngineHarness& h) {
         Probe* p = h->create_object("A")->add_component<Probe>();
         // Besides the refusal, nothing may be left queued under that name.
         return !h->scheduler().invoke(p, "Ping", kNaN) && !h->scheduler().invoke_pending(p, "Ping");
       },
       "a delay of NaN seconds"},
      {"a call of an operation the component lacks",
       [](EngineHarness& h) { return !h->call(h->create_object("A")->add_component<Probe>(), "Pong"); },
       "Probe on 'A' has no operation 'Pong'"},
      {"an object put under its own child",
       [](EngineHarness& h) {
         Object* a = h->create_object("A");
         Object* b = h->create_object("B", a);
         // Accepting this would close a loop, A under B under A, and a walk up the parents would
         // have no end. The message shows B by its path, 'A/B'.
         a->set_parent(b);
         return a->parent() == nullptr && b->parent() == a;
       },
       "'A' cannot be put under 'A/B'"},
      {"an object put under itself",
       [](EngineHarness& h) {
         Object* a = h->create_object("A");
         a->set_parent(a);
         return a->parent() == nullptr;
       },
       "'A' cannot be put under 'A'"},
      {"an object put under a destroyed one",
       [](EngineHarness& h) {
         Object* a = h->create_object("A");
         a->set_parent(Doomed(h));
         h.frame();
         return a->parent() == nullptr && h->find("A") == a;  // it was not taken along
       },
       "under 'Doomed', which is destroyed"},
      {"a destroyed object moved",
       [](EngineHarness& h) {
         Object* box = h->create_object("Box");
         Object* doomed = Doomed(h);
         doomed->set_parent(box);
         return doomed->parent() == nullptr && box->child_count() == 0;
       },
       "'Doomed' was moved after it was destroyed"},
      {"an object made under a destroyed one",
       [](EngineHarness& h) {
         Probe::clear();
         // Unlike set_parent, creation is not refused: the caller gets an object it can use
         // without a null check, and that object goes with its parent. This row makes two reports,
         // and the loop matches the first, so the creation must come before the added probe.
         Object* late = h->create_object("Late", Doomed(h));
         late->add_component<Probe>();  // also a misuse: reported, and no hook runs
         Ref<Object> gone = late->ref();
         h.frame();
         return !gone && events_of("Late").empty();  // went with its parent
       },
       "'Late' was made under 'Doomed', which is destroyed"},
      {"a component added to a destroyed object",
       [](EngineHarness& h) {
         Probe::clear();
         Object* o = Doomed(h);
         // The caller gets a real component to write to, but lookup must not return it. Both
         // probes would log under 'Doomed', so a hook run on the late one would show up as an
         // extra entry in the list below.
         Probe* late = o->add_component<Probe>();
         const bool made = late != nullptr && o->get_component<Probe>() != late;
         h.frame();  // only the first probe's hooks ran
         return made && events_of("Doomed") == std::vector<std::string>{"awake", "enable", "disable", "destroy"};
       },
       "a Probe was added to 'Doomed' after it was destroyed"},
      {"a template made under a destroyed object",
       [](EngineHarness& h) {
         auto file = h->assets().template_file("Crate");
         // Testing file first keeps an absent template from being dereferenced, and makes the row
         // fail rather than pass for the wrong reason.
         return file && h->instantiate(TemplateRef{*file}, Doomed(h)) == nullptr;
       },
       "was asked under 'Doomed', which is destroyed"},
      {"a destroyed object activated",
       [](EngineHarness& h) {
         Object* o = h->create_object("A");
         // Switched off while still alive, so that the later set_active(true) asks for a real
         // change.
         o->set_active(false);
         h->destroy(o);
         o->set_active(true);
         return !o->active_self() && !o->active_in_hierarchy();
       },
       "'A' was activated after it was destroyed"},
      {"a layer out of range",
       [](EngineHarness& h) {
         Object* o = h->create_object("A");
         // Out of range is clamped to the nearest end: 40 becomes 31.
         o->set_layer(40);
         return o->layer() == 31;
       },
       "'A' was given layer 40; a layer is 0 to 31"},
      {"a component destroyed through another object",
       [](EngineHarness& h) {
         Probe* p = h->create_object("A")->add_component<Probe>();
         h->create_object("B")->destroy_component(p);
         // Destruction takes effect at the end of a frame, so a wrongly accepted request would
         // show only after this step.
         h.frame();
         return !p->destroyed() && p->object().get_component<Probe>() == p;
       },
       "'B' was asked to destroy a Probe of 'A'"},
      {"a tween of no object",
       [](EngineHarness& h) {
         h->tweens().move(nullptr, Vec3(1), 1.0f);
         h.frames(2);
         return h->tweens().count() == 0;
       },
       "pass the object to animate"},
      {"a tween of a destroyed object",
       [](EngineHarness& h) {
         Object* o = Doomed(h);
         // The refused call still returns something that on_complete can be chained to: one tween
         // is counted, but it is not tied to the object.
         h->tweens().scale(o, Vec3(2), 1.0f).on_complete("Ping");
         return h->tweens().count() == 1 && !h->tweens().any_on(o);
       },
       "'Doomed' is destroyed; animate a live object"},
      {"a tween of a negative duration", TweenEndsAtOnce(-1.0f), "a duration of -1.000000 seconds for 'A'"},
      {"a tween of an endless duration", TweenEndsAtOnce(std::numeric_limits<float>::infinity()),
       "a duration of inf seconds"},
      {"a tween of a NaN duration", TweenEndsAtOnce(kNaN), "a duration of nan seconds"},
      {"a tween delayed by NaN",
       [](EngineHarness& h) {
         Object* o = h->create_object("A");
         // With a duration of 0 only the delay could hold the tween back, so arriving within two
         // frames shows that the NaN delay was dropped.
         h->tweens().move(o, Vec3(3, 0, 0), 0).delay(kNaN);
         h.frames(2);
         return o->transform().position() == Vec3(3, 0, 0);
       },
       "a delay of nan seconds never ends"},
      {"a component enabled after it was destroyed",
       [](EngineHarness& h) {
         Probe* p = h->create_object("A")->add_component<Probe>();
         p->set_enabled(false);
         p->object().destroy_component(p);
         p->set_enabled(true);
         return !p->enabled() && !p->active_and_enabled();
       },
       "a Probe on 'A' was enabled after it was destroyed"},
      {"a ray cast with no direction",
       [](EngineHarness& h) {
         Object* box = h->create_object("Box");
         box->add_component<BoxCollider>();
         h.frame();
         // A direction of length 0 cannot be normalised: dividing by its length gives NaN, which
         // would then spread through the hit tests.
         const Ray still{Vec3(0, 0, -5), Vec3(0)};
         return !h->physics().raycast(still, 100, LayerMask{}) && h->physics().raycast_all(still, 100, {}).empty();
       },
       "a ray cast with a direction of no length"},
      {"a scene asked for while one is being built",
       [](EngineHarness& h) {
         static bool asked;
         // Set by assignment, because a static's initializer would run once for the whole process.
         asked = false;
         Probe* leaving = h->create_object("Leaving")->add_component<Probe>();
         // Loading Basic removes 'Leaving', whose destroy hook then asks for a scene while the
         // load is still under way. The request is reported but accepted, hence "asked" is
         // expected to be true.
         leaving->action = [&h](Probe&, const std::string& hook) {
           if (hook == "destroy") asked = h->load_scene("Basic");
         };
         return h.load("Basic") && asked && h->scene_name() == "Basic";  // and it comes once more, later
       },
       "'Basic' was asked while 'Basic' is being loaded"},
      // A handle reached through by mistake reaches the world's stand-in: an object never part of
      // the scene, so what the call changes is found, drawn and updated nowhere.
      {"an empty handle reached through",
       [](EngineHarness& h) {
         Ref<Object> r;
         r->set_name("Stray");
         r->transform().set_position(Vec3(5, 0, 0));
         Object* s = r.operator->();
         return s == &h->stand_in() && !s->registered() && !s->active_in_hierarchy() && !h->find("Stray") &&
                (*r).name() == "Stray";
       },
       "used while empty (never set)"},
      {"a handle reached through after its object went",
       [](EngineHarness& h) {
         Ref<Object> r = Doomed(h)->ref();
         h.frame();
         Probe::clear();
         Probe* p = r->add_component<Probe>();
         h.frames(2);
         const std::string stand_in = h->stand_in().name();
         const bool hooked = std::any_of(Probe::events.begin(), Probe::events.end(),
                                         [&](const std::string& e) { return e.rfind(stand_in, 0) == 0; });
         return r.operator->() == &h->stand_in() && p && p->updates == 0 && !hooked;
       },
       "used after its target was destroyed"},
      {"a component's handle reached through after its object went",
       [](EngineHarness& h) {
         Ref<Probe> r(Doomed(h)->get_component<Probe>());
         h.frame();
         r->Value = 7;
         Probe* p = r.operator->();
         Component* any = Ref<Component>().operator->();
         h.frames(2);
         return p && &p->object() == &h->stand_in() && p->Value == 7 && p->updates == 0 && any &&
                &any->object() == &h->stand_in();
       },
       "used after its target was destroyed"},
  };
  for (const Misuse& m : cases) {
    SCOPED_TRACE(m.what);
    EngineHarness h;
    ASSERT_TRUE(h.load("Basic"));
    // Installed before the call, because without a handler a debug build would stop at the misuse.
    CatchMisuse catcher;
    EXPECT_TRUE(m.call(h)) << "the safe result";
    // An ASSERT, since front() on an empty list is undefined.
    ASSERT_FALSE(catcher.reports.empty()) << "reported";
    const std::string& said = catcher.reports.front();
    EXPECT_NE(said.find(m.says), std::string::npos) << said;
    EXPECT_TRUE(h.logged("misuse: " + said)) << "also an error line in the log";
  }
}

TEST(Misuse, RightUseReportsNothing) {
  EngineHarness h;
  CatchMisuse catcher;
  Object* a = h->create_object("A");
  Probe* p = a->add_component<Probe>();
  h->scheduler().start(p, Forever());
  h->scheduler().invoke(p, "Ping", 0.1f);
  h->tweens().move(a, Vec3(1), 0).delay(0.1f);
  h->tweens().value(nullptr, 0, 1, 0.2f);  // a plain value needs no object
  Ref<Object> r = a->ref();
  r->set_name("A");
  // The sequence and the invoke are cut short here. Losing them with their object is ordinary use
  // and must stay silent through the frames below.
  h->destroy(a);
  h->destroy(a);  // again: it goes once
  h.frames(30);
  EXPECT_TRUE(catcher.reports.empty()) << catcher.reports.front();
}

#ifndef NDEBUG
TEST(MisuseDeathTest, ADebugBuildStopsWhereTheMistakeIsMade) {
  // In this style the child process starts the test binary afresh instead of going on from a bare
  // fork, so it does not depend on threads the parent had. Its stderr is what the pattern is
  // matched against.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        EngineDriverOptions echoed;
        echoed.echo_log = true;  // the stop is told on stderr
        EngineDriver h(echoed);
        h->scheduler().invoke(nullptr, "Anything", 0);
      },
      "stopped at .*scheduler.cpp");
}
#else
TEST(Misuse, AReleaseBuildGoesOnWithTheSafeResult) {
  EngineHarness h;
  EXPECT_FALSE(h->scheduler().invoke(nullptr, "Anything", 0));
  const std::vector<std::string> errors = h.errors();
  ASSERT_EQ(errors.size(), 1u);
  // Only the start of the line is compared, so the advice after it can be reworded freely.
  EXPECT_EQ(errors[0].rfind("misuse: invoke: 'Anything' asked of no component", 0), 0u) << errors[0];
}
#endif

}  // namespace
}  // namespace hh::test
