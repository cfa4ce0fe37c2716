// The piece controller: a piece taken on its own cell in mid-drag, the refills after every third
// piece, the ending after the twelfth, and what can never happen (a piece counted twice, a cell
// filled twice, a probe by a controller whose piece is not the one held).
#include <set>

#include "tests/game/puzzle/puzzle_helpers.h"

namespace {

using namespace puzzle_test;

TEST(PartsController, APieceIsTakenOnItsCellWithTheFingerStillDownAndTheReleaseChangesNothing) {
  Harness h;
  LoadPuzzle(h);
  PuzzleManager* m = Manager(h);
  Object* piece = Slots(h)[2];
  Object* cell = CellOf(h, piece);
  hh::SpriteRef sprite = SpriteOf(piece);
  Vec3 slot = piece->transform().position();
  int bursts = m->PS->play_count();

  ASSERT_TRUE(DropPiece(h, piece, cell, true));
  EXPECT_EQ(h.sounds("congrats"), 1u);
  EXPECT_EQ(ColourOf(cell), (hh::Color{1, 1, 1, 1}));
  EXPECT_EQ(Renderer(cell)->sprite, sprite);
  EXPECT_FALSE(Box(cell)->enabled());
  EXPECT_EQ(m->PS->play_count(), bursts + 1);
  EXPECT_EQ(m->PS->transform().position(), cell->transform().position());
  EXPECT_FALSE(piece->active_self());
  EXPECT_EQ(piece->transform().position(), slot);
  EXPECT_FALSE(m->SelectedReference);
  EXPECT_EQ(PuzzleManager::PuzzlePartsCounter, 1);

  h.release();
  h.seconds(0.5f);
  EXPECT_EQ(ColourOf(cell), (hh::Color{1, 1, 1, 1}));
  EXPECT_FALSE(piece->active_self());
  EXPECT_EQ(piece->transform().position(), slot);
  EXPECT_EQ(PuzzleManager::PuzzlePartsCounter, 1);
  EXPECT_EQ(h.sounds("congrats"), 1u);
}

TEST(PartsController, EveryPieceIsOfferedOnceInFourBatchesOfThree) {
  Harness h;
  LoadPuzzle(h);
  std::set<std::string> seen;
  for (int batch = 0; batch < 4; ++batch) {
    h.seconds(0.8f);
    std::vector<Object*> offered = Offered(h);
    ASSERT_EQ(offered.size(), 3u) << "batch " << batch;
    for (Object* piece : offered) EXPECT_TRUE(seen.insert(NameOf(piece)).second) << NameOf(piece) << " twice";
    for (size_t k = 0; k < offered.size(); ++k) {
      ASSERT_TRUE(DropPiece(h, offered[k])) << NameOf(offered[k]);
      if (k + 1 < offered.size()) {
        EXPECT_FALSE(offered[k]->active_self()) << "no refill before the third";
      }
    }
    EXPECT_EQ(PuzzleManager::PuzzlePartsCounter, 3 * (batch + 1));
  }
  std::set<std::string> all;
  for (int i = 1; i <= 12; ++i) all.insert(std::to_string(i));
  EXPECT_EQ(seen, all);
  EXPECT_TRUE(Manager(h)->AllPuzzleSps[static_cast<size_t>(Manager(h)->RandomPuzzle)]->empty());
}

TEST(PartsController, TheTwelfthPieceEndsThePuzzle) {
  Harness h;
  LoadPuzzle(h);
  PuzzleManager* m = Manager(h);
  Object* holder = Board(h)->parent();
  Vec3 start = holder->transform().position();
  ASSERT_NE(start, Vec3(0, 0, 0));
  PlaceAll(h);

  EXPECT_FALSE(m->SidePanel->active_self());
  EXPECT_EQ(m->PS2->play_count(), 1);
  EXPECT_EQ(h.sounds("completion"), 1u);
  for (Object* cell : Board(h)->children()) {
    EXPECT_EQ(ColourOf(cell), (hh::Color{1, 1, 1, 1})) << cell->name();
    EXPECT_FALSE(Box(cell)->enabled()) << cell->name();
  }
  // The board comes to the middle in 1 s at an even pace.
  Vec3 at[3];
  for (Vec3& p : at) {
    p = holder->transform().position();
    h.seconds(0.25f);
  }
  EXPECT_LT(glm::distance(at[1] - at[0], at[2] - at[1]), 1e-3f);
  EXPECT_LT(glm::distance(at[1] - at[0], start * -0.25f), 1e-3f);
  h.seconds(0.3f);
  EXPECT_EQ(holder->transform().position(), Vec3(0, 0, 0));
  // Home and Reload rise into view.
  h.seconds(1.0f);
  for (Object* b : {m->Home.get(), m->Reload.get()})
    EXPECT_NEAR(b->transform().position().y, -3.6f, 0.01f) << b->name();
  EXPECT_EQ(m->PS2->play_count(), 1);
  EXPECT_EQ(h.sounds("completion"), 1u);
}

TEST(PartsController, OnlyTheHeldPiecesControllerProbesSoOnePlacementCountsOnce) {
  Harness h;
  LoadPuzzle(h);
  std::vector<Object*> slots = Slots(h);
  for (Object* s : slots) Controller(s)->StartWorking = true;  // flags left on, as after placements
  Object* held = slots[0];
  Object* other = slots[1];
  Object* others_cell = CellOf(h, other);

  // Over the other piece's cell: the other controller is on but does not probe for this piece.
  EXPECT_FALSE(DropPiece(h, held, others_cell, true));
  EXPECT_EQ(ColourOf(others_cell), (hh::Color{0, 0, 0, 0}));
  EXPECT_TRUE(Box(others_cell)->enabled());
  EXPECT_TRUE(other->active_self());
  h.release();
  h.seconds(0.4f);

  ASSERT_TRUE(DropPiece(h, held));
  EXPECT_EQ(PuzzleManager::PuzzlePartsCounter, 1);
  EXPECT_EQ(h.sounds("congrats"), 1u);
}

// Content that breaks the puzzle's numbers: the game keeps going and says what is wrong.
class OddContent : public ::testing::Test {
 protected:
  void Start(const char* file) {
    ASSERT_TRUE(h->add_scene_file(std::string(HH_TEST_DATA_DIR "/game/puzzle/") + file));
    AddSoundManager(h);
    h.seconds(0.8f);
    m = Manager(h);
    ASSERT_NE(m, nullptr);
  }
  Harness h;
  PuzzleManager* m = nullptr;
};

TEST_F(OddContent, APictureWithFewerPiecesThanSlotsLeavesTheLastSlotHidden) {
  Start("TwoPieces.scene.json");
  EXPECT_TRUE(h.logged("puzzle: picture 1 has 2 pieces, not 12"));
  std::vector<Object*> slots = Slots(h);
  EXPECT_TRUE(slots[0]->active_self());
  EXPECT_TRUE(slots[1]->active_self());
  EXPECT_FALSE(slots[2]->active_self());
  EXPECT_EQ(Renderer(Board(h)->child(2))->sprite, nullptr) << "cells past the picture show nothing";
}

// Two copies of piece "2": the second finds its cell full and never darkens, clears or fills it again.
TEST_F(OddContent, AFilledCellNeverTakesOrShowsASecondPiece) {
  Start("TwoPieces.scene.json");
  std::vector<Object*> slots = Slots(h);
  Object* cell = Board(h)->child(1);
  ASSERT_EQ(CellOf(h, slots[0]), cell);
  ASSERT_EQ(CellOf(h, slots[1]), cell);
  ASSERT_TRUE(DropPiece(h, slots[0]));
  ASSERT_EQ(PuzzleManager::PuzzlePartsCounter, 1);

  Box(cell)->set_enabled(true);  // even with its collider back on
  h.press(Centre(slots[1]));
  EXPECT_EQ(ColourOf(cell), (hh::Color{1, 1, 1, 1})) << "no shadow over the finished piece";
  h.release();
  EXPECT_FALSE(DropPiece(h, slots[1], cell));
  EXPECT_EQ(ColourOf(cell), (hh::Color{1, 1, 1, 1}));
  EXPECT_EQ(PuzzleManager::PuzzlePartsCounter, 1);
  EXPECT_EQ(h.sounds("congrats"), 1u);
}

TEST_F(OddContent, APieceWhoseNameIsNoPlaceShowsNoCellWhenPressed) {
  Start("OddNames.scene.json");
  Object* star = nullptr;
  for (Object* s : Slots(h))
    if (NameOf(s) == "star") star = s;
  ASSERT_NE(star, nullptr);
  h.press(Centre(star));
  EXPECT_EQ(m->SelectedReference.get(), star);
  for (Object* cell : Board(h)->children()) EXPECT_EQ(ColourOf(cell), (hh::Color{0, 0, 0, 0})) << cell->name();
  h.release();
  EXPECT_EQ(h.errors(), std::vector<std::string>{});
}

TEST(PieceNumber, OnlyTheWholeNumbersOneToTwelveNameAPlace) {
  const std::pair<const char*, int> cases[] = {{"1", 1},  {"7", 7},    {"12", 12},        {"0", 0},
                                               {"13", 0}, {"-3", 0},   {"7a", 0},         {" 3", 0},
                                               {"", 0},   {"star", 0}, {"99999999999", 0}};
  for (auto [name, want] : cases) {
    hh::Sprite s;
    s.name = name;
    std::optional<int> got = PuzzleManager::PieceNumber(&s);
    EXPECT_EQ(got.value_or(0), want) << '"' << name << '"';
  }
  EXPECT_FALSE(PuzzleManager::PieceNumber(nullptr));
}

}  // namespace
