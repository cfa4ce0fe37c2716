// The house frame scene's rules, driven through the pointer: what a press, a drag and a release do to
// parts, silhouettes and the hammer, and what cannot happen twice.
#include "game/build/BuildHouseManager.h"
#include "game/build/HammerController.h"
#include "game/build/HousePartsController.h"
#include "tests/game/build/frame_helpers.h"

namespace {

using namespace frame_test;
using game::BuildHouseManager;

// Places every part but leaves the finger off, so that the hammer phase has begun.
void PlaceAllParts(Harness& h) {
  for (int panel = 1; panel <= 3; ++panel) {
    h.seconds(0.8f);  // the tray's parts pop in
    for (Object* part : Parts(h, panel)) ASSERT_TRUE(DropPart(h, part, FreePlaceOf(h, part)));
  }
  ASSERT_EQ(BuildHouseManager::HousePartsCounter, 12);
  h.seconds(1.0f);  // the hammer comes in
}

TEST(BuildHouse, StartSetsUpTheSceneAndTheFirstHint) {
  Harness h;
  ASSERT_TRUE(h.load("BuildHouse"));
  EXPECT_EQ(BuildHouseManager::HousePartsCounter, 0);
  EXPECT_EQ(BuildHouseManager::HouseNailsCounter, 0);
  // Every place and nail starts invisible and out of reach of the rays.
  for (Object* c : House(h)->children())
    if (auto* box = Box(c)) {
      EXPECT_EQ(Alpha(c), 0.0f) << c->name();
      EXPECT_FALSE(box->enabled()) << c->name();
    }
  EXPECT_FALSE(Panel(h, 1)->active_self());
  h.seconds(1.05f);
  EXPECT_TRUE(h->tweens().any_on(House(h))) << "the zoom starts at 1 s";
  h.seconds(1.1f);
  EXPECT_EQ(House(h)->transform().local_scale(), Vec3(1, 1, 1));
  EXPECT_EQ(House(h)->transform().position(), Vec3(0, 0, 0));
  EXPECT_EQ(h.find("BG")->transform().local_scale(), Vec3(2.4158f));
  EXPECT_EQ(h.find("Tree")->transform().position(), Vec3(-0.33f, -1.32f, 0));
  EXPECT_TRUE(Panel(h, 1)->active_self()) << "the first tray at 2 s";
  EXPECT_FALSE(Panel(h, 2)->active_self());
  h.seconds(1.1f);
  EXPECT_TRUE(h.find("Canvas/Hand")->active_self()) << "the hint hand 1 s after the tray";
}

TEST(BuildHouse, PartLetGoAwayFromTheFrameGoesBackAndItsSilhouettesVanish) {
  Harness h;
  LoadFrame(h);
  Object* part = Parts(h, 1)[1];  // the left corner post
  Vec3 home = part->transform().position();
  std::vector<Object*> places = PlacesOf(h, part);
  ASSERT_EQ(places.size(), 1u);

  h.press(Centre(part));
  EXPECT_EQ(Manager(h)->SelectedReference.get(), part);
  EXPECT_TRUE(h.logged("here"));
  EXPECT_EQ(h.logged_count("In for"), 1u);
  EXPECT_EQ(Renderer(places[0])->color, (hh::Color{0, 0, 0, 0.6f}));
  EXPECT_TRUE(Box(places[0])->enabled());
  EXPECT_FALSE(h.find("Canvas/Hand")->active_self()) << "the first press ends the hint";
  EXPECT_EQ(part->sibling_index(), static_cast<int>(part->parent()->child_count()) - 1) << "drawn on top";

  // Away from the frame, into the sky: it follows the finger at depth 10, but nothing takes it.
  for (int i = 0; i < 40; ++i) h.move({-6, 3.5f, 0});
  EXPECT_NEAR(part->transform().position().x, -6, 0.1f);
  EXPECT_NEAR(part->transform().position().z, 10, 0.1f);
  EXPECT_GT(h.logged_count("WorkingStarted"), 30u);
  h.release();
  EXPECT_FALSE(Manager(h)->SelectedReference);
  EXPECT_FALSE(part->get_component<game::HousePartsController>()->StartWorking);
  EXPECT_EQ(Alpha(places[0]), 0.0f);
  EXPECT_FALSE(Box(places[0])->enabled());
  h.seconds(0.4f);
  EXPECT_EQ(part->transform().position(), home);
  EXPECT_EQ(BuildHouseManager::HousePartsCounter, 0);

  // A second press shows the silhouette again; the hint does not come back.
  h.press(Centre(part));
  EXPECT_EQ(Alpha(places[0]), 0.6f);
  EXPECT_TRUE(Box(places[0])->enabled());
  h.release();
  h.seconds(4.0f);
  EXPECT_FALSE(h.find("Canvas/Hand")->active_self());
}

// The part in the finger matches the silhouette it looks for, and goes back to tray size when let go.
TEST(BuildHouse, APressedPartGrowsToItsSilhouettesSizeAndShrinksBackWhenLetGo) {
  Harness h;
  LoadFrame(h);
  Object* beam = Parts(h, 1)[0];  // the sill beam: a long, thin stick in the tray
  std::vector<Object*> places = PlacesOf(h, beam);
  ASSERT_EQ(places.size(), 1u);
  float place_width = Renderer(places[0])->drawn_size().x * places[0]->transform().lossy_scale().x;
  auto shown_width = [&] {  // the beam is as wide as its image's rect (it is limited by width)
    return beam->get_component<hh::RectTransform>()->rect_size().x * beam->transform().lossy_scale().x;
  };
  ASSERT_LT(shown_width(), place_width * 0.6f) << "smaller in the tray than on the frame";

  h.press(Centre(beam));
  for (int i = 0; i < 20; ++i) h.move({-6, 3.5f, 0});
  EXPECT_NEAR(shown_width(), place_width, 0.05f);
  h.release();
  h.seconds(0.4f);
  EXPECT_EQ(beam->transform().local_scale(), Vec3(1, 1, 1));
}

TEST(BuildHouse, PartIsTakenInMidDragAndTheReleaseChangesNothing) {
  Harness h;
  LoadFrame(h);
  Object* part = Parts(h, 1)[0];  // the sill beam
  Object* place = FreePlaceOf(h, part);
  size_t cheers = h.sounds("congrats");
  auto* stars = Manager(h)->StarPS.get();
  int bursts = stars->play_count();

  DragAlongArc(h, Centre(part), place->transform().position(), 24, 90, [&] { return !part->active_self(); });
  // Taken while the finger is still down, with stars and a cheer in that same frame.
  EXPECT_FALSE(part->active_self());
  EXPECT_TRUE(h->input().pointer_held());
  EXPECT_EQ(Renderer(place)->color, (hh::Color{1, 1, 1, 1}));
  EXPECT_FALSE(Box(place)->enabled());
  EXPECT_EQ(h.sounds("congrats"), cheers + 1);
  EXPECT_EQ(stars->play_count(), bursts + 1);
  EXPECT_EQ(stars->transform().position(), place->transform().position());
  EXPECT_EQ(BuildHouseManager::HousePartsCounter, 1);
  EXPECT_FALSE(Manager(h)->SelectedReference);

  Vec3 where = part->transform().position();
  h.move({-6, 3, 0});
  h.release();
  h.seconds(0.5f);
  EXPECT_EQ(part->transform().position(), where);
  EXPECT_EQ(Renderer(place)->color, (hh::Color{1, 1, 1, 1}));
  EXPECT_EQ(BuildHouseManager::HousePartsCounter, 1);
}

TEST(BuildHouse, OnlyTheHeldPartsOwnSilhouettesTakeIt) {
  Harness h;
  LoadFrame(h);
  Object* sill = Parts(h, 1)[0];
  Object* post_place = FreePlaceOf(h, Parts(h, 1)[1]);
  // Over the left post's place, which is no silhouette now: the sill beam stays in the finger.
  EXPECT_FALSE(DropPart(h, sill, post_place));
  EXPECT_EQ(Alpha(post_place), 0.0f);
  EXPECT_EQ(BuildHouseManager::HousePartsCounter, 0);
}

TEST(BuildHouse, EitherMiddlePostFitsEitherMiddleSlotAndNothingElseTakesTheSpareSlot) {
  Harness h;
  LoadFrame(h);
  for (Object* part : Parts(h, 1)) ASSERT_TRUE(DropPart(h, part, FreePlaceOf(h, part)));
  h.seconds(0.8f);
  std::vector<Object*> tray = Parts(h, 2);
  Object* post_a = tray[0];
  Object* post_b = tray[1];
  Object* king_post = tray[3];
  std::vector<Object*> slots = PlacesOf(h, post_a);
  ASSERT_EQ(slots.size(), 2u);
  ASSERT_EQ(PlacesOf(h, post_b), slots);

  // The first post goes to the right-hand slot; both slots were offered.
  h.press(Centre(post_a));
  EXPECT_EQ(Alpha(slots[0]), 0.6f);
  EXPECT_EQ(Alpha(slots[1]), 0.6f);
  h.release();
  ASSERT_TRUE(DropPart(h, post_a, slots[1]));
  EXPECT_EQ(Alpha(slots[1]), 1.0f);
  EXPECT_EQ(Alpha(slots[0]), 0.6f) << "the other slot stays offered after an acceptance";

  // The king post carried over the spare post slot is not taken there.
  EXPECT_FALSE(DropPart(h, king_post, slots[0]));
  EXPECT_TRUE(king_post->active_self());
  EXPECT_EQ(Alpha(slots[0]), 0.6f);

  // Pressing the second post never turns the finished slot back into a silhouette.
  h.press(Centre(post_b));
  EXPECT_EQ(Renderer(slots[1])->color, (hh::Color{1, 1, 1, 1}));
  EXPECT_FALSE(Box(slots[1])->enabled());
  h.release();
  EXPECT_EQ(Alpha(slots[1]), 1.0f) << "a release leaves a finished slot alone";
  ASSERT_TRUE(DropPart(h, post_b, slots[0]));
  EXPECT_EQ(Alpha(slots[0]), 1.0f);
  EXPECT_EQ(BuildHouseManager::HousePartsCounter, 6);
}

TEST(BuildHouse, PressesThatSelectNothingMoveNothing) {
  Harness h;
  LoadFrame(h);
  std::vector<Vec3> before;
  for (Object* p : Parts(h, 1)) before.push_back(p->transform().position());
  size_t clicks = h.sounds("click");
  // The sky, and the tray between its parts.
  for (Vec3 at : {Vec3(-4, 4, 0), Vec3(6.95f, 2.0f, 0)}) {
    h.press(at);
    for (int i = 0; i < 10; ++i) h.move({0, 0, 0});
    EXPECT_FALSE(Manager(h)->SelectedReference);
    h.release();
  }
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Parts(h, 1)[i]->transform().position(), before[i]);
  EXPECT_EQ(h.sounds("click"), clicks);
  EXPECT_FALSE(h.logged("here"));
}

