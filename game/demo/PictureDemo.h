// The scripted child in the picture scenes: the start tap on the intro, then the crayon drawn along
// the outline from checkpoint to checkpoint, or a line pulled from dot to dot without lifting the
// finger, then the wait for the picture in colour.
#pragma once
#include "game/demo/DemoScript.h"

namespace game::autoplay {

void PlanPicture(Script& s, Finger& f);  // MakePicture: trace the outline
void PlanDots(Script& s, Finger& f);     // DotToDot: draw the figure

}  // namespace game::autoplay
