#include "engine/core/reflect.h"

namespace game {

void register_ads_types() {}

}  // namespace game