TEST(BuildHouse, TraysFollowOneAnotherAndTheTwelfthPartOpensTheHammerPhase) {
  Harness h;
  LoadFrame(h);
  for (int panel = 1; panel <= 3; ++panel) {
    h.seconds(0.8f);
    std::vector<Object*> parts = Parts(h, panel);
    for (size_t i = 0; i < parts.size(); ++i) {
      ASSERT_TRUE(DropPart(h, parts[i], FreePlaceOf(h, parts[i])));
      if (i + 1 < parts.size()) {
        EXPECT_TRUE(Panel(h, panel)->active_self());
        // The nails wait for the last part.
        for (size_t n = 0; n < game::kNailCount; ++n) EXPECT_FALSE(Box(Nail(h, n))->enabled());
      }
    }
    EXPECT_FALSE(Panel(h, panel)->active_self());
    if (panel < 3) {
      EXPECT_TRUE(Panel(h, panel + 1)->active_self());
    }
  }
  EXPECT_FALSE(Panel(h, 3)->active_self());
  // Exactly the children 13 to 18 become strikable; the places are all finished.
  for (size_t i = 0; i < House(h)->child_count(); ++i) {
    Object* c = House(h)->child(i);
    if (!Box(c)) continue;
    bool nail = i >= game::kFirstNailChild && i < game::kFirstNailChild + game::kNailCount;
    EXPECT_EQ(Box(c)->enabled(), nail) << i;
    EXPECT_EQ(Renderer(c)->color, (hh::Color{1, 1, 1, 1})) << i;
  }
  // The hammer comes in and pulses; the hand points from it to the nail.
  h.seconds(1.0f);
  Object* hammer = Hammer(h);
  EXPECT_NEAR(hammer->transform().position().x, 6.2f, 0.01f);
  float s1 = hammer->transform().local_scale().x;
  h.seconds(0.15f);
  EXPECT_NE(hammer->transform().local_scale().x, s1) << "the pulse";
  EXPECT_GE(hammer->transform().local_scale().x, 1.0f);
  EXPECT_LE(hammer->transform().local_scale().x, 1.2f);
  h.seconds(1.0f);
  EXPECT_TRUE(h.find("Canvas/Hand")->active_self());
  EXPECT_TRUE(Manager(h)->HandAnim1);
}

