// The scripted child in the house exterior: a wall and a roof from their panels, the five outlines
// cut (the rectangles by dragging the head past each corner in turn), a window style of every kind,
// a door, a door design and the fence, pressing Done after each step. The cut's route is also what
// the tests drag along.
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "game/demo/DemoScript.h"

namespace game::autoplay {

// Where the finger goes to cut a rectangular outline from its top-right corner: past each corner in
// turn (down, left, up, right), by `overshoot` beyond it, so that the head stops on each corner.
std::vector<hh::Vec3> CutRoute(const hh::Object* outline, float overshoot = 0.6f);

// The machine icon's way from its place at the left to an outline, passing over no other outline:
// over the roof to those of the top row, under the house to those of the bottom row; the last point
// is the outline.
std::vector<hh::Vec3> MachineRoute(const hh::Object* outline);

// The exterior activity's script.
void PlanExterior(Script& s, Finger& f);

}  // namespace game::autoplay
