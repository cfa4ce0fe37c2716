// On each piece slot of the puzzle. While the manager drags this slot's piece it looks through the
// piece's middle into the board; the first frame that line meets the cell showing the piece's own
// sprite, the piece is taken, finger still down: the cell shows it in full colour, stars and a cheer
// play, the piece goes back to its slot hidden and the count goes up. Every third piece brings the
// next three; the twelfth ends the puzzle.
#pragma once
#include "engine/core/reflect.h"
#include "game/puzzle/PuzzleManager.h"
#include "game/shell/DragAndDrop.h"

namespace game {

class PartsController : public ToolController<PuzzleManager> {
 public:
  static void reflect(hh::Reflect<PartsController>& r);

 protected:
  void OnHit(hh::Object* dragged, const hh::RaycastHit& h) override;

 private:
  void Complete(PuzzleManager* m);
};

}  // namespace game