TEST(BuildHouse, HammerLetGoWithoutAStrikeGoesBackAndPulsesAgain) {
  Harness h;
  LoadFrame(h);
  PlaceAllParts(h);
  Object* hammer = Hammer(h);
  Vec3 home = hammer->transform().position();
  h.press(Centre(hammer));
  EXPECT_FALSE(h.find("Canvas/Hand")->active_self());
  EXPECT_FALSE(Manager(h)->HandAnim1);
  float held_scale = hammer->transform().local_scale().x;
  for (int i = 0; i < 30; ++i) h.move({7.5f, 3.5f, 0});  // up the right edge: no nail under the head
  EXPECT_EQ(hammer->transform().local_scale().x, held_scale) << "the pulse stops while it is held";
  EXPECT_EQ(BuildHouseManager::HouseNailsCounter, 0);
  h.release();
  EXPECT_FALSE(hammer->get_component<game::HammerController>()->StartWorking);
  h.seconds(0.4f);
  EXPECT_EQ(hammer->transform().position(), home);
  float s1 = hammer->transform().local_scale().x;
  h.seconds(0.1f);
  EXPECT_NE(hammer->transform().local_scale().x, s1) << "pulsing again";
}

TEST(BuildHouse, HammerCaughtWhileFlyingInIsLetGoWhereAllOfItCanBeSeen) {
  Harness h;
  LoadFrame(h);
  for (int panel = 1; panel <= 3; ++panel) {
    h.seconds(0.8f);
    for (Object* part : Parts(h, panel)) ASSERT_TRUE(DropPart(h, part, FreePlaceOf(h, part)));
  }
  h.frames(6);  // the hammer is on its way in from the right edge
  Object* hammer = Hammer(h);
  hh::Vec2 mn, sz;
  hammer->get_component<hh::RectTransform>()->local_rect(mn, sz);
  Vec3 left_edge = hammer->transform().transform_point({mn.x, mn.y + sz.y * 0.5f, 0});
  ASSERT_LT(left_edge.x, 8.5f);
  ASSERT_GT(left_edge.x + sz.x, 8.9f) << "partly off the screen";
  h.press({left_edge.x + 0.2f, left_edge.y, 0});
  ASSERT_EQ(Manager(h)->SelectedReference.get(), hammer);
  h.release();
  h.seconds(1.0f);
  Vec3 right_edge = hammer->transform().transform_point({mn.x + sz.x, mn.y, 0});
  EXPECT_LE(right_edge.x, 16.0f / 9.0f * 5.0f + 1e-3f);
}

