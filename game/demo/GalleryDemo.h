// The scripted child back on the home screen at the end of the demo: the framed picture of the
// house it built is tapped, the gallery goes back one picture with the arrow and forward with a
// swipe, and the back key closes it, leaving the child on the home screen.
#pragma once
#include "game/demo/DemoScript.h"

namespace game::autoplay {

void PlanGallery(Script& s, Finger& f);
// A run that keeps no pictures (no data folder, or nothing to draw them offscreen) has none to show.
const char* GalleryUnavailable(hh::Engine& e);

}  // namespace game::autoplay
