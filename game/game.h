// The game's entry points: registering its component types and the scene the game boots into.
#pragma once
#include <string>

namespace game {

void register_types();             // every component type of the game (idempotent)
inline constexpr const char* kBootScene = "Boot";

// The simulated ad network of the command line: --ad-network online|offline|no-fill, --ad-latency S.
extern std::string ad_network_mode;
extern float ad_latency;

}  // namespace game
