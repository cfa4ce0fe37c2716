// Drives the real game headless: load a scene, advance time, press, drag, release, press back,
// and read objects, fields, log lines, sounds played and stored values.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/storage/store.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"
#include "engine/ui/ui.h"
#include "game/game.h"

namespace hh::test {

// A temporary folder removed when it goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct HarnessOptions {
  std::string data_dir = ":memory:";  // ":memory:" keeps nothing
  uint32_t seed = 1;
  bool echo_log = false;       // also print log lines (noisy)
  std::string content_dir;     // scenes, templates, sprites, sounds ("" = the game's own)
  game::LaunchOptions launch;  // what the game was launched with (ad network, start scene)
};

class Harness {
 public:
  explicit Harness(HarnessOptions opt = {});
  ~Harness();
  Engine& engine() { return *engine_; }
  Engine* operator->() { return engine_.get(); }
  // The game's launch options: changes take effect where the game reads them (the ad network when
  // the ad manager wakes, the start scene when the boot scene starts).
  game::LaunchOptions& launch() { return game::session(*engine_).launch; }

  // ---- time --------------------------------------------------------------------------------
  void frame(float dt = 1.0f / 60.0f) { engine_->step(dt); }
  void frames(int n, float dt = 1.0f / 60.0f);
  void seconds(float s, float dt = 1.0f / 60.0f);  // frames until s seconds have passed

  // ---- scenes ------------------------------------------------------------------------------
  bool load(const std::string& scene);  // load now and run one frame (starts run)
  bool boot();                          // the game's own boot scene, until the home screen runs

  // ---- input (world coordinates; converted through the main camera) --------------------------
  Vec2 to_screen(Vec3 world) const;
  void press(Vec3 world);                         // pointer down at world, one frame
  void move(Vec3 world);                          // pointer held, moves there, one frame
  void drag(Vec3 from, Vec3 to, int steps = 20);  // press, move in steps (one frame each); stays down
  void release();                                 // pointer up, one frame
  void tap(Vec3 world);                           // press and release
  void click(Object* ui_object);                  // tap the centre of a UI object
  void back(int frames = 1);                      // hold the back key for some frames, then let go

  // ---- reading -----------------------------------------------------------------------------
  Object* find(const std::string& path) const;  // "Canvas/Panel/Part#2": also inactive objects
  // The scene's manager of type T: that component of the object named "Manager", or null.
  template <class T>
  T* manager() const {
    Object* m = find("Manager");
    return m ? m->get_component<T>() : nullptr;
  }
  Object* tagged(const std::string& tag) const { return engine_->find_with_tag(tag); }
  // The first active, interactable button whose click binding asks for op (and arg, if given).
  Object* button_for(const std::string& op, const std::string& arg = "") const;
  size_t sounds(const std::string& clip) const { return engine_->audio().count(clip); }
  std::vector<std::string> log() const { return log::texts(); }
  bool logged(const std::string& line) const { return log::contains(line); }
  size_t logged_count(const std::string& line) const { return log::count(line); }
  std::vector<std::string> errors() const;  // the error-level lines logged so far

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace hh::test
