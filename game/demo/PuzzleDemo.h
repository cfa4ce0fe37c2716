// The scripted child in the puzzle: a grown-up answers the rate prompt if it shows ("Later"), then
// every piece offered is dragged from the side panel onto its cell along an arc, batch after batch,
// then the wait for Home and Reload.
#pragma once
#include "game/demo/DemoScript.h"

namespace game::autoplay {

void PlanPuzzle(Script& s, Finger& f);

}  // namespace game::autoplay
