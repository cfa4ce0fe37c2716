// Drives the house frame scene like a child: drags parts from their trays along a path onto the
// frame and the hammer onto the nails, all through the harness's pointer.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/loop/engine.h"
#include "game/build/BuildHouseManager.h"
#include "game/demo/FrameDemo.h"
#include "tests/support/game_helpers.h"

namespace frame_test {

using game_test::AddSoundManager;
using game_test::Alpha;
using game_test::Box;
using game_test::Centre;
using game_test::DragAlongArc;
using game_test::Renderer;
using hh::Object;
using hh::Vec3;
using hh::test::Harness;

inline game::BuildHouseManager* Manager(Harness& h) { return h.manager<game::BuildHouseManager>(); }

inline Object* House(Harness& h) { return h.find("House"); }
inline Object* Panel(Harness& h, int n) { return h.find("Canvas/HouseParts" + std::to_string(n)); }
inline Object* Hammer(Harness& h) { return h.find("Canvas/Hammer"); }

// The four parts of a tray, in tray order (a pressed part moves to the end of its siblings).
inline std::vector<Object*> Parts(Harness& h, int panel) {
  std::vector<Object*> out;
  for (Object* c : Panel(h, panel)->children())
    if (c->name() == "Part") out.push_back(c);
  return out;
}

// The places on the frame that show the part's picture.
inline std::vector<Object*> PlacesOf(Harness& h, Object* part) {
  std::vector<Object*> out;
  hh::SpriteRef s = part->get_component<hh::Image>()->sprite;
  for (Object* c : House(h)->children())
    if (game::BuildHouseManager::SameSprite(c, s)) out.push_back(c);
  return out;
}

// The first of the part's places that does not hold a part yet.
inline Object* FreePlaceOf(Harness& h, Object* part) {
  for (Object* p : PlacesOf(h, part))
    if (Alpha(p) < 1.0f) return p;
  return nullptr;
}

inline Object* Nail(Harness& h, size_t i) { return House(h)->child(game::kFirstNailChild + i); }

// Drags a part from its tray onto the given place; returns whether it was taken, on the way or where
// the finger was lifted (a part with two free places goes where it is let go).
inline bool DropPart(Harness& h, Object* part, Object* place, int steps = 24) {
  Vec3 to = place->transform().position();
  DragAlongArc(h, Centre(part), {to.x, to.y, 0}, steps, 90, [&] { return !part->active_self(); });
  h.release();
  return !part->active_self();
}

// Drags the hammer so that its head comes over the nail, around the frame where other nails are in
// the way; returns whether the strike happened while the finger was down, and the engine time of the
// strike's frame in `struck_at`.
inline bool StrikeNail(Harness& h, Object* nail, double* struck_at = nullptr) {
  Object* hammer = Hammer(h);
  int before = game::BuildHouseManager::HouseNailsCounter;
  auto struck = [&] {
    bool now = game::BuildHouseManager::HouseNailsCounter != before;
    if (now && struck_at && *struck_at == 0) *struck_at = h->time();
    return now;
  };
  Vec3 finger = Centre(hammer);
  h.press(finger);
  if (Manager(h)->SelectedReference.get() == hammer) {
    // The hammer is held by its head: the finger goes where the head should.
    Object* face = hammer->child(0);
    for (Vec3 w : game::autoplay::HammerHeadRoute(House(h), finger, nail)) {
      Vec3 to = w;
      while (!struck() && glm::length(to - finger) > 1e-4f) {
        Vec3 d = to - finger;
        finger += d * std::min(1.0f, 0.06f / glm::length(d));
        h.move(finger);
      }
      // The hammer catches up with the finger before it turns.
      for (int i = 0; i < 60 && !struck(); ++i) {
        Vec3 at = face->transform().position();
        if (glm::length(hh::Vec2(at) - hh::Vec2(finger)) < 0.05f) break;
        h.move(finger);
      }
      if (struck()) break;
    }
    for (int i = 0; i < 30 && !struck(); ++i) h.move(finger);
  }
  bool done = struck();
  h.release();
  return done;
}

// The scene straight from its file, with a sound manager, at the moment the first tray is up.
inline void LoadFrame(Harness& h) {
  ASSERT_TRUE(h.load("BuildHouse"));
  AddSoundManager(h);
  h.seconds(2.6f);
  ASSERT_TRUE(Panel(h, 1)->active_in_hierarchy());
}

}  // namespace frame_test
