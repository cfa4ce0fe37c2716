// The monkey: random input from a seed through the real game, headless. Taps and drags (half of
// them aimed at the buttons and colliders live in the running scene), long holds, bursts of
// touches, back presses, frame gaps above the frame cap, now and then a scene loaded by force or
// the game started again. Scenes and targets are found in whatever the game ships and shows, so
// new scenes are covered as they come. The same seed replays the same run.
//
// Now and then, on coming into a scene, the monkey stays and plays it for a while, as a child who
// wants to finish: no back key, no buttons that leave, and drags from what can be picked up onto
// what can take it. A drag that changed the scene (a cheer, something shown or hidden, a target
// closed) is remembered by the names of what was dragged and where to, and tried again in later
// stays: so it learns the moves each activity accepts, and plays each one to its end.
//
// A run fails on a stuck state: the loading overlay shown for more than 10 s of game time, no
// active scene, no main camera, or the game stopping itself on a failure. A crash ends the process.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/loop/engine.h"
#include "game/game.h"

namespace game {

struct MonkeyResult {
  uint64_t events = 0;
  uint64_t frames = 0;
  uint64_t restarts = 0;
  std::set<std::string> scenes;  // the scenes reached
  // The scenes whose activity was played to its end: each activity cheers with the completion
  // sound when it is finished.
  std::set<std::string> finished;
  size_t shipped_scenes = 0;    // the scenes there are
  size_t errors = 0;            // error lines written during the run
  std::string stuck;            // what went wrong, or "" for a good run
  uint64_t fingerprint = 0;     // of the run's course: equal seeds give equal fingerprints
  std::string summary() const;  // the one summary line
};

class Monkey {
 public:
  // cfg and launch are what each (re)start of the game gets; launch.seed drives the monkey and,
  // through it, the game's own random numbers.
  Monkey(hh::EngineConfig cfg, LaunchOptions launch);
  ~Monkey();
  MonkeyResult run(uint64_t events);
  hh::Engine& engine() { return *engine_; }
  // Called before every event with the running game (tests use it to break the game on purpose).
  std::function<void(hh::Engine&)> before_event;

  static constexpr double kOverlayStuckSeconds = 10.0;
  static constexpr double kNoCameraSeconds = 0.5;

 private:
  struct Target {
    hh::Vec2 at;
    bool selectable;  // a "SelectAble" object: worth dragging somewhere
    bool button = false;
    bool leaves = false;  // a button that loads another scene
    hh::Ref<hh::Object> object;
  };
  // A drag that changed the scene: from the object named `from` onto the one named `to`, or by
  // `delta` pixels when `to` is empty (a handle pulled along its way).
  struct Move {
    std::string scene, from, to;
    hh::Vec2 delta{0};
    int tries = 0, wins = 0;  // replays, and those that changed the scene again
    bool same(const Move& o) const { return scene == o.scene && from == o.from && to == o.to && delta == o.delta; }
  };
  void start_game();  // a new engine, through the boot scene
  void event();
  bool frame(float dt = 1.0f / 60.0f);  // one frame, then the stuck checks; false once stuck
  void collect_targets();
  hh::Vec2 random_point();
  hh::Vec2 aimed_point();  // a live target half of the time, else anywhere on screen
  void tap(hh::Vec2 at);
  void drag(hh::Vec2 from, hh::Vec2 to, int steps, int hold_frames);
  void burst();
  void back();
  void force_scene();
  void focused_event();  // an event of a stay in one scene
  void guided_drag();
  uint64_t state_mark();  // what a drag may change: cheers, objects shown, targets open
  int pick(int lo, int hi_inclusive);
  bool chance(double p);
  void mix(uint64_t v);

  hh::EngineConfig cfg_;
  LaunchOptions launch_;
  std::mt19937_64 rng_;
  std::unique_ptr<hh::Engine> engine_;
  std::vector<std::string> scene_names_;
  std::vector<Target> targets_;
  MonkeyResult result_;
  size_t completions_ = 0;  // completion cheers heard in this game so far
  std::vector<Move> learned_;
  std::string last_win_;     // what was dragged in the last drag that changed the scene
  int focus_ = 0;            // events left in the stay in this scene
  std::string event_scene_;  // the scene of the last event
  double overlay_since_ = -1;
  double camera_missing_since_ = -1;
  std::string last_scene_;
};

}  // namespace game
