// The game's entry points: registering its component types, the scene the game boots into, and the
// launch options main hands to the game of each engine.
#pragma once
#include <cstdint>
#include <string>

namespace hh {
class Engine;
}

namespace game {

void register_types();  // every component type of the game (idempotent)
inline constexpr const char* kBootScene = "Boot";

// Everything a run was launched with: main fills it from the command line and hands it to the game
// with launch(); tests set the fields they need. The game reads its own parts, and main the rest.
struct LaunchOptions {
  bool headless = false;    // --headless: the null backend and the fixed-step clock
  long long frames = -1;    // --frames N: run N frames (-1 = until the game quits)
  float dt = 1.0f / 60.0f;  // --dt S: the headless frame time
  bool dt_given = false;
  uint32_t seed = 0;        // --seed N (0 = from the clock)
  std::string data_dir;     // --data-dir DIR ("" = the per-user data folder)
  std::string content_dir;  // --content DIR ("" = next to the binary)
  std::string screenshot;   // --screenshot FILE
  // --scene NAME: the boot scene's component loads it instead of the home screen once the
  // persistent objects exist (and takes it once: a later visit of the boot scene goes home).
  std::string start_scene;
  bool demo = false;                  // --demo: the scripted child (game/demo/DemoDriver.h)
  bool hurried = false;               // --hurried (with --demo): the child plays as a hurried four-year-old
  long long monkey = 0;               // --monkey N: N random events (game/monkey/Monkey.h); 0 = none
  std::string ad_network = "online";  // --ad-network online|offline|no-fill: the simulated network
  float ad_latency = 0.5f;            // --ad-latency S: seconds the simulated network takes
  bool help = false;
};

// The game as one engine runs it: the options it was launched with, and what it reports back.
struct Session {
  LaunchOptions launch;
  // Non-zero when the game stopped itself on a failure it cannot play past (no home screen); main
  // exits with it.
  int exit_code = 0;
};

// The session of this engine (default options until launch() is called). It lives with the engine.
Session& session(hh::Engine& e);
// Hands the engine's game its options: after register_types() and the engine, before the first scene.
void launch(hh::Engine& e, const LaunchOptions& options);

}  // namespace game
