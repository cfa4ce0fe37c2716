// Drives the engine headless on the null backend: advance time, press, drag and release the pointer
// and hold the back key by world coordinates through the main camera, find objects by path, and
// read the log lines and sounds captured. It knows nothing of the game: the engine's own tests
// link only this library and the engine, and the game's harness builds on it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/log.h"
#include "engine/app/platform.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
#include "engine/core/assets.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/storage/store.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"
#include "engine/ui/ui.h"

namespace hh::test {

// The engine's own test content (tests/engine/content): small scenes, templates, sheets, sprites
// and sounds written for the engine's tests, apart from the game's art.
std::string engine_test_content();

// A temporary folder removed when it goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct EngineDriverOptions {
  std::string data_dir = ":memory:";  // ":memory:" keeps nothing
  uint32_t seed = 1;
  bool echo_log = false;    // also print log lines (noisy)
  std::string content_dir;  // scenes, templates, sprites, sounds ("" = the engine's test content)
  int screen_width = 1920;  // pixels of the screen the null backend reports
  int screen_height = 1080;
};

// The log lines captured so far at error level.
std::vector<std::string> error_lines();

class EngineDriver {
 public:
  // Runs on the null backend unless a backend is given (a window or a sound device under test).
  explicit EngineDriver(EngineDriverOptions opt = {}, std::unique_ptr<Platform> platform = nullptr);
  virtual ~EngineDriver();
  EngineDriver(const EngineDriver&) = delete;
  EngineDriver& operator=(const EngineDriver&) = delete;
  Engine& engine() { return *engine_; }
  const Engine& engine() const { return *engine_; }
  Engine* operator->() { return engine_.get(); }

  // ---- time --------------------------------------------------------------------------------
  void frame(float dt = 1.0f / 60.0f) { engine_->step(dt); }
  void frames(int n, float dt = 1.0f / 60.0f);
  void seconds(float s, float dt = 1.0f / 60.0f);  // frames until s seconds have passed

  // ---- scenes ------------------------------------------------------------------------------
  bool load(const std::string& scene);  // load now and run one frame (starts run)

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
  Object* tagged(const std::string& tag) const { return engine_->find_with_tag(tag); }
  // The first active, interactable button whose click binding asks for op (and arg, if given).
  Object* button_for(const std::string& op, const std::string& arg = "") const;
  size_t sounds(const std::string& clip) const { return engine_->audio().count(clip); }
  std::vector<std::string> log() const { return log::texts(); }
  bool logged(const std::string& line) const { return log::contains(line); }
  size_t logged_count(const std::string& line) const { return log::count(line); }
  std::vector<std::string> errors() const { return error_lines(); }

 private:
  std::unique_ptr<Engine> engine_;
};

}  // namespace hh::test
