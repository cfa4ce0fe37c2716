// The monkey drives the real game: a short run through the shipped scenes, the same seed replaying
// the same run, and each kind of stuck state found when the game is broken on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/app/log.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "game/game.h"
#include "game/monkey/Monkey.h"

namespace game {
namespace {

LaunchOptions seed(uint32_t s) {
  LaunchOptions o;
  o.seed = s;
  return o;
}

// Each call turns the log echo off again, so a test that uses this must turn it back on after its
// last call.
hh::EngineConfig memory_config() {
  hh::log::set_echo(false);
  register_types();
  hh::EngineConfig cfg;
  cfg.data_dir = ":memory:";
  cfg.content_dir = HH_CONTENT_DIR;
  return cfg;
}

TEST(Monkey, AShortRunGoesThroughTheGameAndTheSameSeedReplaysIt) {
  MonkeyResult a = Monkey(memory_config(), seed(7)).run(3000);
  EXPECT_EQ(a.stuck, "") << a.summary();
  EXPECT_EQ(a.events, 3000u);
  EXPECT_GT(a.shipped_scenes, 3u);
  EXPECT_TRUE(a.scenes.count("Main") && a.scenes.count("SelectionScene")) << a.summary();
  EXPECT_NE(a.summary().find("monkey: 3000 events"), std::string::npos) << a.summary();

  // The event count is 3000 for either run, so the replay is judged by fingerprint, frames and
  // scenes.
  MonkeyResult again = Monkey(memory_config(), seed(7)).run(3000);
  EXPECT_EQ(again.fingerprint, a.fingerprint);
  EXPECT_EQ(again.frames, a.frames);
  EXPECT_EQ(again.scenes, a.scenes);
  // Without this, a fingerprint that never changed would pass the comparison above.
  EXPECT_NE(Monkey(memory_config(), seed(8)).run(3000).fingerprint, a.fingerprint) << "another seed, another run";
  hh::log::set_echo(true);
}

// The runs the test script makes (four seeds of 50 000 events) play every activity to its end
// between them: the monkey stays in a scene now and then and learns the drops it takes. The seeds
// are run in the script's order until every activity has been finished.
TEST(Monkey, TheTestScriptsRunsFinishEveryActivity) {
  const std::set<std::string> activities{"BuildHouse",  "HouseExterior", "HouseInterior",
                                         "MakePicture", "DotToDot",      "MiniGamePuzzle"};
  std::set<std::string> finished;
  std::string summaries;
  for (uint32_t s : {1u, 2u, 3u, 4u}) {
    MonkeyResult r = Monkey(memory_config(), seed(s)).run(50000);
    EXPECT_EQ(r.stuck, "") << r.summary();
    EXPECT_EQ(r.errors, 0u) << r.summary();
    finished.insert(r.finished.begin(), r.finished.end());
    summaries += r.summary() + "\n";
    EXPECT_NE(r.summary().find(std::to_string(r.finished.size()) + " activities finished ("), std::string::npos);
    if (std::includes(finished.begin(), finished.end(), activities.begin(), activities.end())) break;
  }
  for (const std::string& a : activities) EXPECT_TRUE(finished.count(a)) << a << "\n" << summaries;
  hh::log::set_echo(true);
}

TEST(Monkey, EachStuckStateEndsTheRunAndIsNamed) {
  struct Case {
    const char* says;
    std::function<void(hh::Engine&)> breaks;
  };
  const Case cases[] = {
      {"the loading overlay has been shown for 10 s",
       [](hh::Engine& e) {
         // The message needs the overlay up for 10 s, so the hook shows it again whenever it runs,
         // undoing any hiding in between.
         for (hh::Object* r : e.roots())
           if (r->tag() == "Loading") r->set_active(true);
       }},
      {"no main camera",
       [](hh::Engine& e) {
         // The null check lets the hook run again once no main camera is left to switch off.
         if (hh::Camera* cam = e.main_camera()) cam->object().set_active(false);
       }},
      {"no active scene",
       [](hh::Engine& e) {
         // Other scenes stay untouched, so this case can only get stuck while the run is in Main.
         if (e.scene_name() == "Main")
           for (hh::Object* r : e.roots()) r->set_active(false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // A new Monkey for each case keeps one case's hook out of the next.
    Monkey m(memory_config(), seed(3));
    m.before_event = c.breaks;
    // 20000 is a ceiling: fewer events in the result show that the stuck state cut the run short.
    MonkeyResult r = m.run(20000);
    EXPECT_LT(r.events, 20000u);
    EXPECT_NE(r.stuck.find(c.says), std::string::npos) << r.summary();
    EXPECT_NE(r.summary().find("STUCK: "), std::string::npos);
  }
  hh::log::set_echo(true);
}

}  // namespace
}  // namespace game
