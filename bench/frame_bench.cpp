// One frame of a busy scene: 1,000 objects, 300 running tweens, 50 running sequences, updating
// components, colliders and triggers. Reports the time of a frame and the heap allocations in a
// steady-state frame (global operator new is counted in this program).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/app/log.h"
#include "engine/backends/null/null_platform.h"
#include "engine/loop/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"
#include "engine/ui/ui.h"

#include "bench/count_new.h"

namespace {

using namespace hh;

// A game-like component: moves a little every frame.
struct Drifter : Component {
  // Seconds of engine time added up since the start; it is not wrapped.
  float phase = 0;
  void update() override {
    phase += engine_of(*this).delta_time();
    Vec3 p = transform().local_position();
    // Keeps only the fraction of the phase, so y climbs from 0 towards 0.1 and drops back each
    // second: a phase of 2.25 gives 0.025.
    p.y = 0.1f * (phase - static_cast<float>(static_cast<int>(phase)));
    transform().set_local_position(p);
  }
  static void reflect(Reflect<Drifter>&) {}
};

// Runs an endless timed sequence, like the hint hand.
struct Stepper : Component {
  int steps = 0;
  // A coroutine without an end: each pass suspends for the period, then turns the object by one
  // degree. That keeps the number of running sequences constant while frames are measured.
  Sequence Loop(float period) {
    for (;;) {
      co_await wait(period);
      ++steps;
      transform().set_local_euler({0, 0, static_cast<float>(steps % 360)});
    }
  }
  static void reflect(Reflect<Stepper>&) {}
};

// Builds the scene and warms it up in its constructor, so what a benchmark does after that runs
// against a settled engine.
struct BusyScene {
  std::unique_ptr<Engine> engine;
  BusyScene() {
    register_type<Drifter>("BenchDrifter");
    register_type<Stepper>("BenchStepper");
    log::set_echo(false);
    EngineConfig cfg;
    cfg.data_dir = ":memory:";
    cfg.content_dir = HH_CONTENT_DIR;
    cfg.seed = 7;
    engine = std::make_unique<Engine>(cfg, null::create_platform(cfg.screen_width, cfg.screen_height));
    Engine& e = *engine;
    Object* cam = e.create_object("Camera");
    cam->set_tag("MainCamera");
    cam->transform().set_position({0, 0, -10});
    cam->add_component<Camera>();
    // 1,000 objects: 50 groups of 19 sprites, and a canvas with 49 UI elements.
    int made = 1;
    for (int g = 0; g < 50; ++g) {
      Object* group = e.create_object("Group");
      group->transform().set_position({static_cast<float>(g % 10) - 5.0f, static_cast<float>(g / 10) - 2.0f, 0});
      ++made;
      // The camera and 47 full groups of 20 objects make 941, the next group gets 9 items, and the
      // last two stay empty. With the canvas that is 954, and 46 UI elements complete the
      // thousand.
      for (int i = 0; i < 19 && made < 951; ++i, ++made) {
        Object* o = e.create_object("Item", group);
        o->transform().set_local_position({0.05f * static_cast<float>(i), 0, 0});
        o->add_component<SpriteRenderer>();
        int n = g * 19 + i;
        if (n % 5 == 0) o->add_component<Drifter>();
        if (n % 9 == 0) o->add_component<BoxCollider2D>();
        // Tested apart from the line above, so items 0 and 873, multiples of both 9 and 97, carry
        // a solid collider and a trigger.
        if (n % 97 == 0) o->add_component<BoxCollider2D>()->is_trigger = true;
        // Durations run from 0.3 to 0.599 s, so the 300 tweens do not all turn round in the same
        // frame.
        if (n < 300) e.tweens().scale(o, {1.2f, 1.2f, 1.2f}, 0.3f + 0.001f * static_cast<float>(n)).ping_pong();
        // True for the first item of a group, which gives 48 sequences with periods from 0.05 to
        // 0.11 s.
        if (n % 19 == 0) {
          auto* s = o->add_component<Stepper>();
          e.scheduler().start(s, s->Loop(0.05f + 0.01f * static_cast<float>(n % 7)));
        }
      }
    }
    Object* canvas = e.create_object("Canvas");
    canvas->add_component<Canvas>();
    ++made;
    while (made < 1000) {
      Object* o = e.create_object("Ui", canvas);
      o->add_component<RectTransform>();
      o->add_component<Image>();
      ++made;
    }
    // Fill up to 50 sequences.
    for (Object* group : e.roots())
      if (e.scheduler().running_count() < 50 && group->name() == "Group") {
        auto* s = group->add_component<Stepper>();
        e.scheduler().start(s, s->Loop(0.1f));
      }
    // Two seconds of game time, longer than the longest tween and the longest wait.
    for (int i = 0; i < 120; ++i) e.step(1.0f / 60.0f);  // past every start and first growth
  }
};

void BM_Frame(benchmark::State& state) {
  BusyScene scene;
  Engine& e = *scene.engine;
  size_t objects = 0;
  e.for_each_object([&](Object*) { ++objects; });
  // Read after the scene is built and warmed up, so only the measured frames count.
  uint64_t allocs_before = g_allocs.load();
  for (auto _ : state) e.step(1.0f / 60.0f);
  // Taken before the counters are filled in, as adding entries to that map allocates too.
  uint64_t allocs = g_allocs.load() - allocs_before;
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["tweens"] = static_cast<double>(e.tweens().count());
  state.counters["sequences"] = static_cast<double>(e.scheduler().running_count());
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
