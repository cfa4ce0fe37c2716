// The scripted child in the house frame: every part dragged from its tray onto the frame, then every
// nail struck with the hammer, then the wait for Home, Reload and Next. The routes are also what the
// tests drag along.
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/loop/engine.h"
#include "game/demo/DemoScript.h"

namespace game::autoplay {

// A part's way from its tray to its place: an arc over the scene, as a hand moves.
std::vector<hh::Vec3> PartRoute(hh::Vec3 from, hh::Vec3 to, int points = 24);

// Where the hammer's head goes to strike `nail`, starting at `head`: straight in when nothing is in
// the way, else around the outside of the frame and in from the side on which no other nail that
// can still be struck lies on the way. The last point is over the nail.
std::vector<hh::Vec3> HammerHeadRoute(const hh::Object* house, hh::Vec3 head, const hh::Object* nail);

// The first part waiting in the open tray and its way to its free place on the frame, or nothing
// when no part waits there ready to be taken (none left, or it is still popping in). `left` is how
// many parts that tray still holds.
std::vector<hh::Vec3> NextPartRoute(hh::Engine& e, size_t& left);

// The frame activity's script.
void PlanFrame(Script& s, Finger& f);

}  // namespace game::autoplay
