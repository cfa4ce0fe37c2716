// The interior's rules on the shipped scene, through the pointer: the start and its intro, the panels
// and their pages, a design onto a piece, Done and the reveal, the back key, and content that is
// missing or broken.
#include <fstream>

#include "game/ads/MobAdsNetwork.h"
#include "game/game.h"
#include "game/shell/CompletionBar.h"
#include "sdk/ads/simulation.h"
#include "tests/game/interior/interior_helpers.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/game/ui_box.h"

namespace {

using namespace interior_test;
namespace sim = hh::sdk::ads;

constexpr const char* kPieces[] = {"Sofa", "Armchair", "Lamp", "Rug", "Picture", "Curtains"};

size_t InterstitialRequests() {
  size_t n = 0;
  for (auto& r : sim::Simulation::requests()) n += r.kind == sim::AdKind::Interstitial ? 1 : 0;
  return n;
}

bool BannerShown(Harness& h) {
  Object* b = h.find("TestAds/Banner");
  return b && b->active_in_hierarchy();
}

// The whole game booted, then the interior, past its intro.
void BootIntoInterior(Harness& h, float settle = 2.0f) {
  shell_test::Boot(h);
  h.seconds(1.5f);  // the ads are up and the banner shows on the home screen
  ASSERT_TRUE(h.load("HouseInterior"));
  h.seconds(settle);
}

TEST(Interior, TheStartHidesTheBannerAsksForAnAdResetsTheCounterAndBouncesTheButtons) {
  HouseInteriorManager::ItemsPlacingCounter = 3;
  Harness h;
  shell_test::Boot(h);
  h.seconds(1.5f);
  ASSERT_TRUE(BannerShown(h));
  HouseInteriorManager::SelectedLockNo = 7;
  size_t asked = InterstitialRequests();
  ASSERT_TRUE(h.load("HouseInterior"));
  const double t0 = h->time();
  auto until = [&](float t) { h.seconds(static_cast<float>(t0 + t - h->time()) + 0.001f); };
  h.frames(2);
  EXPECT_FALSE(BannerShown(h));
  EXPECT_EQ(InterstitialRequests(), asked + 1);
  EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, 0);
  EXPECT_EQ(HouseInteriorManager::SelectedLockNo, 7) << "the interior leaves it as it was";
  HouseInteriorManager* m = Manager(h);
  ASSERT_TRUE(m->LoadingPanel);
  EXPECT_FALSE(m->LoadingPanel->active_self());
  EXPECT_EQ(m->FillImage->fill_amount, 0.0f);
  for (Object* p : Panel(h, "Sofa")->parent()->children()) EXPECT_FALSE(p->active_self()) << p->name();

  // The hand points at the first button and pulses from the start: 0.8 after 0.2 s, back at 0.4 s.
  Object* hand = Hand(h);
  EXPECT_TRUE(hand->active_self());
  EXPECT_EQ(Vec3(hand->transform().position().x, hand->transform().position().y, 0),
            Vec3(At(PanelButton(h, "Sofa")).x, At(PanelButton(h, "Sofa")).y, 0));
  until(0.2f);
  EXPECT_NEAR(hand->transform().local_scale().x, 0.8f, 0.03f);
  until(0.4f);
  EXPECT_NEAR(hand->transform().local_scale().x, 1.0f, 0.03f);

  // The buttons bounce twice, all together, between 1.0 and 1.8 s.
  struct Sample {
    float at;
    float scale;
  };
  for (Sample s : {Sample{0.95f, 1.0f}, Sample{1.2f, 1.1f}, Sample{1.4f, 1.0f}, Sample{1.6f, 1.1f}, Sample{1.8f, 1.0f},
                   Sample{2.5f, 1.0f}}) {
    until(s.at);
    for (Object* b : h.find("Canvas2")->children())
      EXPECT_NEAR(b->transform().local_scale().x, s.scale, 0.02f) << b->name() << " at " << s.at;
  }
}

