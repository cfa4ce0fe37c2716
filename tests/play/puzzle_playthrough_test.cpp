// The puzzle from the home screen's tray of mini games to the finished picture, through the pointer:
// the rate prompt's event, the banner hidden, every piece dragged from the side panel onto its cell,
// the refills after the third, sixth and ninth, the ending, then Home.
#include <set>

#include "sdk/rating/rating.h"
#include "tests/game/puzzle/puzzle_helpers.h"

namespace {

using namespace puzzle_test;

Object* TrayButton(Harness& h, const std::string& op) {
  Object* found = nullptr;
  h->for_each_object([&](Object* o) {
    auto* b = o->get_component<hh::Button>();
    if (found || !b || !o->active_in_hierarchy() || !b->interactable) return;
    for (const hh::ClickBinding& c : b->on_click)
      if (c.op == op) found = o;
  });
  return found;
}

bool AnyError() {
  for (const hh::log::Line& l : hh::log::lines())
    if (l.level == hh::log::Level::Error) return true;
  return false;
}

TEST(PuzzlePlaythrough, AWholePictureFromTheHomeScreensTray) {
  Harness h;
  h->store().set_int("ConsentSet", 1);  // a returning player: no consent dialog
  ASSERT_TRUE(h.boot());
  h.seconds(1.5f);
  h.click(h.find("Canvas/MiniGames"));
  h.seconds(0.7f);
  Object* button = TrayButton(h, "LoadPuzzleScene");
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
  EXPECT_FALSE(AnyError());

  h.click(m->Home.get());
  h.seconds(3.2f);
  EXPECT_EQ(h->scene_name(), "Main");
  EXPECT_FALSE(AnyError());
}

}  // namespace
