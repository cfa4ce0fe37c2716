// The puzzle from the home screen's tray of mini games to the finished picture, through the pointer:
// the rate prompt's event, the banner hidden, every piece dragged from the side panel onto its cell,
// the refills after the third, sixth and ninth, the ending, then Home.
#include <set>

#include "game/demo/DemoDriver.h"
#include "sdk/rating/rating.h"
#include "tests/game/puzzle/puzzle_helpers.h"

namespace {

using namespace puzzle_test;

TEST(PuzzlePlaythrough, AWholePictureFromTheHomeScreensTray) {
  Harness h;
  h->store().set_int("ConsentSet", 1);  // a returning player: no consent dialog
  ASSERT_TRUE(h.boot());
  h.seconds(1.5f);
  h.click(h.find("Canvas/MiniGames"));
  h.seconds(0.7f);
  Object* button = h.button_for("LoadPuzzleScene");
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->parent()->name(), "MiniGamesPanel");
  int events = hh::sdk::rating::RatePrompt::custom_events();
  EXPECT_TRUE(h->find("Banner")) << "the home screen shows the banner";
  h.click(button);
  h.seconds(3.2f);
  ASSERT_EQ(h->scene_name(), "MiniGamePuzzle");

  PuzzleManager* m = Manager(h);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(hh::sdk::rating::RatePrompt::custom_events(), events + 1);
  EXPECT_FALSE(hh::sdk::rating::RatePrompt::is_showing()) << "the first day: the prompt's conditions are not met";
  ASSERT_NE(m->LoadingPanel.get(), nullptr);
  EXPECT_FALSE(m->LoadingPanel->active_self());
  EXPECT_EQ(m->FillImage->fill_amount, 0.0f);
  EXPECT_FALSE(h->find("Banner")) << "the SDK's test banner is hidden over the puzzle";

  // Four batches of three, each piece taken in mid-drag with stars and a cheer.
  std::set<std::string> seen;
  int placed = 0;
  for (int batch = 0; batch < 4; ++batch) {
    h.seconds(0.8f);
    std::vector<Object*> offered = Offered(h);
    ASSERT_EQ(offered.size(), 3u) << "batch " << batch;
    for (Object* piece : offered) {
      std::string name = NameOf(piece);
      EXPECT_TRUE(seen.insert(name).second) << name << " offered twice";
      Object* cell = CellOf(h, piece);
      size_t cheers = h.sounds("congrats");
      int bursts = m->PS->play_count();
      ASSERT_TRUE(DropPiece(h, piece)) << name;
      ++placed;
      EXPECT_EQ(PuzzleManager::PuzzlePartsCounter, placed);
      EXPECT_EQ(h.sounds("congrats"), cheers + 1);
      EXPECT_EQ(m->PS->play_count(), bursts + 1);
      EXPECT_EQ(ColourOf(cell), (hh::Color{1, 1, 1, 1}));
      EXPECT_EQ(Renderer(cell)->sprite->name, name);
    }
    if (batch < 3) {
      EXPECT_EQ(Offered(h).size(), 3u) << "the next three after the " << placed << "th";
      for (Object* piece : Offered(h)) EXPECT_EQ(seen.count(NameOf(piece)), 0u) << NameOf(piece);
    }
  }
  EXPECT_EQ(seen.size(), 12u);

  // The ending: the side panel goes, the picture comes to the middle, stars, Home and Reload.
  EXPECT_FALSE(m->SidePanel->active_self());
  EXPECT_EQ(m->PS2->play_count(), 1);
  EXPECT_EQ(h.sounds("completion"), 1u);
  h.seconds(2.0f);
  EXPECT_EQ(Board(h)->parent()->transform().position(), Vec3(0, 0, 0));
  EXPECT_NEAR(m->Home->transform().position().y, -3.6f, 0.01f);
  EXPECT_NEAR(m->Reload->transform().position().y, -3.6f, 0.01f);
  EXPECT_EQ(h.errors(), std::vector<std::string>{});

  h.click(m->Home.get());
  h.seconds(3.2f);
  EXPECT_EQ(h->scene_name(), "Main");
  EXPECT_EQ(h.errors(), std::vector<std::string>{});
}

// A player who has met the prompt's conditions: it opens over the puzzle, the demo's grown-up answers
// "Later", and the scripted child finishes the picture.
TEST(PuzzlePlaythrough, TheDemoFinishesThePuzzleWhenTheRatePromptOpensOverIt) {
  using hh::sdk::rating::RatePrompt;
  Harness h;
  h->store().set_int(RatePrompt::kEventsKey, 5);
  h->store().set_int(RatePrompt::kFirstDayKey, 0);  // first used long ago
  ASSERT_TRUE(h.boot());
  game::autoplay::Demo demo;
  testing::internal::CaptureStdout();
  bool finished = false, prompt_over_puzzle = false;
  for (int i = 0; i < 60 * 900 && !finished; ++i) {
    finished = !demo.step(h.engine());
    if (!finished) h.frame();
    prompt_over_puzzle = prompt_over_puzzle || (h->scene_name() == "MiniGamePuzzle" && RatePrompt::is_showing());
  }
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(finished);
  EXPECT_TRUE(prompt_over_puzzle);
  EXPECT_EQ(demo.result(), 0) << out;
  EXPECT_NE(out.find("demo: MiniGamePuzzle done\n"), std::string::npos) << out;
  EXPECT_EQ(PuzzleManager::PuzzlePartsCounter, 12);
  EXPECT_EQ(RatePrompt::custom_events(), 0) << "put off: the count starts afresh";
  EXPECT_EQ(h.errors(), std::vector<std::string>{});
}

}  // namespace