TEST(BuildHouse, AStrikeHammersTheNailInOnePointFourSecondsAndTheHammerWaitsForIt) {
  Harness h;
  LoadFrame(h);
  PlaceAllParts(h);
  Object* hammer = Hammer(h);
  Object* nail = Nail(h, 3);
  size_t knocks = h.sounds("hammer");
  size_t cheers = h.sounds("congrats");

  double struck_at = 0;
  ASSERT_TRUE(StrikeNail(h, nail, &struck_at));  // the finger is lifted after the strike: that changes nothing
  EXPECT_EQ(BuildHouseManager::HouseNailsCounter, 1);
  EXPECT_FALSE(Box(nail)->enabled()) << "a struck nail cannot be struck again";
  EXPECT_FALSE(hammer->get_component<hh::Button>()->interactable);
  EXPECT_EQ(h.sounds("hammer"), knocks + 1);
  Vec3 beside = nail->transform().position() + Vec3(-1.3f, -0.35f, 0);
  EXPECT_NEAR(glm::length(hammer->transform().position() - beside), 0, 1e-4f);

  // During the sequence the hammer cannot be picked up.
  h.seconds(0.45f);
  EXPECT_NEAR(nail->transform().local_scale().y, 0.8f, 1e-6f);
  h.press(Centre(hammer));
  for (int i = 0; i < 10; ++i) h.move({-5, 4, 0});
  EXPECT_FALSE(Manager(h)->SelectedReference);
  EXPECT_NEAR(glm::length(hammer->transform().position() - beside), 0, 1e-4f);
  h.release();
  h.seconds(0.4f);
  EXPECT_NEAR(nail->transform().local_scale().y, 0.6f, 1e-6f);
  EXPECT_FALSE(nail->child(0)->active_self());

  while (h->time() - struck_at < 1.37) h.frame();
  EXPECT_FALSE(nail->child(0)->active_self());
  while (h->time() - struck_at < 1.41) h.frame();
  // Four knocks, then the driven nail with stars and a cheer.
  EXPECT_EQ(h.sounds("hammer"), knocks + 4);
  EXPECT_EQ(h.sounds("congrats"), cheers + 1);
  EXPECT_TRUE(nail->child(0)->active_self());
  EXPECT_EQ(Alpha(nail), 0.0f);
  EXPECT_EQ(nail->transform().local_scale(), Vec3(1, 1, 1));
  EXPECT_EQ(Manager(h)->StarPS->transform().position(), nail->transform().position());
  EXPECT_TRUE(hammer->get_component<hh::Button>()->interactable);
  EXPECT_FLOAT_EQ(hammer->transform().euler().z, -8.0f);

  // The same nail again: nothing.
  h.seconds(1.0f);
  EXPECT_FALSE(StrikeNail(h, nail));
  EXPECT_EQ(BuildHouseManager::HouseNailsCounter, 1);
  EXPECT_EQ(h.sounds("hammer"), knocks + 4);
}

