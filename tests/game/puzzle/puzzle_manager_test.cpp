// The puzzle scene's start and its pointer: the picture chosen and laid out, the pieces offered, the
// hint, what a press, a hold and a release do, and the back key.
#include <set>

#include "sdk/rating/rating.h"
#include "tests/game/puzzle/puzzle_helpers.h"

namespace {

using namespace puzzle_test;

TEST(PuzzleManager, StartLaysOutTheChosenPictureAndOffersThreeOfItsPieces) {
  Harness h;
  PuzzleManager::PuzzlePartsCounter = 7;  // left over from an earlier visit
  LoadPuzzle(h);
  PuzzleManager* m = Manager(h);
  EXPECT_EQ(PuzzleManager::PuzzlePartsCounter, 0);
  EXPECT_EQ(hh::sdk::rating::RatePrompt::custom_events(), 1) << "one custom event for the rate prompt";
  ASSERT_GE(m->RandomPuzzle, 0);
  ASSERT_LT(m->RandomPuzzle, 6);
  ASSERT_EQ(m->AllPuzzleSps.size(), 6u);
  EXPECT_EQ(m->AllPuzzleSps[2], &m->Puzzle3Sps) << "the lists themselves, not copies";
  std::string sheet = "puzzle" + std::to_string(m->RandomPuzzle + 1);

  // Cell i shows piece i+1 of the chosen picture, still clear.
  ASSERT_EQ(Board(h)->child_count(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    Object* cell = Board(h)->child(i);
    hh::SpriteRef s = Renderer(cell)->sprite;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, std::to_string(i + 1));
    EXPECT_EQ(s->sheet, sheet);
    EXPECT_EQ(ColourOf(cell), (hh::Color{0, 0, 0, 0}));
    EXPECT_TRUE(Box(cell)->enabled());
  }

  // Three different pieces of that picture, gone from its list.
  std::set<std::string> offered;
  for (Object* slot : Slots(h)) {
    EXPECT_TRUE(slot->active_self());
    EXPECT_TRUE(h->tweens().any_on(slot)) << "popped in, it pulses";
    EXPECT_EQ(SpriteOf(slot)->sheet, sheet);
    offered.insert(NameOf(slot));
  }
  EXPECT_EQ(offered.size(), 3u);
  const std::vector<hh::SpriteRef>& left = *m->AllPuzzleSps[static_cast<size_t>(m->RandomPuzzle)];
  EXPECT_EQ(left.size(), 9u);
  for (hh::SpriteRef s : left) EXPECT_EQ(offered.count(s->name), 0u) << s->name;
}

TEST(PuzzleManager, TheHintGoesFromTheFirstSlotToTheBoardAgainAndAgain) {
  Harness h;
  LoadPuzzle(h);  // 0.8 s in
  Object* hand = Hand(h);
  Vec3 slot = Slots(h)[0]->transform().position();
  EXPECT_FALSE(hand->active_self());
  for (int i = 0; i < 30 && !hand->active_self(); ++i) h.frame();  // at 1 s it shows on the first slot
  ASSERT_TRUE(hand->active_self());
  EXPECT_LT(glm::distance(hand->transform().position(), slot), 0.2f);
  h.seconds(1.0f);  // its way takes 1 s: at the board
  EXPECT_LT(glm::distance(hand->transform().position(), Board(h)->transform().position()), 0.05f);
  h.seconds(1.0f);  // 1.1 s after it set off, plus the next round's 1 s wait: still there
  EXPECT_LT(glm::distance(hand->transform().position(), Board(h)->transform().position()), 0.05f);
  int frames = 0;
  while (glm::distance(hand->transform().position(), slot) > 0.2f && frames < 60) {
    h.frame();
    ++frames;
  }
  EXPECT_LE(frames, 7) << "the next round starts on the slot again 2.1 s after the last";
}

TEST(PuzzleManager, APressOnAPieceStopsTheHintAndShowsItsCellAndALetGoAwayFromTheBoardPutsItBack) {
  Harness h;
  LoadPuzzle(h);
  h.seconds(0.5f);
  ASSERT_TRUE(Hand(h)->active_self());
  Object* piece = Slots(h)[0];
  Object* cell = CellOf(h, piece);
  Vec3 home = piece->transform().position();
  size_t clicks = h.sounds("click");

  h.press(Centre(piece));
  EXPECT_EQ(Manager(h)->SelectedReference.get(), piece);
  EXPECT_EQ(h.sounds("click"), clicks + 1);
  EXPECT_TRUE(h.logged("here"));
  EXPECT_FALSE(Hand(h)->active_self());
  EXPECT_FALSE(Manager(h)->HandAnim);
  EXPECT_TRUE(Controller(piece)->StartWorking);
  EXPECT_EQ(piece->sibling_index(), static_cast<int>(piece->parent()->child_count()) - 1)
      << "drawn over the other slots";
  EXPECT_EQ(ColourOf(cell), (hh::Color{0, 0, 0, 0.5f}));

  // Up into the sky above the board, where there is no cell.
  for (int i = 0; i < 40; ++i) h.move({-2, 4.6f, 0});
  EXPECT_NEAR(piece->transform().position().x, -2, 0.1f);
  EXPECT_NEAR(piece->transform().position().z, 10, 0.1f);
  h.release();
  EXPECT_FALSE(Manager(h)->SelectedReference);
  EXPECT_FALSE(Controller(piece)->StartWorking);
  EXPECT_EQ(ColourOf(cell), (hh::Color{0, 0, 0, 0}));
  h.seconds(0.4f);
  EXPECT_EQ(piece->transform().position(), home);
  EXPECT_TRUE(h->tweens().any_on(piece)) << "back home, it pulses again";
  EXPECT_GE(piece->transform().local_scale().x, 1.0f);
  EXPECT_LE(piece->transform().local_scale().x, 1.06f);
  EXPECT_EQ(PuzzleManager::PuzzlePartsCounter, 0);
  h.seconds(game::kIdleHintSeconds - 0.5f);
  EXPECT_FALSE(Hand(h)->active_self()) << "the first hint does not come back while the child plays";
  // Still for a while: the hand shows again where the first piece on offer goes.
  h.seconds(0.5f + game::kHintWaitSeconds + game::kHintMoveSeconds + 0.05f);
  ASSERT_TRUE(Hand(h)->active_self());
  Object* first = Offered(h).front();
  EXPECT_LT(glm::length(hh::Vec2(Hand(h)->transform().position() - CellOf(h, first)->transform().position())), 0.05f);
  h.press({-2, 4.6f, 0});
  EXPECT_FALSE(Hand(h)->active_self()) << "a touch takes it away";
  h.release();
}

// The board shows from the start, faintly, the picture the pieces make: every cell's ghost shows
// its piece, below the cell, which stays clear until its piece is held or placed.
TEST(PuzzleManager, TheBoardShowsTheFaintPictureWherePiecesGo) {
  Harness h;
  LoadPuzzle(h);
  for (Object* cell : Board(h)->children()) {
    Object* ghost = cell->find_child("Ghost");
    ASSERT_NE(ghost, nullptr);
    auto* sr = Renderer(ghost);
    EXPECT_EQ(sr->sprite, Renderer(cell)->sprite);
    EXPECT_GT(sr->color.a, 0.1f);
    EXPECT_LT(sr->color.a, 0.5f) << "faint: a placed piece stands out";
    EXPECT_LT(sr->sorting_order, Renderer(cell)->sorting_order);
    EXPECT_EQ(ColourOf(cell).a, 0.0f);
  }
}

TEST(PuzzleManager, APieceOverAWrongCellStaysInTheHandAndNoCellChanges) {
  Harness h;
  LoadPuzzle(h);
  // A piece whose cell is not in the board's right column, held over a cell of that column: the
  // straight way there from the side panel crosses no other cell.
  Object* piece = nullptr;
  for (Object* s : Slots(h))
    if (!piece && game::PuzzleManager::PieceNumber(SpriteOf(s)).value() % 4 != 0) piece = s;
  ASSERT_NE(piece, nullptr);
  Object* own = CellOf(h, piece);
  Object* wrong = Board(h)->child(7);
  HoldOver(h, piece, wrong);
  EXPECT_EQ(Manager(h)->SelectedReference.get(), piece);
  EXPECT_TRUE(piece->active_self());
  EXPECT_EQ(ColourOf(wrong), (hh::Color{0, 0, 0, 0}));
  EXPECT_TRUE(Box(wrong)->enabled());
  EXPECT_EQ(ColourOf(own), (hh::Color{0, 0, 0, 0.5f}));
  EXPECT_EQ(h.sounds("congrats"), 0u);
  h.release();
  EXPECT_EQ(ColourOf(own), (hh::Color{0, 0, 0, 0})) << "released away from its cell: cleared";
  EXPECT_EQ(PuzzleManager::PuzzlePartsCounter, 0);
}

TEST(PuzzleManager, ASelectableThatIsNoPieceIsDraggedAndPutBackAndLeavesTheHintRunning) {
  Harness h;
  LoadPuzzle(h);
  Object* sticker = h->create_object("Sticker", h.find("Canvas"));
  sticker->set_tag("SelectAble");
  sticker->transform().set_position({-6, -4.3f, 0});
  sticker->add_component<hh::RectTransform>();
  sticker->add_component<hh::Image>();
  sticker->add_component<hh::Button>();
  h.frame();
  size_t clicks = h.sounds("click");
  h.press({-6, -4.3f, 0});
  EXPECT_EQ(Manager(h)->SelectedReference.get(), sticker);
  EXPECT_EQ(h.sounds("click"), clicks + 1);
  for (int i = 0; i < 20; ++i) h.move({-3, -4.3f, 0});
  h.release();
  h.seconds(0.4f);
  EXPECT_EQ(sticker->transform().position(), Vec3(-6, -4.3f, 0));
  EXPECT_FALSE(h.logged("here"));
  for (Object* slot : Slots(h)) EXPECT_FALSE(Controller(slot)->StartWorking);
  for (Object* cell : Board(h)->children()) EXPECT_EQ(ColourOf(cell), (hh::Color{0, 0, 0, 0}));
  h.seconds(2.0f);
  EXPECT_TRUE(Hand(h)->active_self()) << "still pointing the way";

  // A press on nothing selectable (the board's frame) does nothing, not even a click.
  clicks = h.sounds("click");
  h.press({-2, 0, 0});
  EXPECT_FALSE(Manager(h)->SelectedReference);
  EXPECT_EQ(h.sounds("click"), clicks);
  h.release();
}

TEST(PuzzleManager, OverSeedsOneToFortyEverySixPicturesIsChosen) {
  std::set<int> chosen;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    hh::test::HarnessOptions opt;
    opt.seed = seed;
    Harness h(opt);
    ASSERT_TRUE(h.load("MiniGamePuzzle"));
    PuzzleManager* m = Manager(h);
    chosen.insert(m->RandomPuzzle);
    EXPECT_EQ(Renderer(Board(h)->child(0))->sprite->sheet, "puzzle" + std::to_string(m->RandomPuzzle + 1));
  }
  EXPECT_EQ(chosen, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST(PuzzleManager, TheBackKeyLeadsHomeOnceWithTwoClicks) {
  Harness h;
  LoadPuzzle(h);
  size_t clicks = h.sounds("click");
  h.back(10);
  EXPECT_EQ(h.sounds("click"), clicks + 2);
  EXPECT_EQ(Manager(h)->SceneName, "Main");
  EXPECT_TRUE(Manager(h)->EscapePressed);
  h.back(3);
  EXPECT_EQ(h.sounds("click"), clicks + 2) << "once per visit";
  h.seconds(3.2f);
  EXPECT_EQ(h->scene_name(), "Main");
}

// With the rate prompt open over the puzzle the back key puts the prompt off and the child stays;
// the next press leads home.
TEST(PuzzleManager, TheBackKeyPutsOffAnOpenRatePromptBeforeItLeadsHome) {
  using hh::sdk::rating::RatePrompt;
  Harness h;
  h->store().set_int(RatePrompt::kEventsKey, 5);
  h->store().set_int(RatePrompt::kFirstDayKey, 0);  // first used long ago
  LoadPuzzle(h);
  ASSERT_TRUE(RatePrompt::is_showing());
  h.back(10);
  h.seconds(0.5f);
  EXPECT_FALSE(RatePrompt::is_showing());
  EXPECT_EQ(RatePrompt::custom_events(), 0) << "put off: the count starts afresh";
  EXPECT_FALSE(Manager(h)->EscapePressed) << "the press that closed the prompt does not also leave";
  h.seconds(3.5f);
  EXPECT_EQ(h->scene_name(), "MiniGamePuzzle");
  h.back(3);
  EXPECT_TRUE(Manager(h)->EscapePressed);
  EXPECT_EQ(Manager(h)->SceneName, "Main");
}

}  // namespace