TEST(Interior, OpeningAPanelClosesEveryOtherAndPointsTheHandAtItsFirstDesign) {
  Harness h;
  LoadInterior(h);
  for (const char* piece : {"Sofa", "Lamp", "Lamp", "Rug"}) {
    SCOPED_TRACE(piece);
    size_t clicks = h.sounds("click");
    h.click(PanelButton(h, piece));
    EXPECT_EQ(h.sounds("click"), clicks + 1);
    for (const char* other : kPieces) EXPECT_EQ(Panel(h, other)->active_self(), std::string(other) == piece) << other;
    EXPECT_TRUE(Hand(h)->active_self());
    EXPECT_EQ(At(Hand(h)), At(Design(h, piece, 0)));
    h.seconds(0.4f);
  }
  // Choosing a design hides the hand and leaves the panel open.
  h.click(Design(h, "Rug", 1));
  EXPECT_FALSE(Hand(h)->active_self());
  EXPECT_TRUE(Panel(h, "Rug")->active_self());
  // Shown again when a panel opens, on the first design that can be chosen now.
  Design(h, "Sofa", 0)->get_component<hh::Button>()->set_interactable(false);
  h.click(PanelButton(h, "Sofa"));
  EXPECT_TRUE(Hand(h)->active_self());
  EXPECT_EQ(At(Hand(h)), At(Design(h, "Sofa", 1)));
}

// Every piece gets a hint, not only the first: a child still for a while is shown the button of a
// piece with no design yet (a panel that opens shows the hand on its design, as before), and Done
// once it is there.
TEST(Interior, TheHandComesBackAfterAStillWhileForTheNextPieceAndDone) {
  Harness h;
  LoadInterior(h);
  auto still = [&] { h.seconds(game::kIdleHintSeconds + 0.1f); };
  still();
  ASSERT_TRUE(Hand(h)->active_self());
  EXPECT_EQ(At(Hand(h)), At(PanelButton(h, "Sofa"))) << "the first piece without a design";
  Furnish(h, "Sofa", 0);
  EXPECT_FALSE(Hand(h)->active_self());
  still();
  ASSERT_TRUE(Hand(h)->active_self());
  EXPECT_EQ(At(Hand(h)), At(PanelButton(h, "Armchair"))) << "the sofa has one: the next piece";
  h.tap({0, -4.5f, 0});
  EXPECT_FALSE(Hand(h)->active_self()) << "a touch takes the hint away";
  for (const char* piece : {"Armchair", "Lamp", "Rug"}) Furnish(h, piece, 1);
  h.seconds(1.0f);  // Done comes in
  still();
  ASSERT_TRUE(Hand(h)->active_self());
  EXPECT_EQ(At(Hand(h)), At(Done(h)));
}

TEST(Interior, ADesignFurnishesItsPieceWithStarsAndACheerAndARepeatDoesNotCount) {
  Harness h;
  LoadInterior(h);
  HouseInteriorManager* m = Manager(h);
  Object* sofa = Piece(h, "Sofa");
  EXPECT_LT(Alpha(sofa), 1.0f) << "unfurnished pieces show pale";
  hh::SpriteRef ghost = Img(sofa)->sprite;

  struct Case {
    int design;
    int counter;
  };
  for (Case c : {Case{3, 1}, Case{1, 1}, Case{3, 1}}) {
    SCOPED_TRACE(c.design);
    size_t cheers = h.sounds("congrats");
    int stars = m->PS->play_count();
    Furnish(h, "Sofa", c.design);
    Object* d = Design(h, "Sofa", c.design);
    EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, c.counter);
    EXPECT_EQ(Img(sofa)->color, (hh::Color{1, 1, 1, 1}));
    EXPECT_EQ(Img(sofa)->sprite, Img(d)->sprite);
    EXPECT_NE(Img(sofa)->sprite, ghost);
    EXPECT_EQ(h.sounds("congrats"), cheers + 1);
    EXPECT_EQ(m->PS->play_count(), stars + 1);
    EXPECT_EQ(At(&m->PS->object()), At(sofa));
    h.frames(2);
    EXPECT_GT(d->transform().local_scale().x, 1.1f) << "the chosen design bounces";
    h.seconds(0.6f);
    EXPECT_NEAR(d->transform().local_scale().x, 1.0f, 1e-3f);
  }
  for (const char* other : {"Armchair", "Lamp", "Rug", "Picture", "Curtains"})
    EXPECT_LT(Alpha(Piece(h, other)), 1.0f) << other;
}

