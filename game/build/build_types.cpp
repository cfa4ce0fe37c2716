/*
 * Registers the three classes of the house frame scene with the engine's reflection, under strings
 * equal to their class names.
 */
#include "engine/core/reflect.h"
#include "game/build/BuildHouseManager.h"
#include "game/build/HammerController.h"
#include "game/build/HousePartsController.h"

namespace game {

void register_build_types() {
  hh::register_type<BuildHouseManager>("BuildHouseManager");
  hh::register_type<HousePartsController>("HousePartsController");
  hh::register_type<HammerController>("HammerController");
}

}  // namespace game
