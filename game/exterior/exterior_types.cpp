/*
 * Registers the house exterior's component types with the engine, as one part of register_types().
 */
#include "engine/core/reflect.h"
#include "game/exterior/ExteriorTools.h"
#include "game/exterior/HouseExteriorManager.h"

namespace game {

void register_exterior_types() {
  // The name is a separate string: renaming the class in C++ does not change it.
  hh::register_type<HouseExteriorManager>("HouseExteriorManager");
  hh::register_type<WallController>("WallController");
  hh::register_type<RoofController>("RoofController");
  hh::register_type<CuttingMachineController>("CuttingMachineController");
  hh::register_type<WindowPlacingController>("WindowPlacingController");
  hh::register_type<FenceController>("FenceController");
  hh::register_type<CutPath>("CutPath");
}

}  // namespace game
