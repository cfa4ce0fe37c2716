/*
 * Registers the picture components with the engine, each under a string equal to its class name; a
 * new component needs its own line here to be registered along with them.
 */
#include "engine/core/reflect.h"
#include "game/picture/GameCol.h"
#include "game/picture/Line.h"
#include "game/picture/MatchingObjs.h"
#include "game/picture/Rope.h"
#include "game/picture/ShapeMakerManager.h"
#include "game/picture/miniGameCollision.h"

namespace game {

void register_picture_types() {
  hh::register_type<ShapeMakerManager>("ShapeMakerManager");
  hh::register_type<miniGameCollision>("miniGameCollision");
  hh::register_type<Line>("Line");
  hh::register_type<Rope>("Rope");
  hh::register_type<MatchingObjs>("MatchingObjs");
  hh::register_type<GameCol>("GameCol");
}

}  // namespace game
