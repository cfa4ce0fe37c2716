#include "game/demo/InteriorDemo.h"

#include <functional>
#include <memory>
#include <string>

#include "engine/app/log.h"
#include "engine/loop/engine.h"
#include "engine/ui/ui.h"
#include "game/interior/HouseInteriorManager.h"
#include "game/shell/DragAndDrop.h"

namespace game::autoplay {

namespace {

using M = game::HouseInteriorManager;
using Pick = std::function<hh::Object*(hh::Engine&)>;

constexpr int kStill = 15;  // frames a button stands still and can be pressed before the tap

M* Manager(hh::Engine& e) {
  hh::Object* m = e.find_with_tag(kManagerTag);
  return m ? m->get_component<M>() : nullptr;
}

// Taps what `pick` gives once it can be pressed and has stood still (no tween on it) for a moment.
Step TapWhenReady(Finger& f, Pick pick) {
  auto tap = std::make_shared<Step>();
  auto still = std::make_shared<int>(0);
  return [&f, pick, tap, still](hh::Engine& e) {
    if (*tap) return (*tap)(e);
    if (!Manager(e)) return true;
    hh::Object* o = pick(e);
    if (!o) {
      hh::log::warning("demo: the interior has nothing of that name to tap");
      return true;
    }
    auto* b = o->get_component<hh::Button>();
    bool ready = o->active_in_hierarchy() && (!b || b->interactable) && !e.tweens().any_on(o) && Reachable(e, o);
    *still = ready ? *still + 1 : 0;
    if (*still >= kStill) *tap = Tap(f, o->ref());
    return false;
  };
}

hh::Object* Under(hh::Object* o, const std::string& path) {
  for (size_t start = 0; o && start <= path.size();) {
    size_t slash = path.find('/', start);
    std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    hh::Object* next = nullptr;
    for (hh::Object* c : o->children())
      if (c->name() == name) next = c;
    o = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return o;
}

// An object of the panel button canvas or the design panels, by its path there.
Pick InCanvas2(std::string path) {
  return [path](hh::Engine& e) {
    M* m = Manager(e);
    return m ? Under(m->Canvas2.get(), path) : nullptr;
  };
}
Pick InCanvas(std::string path) {
  return [path](hh::Engine& e) {
    M* m = Manager(e);
    return m ? Under(m->Canvas.get(), path) : nullptr;
  };
}

// Taps what `pick` gives as soon as it is there (a pulsing button never stands still).
Step TapNow(Finger& f, Pick pick) {
  auto tap = std::make_shared<Step>();
  return [&f, pick, tap](hh::Engine& e) {
    if (*tap) return (*tap)(e);
    hh::Object* o = pick(e);
    if (o && Reachable(e, o)) *tap = Tap(f, o->ref());
    return false;
  };
}

// The first lock of the room still shut, if its page is showing.
hh::Object* ShownLock(hh::Engine& e) {
  M* m = Manager(e);
  if (!m) return nullptr;
  for (const hh::Ref<hh::Object>& l : m->Locks)
    if (l && l->active_in_hierarchy() && Reachable(e, l.get())) return l.get();
  return nullptr;
}

// What covers the room once Watch is pressed: the video, or, with no ad to show, the no-internet
// panel (up for less than half a second).
hh::Object* VideoCover(hh::Engine& e) {
  if (hh::Object* ad = FindActive(e, "FullScreenAd")) return ad;
  return FindActive(e, "NoInternetPanel");
}

// The back key pressed over the video or the no-internet panel while it still covers the room. A
// press once the short-lived panel has gone would be the room's own, and would rightly leave it.
Step BackOverVideo(Script& s) {
  auto since = std::make_shared<double>(-1);
  return [&s, since](hh::Engine& e) {
    if (*since < 0) *since = e.time();
    const double waited = e.time() - *since;
    if (!VideoCover(e)) {
      if (waited < 3.0) return false;
      hh::log::error("demo: neither the video nor the no-internet panel covered HouseInterior");
      return true;
    }
    if (waited < 0.1) return false;  // a moment's look at what came up
    s.first({BackPress(true)});
    return true;
  };
}

// The hurried child taps a lock, and presses the back key over the offer; taps it again, watches,
// and presses the back key over the video. Each cover takes the key: the room stays, and an error
// line says so if a cover is still up afterwards.
void BackUnderCovers(Script& s, Finger& f) {
  auto cover_gone = [](const char* name) {
    return [name](hh::Engine& e) {
      if (FindActive(e, name)) hh::log::error(std::string("demo: the back key did not close ") + name);
      return true;
    };
  };
  auto open_offer = [](hh::Engine& e) -> hh::Object* { return ShownLock(e); };
  s.then([&s, &f, open_offer, cover_gone](hh::Engine& e) {
    if (!ShownLock(e)) return true;  // unlocked in an earlier run: nothing to offer
    s.first({TapWhenReady(f, open_offer), WaitUntil([](hh::Engine& en) { return FindActive(en, "VideoAdPanel"); }),
             Wait(0.3f), BackPress(true), cover_gone("VideoAdPanel"), TapWhenReady(f, open_offer),
             WaitUntil([](hh::Engine& en) { return FindActive(en, "VideoAdPanel"); }), Wait(0.3f),
             TapNow(f, [](hh::Engine& en) { return FindActive(en, "Watch"); }), BackOverVideo(s),
             cover_gone("FullScreenAd"), cover_gone("VideoAdPanel")});
    return true;
  });
}

}  // namespace

void PlanInterior(Script& s, Finger& f) {
  s.then(WaitUntil([](hh::Engine& e) { return Manager(e) != nullptr; }));
  s.then(Wait(2.0f));  // the buttons' bounce
  // piece, the design's path in its panel, and the page button to press first (if any)
  struct Choice {
    const char* piece;
    const char* design;
    const char* page;
  };
  for (Choice c : {Choice{"Sofa", "Page1/sofa3", "Down"}, Choice{"Armchair", "Page0/armchair1", nullptr},
                   Choice{"Lamp", "lamp2", nullptr}, Choice{"Rug", "Page0/rug0", nullptr},
                   Choice{"Picture", "picture2", nullptr}, Choice{"Curtains", "curtains1", nullptr}}) {
    std::string panel = std::string(c.piece) + "Panel/";
    s.then(TapWhenReady(f, InCanvas2(std::string(c.piece) + "Button")));
    if (c.page) s.then(TapWhenReady(f, InCanvas(panel + c.page)));
    if (c.page && Hurried()) BackUnderCovers(s, f);  // the sofa's second page has a lock
    s.then(TapWhenReady(f, InCanvas(panel + c.design)));
    s.then(Wait(0.6f));
    if (std::string(c.piece) == "Lamp" && Hurried()) s.then(IdlePause("HouseInterior"));
  }
  s.then(TapWhenReady(f, [](hh::Engine& e) {
    M* m = Manager(e);
    return m ? m->Done.get() : nullptr;
  }));
  // The bar fills, a grown-up closes the ad if one shows, and the puzzle button is there to press.
  s.then(WaitForTheWayOn(f, [](hh::Engine& e) {
    M* m = Manager(e);
    hh::Object* puzzle = m ? m->PuzzleButton.get() : nullptr;
    return !m || (m->MaskImage && m->MaskImage->active_self() && puzzle && Reachable(e, puzzle) &&
                  !(m->LoadingAd && m->LoadingAd->active_self()));
  }));
}

}  // namespace game::autoplay
