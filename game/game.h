// The game's entry points: registering its component types and the scene the game boots into.
#pragma once

namespace game {

void register_types();             // every component type of the game (idempotent)
inline constexpr const char* kBootScene = "Boot";

}  // namespace game
