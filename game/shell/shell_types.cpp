#include "engine/core/reflect.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

void register_shell_types() {
  hh::register_type<SoundManager>("SoundManager");
  hh::register_type<UIAnimator>("UIAnimator");
}

}  // namespace game
