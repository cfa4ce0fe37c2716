#include "game/demo/GalleryDemo.h"

#include <functional>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "game/shell/HouseGallery.h"
#include "game/shell/HousePhotos.h"

namespace game::autoplay {

namespace {

HouseGallery* Gallery(hh::Engine& e) { return e.find_component<HouseGallery>(); }

// A slide of the finger across the picture, one frame a step, then lifted.
Step Swipe(Finger& f, hh::Vec3 from, hh::Vec3 to, int steps = 12) {
  auto i = std::make_shared<int>(-1);
  return [&f, from, to, steps, i](hh::Engine& e) {
    if (*i < 0) f.down(e, from);
    else if (*i < steps) f.move(e, from + (to - from) * (static_cast<float>(*i + 1) / static_cast<float>(steps)));
    else f.up(e);
    return ++*i > steps;
  };
}

// The back key pressed in one frame and let go in the next, as the platform reports it.
Step BackKey() {
  auto phase = std::make_shared<int>(0);
  return [phase](hh::Engine& e) {
    e.input().set_back(*phase == 0);
    return ++*phase > 1;
  };
}

// A tap on what `find` names when the step comes (the gallery's objects exist once it is open).
Step Later(Finger& f, std::function<hh::Object*(hh::Engine&)> find) {
  auto tap = std::make_shared<Step>();
  return [&f, find = std::move(find), tap](hh::Engine& e) {
    if (!*tap) {
      hh::Object* o = find(e);
      if (!o) return true;
      *tap = Tap(f, o->ref());
    }
    return (*tap)(e);
  };
}

}  // namespace

const char* GalleryUnavailable(hh::Engine& e) {
  if (HousePhotos::Folder(e).empty()) return "this run keeps no files, so no picture of a house";
  if (!e.renderer().pictures()) return "this run cannot draw pictures offscreen";
  // The pictures of the houses built before could not be kept (a read-only data folder): the
  // gallery has nothing to open, and the lines above say why.
  static std::string none;
  if (HousePhotos::List(HousePhotos::Folder(e)).empty()) {
    none = "no picture of a house could be kept in " + HousePhotos::Folder(e);
    return none.c_str();
  }
  return nullptr;
}

void PlanGallery(Script& s, Finger& f) {
  s.then(WaitUntil([](hh::Engine& e) {
    HouseGallery* g = Gallery(e);
    hh::Object* frame = g ? g->Frame.get() : nullptr;
    return frame && frame->active_in_hierarchy() && Reachable(e, frame);
  }));
  s.then(Later(f, [](hh::Engine& e) { return Gallery(e)->Frame.get(); }));
  s.then(WaitUntil([](hh::Engine& e) { return Gallery(e) && Gallery(e)->IsOpen(); }));
  s.then(Wait(1.2f));
  s.then(Later(f, [](hh::Engine& e) {
    HouseGallery* g = Gallery(e);
    return g && g->Gallery ? FindActiveUnder(g->Gallery.get(), "Previous") : nullptr;
  }));
  s.then(Wait(1.0f));
  s.then(Swipe(f, {2.5f, -0.45f, 0}, {-1.5f, -0.45f, 0}));
  s.then(Wait(1.0f));
  s.then(BackKey());
  s.then(WaitUntil([](hh::Engine& e) { return Gallery(e) && !Gallery(e)->IsOpen(); }));
  s.then(Wait(0.5f));
}

}  // namespace game::autoplay
