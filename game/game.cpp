/*
 * Gathers the registration of the game's areas into one call, and keeps the launch options in the
 * Session that the engine's context holds.
 */
#include "game/game.h"

#include "engine/loop/engine.h"

namespace game {

// Declared by hand here, so a definition that is renamed or gains a parameter fails only at link
// time.
void register_shell_types();     // game/shell/shell_types.cpp
void register_ads_types();       // game/ads/ads_types.cpp
void register_build_types();     // game/build/build_types.cpp
void register_exterior_types();  // game/exterior/exterior_types.cpp
void register_interior_types();  // game/interior/interior_types.cpp
void register_demo_types();      // game/demo/demo_types.cpp
void register_picture_types();   // game/picture/picture_types.cpp
void register_puzzle_types();    // game/puzzle/puzzle_types.cpp

void register_types() {
  register_shell_types();
  register_ads_types();
  register_build_types();
  register_exterior_types();
  register_interior_types();
  register_demo_types();
  register_picture_types();
  register_puzzle_types();
}

Session& session(hh::Engine& e) { return e.context<Session>(); }

// Assigns the options whole: nothing from an earlier call is merged in.
void launch(hh::Engine& e, const LaunchOptions& options) { session(e).launch = options; }

}  // namespace game
