/*
 * Registers FeatureDemo under the name by which the engine finds it.
 */
#include "engine/core/reflect.h"
#include "game/demo/FeatureDemo.h"
#include "game/game.h"

namespace game {

void register_demo_types() { hh::register_type<FeatureDemo>("FeatureDemo"); }

}  // namespace game
