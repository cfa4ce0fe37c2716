#include "tests/support/harness.h"

namespace hh::test {

namespace {

// The game's types are known before its engine is made, and its content is the default.
EngineDriverOptions for_the_game(const HarnessOptions& opt) {
  game::register_types();
  EngineDriverOptions o = opt;
  if (o.content_dir.empty()) o.content_dir = HH_CONTENT_DIR;
  return o;
}

}  // namespace

Harness::Harness(HarnessOptions opt) : EngineDriver(for_the_game(opt)) { game::launch(engine(), opt.launch); }

bool Harness::boot() {
  Engine& e = engine();
  if (!e.load_scene_now(game::kBootScene)) return false;
  for (int i = 0; i < 10 && e.scene_name() != "Main"; ++i) frame();
  frame();
  return e.scene_name() == "Main";
}

}  // namespace hh::test
