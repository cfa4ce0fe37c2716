// The scripted child in the house interior: each piece's panel opened with its button and a design
// clicked (one from a second page), then Done, and the wait for Home, Reload and the puzzle button.
#pragma once
#include "game/demo/DemoScript.h"

namespace game::autoplay {

// The interior activity's script.
void PlanInterior(Script& s, Finger& f);

}  // namespace game::autoplay
