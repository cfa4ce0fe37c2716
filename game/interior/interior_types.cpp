/*
 * Registers HouseInteriorManager with the engine's reflection under its own class name.
 */
#include "engine/core/reflect.h"
#include "game/interior/HouseInteriorManager.h"

namespace game {

void register_interior_types() { hh::register_type<HouseInteriorManager>("HouseInteriorManager"); }

}  // namespace game
