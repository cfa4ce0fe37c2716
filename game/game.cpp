#include "game/game.h"

#include "engine/core/reflect.h"

namespace game {

void register_types() {
  // Each subsystem adds its components here as it lands.
}

}  // namespace game
