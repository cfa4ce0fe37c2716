// Drives the house interior like a child: panel buttons and designs clicked through the harness's
// pointer, on the shipped scene.
#pragma once
#include <string>

#include "game/interior/HouseInteriorManager.h"
#include "game/shell/UIAnimator.h"
#include "tests/support/game_helpers.h"

namespace interior_test {

using game::HouseInteriorManager;
using game_test::At;
using hh::Object;
using hh::Vec3;
using hh::test::Harness;

inline HouseInteriorManager* Manager(Harness& h) { return h.manager<HouseInteriorManager>(); }

inline Object* Piece(Harness& h, const std::string& name) { return h.find("Room/" + name); }
inline hh::Image* Img(Object* o) { return o ? o->get_component<hh::Image>() : nullptr; }
inline float Alpha(Object* o) { return Img(o)->color.a; }
inline Object* PanelButton(Harness& h, const std::string& piece) { return h.find("Canvas2/" + piece + "Button"); }
inline Object* Panel(Harness& h, const std::string& piece) { return h.find("Canvas/" + piece + "Panel"); }
inline Object* Done(Harness& h) { return h.find("Top/Done"); }
inline Object* Hand(Harness& h) { return h.find("Top/Hand"); }

// Design `i` of a piece's panel (its sheet's region i), on whichever page it is.
inline Object* Design(Harness& h, const std::string& piece, int i) {
  std::string sheet = piece;
  for (char& c : sheet) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Object* found = nullptr;
  h->for_each_object([&](Object* o) {
    if (found || o->name() != sheet + std::to_string(i)) return;
    for (Object* p = o->parent(); p; p = p->parent())
      if (p->name() == piece + "Panel") found = o;
  });
  return found;
}

inline bool Shown(Object* o) { return o && o->active_in_hierarchy(); }

// The scene straight from its file, with a sound manager, past the intro.
inline void LoadInterior(Harness& h, float settle = 2.0f) {
  ASSERT_TRUE(h.load("HouseInterior"));
  game_test::AddSoundManager(h);
  h.seconds(settle);
}

// Opens the piece's panel with its button and, after it has popped up, clicks design i.
inline void Furnish(Harness& h, const std::string& piece, int i) {
  h.click(PanelButton(h, piece));
  h.seconds(0.4f);
  Object* d = Design(h, piece, i);
  ASSERT_NE(d, nullptr) << piece << " " << i;
  if (!Shown(d)) {  // on the other page
    Object* panel = Panel(h, piece);
    h.click(panel->child(d->parent() == panel->child(1) ? 3 : 2));
    h.seconds(0.4f);
  }
  ASSERT_TRUE(Shown(d)) << piece << " " << i;
  h.click(d);
}

}  // namespace interior_test