TEST(BuildHouse, TheSixthNailEndsTheHammeringAndTheRevealComesWithoutAnAdManager) {
  Harness h;
  LoadFrame(h);
  PlaceAllParts(h);
  Object* hammer = Hammer(h);
  for (size_t n = 0; n < game::kNailCount; ++n) {
    ASSERT_TRUE(StrikeNail(h, Nail(h, n))) << n;
    h.seconds(1.5f);
    if (n + 1 < game::kNailCount) {
      EXPECT_TRUE(hammer->get_component<hh::Button>()->interactable);
      h.seconds(0.6f);
    }
  }
  // No hammer back, no pulse: it goes away while the scene zooms out and the bar fills.
  EXPECT_FALSE(hammer->get_component<hh::Button>()->interactable);
  EXPECT_EQ(h.sounds("completion"), 1u);
  Object* bar_panel = h.find("LoadingAd");
  EXPECT_TRUE(bar_panel->active_self());
  h.seconds(1.0f);
  EXPECT_GT(hammer->transform().position().x, 9.0f) << "off the screen";
  EXPECT_LT(h.find("Canvas/Next")->transform().position().y, -5.0f) << "not yet revealed";
  h.seconds(2.0f);
  EXPECT_FALSE(bar_panel->active_self());
  EXPECT_EQ(bar_panel->child(2)->get_component<hh::SpriteRenderer>()->size, (hh::Vec2{1.809581f, 0.2859682f}));
  EXPECT_EQ(Manager(h)->PS1->play_count(), 1);
  h.seconds(1.2f);
  for (const char* name : {"Canvas/Home", "Canvas/Reload", "Canvas/Next"})
    EXPECT_NEAR(h.find(name)->transform().position().y, -3.55f, 0.01f) << name;
  EXPECT_EQ(BuildHouseManager::HouseNailsCounter, 6);
}

