// Drives the real game headless: load a scene, advance time, press, drag, release, press back,
// and read objects, fields, log lines, sounds played and stored values. The engine side of it
// (time, input, finding, the log) is the engine's own driver; this adds the game: its types, its
// content, its launch options and its boot.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/game.h"
#include "tests/support/engine/driver.h"

namespace hh::test {

struct HarnessOptions : EngineDriverOptions {
  // content_dir "" here means the game's own scenes, templates, sprites and sounds.
  game::LaunchOptions launch;  // what the game was launched with (ad network, start scene)
};

class Harness : public EngineDriver {
 public:
  explicit Harness(HarnessOptions opt = {});
  // The game's launch options: changes take effect where the game reads them (the ad network when
  // the ad manager wakes, the start scene when the boot scene starts).
  game::LaunchOptions& launch() { return game::session(engine()).launch; }

  bool boot();  // the game's own boot scene, until the home screen runs

  // The scene's manager of type T: that component of the object named "Manager", or null.
  template <class T>
  T* manager() const {
    Object* m = find("Manager");
    return m ? m->get_component<T>() : nullptr;
  }
};

}  // namespace hh::test
