// Drives the house exterior like a child: swatches and icons dragged onto the house, the cutting
// machine dropped on an outline and its head dragged along the sides, all through the harness's
// pointer.
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/demo/ExteriorDemo.h"
#include "game/exterior/HouseExteriorManager.h"
#include "tests/support/game_helpers.h"

namespace exterior_test {

using game::HouseExteriorManager;
using game_test::AddSoundManager;
using game_test::Alpha;
using game_test::At;
using game_test::Box;
using game_test::Centre;
using game_test::Flat;
using game_test::Renderer;
using hh::Object;
using hh::Vec3;
using hh::test::Harness;

inline HouseExteriorManager* Manager(Harness& h) { return h.manager<HouseExteriorManager>(); }
// The run's counters, kept by the world.
inline game::ExteriorProgress& Progress(Harness& h) { return HouseExteriorManager::Progress(h.engine()); }

inline Object* Head(Harness& h) { return h.find("CuttingMachine2"); }
inline Object* Icon(Harness& h) { return h.find("Canvas/CuttingMachine"); }
inline Object* Done(Harness& h) { return h.find("Canvas/Done"); }

// The swatch `n` (0 to 5) of the walls or roofs panel, wherever it is among its page's children.
inline Object* Swatch(Harness& h, const std::string& panel, int n) {
  Object* found = nullptr;
  h->for_each_object([&](Object* o) {
    auto* img = o->get_component<hh::Image>();
    if (!found && img && img->sprite && img->sprite->name == std::to_string(n) && o->parent() &&
        o->parent()->parent() && o->parent()->parent()->name() == panel)
      found = o;
  });
  return found;
}

// The scene straight from its file, with a sound manager, once the walls panel is up.
inline void LoadExterior(Harness& h) {
  ASSERT_TRUE(h.load("HouseExterior"));
  AddSoundManager(h);
  h.seconds(2.7f);
  ASSERT_TRUE(h.find("Canvas/WallsSelectionPanel")->active_self());
}

// Presses on `o`, moves the finger through `via` to `to` (`steps` frames a leg) and keeps it there
// until the drop is taken (the manager lets go of the object) or for `hold` frames. Returns whether
// it was taken, while the finger was down or where it was lifted (the cutting machine cuts where it
// is let go); the finger is lifted afterwards unless `keep_down`.
inline bool DropAlong(Harness& h, Object* o, std::vector<Vec3> via, Vec3 to, int steps = 20, int hold = 60,
                      bool keep_down = false) {
  Vec3 from = Centre(o);
  h.press(from);
  auto taken = [&] { return !Manager(h)->SelectedReference; };
  if (Manager(h)->SelectedReference.get() != o) {
    if (!keep_down) h.release();
    return false;
  }
  via.push_back(to);
  for (Vec3 w : via) {
    for (int i = 1; i <= steps && !taken(); ++i) h.move(from + (Flat(w) - from) * (float(i) / float(steps)));
    from = Flat(w);
  }
  if (o->name() == "CuttingMachine") {  // it cuts where it is let go: the cut starts at the release
    const int cuts = Manager(h)->Progress().MachineCounter;
    if (!keep_down) h.release();
    return Manager(h)->Progress().MachineCounter != cuts;
  }
  for (int i = 0; i < hold && !taken(); ++i) h.move(Flat(to));
  bool ok = taken();
  if (!keep_down) h.release();
  return ok;
}

inline bool DropOn(Harness& h, Object* o, Vec3 to, int steps = 20, int hold = 60, bool keep_down = false) {
  return DropAlong(h, o, {}, to, steps, hold, keep_down);
}

// The machine's way to an outline, passing over no other.
inline std::vector<Vec3> MachineWay(Object* outline) {
  std::vector<Vec3> way = game::autoplay::MachineRoute(outline);
  if (!way.empty()) way.pop_back();
  return way;
}

// Presses on the head and drags it along `route` (world points, z ignored), in small steps.
inline void DragHead(Harness& h, const std::vector<Vec3>& route, float step = 0.08f) {
  Vec3 finger = Flat(At(Head(h)));
  h.press(finger);
  for (Vec3 w : route) {
    w = Flat(w);
    while (glm::length(w - finger) > 1e-4f) {
      Vec3 d = w - finger;
      finger += d * std::min(1.0f, step / glm::length(d));
      h.move(finger);
    }
  }
  h.release();
}

// Drops the machine on a rectangular outline and cuts it all the way round.
inline void CutRectangle(Harness& h, Object* outline) {
  ASSERT_TRUE(DropAlong(h, Icon(h), MachineWay(outline), At(outline))) << outline->name();
  DragHead(h, game::autoplay::CutRoute(outline));
}

// Drops the machine on the round outline and waits for its cut to end.
inline void CutCircle(Harness& h, Object* circle) {
  ASSERT_TRUE(DropAlong(h, Icon(h), MachineWay(circle), At(circle)));
  h.seconds(3.1f);
}

// Waits for the machine icon to be back in its place.
inline void IconBack(Harness& h) { h.seconds(0.8f); }

// Walls and roof put on and Done pressed twice: the cutting step, with the machine in its place.
inline void ToTheCuttingStep(Harness& h) {
  ASSERT_TRUE(DropOn(h, Swatch(h, "WallsSelectionPanel", 1), At(h.find("House/Wall"))));
  h.seconds(0.8f);
  h.click(Done(h));
  h.seconds(0.8f);
  ASSERT_TRUE(DropOn(h, Swatch(h, "RoofSelectionPanel", 0), At(h.find("House/Roof"))));
  h.seconds(0.8f);
  h.click(Done(h));
  h.seconds(1.0f);
}

}  // namespace exterior_test
