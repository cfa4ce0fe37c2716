// The game's entry points: registering its component types and the scene the game boots into.
#pragma once
#include <functional>
#include <string>

namespace hh {
class Engine;
}

namespace game {

void register_types();             // every component type of the game (idempotent)
inline constexpr const char* kBootScene = "Boot";

// The simulated ad network of the command line: --ad-network online|offline|no-fill, --ad-latency S.
extern std::string ad_network_mode;
extern float ad_latency;

// --scene NAME: the scene to start in. The boot scene's component loads it instead of the home
// screen once the persistent objects exist; a game without a boot scene starts in it directly.
extern std::string start_scene;

// --demo: main calls demo.step(engine) before every frame; it returns false when the demo is over,
// and demo_result is then the exit code. No step registered: "demo: nothing to play", exit 1.
struct DemoHooks {
  std::function<bool(hh::Engine&)> step;
};
extern DemoHooks demo;
extern int demo_result;

// Non-zero when the game stopped itself on a failure it cannot play past (no home screen); main
// exits with it.
extern int exit_code;

}  // namespace game