TEST(Interior, TheFourthPieceBringsDoneInOnceAndNeitherARepeatNorAFifthReplaysIt) {
  Harness h;
  LoadInterior(h);
  Object* done = Done(h);
  Vec3 out = At(done);
  Furnish(h, "Sofa", 0);
  Furnish(h, "Lamp", 1);
  Furnish(h, "Rug", 2);
  h.seconds(1.0f);
  EXPECT_EQ(At(done), out);
  EXPECT_FALSE(h->tweens().any_on(done));
  Furnish(h, "Picture", 3);
  EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, 4);
  h.seconds(1.0f);
  EXPECT_NEAR(At(done).y, 4.15f, 1e-3f) << "Done has come in";
  Vec3 in = At(done);

  for (auto [piece, design, counter] :
       {std::tuple{"Picture", 1, 4}, std::tuple{"Curtains", 2, 5}, std::tuple{"Armchair", 0, 6}}) {
    SCOPED_TRACE(piece);
    Furnish(h, piece, design);
    EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, counter);
    h.frames(3);
    EXPECT_FALSE(h->tweens().any_on(done));
    EXPECT_EQ(At(done), in);
  }
}

TEST(Interior, UpAndDownSwitchThePagesOfTheClickedButtonsPanel) {
  Harness h;
  LoadInterior(h);
  for (const char* piece : {"Sofa", "Armchair", "Rug"}) {
    SCOPED_TRACE(piece);
    h.click(PanelButton(h, piece));
    h.seconds(0.4f);
    Object* panel = Panel(h, piece);
    ASSERT_EQ(panel->child(2)->name(), "Up");
    ASSERT_EQ(panel->child(3)->name(), "Down");
    // Only the arrow that turns to the other page shows: no pulsing arrow does nothing.
    EXPECT_FALSE(panel->child(2)->active_self());
    EXPECT_TRUE(panel->child(3)->active_self());
    for (bool down : {true, false, true}) {
      size_t clicks = h.sounds("click");
      h.click(panel->child(down ? 3 : 2));
      EXPECT_EQ(h.sounds("click"), clicks + 1);
      EXPECT_EQ(panel->child(0)->active_self(), !down);
      EXPECT_EQ(panel->child(1)->active_self(), down);
      EXPECT_EQ(panel->child(2)->active_self(), down) << "Up shows on the second page";
      EXPECT_EQ(panel->child(3)->active_self(), !down) << "Down shows on the first page";
      h.seconds(0.4f);
    }
  }
  // Each panel keeps the page it was left on; the sofa's did not follow the rug's buttons.
  EXPECT_TRUE(Panel(h, "Sofa")->child(1)->active_self());
}

// What a small finger can press, on every page of every panel once Done has come in: each button a
// unit at least, and 0.2 units clear of every other (Done at the top of its pulse; a padlock sits
// on its own design).
TEST(Interior, EveryButtonIsAFullUnitAndClearOfTheOthersOnEveryPage) {
  Harness h;
  LoadInterior(h);
  for (const char* piece : {"Sofa", "Armchair", "Lamp", "Rug"}) Furnish(h, piece, 0);
  h.seconds(1.0f);
  ASSERT_NEAR(At(Done(h)).y, 4.15f, 0.5f) << "Done has come in";
  constexpr float kDonePulse = 1.12f;
  for (const char* piece : kPieces) {
    h.click(PanelButton(h, piece));
    Object* panel = Panel(h, piece);
    const bool paged = panel->child(0)->name() == "Page0";
    for (int page = 0; page < (paged ? 2 : 1); ++page) {
      SCOPED_TRACE(std::string(piece) + " page " + std::to_string(page));
      if (page == 1) h.click(panel->child(3));
      h.seconds(0.8f);  // the designs have popped in
      std::vector<Object*> buttons{Done(h)};
      for (const char* root : {"Canvas", "Canvas2"})
        h->for_each_object([&](Object* o) {
          if (o->get_component<hh::Button>() && o->active_in_hierarchy() && o->path().rfind(root, 0) == 0 &&
              o->path()[std::string(root).size()] == '/')
            buttons.push_back(o);
        });
      auto box = [&](Object* o) { return ui_box::WorldBox(o, o == Done(h) ? kDonePulse : 1.0f); };
      for (Object* a : buttons) {
        EXPECT_GE(std::min(box(a).w(), box(a).h()), 1.0f - 1e-4f) << a->path();
        for (Object* b : buttons) {
          if (a < b && a->parent() != b && b->parent() != a) {
            EXPECT_GE(ui_box::Gap(box(a), box(b)), 0.2f - 1e-4f) << a->path() << " and " << b->path();
          }
        }
      }
    }
  }
}

