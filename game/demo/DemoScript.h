// The scripted child of --demo: a finger that touches the screen through the real input path, and
// a script of steps that run one frame at a time. Activity scripts are built from these.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/services.h"
#include "engine/core/object.h"
#include "engine/loop/engine.h"

namespace game::autoplay {

// One finger, in world units, turned into screen pixels through the main camera (as a touch is).
class Finger {
 public:
  void down(hh::Engine& e, hh::Vec3 world);  // touches the screen there
  void move(hh::Engine& e, hh::Vec3 world);  // slides there (stays down)
  void up(hh::Engine& e);                    // lifts, where it is
  bool is_down() const { return down_; }
  hh::Vec3 at() const { return at_; }

 private:
  static hh::Vec2 to_screen(hh::Engine& e, hh::Vec3 world);
  hh::Vec3 at_{0, 0, 0};
  bool down_ = false;
};

// How the child plays. The calm child of --demo holds on until a drop is taken; the hurried one
// (--demo --hurried) moves HurriedSpeed times as fast, lets go as soon as it gets there, drops
// things beside their place by up to half of its size, stops for a few seconds in the middle of
// each activity (the hand has to come back) and presses the back key while ads and panels cover
// the screen. Its choices come from its own numbers, seeded from --seed, so a seed replays a run.
inline constexpr float kHurriedSpeed = 3.5f;
struct Pace {
  bool hurried = false;
  float speed = 1.0f;  // times the calm speeds of the strokes and drags
  hh::Random rng{1};
};
Pace& CurrentPace();
void SetPace(bool hurried, uint32_t seed);
inline bool Hurried() { return CurrentPace().hurried; }

// Where a hurried child lets go of something meant for `target` at `at`: beside it by up to half
// of the target's size (its collider, or its rectangle), in a direction of its own. `at` itself for
// the calm child.
hh::Vec3 RoughDrop(const hh::Object* target, hh::Vec3 at);

// A step runs once per frame until it returns true (finished).
using Step = std::function<bool(hh::Engine&)>;

class Script {
 public:
  void then(Step s) { steps_.push_back(std::move(s)); }
  // Steps planned while playing go before everything still waiting, in the order given.
  void first(std::vector<Step> s);
  bool step(hh::Engine& e);  // runs the current step; false once the script is over
  bool empty() const { return steps_.empty(); }
  void clear() { steps_.clear(); }

 private:
  std::deque<Step> steps_;
};

// ---- common steps ---------------------------------------------------------------------------------

Step Wait(float seconds);
Step WaitUntil(std::function<bool(hh::Engine&)> done);
// A tap on a UI object's middle: down in one frame, up in the next.
Step Tap(Finger& f, hh::Ref<hh::Object> target);

// The end of a house scene: the finger is lifted, a grown-up closes the full-screen ad if one shows
// (one tap a second on its close button), and the step is over once `ready` says the way on is there.
Step WaitForTheWayOn(Finger& f, std::function<bool(hh::Engine&)> ready);
// The hurried child stops and looks: the finger lifted for a few seconds, until the hint hand shows
// the way again (an error line if it does not within ten seconds). Nothing for the calm child.
Step IdlePause(const char* where);
// A quick press of the back key (down for one frame); with `expect_scene`, an error line if the
// scene changes in the next seconds (what covered the screen should have taken the key).
Step BackPress(bool expect_scene_stays);
// Whether a hint hand shows: an active object named "Hand" or "DrawingHand" of the scene.
bool HintShowing(hh::Engine& e);

// Moves the finger towards `to` at `speed` units per second for this frame; true once it is there.
bool Toward(hh::Engine& e, Finger& f, hh::Vec3 to, float speed);

// Slides the finger from where it is towards `to` by `speed` units a second of frame time (at least a
// 60th of a second's worth); true in the frame it gets there.
bool SlideToward(hh::Engine& e, Finger& f, hh::Vec3 to, float speed);

// The middle of a UI object's rectangle (or the object's position) in the world, at z = 0.
hh::Vec3 CentreOf(const hh::Object* o);
// Whether a press at the object's middle would reach it (nothing drawn over it takes the press).
bool Reachable(hh::Engine& e, hh::Object* o);
// The first active object with this name under o (depth first), or null.
hh::Object* FindActiveUnder(hh::Object* o, const std::string& name);
// The first active object with this name, or null.
hh::Object* FindActive(hh::Engine& e, const std::string& name);

}  // namespace game::autoplay
