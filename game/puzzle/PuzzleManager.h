// The picture puzzle: one of six pictures, cut into twelve pieces, is chosen when the scene starts;
// its pieces are offered three at a time in the side panel and dragged onto the board, where each
// finds its own cell. The manager chooses the picture, fills the board's cells and the slots, runs the
// hint hand until the first press, and turns the pointer into the drag of a piece (the shell's drag
// and drop). Taking a piece on its cell, the count and the ending belong to PartsController.
//
// A piece's sprite is named by the number of its place: piece "7" belongs on child 6 of PuzzlePanel
// and is taken by the cell that shows sprite "7".
#pragma once
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/render.h"
#include "engine/time/scheduler.h"
#include "engine/ui/ui.h"
#include "game/shell/DragAndDrop.h"
#include "game/shell/HintHand.h"

namespace game {

inline constexpr int kPuzzlePieces = 12;  // pieces of a picture, cells of the board
inline constexpr int kPuzzlePictures = 6;
inline constexpr int kPuzzleBatch = 3;  // pieces offered at a time
inline constexpr const char* kPuzzlePieceName = "Part";

class PuzzleManager : public DragAndDropManager {
 public:
  hh::Ref<hh::Object> Hand;
  hh::Ref<hh::Object> PuzzlePanel;
  hh::Ref<hh::Object> SidePanel;
  hh::Ref<hh::Object> Home;
  hh::Ref<hh::Object> Reload;
  hh::Ref<hh::ParticleSystem> PS;
  hh::Ref<hh::ParticleSystem> PS2;
  static int PuzzlePartsCounter;
  std::vector<hh::Ref<hh::Image>> PuzzleImagesSlots;
  std::vector<hh::SpriteRef> Puzzle1Sps, Puzzle2Sps, Puzzle3Sps, Puzzle4Sps, Puzzle5Sps, Puzzle6Sps;
  // The six lists above themselves (not copies): a piece taken out through here is gone from its picture.
  std::vector<std::vector<hh::SpriteRef>*> AllPuzzleSps;
  int RandomPuzzle = 0;
  hh::SequenceHandle HandAnim;

  // Every slot shows a piece of the chosen picture not offered before, picked at random, and is shown.
  // A slot for which no piece is left stays hidden.
  void GetRandomImages();

  void start() override;
  void update() override;
  static void reflect(hh::Reflect<PuzzleManager>& r);

  // The place (1 to 12) a piece sprite's name stands for; nothing for any other name.
  static std::optional<int> PieceNumber(hh::SpriteRef piece);
  // The board cell of a piece sprite, or null when its name is no place on this board.
  hh::Object* CellOf(hh::SpriteRef piece) const;
  // Whether a cell already holds its piece (it then never takes or shows another).
  bool Filled(const hh::Object* cell) const;
  void MarkFilled(hh::Object* cell);

 protected:
  ToolControllerBase* ControllerFor(hh::Object* o) const override;
  bool ClickOnPress() const override { return true; }
  void OnPress(hh::Object* o) override;
  void OnRelease(hh::Object* o) override;
  float HomeScaleOf(hh::Object* o) const override;

 private:
  hh::Sequence HandAnimation(hh::Ref<hh::Object> InitialPosition, hh::Ref<hh::Object> FinalPos);
  void ShowPictureOnBoard();
  // The gentle pulse of an offered piece, starting `after` seconds from now (its come-in first).
  void PulsePiece(hh::Object* piece, float after);

  HintHand hints_;
  std::vector<hh::Ref<hh::Object>> filled_;
};

}  // namespace game