TEST(Interior, DoneClosesTheHouseWithOneBarOneAdAndTheReveal) {
  Harness h;
  BootIntoInterior(h);
  HouseInteriorManager* m = Manager(h);
  for (const char* piece : {"Sofa", "Armchair", "Lamp", "Rug"}) Furnish(h, piece, 0);
  h.seconds(1.0f);
  ASSERT_TRUE(Panel(h, "Rug")->active_self());
  Object* bar_panel = h.find("LoadingAd");
  auto* bar = bar_panel->child(2)->get_component<hh::SpriteRenderer>();

  // One frame: the fanfare first, the hand and the panels gone, the bar shown empty.
  Object* hand = Hand(h);
  h.click(PanelButton(h, "Picture"));
  ASSERT_TRUE(hand->active_self());
  h.click(Done(h));
  EXPECT_EQ(h.sounds("completion"), 1u);
  EXPECT_FALSE(hand->active_self());
  for (const char* p : kPieces) EXPECT_FALSE(Panel(h, p)->active_self()) << p;
  EXPECT_TRUE(bar_panel->active_self());
  EXPECT_LT(bar->size.x, 0.05f);

  // The panel buttons shrink away, with nothing left to open; Done is still there to be pressed
  // while the bar fills, and starts nothing now, nor does a press where a panel button was.
  Object* curtains = PanelButton(h, "Curtains");
  Vec3 curtains_at = At(curtains);
  h.seconds(1.0f);
  for (Object* b : h.find("Canvas2")->children()) {
    EXPECT_LT(b->transform().local_scale().x, 0.01f) << b->path();
    EXPECT_FALSE(b->get_component<hh::Button>()->interactable) << b->path();
  }
  float width = bar->size.x;
  h.click(Done(h));
  h.tap(curtains_at);
  EXPECT_EQ(h.sounds("completion"), 1u);
  EXPECT_FALSE(Panel(h, "Curtains")->active_self());
  EXPECT_FALSE(hand->active_self());
  EXPECT_GE(bar->size.x, width);

  while (bar_panel->active_self() && h->time() < 60) h.frame();
  EXPECT_EQ(bar->size, (hh::Vec2{game::kBarFullWidth, game::kBarHeight}));
  EXPECT_EQ(m->PS2->play_count(), 1);
  EXPECT_TRUE(h.find("Top/MaskImage")->active_self());
  EXPECT_FALSE(Done(h)->get_component<hh::Button>()->interactable);
  h.seconds(3.0f);  // long past the time a second bar would have ended
  EXPECT_FALSE(bar_panel->active_self());
  EXPECT_EQ(m->PS2->play_count(), 1);
  EXPECT_EQ(h.logged_count("HandleInterstitialOpened event received"), 1u);
  if (Object* close = h.find("TestAds/FullScreenAd/Panel/Close"); close && close->active_in_hierarchy()) h.click(close);
  h.seconds(0.5f);

  EXPECT_NEAR(At(Done(h)).y, 6.4f, 1e-3f) << "Done has gone";
  for (const char* b : {"Top/Home", "Top/Reload", "Top/PuzzleButton"}) EXPECT_NEAR(At(h.find(b)).y, -3.6f, 1e-3f) << b;
  EXPECT_TRUE(h->tweens().any_on(h.find("Top/PuzzleButton"))) << "the puzzle button pulses";
  // The mask takes the presses meant for the room's buttons.
  size_t clicks = h.sounds("click");
  h.click(PanelButton(h, "Sofa"));
  EXPECT_FALSE(Panel(h, "Sofa")->active_self());
  EXPECT_EQ(h.sounds("click"), clicks);
}

