// The house interior from the exterior's Next, all through the pointer: every piece furnished from
// its panel (the sofa from its second page, with a design unlocked through the rewarded video on
// the way), Done, the bar, the one interstitial, the reveal with the mask, and the puzzle button
// into the puzzle.
#include "game/demo/ExteriorDemo.h"
#include "game/demo/InteriorDemo.h"
#include "game/shell/CompletionBar.h"
#include "tests/game/interior/interior_helpers.h"
#include "tests/play/play_script.h"

namespace {

using namespace interior_test;

// Boots, goes into the exterior, dresses the house as the demo's child does, waits for the reveal
// and takes Next into the interior.
void IntoTheInteriorByNext(Harness& h) {
  h->store().set_int("ConsentSet", 1);
  ASSERT_TRUE(h.boot());
  h.seconds(1.5f);
  ASSERT_TRUE(h->load_scene("HouseExterior"));
  h.seconds(0.3f);
  ASSERT_EQ(h->scene_name(), "HouseExterior");
  ASSERT_TRUE(play_test::PlayScript(h, game::autoplay::PlanExterior, 240, play_test::Lift::Finger))
      << "the exterior was dressed";
  h.frames(15);
  Object* next = h.button_for("LoadSelectedLevel", "HouseInterior");
  ASSERT_NE(next, nullptr);
  h.click(next);
  h.seconds(3.2f);
  ASSERT_EQ(h->scene_name(), "HouseInterior");
}

TEST(InteriorPlaythrough, FromTheExteriorsNextThroughTheWholeRoomIntoThePuzzle) {
  Harness h;
  IntoTheInteriorByNext(h);
  HouseInteriorManager* m = Manager(h);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->LoadingPanel->active_self()) << "the overlay found and hidden";
  EXPECT_EQ(m->FillImage->fill_amount, 0.0f);
  EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, 0);
  h.seconds(2.0f);  // the buttons' bounce

  // The sofa: its second page, the locked design opened through the video, then chosen.
  h.click(PanelButton(h, "Sofa"));
  h.seconds(0.4f);
  h.click(Panel(h, "Sofa")->child(3));
  h.seconds(0.5f);
  Object* hearts = Design(h, "Sofa", 5);
  Object* lock = hearts->child(0);
  ASSERT_EQ(lock->name(), "401");
  h.click(hearts);
  EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, 0) << "locked: nothing chosen";
  EXPECT_TRUE(h.find("VideoAdPanel")->active_self()) << "but its video is offered, as by the padlock";
  h.click(h.find("VideoAdPanel/Panel/Close"));
  h.seconds(0.2f);
  h.click(lock);
  ASSERT_TRUE(h.find("VideoAdPanel")->active_self());
  h.seconds(0.5f);
  h.click(h.find("VideoAdPanel/Panel/Watch"));
  h.seconds(5.6f);
  EXPECT_EQ(h->store().get_int("401"), 1);
  h.click(h.find("TestAds/FullScreenAd/Panel/Close"));
  h.seconds(0.3f);
  EXPECT_FALSE(lock->active_self());
  h.click(hearts);
  EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, 1);
  EXPECT_EQ(Img(Piece(h, "Sofa"))->sprite, Img(hearts)->sprite);

  // The others from their panels; Done comes in with the fourth and waits at the top right.
  Object* done = Done(h);
  Furnish(h, "Armchair", 4);
  Furnish(h, "Lamp", 2);
  EXPECT_GT(At(done).y, 5.0f);
  Furnish(h, "Rug", 1);
  Furnish(h, "Picture", 3);
  Furnish(h, "Curtains", 0);
  EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, 6);
  for (const char* p : {"Sofa", "Armchair", "Lamp", "Rug", "Picture", "Curtains"})
    EXPECT_EQ(Alpha(Piece(h, p)), 1.0f) << p;
  h.seconds(1.0f);
  EXPECT_NEAR(At(done).y, 4.15f, 1e-3f);

  // Done: the bar from nothing to full in 3 s, then one interstitial and the reveal.
  Object* bar_panel = m->LoadingAd.get();
  auto* bar = bar_panel->child(game::kBarChild)->get_component<hh::SpriteRenderer>();
  size_t shown = h.logged_count("HandleInterstitialOpened event received");
  h.click(done);
  const double pressed = h->time();
  EXPECT_TRUE(bar_panel->active_self());
  EXPECT_EQ(bar->size, (hh::Vec2{0.0f, game::kBarHeight})) << "0 wide at its start";
  for (const char* p : {"Sofa", "Armchair", "Lamp", "Rug", "Picture", "Curtains"})
    EXPECT_FALSE(Panel(h, p)->active_self()) << p;
  h.seconds(0.5f);
  h.click(done);  // a second press while it fills
  while (bar_panel->active_self() && h->time() - pressed < 10) h.frame();
  EXPECT_NEAR(h->time() - pressed, 3.0, 0.05);
  EXPECT_EQ(bar->size, (hh::Vec2{1.809581f, 0.2859682f}));
  h.frames(3);
  EXPECT_EQ(h.logged_count("HandleInterstitialOpened event received"), shown + 1) << "one interstitial";
  EXPECT_TRUE(m->MaskImage->active_self());
  h.seconds(4.0f);
  EXPECT_EQ(h.logged_count("HandleInterstitialOpened event received"), shown + 1);
  h.click(h.find("TestAds/FullScreenAd/Panel/Close"));
  h.seconds(0.5f);
  EXPECT_FALSE(done->get_component<hh::Button>()->interactable);
  EXPECT_GT(At(done).y, 5.0f) << "Done has gone";
  for (Object* b : {m->Home.get(), m->Reload.get(), m->PuzzleButton.get()})
    EXPECT_NEAR(At(b).y, -3.6f, 1e-3f) << b->name();
  EXPECT_EQ(h.button_for("LoadSelectedLevel", "Main"), m->Home.get());
  EXPECT_EQ(h.button_for("LoadSelectedLevel", "HouseInterior"), m->Reload.get());
  // The room is finished: its buttons are under the mask.
  h.click(PanelButton(h, "Lamp"));
  EXPECT_FALSE(Panel(h, "Lamp")->active_self());
  EXPECT_EQ(h.errors(), std::vector<std::string>{});

  // The pulsing puzzle button leads to the puzzle.
  h.click(m->PuzzleButton.get());
  EXPECT_EQ(m->SceneName, "MiniGamePuzzle");
  h.seconds(3.2f);
  EXPECT_EQ(h->scene_name(), "MiniGamePuzzle");
}

}  // namespace

namespace {

// The demo's scripted child furnishes every piece and finishes the room on its own.
TEST(InteriorPlaythrough, TheDemosChildFurnishesTheWholeRoom) {
  Harness h;
  h->store().set_int("ConsentSet", 1);
  ASSERT_TRUE(h.boot());
  h.seconds(1.5f);
  ASSERT_TRUE(h.load("HouseInterior"));
  EXPECT_TRUE(play_test::PlayScript(h, game::autoplay::PlanInterior, 120));
  EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, 6);
  EXPECT_EQ(Img(Piece(h, "Sofa"))->sprite, Img(Design(h, "Sofa", 3))->sprite) << "from the second page";
  EXPECT_TRUE(Manager(h)->MaskImage->active_self());
  EXPECT_FALSE(h.logged("demo: the interior has nothing of that name to tap"));
}

}  // namespace
