/*
 * Makes the puzzle's manager and its parts controller available to the engine by name.
 */
#include "engine/core/reflect.h"
#include "game/puzzle/PartsController.h"
#include "game/puzzle/PuzzleManager.h"

namespace game {

void register_puzzle_types() {
  hh::register_type<PuzzleManager>("PuzzleManager");
  hh::register_type<PartsController>("PartsController");
}

}  // namespace game
