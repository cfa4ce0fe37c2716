// --demo: a scripted child plays every activity through the real input path, one after the other.
// For each it finds its way to the activity's scene the way a child would (the buttons that lead
// there), plays the activity's script and prints "demo: NAME done" when the activity is finished.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/loop/engine.h"
#include "game/demo/DemoScript.h"

namespace game::autoplay {

struct Activity {
  std::string name;                // printed when it is done
  std::string scene;               // where it is played
  void (*plan)(Script&, Finger&);  // fills the script once the scene has started
  float time_limit;                // seconds of game time before it counts as failed
  // Why this run cannot play it once it is reached (printed as skipped, not failed), or null.
  const char* (*unavailable)(hh::Engine&) = nullptr;
};

// Every activity the demo plays, in order. Add new activities here.
const std::vector<Activity>& Activities();

class Driver;

// The scripted child of one run: main calls step(engine) before every frame; it returns false when
// the demo is over, and result() is then the exit code (0 when every activity was finished).
class Demo {
 public:
  Demo();
  ~Demo();
  Demo(const Demo&) = delete;
  Demo& operator=(const Demo&) = delete;
  bool step(hh::Engine& e);
  int result() const;

 private:
  std::unique_ptr<Driver> driver_;
};

}  // namespace game::autoplay