TEST(Interior, TheBackKeyLeadsToTheSelectionScreenOnceWithTheExtraClick) {
  Harness h;
  shell_test::Boot(h);
  ASSERT_TRUE(h.load("HouseInterior"));
  size_t clicks = h.sounds("click");
  const double pressed_at = h->time();
  h.back(10);
  EXPECT_EQ(h.sounds("click"), clicks + 2) << "the extra click and the scene change's own";
  HouseInteriorManager* m = Manager(h);
  EXPECT_EQ(m->SceneName, "SelectionScene");
  EXPECT_TRUE(m->LoadingPanel->active_self());
  h.seconds(1.0f);
  h.back();
  EXPECT_EQ(h.sounds("click"), clicks + 2);
  EXPECT_NEAR(shell_test::Bar(h), (h->time() - pressed_at) / 3.0, 0.02) << "the bar was not restarted";
  shell_test::FinishSceneChange(h);
  EXPECT_EQ(h->scene_name(), "SelectionScene");
}

// A room whose content is incomplete: two panels, a piece without an image, a design without a
// picture, and no hand, Done, bar, effects or buttons to reveal.
constexpr const char* kBrokenRoom = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
  {"name": "Manager", "tag": "Manager", "components": [{"type": "HouseInteriorManager", "Canvas": "Canvas"}]},
  {"name": "Room", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bare", "components": [{"type": "RectTransform"}]},
    {"name": "Chair", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [1, 1, 1, 0.5]}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "A", "active": false, "children": [
      {"name": "Blank", "position": [2, 0], "components": [{"type": "RectTransform"}, {"type": "Button"}]},
      {"name": "Good", "position": [-2, 0],
       "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": "sofa:2"}, {"type": "Button"}]}]},
    {"name": "B", "active": false}]}
]})";

TEST(Interior, IncompleteContentIsSkippedWithALineAndNothingBreaks) {
  hh::test::TempDir dir;
  std::string file = dir.path() + "/BrokenRoom.scene.json";
  std::ofstream(file) << kBrokenRoom;
  Harness h;
  ASSERT_TRUE(h->add_scene_file(file));
  h.frames(2);
  HouseInteriorManager* m = Manager(h);
  ASSERT_NE(m, nullptr);
  m->ShowPanelForItems(h.find("Canvas/A"));
  m->ShowPanelForItems(nullptr);
  EXPECT_FALSE(h.find("Canvas/A")->active_self()) << "closed by the second, which opens nothing";
  m->ShowPanelForItems(h.find("Canvas/A"));

  struct Case {
    const char* selected;  // nullptr: nothing
    const char* piece;     // nullptr: no piece
    const char* line;
  };
  for (Case c :
       {Case{nullptr, "Room/Chair", "interior: no design put on 'Room/Chair' (the chosen button shows no design)"},
        Case{"Canvas/A/Blank", "Room/Chair",
             "interior: no design put on 'Room/Chair' (the chosen button shows no design)"},
        Case{"Canvas/A/Good", "Room/Bare", "interior: no design put on 'Room/Bare' (it has no image)"},
        Case{"Canvas/A/Good", nullptr, "interior: no design put on a missing piece (it has no image)"}}) {
    hh::log::clear();
    h->events().set_selected(c.selected ? h.find(c.selected) : nullptr);
    m->ChangeItem(c.piece ? h.find(c.piece) : nullptr);
    EXPECT_TRUE(h.logged(c.line)) << c.line;
    EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, 0);
  }
  EXPECT_EQ(Alpha(h.find("Room/Chair")), 0.5f);

  // A good design still works here, with no stars, Done or hand to show.
  h->events().set_selected(h.find("Canvas/A/Good"));
  m->ChangeItem(h.find("Room/Chair"));
  EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, 1);
  EXPECT_EQ(Img(h.find("Room/Chair"))->sprite, Img(h.find("Canvas/A/Good"))->sprite);

  // Pages with no pages, and the finish with no bar and nothing to reveal: it runs to its end.
  h->events().set_selected(nullptr);
  m->UpButton();
  h->events().set_selected(h.find("Canvas/A/Good"));
  m->DownButton();
  EXPECT_FALSE(h.find("Canvas/A/Blank")->active_self()) << "the panel's child 1 is its second page";
  m->InternalChangingDone();
  EXPECT_FALSE(h.find("Canvas/A")->active_self());
  EXPECT_TRUE(m->Completing());
  h.seconds(3.2f);  // the bar's tween ends and calls the reveal, which finds nothing to show
  EXPECT_EQ(h.find("Manager")->get_component<HouseInteriorManager>(), m);
}

}  // namespace