TEST(BuildHouse, BackKeyLeadsOnceToTheSelectionScreenWithTwoClicks) {
  Harness h;
  LoadFrame(h);
  size_t clicks = h.sounds("click");
  h.back(5);
  EXPECT_EQ(h.sounds("click"), clicks + 2);
  EXPECT_EQ(Manager(h)->SceneName, "SelectionScene");
  h.back(3);
  EXPECT_EQ(h.sounds("click"), clicks + 2);
  h.seconds(3.2f);
  EXPECT_EQ(h->scene_name(), "SelectionScene");
}

}  // namespace

namespace {

// A quick drop in the wrong place: every part of the tray goes back to its own slot in the tray,
// at its tray size, even the long beams that had grown to the size of their place in the hand.
TEST(BuildHouse, APartDroppedAnywhereQuicklyGoesBackIntoItsSlotInTheTray) {
  using namespace frame_test;
  Harness h;
  LoadFrame(h);
  h.seconds(0.8f);
  for (Object* part : Parts(h, 1)) {
    SCOPED_TRACE(part->get_component<hh::Image>()->sprite->name);
    Vec3 home = part->transform().position();
    h.press(Centre(part));
    for (int i = 0; i < 15; ++i) h.move(Centre(part) + Vec3(-0.1f, 0, 0) * static_cast<float>(i));
    h.move({5.5f, 4.7f, 0});  // a fling into the sky above the tray, and let go
    h.release();
    h.seconds(0.6f);
    EXPECT_LT(glm::length(part->transform().position() - home), 1e-3f);
    EXPECT_NEAR(part->transform().local_scale().x, 1.0f, 1e-3f);
    EXPECT_TRUE(part->active_self());
  }
}

}  // namespace

namespace {

// A beam in its tray is drawn as thick as a finger (it was a line of 8 to 12 pixels), and true to
// its shape again once it is in the hand.
TEST(BuildHouse, ALongBeamIsDrawnThickInItsTrayAndTrueToShapeInTheHand) {
  using namespace frame_test;
  Harness h;
  LoadFrame(h);
  h.seconds(0.8f);
  Object* beam = Parts(h, 1).front();
  ASSERT_EQ(beam->get_component<hh::Image>()->sprite->name, "part_beam_bottom");
  auto* img = beam->get_component<hh::Image>();
  EXPECT_FALSE(img->preserve_aspect);
  EXPECT_GE(beam->get_component<hh::RectTransform>()->rect_size().y, game::kFlatPartThickness);
  h.press(Centre(beam));
  EXPECT_TRUE(img->preserve_aspect) << "in the hand: its own shape, as its silhouette";
  h.move({-6, 4.5f, 0});
  h.release();
  EXPECT_FALSE(img->preserve_aspect);
  // A part that is no flat beam keeps its shape in the tray.
  EXPECT_TRUE(Parts(h, 1)[1]->get_component<hh::Image>()->preserve_aspect);
}

}  // namespace
