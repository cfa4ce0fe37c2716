#include "game/demo/ExteriorDemo.h"

#include <memory>
#include <string>

#include "engine/loop/engine.h"
#include "engine/ui/ui.h"
#include "game/exterior/HouseExteriorManager.h"

namespace game::autoplay {

namespace {

constexpr float kHandSpeed = 5.0f;  // units per second: a calm hand
constexpr float kHeadSpeed = 3.0f;  // slower along the cut, as a careful hand is

hh::Vec3 Flat(hh::Vec3 v) { return {v.x, v.y, 0}; }
hh::Vec3 At(const hh::Object* o) { return o->transform().position(); }

game::HouseExteriorManager* Manager(hh::Engine& e) {
  hh::Object* m = e.find_with_tag(kManagerTag);
  return m ? m->get_component<game::HouseExteriorManager>() : nullptr;
}

using Pick = std::function<hh::Object*(game::HouseExteriorManager&)>;
using Route = std::function<std::vector<hh::Vec3>(game::HouseExteriorManager&, hh::Object*)>;

// What the exterior has taken so far: a drop that changes none of it was not taken.
int Taken(game::HouseExteriorManager& m) {
  const game::ExteriorProgress& p = m.Progress();
  auto* fence = m.FenceIcon ? m.FenceIcon->get_component<hh::Button>() : nullptr;
  return p.WallsCounter + p.MachineCounter + p.DesignsCounter + p.WindowsPlaced + p.DoorsPlaced +
         (fence && !fence->interactable ? 1 : 0) + (m.DoneForWindowsCalled ? 1 : 0);
}

// Puts the finger on what `pick` gives once it stands still, moves it along `route` at `speed`,
// keeps it there until the drop is taken (or 2 s), and lifts it. The hurried child lets go as soon
// as it is there, and tries again if the drop was not taken.
Step Drag(Finger& f, Pick pick, Route route, float speed = kHandSpeed) {
  struct State {
    int phase = 0;
    std::vector<hh::Vec3> way;
    size_t next = 0;
    double since = 0;
    hh::Ref<hh::Object> held;
    hh::Vec3 last{0};
    int still = 0;  // frames it has stood in one place
    int taken = 0;  // Taken() at the press
    int tries = 0;
  };
  auto st = std::make_shared<State>();
  return [&f, pick, route, speed, st](hh::Engine& e) {
    game::HouseExteriorManager* m = Manager(e);
    if (!m) return true;
    switch (st->phase) {
      case 0: {
        hh::Object* o = pick(*m);
        if (!o) return true;
        if (!o->active_in_hierarchy()) return false;
        // Still coming in? A pulse in its place is no reason to wait.
        const hh::Vec3 at = o->transform().position();
        st->still = at == st->last ? st->still + 1 : 0;
        st->last = at;
        if (st->still < 5) return false;
        st->held = o->ref();
        st->way = route(*m, o);
        st->next = 0;
        st->taken = Taken(*m);
        f.down(e, CentreOf(o));
        st->phase = 1;
        return false;
      }
      case 1: {
        bool taken = !m->SelectedReference;
        if (taken || st->next >= st->way.size()) {
          st->since = e.time();
          st->phase = 2;
          return false;
        }
        if (Toward(e, f, Flat(st->way[st->next]), speed)) ++st->next;
        return false;
      }
      case 2:
        // The machine cuts the outline it is let go over: no waiting on it.
        if (m->SelectedReference && e.time() - st->since < 2.0 && m->SelectedReference->name() != "CuttingMachine" &&
            !Hurried()) {
          f.move(e, f.at());
          return false;
        }
        f.up(e);
        st->phase = 3;
        return false;
      case 3:  // the frame after the release: was it taken?
        if (Hurried() && Taken(*m) == st->taken && ++st->tries < 4) {
          st->phase = 0;
          st->still = 0;
          return false;
        }
        return true;
    }
    return true;
  };
}

// Drags the cutting head along the four sides of the outline being cut.
Step CutAlong(Finger& f) {
  struct State {
    int phase = 0;
    std::vector<hh::Vec3> way;
    size_t next = 0;
  };
  auto st = std::make_shared<State>();
  return [&f, st](hh::Engine& e) {
    game::HouseExteriorManager* m = Manager(e);
    hh::Object* head = m ? m->CuttingMachine2.get() : nullptr;
    // The head going inactive is the sign that the cut is finished, whichever side the finger is
    // on. A missing manager ends the step too.
    if (!head || !head->active_in_hierarchy()) {
      if (f.is_down()) f.up(e);
      return true;  // the cut is done
    }
    if (st->phase == 0) {
      st->way = CutRoute(m->SelectedWindow.get());
      f.down(e, Flat(At(head)));
      st->phase = 1;
      return false;
    }
    if (st->next >= st->way.size()) {
      f.up(e);
      return true;
    }
    if (Toward(e, f, st->way[st->next], kHeadSpeed)) ++st->next;
    return false;
  };
}

// Position is not compared: the object has to be active, interactable and reachable for 15 runs in
// a row, and one miss starts the count again. A null pick ends the step without a touch.
Step TapWhenStill(Finger& f, Pick pick) {
  auto tap = std::make_shared<Step>();
  auto still = std::make_shared<int>(0);
  return [&f, pick, tap, still](hh::Engine& e) {
    if (*tap) return (*tap)(e);
    game::HouseExteriorManager* m = Manager(e);
    hh::Object* o = m ? pick(*m) : nullptr;
    if (!o) return true;
    auto* b = o->get_component<hh::Button>();
    bool ready = o->active_in_hierarchy() && (!b || b->interactable) && Reachable(e, o);
    *still = ready ? *still + 1 : 0;
    if (*still >= 15) *tap = Tap(f, o->ref());
    return false;
  };
}

// The first active style icon named `name` in the window styles panel.
hh::Object* Style(game::HouseExteriorManager& m, const std::string& name) {
  hh::Object* panel = m.SmallWindowSelectionPanel.get();
  if (!panel) return nullptr;
  for (hh::Object* g : panel->children())
    if (g->active_self())
      for (hh::Object* c : g->children())
        if (c->name() == name && c->active_self()) return c;
  return nullptr;
}

Route To(std::function<hh::Object*(game::HouseExteriorManager&)> target) {
  return [target](game::HouseExteriorManager& m, hh::Object*) -> std::vector<hh::Vec3> {
    hh::Object* t = target(m);
    if (!t) return {};
    return {Flat(RoughDrop(t, At(t)))};
  };
}

}  // namespace

// Reads children 0 to 3 as top right, bottom right, bottom left and top left, and runs down the
// right side first. Each leg goes past its corner by overshoot. With corners at plus and minus 1
// and an overshoot of 0.5 the points are (1, -1.5), (-1.5, -1), (-1, 1.5) and (1.5, 1).
std::vector<hh::Vec3> CutRoute(const hh::Object* outline, float overshoot) {
  if (!outline || outline->child_count() < 4) return {};
  auto at = [&](size_t i) { return outline->child(i)->transform().position(); };
  hh::Vec3 tr = at(0), br = at(1), bl = at(2), tl = at(3);
  return {{tr.x, br.y - overshoot, 0},
          {bl.x - overshoot, br.y, 0},
          {bl.x, tl.y + overshoot, 0},
          {tr.x + overshoot, tl.y, 0}};
}

std::vector<hh::Vec3> MachineRoute(const hh::Object* outline) {
  if (!outline) return {};
  hh::Vec3 to = Flat(At(outline));
  // Outlines above y = -1 use the lane at 3.2, the others the one at -4.6. For an outline at (2,
  // 0.5) the route is (-6, 3.2), (2, 3.2), (2, 0.5), so the last leg is vertical.
  float y = to.y > -1.0f ? 3.2f : -4.6f;
  return {{-6.0f, y, 0}, {to.x, y, 0}, to};
}

void PlanExterior(Script& s, Finger& f) {
  using M = game::HouseExteriorManager;
  s.then(WaitUntil([](hh::Engine& e) {
    M* m = Manager(e);
    return m && m->WallsSelectionPanel && m->WallsSelectionPanel->active_in_hierarchy();
  }));
  s.then(Wait(0.8f));
  auto first_of = [](std::function<hh::Object*(M&)> panel) {
    return [panel](M& m) -> hh::Object* {
      hh::Object* p = panel(m);
      hh::Object* page = p ? p->child(0) : nullptr;
      return page ? page->child(0) : nullptr;
    };
  };
  s.then(
      Drag(f, first_of([](M& m) { return m.WallsSelectionPanel.get(); }), To([](M& m) { return m.HouseWall.get(); })));
  s.then(TapWhenStill(f, [](M& m) { return m.DoneButton.get(); }));
  s.then(Wait(0.8f));
  s.then(
      Drag(f, first_of([](M& m) { return m.RoofSelectionPanel.get(); }), To([](M& m) { return m.HouseRoof.get(); })));
  if (Hurried()) s.then(IdlePause("HouseExterior"));  // the roof on, the hand shows Done
  s.then(TapWhenStill(f, [](M& m) { return m.DoneButton.get(); }));
  // The five cuts: the rectangles along their sides, the round window last.
  for (auto outline : {&M::Window3, &M::Window1, &M::Door, &M::Window2, &M::Circle}) {
    s.then(Wait(0.6f));
    if (outline == &M::Door && Hurried()) s.then(IdlePause("HouseExterior"));  // two cut: the next outline
    s.then(Drag(
        f, [](M& m) { return m.CuttingMachine.get(); },
        [outline](M& m, hh::Object*) {
          std::vector<hh::Vec3> way = MachineRoute((m.*outline).get());
          if (!way.empty()) way.back() = Flat(RoughDrop((m.*outline).get(), way.back()));
          return way;
        }));
    if (outline == &M::Circle) {
      s.then(WaitUntil([](hh::Engine& e) {
        M* m = Manager(e);
        return !m || !m->CuttingMachine2 || !m->CuttingMachine2->active_in_hierarchy();
      }));
    } else {
      s.then(Wait(0.3f));
      s.then(CutAlong(f));
    }
  }
  // A style of each kind into its opening, a door, a design, Done after each step, and the fence.
  s.then(WaitUntil([](hh::Engine& e) {
    M* m = Manager(e);
    return m && m->WindowSelectionPanel && m->WindowSelectionPanel->active_in_hierarchy();
  }));
  const std::pair<int, std::function<hh::Object*(M&)>> kinds[] = {{1, [](M& m) { return m.Window1New.get(); }},
                                                                  {0, [](M& m) { return m.CircleNew.get(); }},
                                                                  {2, [](M& m) { return m.Window3New.get(); }}};
  for (const auto& [kind, opening] : kinds) {
    s.then(Wait(0.5f));
    s.then(TapWhenStill(f, [kind = kind](M& m) {
      hh::Object* p = m.WindowSelectionPanel.get();
      return p ? p->child(static_cast<size_t>(kind)) : nullptr;
    }));
    s.then(Wait(0.6f));
    s.then(Drag(
        f, [kind = kind](M& m) { return Style(m, std::to_string(kind)); }, To(opening)));
  }
  s.then(TapWhenStill(f, [](M& m) { return m.DoneButton.get(); }));
  s.then(Wait(0.8f));
  s.then(Drag(
      f, [](M& m) { return m.DoorsSelectionPanel ? m.DoorsSelectionPanel->child(1) : nullptr; },
      To([](M& m) { return m.DoorNew.get(); })));
  s.then(TapWhenStill(f, [](M& m) { return m.DoneButton.get(); }));
  s.then(Wait(0.8f));
  s.then(Drag(
      f, [](M& m) { return m.DoorDesignPanel ? m.DoorDesignPanel->child(2) : nullptr; },
      To([](M& m) { return m.DoorDesignParent.get(); })));
  s.then(TapWhenStill(f, [](M& m) { return m.DoneButton.get(); }));
  s.then(Wait(0.8f));
  s.then(Drag(
      f, [](M& m) { return m.FenceIcon.get(); }, To([](M& m) { return m.Fence.get(); })));
  // The bar fills; a grown-up closes the ad if one shows; Next is there to be pressed.
  s.then(WaitForTheWayOn(f, [](hh::Engine& e) {
    M* m = Manager(e);
    if (!m) return true;
    hh::Object* next = m->Next.get();
    return next && !(m->LoadingAd && m->LoadingAd->active_self()) && !e.tweens().any_on(next) && Reachable(e, next);
  }));
}

}  // namespace game::autoplay
