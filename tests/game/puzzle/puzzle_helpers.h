// Drives the puzzle scene like a child: presses a piece in the side panel and drags it along an arc
// onto a cell of the board, all through the harness's pointer.
#pragma once
#include <string>
#include <vector>

#include "game/puzzle/PartsController.h"
#include "game/puzzle/PuzzleManager.h"
#include "tests/support/game_helpers.h"

namespace puzzle_test {

using game::PuzzleManager;
using game_test::AddSoundManager;
using game_test::Box;
using game_test::Centre;
using game_test::DragAlongArc;
using game_test::Renderer;
using hh::Object;
using hh::Vec3;
using hh::test::Harness;

inline PuzzleManager* Manager(Harness& h) { return h.manager<PuzzleManager>(); }

inline Object* Board(Harness& h) { return Manager(h)->PuzzlePanel.get(); }
inline Object* Hand(Harness& h) { return Manager(h)->Hand.get(); }

// The slot objects (the pieces), in the manager's slot order.
inline std::vector<Object*> Slots(Harness& h) {
  std::vector<Object*> out;
  for (auto& s : Manager(h)->PuzzleImagesSlots) out.push_back(&s->object());
  return out;
}

// The slots that show a piece now.
inline std::vector<Object*> Offered(Harness& h) {
  std::vector<Object*> out;
  for (Object* s : Slots(h))
    if (s->active_in_hierarchy()) out.push_back(s);
  return out;
}

inline hh::SpriteRef SpriteOf(Object* piece) { return piece->get_component<hh::Image>()->sprite; }
inline std::string NameOf(Object* piece) { return SpriteOf(piece) ? SpriteOf(piece)->name : ""; }
inline Object* CellOf(Harness& h, Object* piece) { return Manager(h)->CellOf(SpriteOf(piece)); }
inline game::PartsController* Controller(Object* piece) { return piece->get_component<game::PartsController>(); }
inline hh::Color ColourOf(Object* cell) { return Renderer(cell)->color; }

// Presses the piece and drags it onto `to` (its own cell unless given), holding the finger there until
// the piece is taken or a second has passed; returns whether it was taken with the finger still
// down. The finger is lifted afterwards unless `keep_down`.
inline bool DropPiece(Harness& h, Object* piece, Object* to = nullptr, bool keep_down = false) {
  if (!to) to = CellOf(h, piece);
  Vec3 at = to->transform().position();
  int before = PuzzleManager::PuzzlePartsCounter;
  auto taken = [&] { return PuzzleManager::PuzzlePartsCounter != before; };  // a refill shows the slot again
  DragAlongArc(h, Centre(piece), {at.x, at.y, 0}, 20, 60, taken);
  bool done = taken();
  if (!keep_down) h.release();
  return done;
}

// Presses the piece and moves the finger straight to `to`, holding it there for a second; the finger
// stays down.
inline void HoldOver(Harness& h, Object* piece, Object* to) {
  h.press(Centre(piece));
  Vec3 at = to->transform().position();
  for (int i = 0; i < 60; ++i) h.move({at.x, at.y, 0});
}

// The puzzle scene from its file with a sound manager, once the pieces have popped in. `seed` picks
// the picture.
inline void LoadPuzzle(Harness& h) {
  ASSERT_TRUE(h.load("MiniGamePuzzle"));
  AddSoundManager(h);
  h.seconds(0.8f);
}

// Places every piece offered, batch after batch, until the picture is whole.
inline void PlaceAll(Harness& h) {
  for (int batch = 0; batch < 4; ++batch) {
    h.seconds(0.8f);  // the batch pops in
    for (Object* piece : Offered(h)) ASSERT_TRUE(DropPiece(h, piece)) << NameOf(piece);
  }
  ASSERT_EQ(PuzzleManager::PuzzlePartsCounter, 12);
}

}  // namespace puzzle_test
