// The exterior's rules, driven through the pointer: the start, the drag of a swatch, the hints, the
// Done button from step to step, the cut along a path and its corners, and what cannot go wrong.
#include <map>
#include <random>

#include "game/build/BuildHouseManager.h"
#include "game/exterior/ExteriorTools.h"
#include "game/shell/DragHandles.h"
#include "tests/game/exterior/exterior_helpers.h"

namespace {

using namespace exterior_test;

TEST(Exterior, StartResetsTheCountersZoomsInAndShowsTheWallsHint) {
  Harness h;
  // Left over from an earlier visit of the same run.
  Progress(h) = {.WallsCounter = 4,
                 .SelectedLockNo = 2,
                 .MaxScale = 2,
                 .LineCounter = 2,
                 .MachineCounter = 3,
                 .DesignsCounter = 1};
  ASSERT_TRUE(h.load("HouseExterior"));
  EXPECT_EQ(Progress(h).SelectedLockNo, 0);
  EXPECT_EQ(Progress(h).WallsCounter, 0);
  EXPECT_EQ(Progress(h).MachineCounter, 0);
  EXPECT_EQ(Progress(h).LineCounter, 0);
  EXPECT_EQ(Progress(h).DesignsCounter, 0);
  EXPECT_EQ(Progress(h).MaxScale, 0.0f);
  EXPECT_TRUE(h->tweens().any_on(h.find("Canvas/WallsSelectionPanel/Up"))) << "the paging buttons pulse";
  EXPECT_FALSE(h.find("Canvas/WallsSelectionPanel")->active_self());
  h.seconds(2.1f);
  EXPECT_EQ(h.find("House")->transform().local_scale(), Vec3(1, 1, 1));
  EXPECT_EQ(At(h.find("House")), Vec3(0, 0, 0));
  EXPECT_EQ(h.find("BG")->transform().local_scale(), Vec3(2, 2, 2));
  EXPECT_EQ(At(h.find("BG")), Vec3(-0.75f, 0.96f, 0));
  EXPECT_NEAR(At(h.find("BG/Front")).y, -1.5f, 1e-5f);
  EXPECT_TRUE(h.find("Canvas/WallsSelectionPanel")->active_self());
  h.seconds(1.1f);
  EXPECT_TRUE(h.find("Canvas/Hand")->active_self());
}

// A panel of two pages shows only the paging button that leads somewhere: Down on the first page,
// Up on the second, and each press turns the page.
TEST(Exterior, OnlyThePagingButtonThatTurnsThePageShows) {
  Harness h;
  LoadExterior(h);
  auto check = [&](const char* panel) {
    SCOPED_TRACE(panel);
    Object* p = h.find(std::string("Canvas/") + panel);
    Object* up = h.find(std::string("Canvas/") + panel + "/Up");
    Object* down = h.find(std::string("Canvas/") + panel + "/Down");
    ASSERT_TRUE(p->active_in_hierarchy());
    for (int turn = 0; turn < 2; ++turn) {
      ASSERT_TRUE(p->child(0)->active_self());
      EXPECT_FALSE(up->active_self());
      ASSERT_TRUE(down->active_self());
      h.click(down);
      EXPECT_TRUE(p->child(1)->active_self());
      EXPECT_FALSE(p->child(0)->active_self());
      EXPECT_FALSE(down->active_self());
      ASSERT_TRUE(up->active_self());
      h.click(up);
    }
  };
  check("WallsSelectionPanel");
  ASSERT_TRUE(DropOn(h, Swatch(h, "WallsSelectionPanel", 1), At(h.find("House/Wall"))));
  h.seconds(0.8f);
  h.click(Done(h));
  h.seconds(0.8f);
  check("RoofSelectionPanel");
}

TEST(Exterior, ASwatchFollowsTheFingerAndLandsOnItInALongFrame) {
  Harness h;
  LoadExterior(h);
  Object* swatch = Swatch(h, "WallsSelectionPanel", 0);
  h.press(Centre(swatch));
  EXPECT_EQ(Renderer(h.find("House/Wall"))->color, (hh::Color{0, 0, 0, 0.6f})) << "the dark preview";
  EXPECT_TRUE(Box(h.find("House/Wall"))->enabled());
  EXPECT_EQ(h.sounds("click"), 0u) << "a press plays nothing here";
  h->input().set_pointer(h.to_screen({-7, 3, 0}), true);
  h.frame(1.0f / 60);
  EXPECT_GT(glm::length(Flat(At(swatch)) - Vec3(-7, 3, 0)), 0.5f) << "it trails behind in a short frame";
  h.frame(0.1f);
  EXPECT_EQ(Flat(At(swatch)), Vec3(-7, 3, 0));
  EXPECT_EQ(At(swatch).z, 10.0f);
  h.release();
  EXPECT_EQ(Alpha(h.find("House/Wall")), 0.0f) << "nothing applied yet: see-through again";
  EXPECT_FALSE(Box(h.find("House/Wall"))->enabled());
  h.seconds(0.5f);
  EXPECT_NEAR(glm::length(Flat(At(swatch)) - Flat(Centre(swatch))), 0.0f, 1e-4f);
}

// A stopped hint stays away while the child plays, and the hand shows the step again once the child
// has been still for a while: a swatch onto the wall, then, with a wall on, Done.
TEST(Exterior, AStoppedHintComesBackOnlyAfterAStillWhile) {
  Harness h;
  LoadExterior(h);
  Object* hand = h.find("Canvas/Hand");
  h.seconds(1.2f);
  ASSERT_TRUE(hand->active_self());
  h.press(Centre(Swatch(h, "WallsSelectionPanel", 0)));
  EXPECT_FALSE(hand->active_self());
  h.release();
  h.seconds(game::kIdleHintSeconds - 0.5f);
  EXPECT_FALSE(hand->active_self());
  h.seconds(0.5f + game::kHintWaitSeconds + game::kHintMoveSeconds + 0.05f);
  ASSERT_TRUE(hand->active_self());
  EXPECT_LT(glm::length(Flat(At(hand)) - Flat(At(h.find("House/Wall")))), 0.05f) << "onto the wall";
  ASSERT_TRUE(DropOn(h, Swatch(h, "WallsSelectionPanel", 1), At(h.find("House/Wall"))));
  EXPECT_FALSE(hand->active_self());
  h.seconds(1.0f + game::kIdleHintSeconds + game::kHintWaitSeconds + 0.05f);
  ASSERT_TRUE(hand->active_self());
  EXPECT_LT(glm::length(Flat(At(hand)) - Flat(At(Done(h)))), 0.05f) << "a wall is on: Done is next";
}

TEST(Exterior, DoneComesInOncePerStepAndAQuickSecondTapSkipsNothing) {
  Harness h;
  LoadExterior(h);
  Object* done = Done(h);
  auto* button = done->get_component<hh::Button>();
  EXPECT_FALSE(button->interactable);
  Object* wall = h.find("House/Wall");
  ASSERT_TRUE(DropOn(h, Swatch(h, "WallsSelectionPanel", 0), At(wall)));
  EXPECT_TRUE(button->interactable);
  h.seconds(0.8f);
  Vec3 in = At(done);
  ASSERT_TRUE(DropOn(h, Swatch(h, "WallsSelectionPanel", 2), At(wall)));
  h.seconds(0.8f);
  EXPECT_EQ(At(done), in) << "a second wall does not play the come-in again";
  h.click(done);
  EXPECT_FALSE(button->interactable) << "not pressable while it goes out";
  h.click(done);
  Manager(h)->WallsChangingDone();  // and a Done of a step already left does nothing
  h.seconds(0.8f);
  EXPECT_TRUE(h.find("Canvas/RoofSelectionPanel")->active_self());
  EXPECT_EQ(h.sounds("click"), 1u);
  EXPECT_LT(At(h.find("Canvas/CuttingMachine")).x, -9.0f) << "the machine has not come";
}

// A wall's sprite names its outlines' colour, a roof's its back layer, by number: a number beyond
// the list or a name that is no number leaves what it would change as it is, and the step goes on.
TEST(Exterior, ASwatchSpriteThatNamesNoEntryLeavesItsTargetAndGoesOn) {
  struct Case {
    const char* what;
    bool roof;
    const char* sprite;  // "" keeps the swatch's own (number 2)
    const char* line;
  };
  const Case cases[] = {
      {"a wall beyond the colours", false, "",
       "exterior: sprite '2' names no entry of WallsCuttingColors (2 entries); left as it is"},
      {"a wall named by no number", false, "bricks",
       "exterior: sprite 'bricks' names no entry of WallsCuttingColors (2 entries); left as it is"},
      {"a roof beyond the back layers", true, "",
       "exterior: sprite '2' names no entry of HouseBackLayer (2 entries); left as it is"},
      {"a roof named by no number", true, "1b",
       "exterior: sprite '1b' names no entry of HouseBackLayer (2 entries); left as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hh::Sprite renamed;  // outlives the game that shows it
    Harness h;
    LoadExterior(h);
    HouseExteriorManager* m = Manager(h);
    m->WallsCuttingColors.resize(2);  // the bricks and the boards only
    m->HouseBackLayer.resize(2);
    if (c.roof) {
      ASSERT_TRUE(DropOn(h, Swatch(h, "WallsSelectionPanel", 0), At(h.find("House/Wall"))));
      h.seconds(0.8f);
      h.click(Done(h));
      h.seconds(0.8f);
    }
    Object* swatch = Swatch(h, c.roof ? "RoofSelectionPanel" : "WallsSelectionPanel", 2);
    ASSERT_NE(swatch, nullptr);
    if (*c.sprite) {
      // The same picture under another name.
      renamed = *swatch->get_component<hh::Image>()->sprite;
      renamed.name = c.sprite;
      swatch->get_component<hh::Image>()->sprite = &renamed;
    }
    Object* back = m->HouseRoofBackLayer.get();
    ASSERT_NE(back, nullptr);
    Renderer(back)->sprite = Renderer(h.find("House/Wall"))->sprite;  // none of the back layers
    const hh::SpriteRef back_before = Renderer(back)->sprite;
    const hh::Color door_before = Renderer(h.find("House/Door"))->color;
    ASSERT_TRUE(DropOn(h, swatch, At(h.find(c.roof ? "House/Roof" : "House/Wall"))));
    h.seconds(0.8f);
    h.click(Done(h));
    h.seconds(1.0f);
    EXPECT_EQ(h.logged_count(c.line), 1u);
    if (c.roof) {
      EXPECT_EQ(Renderer(back)->sprite, back_before) << "the back layer is left as it was";
      EXPECT_TRUE(back->active_self()) << "the rest of the drop ran";
      EXPECT_TRUE(Icon(h)->active_in_hierarchy()) << "the rest of Done ran: the machine comes";
    } else {
      EXPECT_EQ(Renderer(h.find("House/Door"))->color, door_before);
      EXPECT_TRUE(h.find("Canvas/RoofSelectionPanel")->active_self()) << "the rest of Done ran";
    }
  }
}

TEST(Exterior, TheHeadOnlyGoesForwardsStopsOnTheCornerAndARegrabGoesOnAlongTheSameSide) {
  Harness h;
  LoadExterior(h);
  ToTheCuttingStep(h);
  Object* outline = h.find("House/Window1");
  ASSERT_TRUE(DropAlong(h, Icon(h), MachineWay(outline), At(outline)));
  Object* head = Head(h);
  Vec3 tr = At(outline->child(0)), br = At(outline->child(1));
  Vec3 start = At(head);
  EXPECT_EQ(start.z, -1.0f);
  // Upwards and sideways: nothing moves.
  h.press(Flat(start));
  h.move(Flat(start) + Vec3(0, 0.5f, 0));
  h.move(Flat(start) + Vec3(0.7f, 0.5f, 0));
  EXPECT_EQ(At(head), start);
  // Half way down, let go, grab again a little to the side: the same side goes on.
  h.move(Flat(start) + Vec3(0, -0.5f, 0));
  EXPECT_NEAR(At(head).y, start.y - 0.5f, 1e-4f);
  EXPECT_EQ(At(head).x, start.x);
  h.release();
  Vec3 mid = At(head);
  h.press(Flat(mid) + Vec3(0.1f, 0.1f, 0));
  h.move(Flat(mid) + Vec3(0.1f, 0.0f, 0));
  EXPECT_NEAR(At(head).y, mid.y - 0.1f, 1e-4f) << "the new grab's offset is kept";
  EXPECT_EQ(Progress(h).LineCounter, 0);
  // Far past the corner in one move: exactly on it, and the side ends in that frame.
  h.move({tr.x, br.y - 3.0f, 0});
  EXPECT_EQ(At(head).y, br.y);
  EXPECT_EQ(Progress(h).LineCounter, 1);
  EXPECT_EQ(head->transform().local_euler().z, -90.0f);
  EXPECT_EQ(outline->child(0)->transform().local_scale(), Vec3(0.2f, 1.3f, 0));
  EXPECT_EQ(outline->child(1)->transform().local_scale(), Vec3(0, 0, 0)) << "the next side's line starts collapsed";
  EXPECT_TRUE(outline->child(1)->active_self());
  h.release();
}

// Once the machine has turned into the cutting head, the hand runs from the head along its side;
// a press on the head takes it away, and a finger lifted before the cut is done brings it back
// along the side the head is on. The next outline shows it again; the round cut needs none.
TEST(Exterior, TheHandShowsTheHeadsWayUntilTheHeadIsPressed) {
  Harness h;
  LoadExterior(h);
  ToTheCuttingStep(h);
  Object* hand = h.find("Canvas/Hand");
  // A second after it appears, the hand is half way from the head to `corner`.
  auto half_way_to = [&](Object* corner, const char* what) {
    SCOPED_TRACE(what);
    Vec3 head = At(Head(h)), end = At(corner);
    h.seconds(1.5f);
    ASSERT_TRUE(hand->active_self());
    EXPECT_LT(glm::length(Flat(At(hand)) - Flat((head + end) * 0.5f)), 0.1f);
  };
  for (const char* name : {"House/Window1", "House/Door"}) {
    SCOPED_TRACE(name);
    Object* outline = h.find(name);
    ASSERT_TRUE(DropAlong(h, Icon(h), MachineWay(outline), At(outline)));
    half_way_to(outline->child(1), "down the first side");
    h.press(Flat(At(Head(h))));
    EXPECT_FALSE(hand->active_self());
    h.seconds(4.0f);
    EXPECT_FALSE(hand->active_self()) << "not while the finger is on the head";
    // Round the first corner and half way along the bottom, then the finger lifts.
    Vec3 br = At(outline->child(1)), bl = At(outline->child(2));
    Vec3 finger = Flat(At(Head(h)));
    for (Vec3 to : {Flat(br), Flat((br + bl) * 0.5f)}) {
      for (int i = 1; i <= 20; ++i) h.move(finger + (to - finger) * (float(i) / 20.0f));
      finger = to;
    }
    ASSERT_EQ(Progress(h).LineCounter, 1);
    h.release();
    EXPECT_FALSE(hand->active_self()) << "a moment to grab again first";
    half_way_to(outline->child(2), "along the bottom");
    DragHead(h, game::autoplay::CutRoute(outline));
    ASSERT_FALSE(Head(h)->active_self()) << "cut";
    h.seconds(3.0f);
    EXPECT_FALSE(hand->active_self()) << "nothing once the cut is done";
    IconBack(h);
  }
  Object* circle = h.find("House/Circle");
  ASSERT_TRUE(DropAlong(h, Icon(h), MachineWay(circle), At(circle)));
  h.seconds(2.0f);
  EXPECT_FALSE(hand->active_self());
}

// Back in its place after a cut, the machine icon swells until it is pressed again: nothing else
// shows the child that it goes to the next outline.
TEST(Exterior, TheMachineIconSwellsWhileItWaitsForTheNextOutline) {
  Harness h;
  LoadExterior(h);
  ToTheCuttingStep(h);
  Object* icon = Icon(h);
  auto widest = [&](float seconds) {
    float most = 0;
    for (float t = 0; t < seconds; t += 1.0f / 60.0f) {
      h.frame();
      most = std::max(most, icon->transform().local_scale().x);
    }
    return most;
  };
  EXPECT_FLOAT_EQ(widest(0.7f), 1.0f) << "the first time, the hand shows the way";
  auto press_stops_it = [&](const char* after) {
    EXPECT_GT(widest(0.7f), 1.05f) << after;
    h.press(Centre(icon));
    EXPECT_EQ(icon->transform().local_scale(), Vec3(1, 1, 1)) << after;
    h.release();
    EXPECT_FLOAT_EQ(widest(0.7f), 1.0f) << after << ": it stays still once taken";
  };
  CutRectangle(h, h.find("House/Window1"));
  IconBack(h);
  press_stops_it("a path cut");
  CutCircle(h, h.find("House/Circle"));
  press_stops_it("the round cut");
}

// The machine carried over the round window on its way cuts the window it is let go over, not the
// first outline it passed.
TEST(Exterior, TheMachineCutsTheOutlineItIsDroppedOn) {
  Harness h;
  LoadExterior(h);
  ToTheCuttingStep(h);
  Object* circle = h.find("House/Circle");
  Object* target = h.find("House/Window2");
  Object* icon = Icon(h);
  h.press(Centre(icon));
  Vec3 from = Centre(icon);
  for (Vec3 to : {Flat(At(circle)), Flat(At(target))})
    for (int i = 1; i <= 30; ++i) {
      h.move(from + (to - from) * (static_cast<float>(i) / 30.0f));
      if (i == 30) from = to;
    }
  for (int i = 0; i < 20; ++i) h.move(Flat(At(target)));
  EXPECT_EQ(Manager(h)->Progress().MachineCounter, 0) << "nothing is cut on the way";
  EXPECT_TRUE(Box(circle)->enabled());
  h.release();
  EXPECT_EQ(Manager(h)->Progress().MachineCounter, 1);
  EXPECT_EQ(Manager(h)->SelectedWindow.get(), target);
  EXPECT_TRUE(Box(circle)->enabled()) << "the round window is still to cut";
}

TEST(Exterior, GrabbingTheHeadDuringTheRoundCutMovesNothingAndCutsNothing) {
  Harness h;
  LoadExterior(h);
  ToTheCuttingStep(h);
  // A path cut first, so that the ends of its last side are left over.
  CutRectangle(h, h.find("House/Window3"));
  IconBack(h);
  Object* circle = h.find("House/Circle");
  ASSERT_TRUE(DropAlong(h, Icon(h), MachineWay(circle), At(circle)));
  h.seconds(1.0f);
  Object* head = Head(h);
  int lines = Progress(h).LineCounter;
  h.press(Flat(At(head)));
  for (int i = 0; i < 20; ++i) h.move(Flat(At(head)) + Vec3(-0.1f * float(i), -0.1f * float(i), 0));
  h.release();
  EXPECT_EQ(Progress(h).LineCounter, lines);
  EXPECT_EQ(Manager(h)->SelectedWindow.get(), h.find("House/Window3"));
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(h.find("House/Window1")->child(i)->active_self(), false);
  h.seconds(2.5f);
  EXPECT_FALSE(head->active_self()) << "the round cut ended all the same";
  EXPECT_EQ(Renderer(circle)->sprite, Manager(h)->FilledCircle);
}

// Notes each frame, after the game's own objects, whether the machine icon's button can be pressed:
// what it last saw is how the icon was in the frame it went.
class IconWatch : public hh::Component {
 public:
  static void reflect(hh::Reflect<IconWatch>&) {}
  void update() override {
    if (hh::Button* b = button.get()) pressable = b->interactable;
  }
  hh::Ref<hh::Button> button;
  bool pressable = true;
};

// The fifth cut ends the step, whichever it is: the window panel and its hand come, the outlines
// give way to their openings, and the machine and its head go. A path cut last also cheers, makes
// the icon unpressable before it goes, and puts Window3 back to its own size.
TEST(Exterior, TheFifthCutEndsTheCuttingStepWhicheverItIs) {
  struct Case {
    const char* what;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"the round cut last", {"Window3", "Window1", "Door", "Window2", "Circle"}},
      {"a path cut last", {"Circle", "Window3", "Window1", "Door", "Window2"}},
      {"the door last", {"Window1", "Circle", "Window2", "Window3", "Door"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    LoadExterior(h);
    ToTheCuttingStep(h);
    HouseExteriorManager* m = Manager(h);
    auto cut = [&](const std::string& name) {
      Object* outline = h.find("House/" + name);
      if (name == "Circle") CutCircle(h, outline);
      else CutRectangle(h, outline);
    };
    for (size_t i = 0; i + 1 < c.order.size(); ++i) {
      cut(c.order[i]);
      IconBack(h);
    }
    ASSERT_EQ(Progress(h).MachineCounter, 4);
    ASSERT_FALSE(m->WindowSelectionPanel->active_self());
    const bool path_last = c.order.back() != "Circle";
    auto* watch = h->create_object("IconWatch")->add_component<IconWatch>();
    watch->button = Icon(h)->get_component<hh::Button>();
    const hh::Ref<Object> icon = Icon(h)->ref(), head = Head(h)->ref();
    m->Window3->transform().set_local_scale({1.2f, 1.2f, 1});  // as a pulse may leave it
    const size_t cheers = h.sounds("congrats");
    cut(c.order.back());
    h.frame();
    EXPECT_EQ(Progress(h).MachineCounter, 5);
    EXPECT_TRUE(m->WindowSelectionPanel->active_self());
    EXPECT_TRUE(m->Hand2->active_self()) << "the hand shows the window panel";
    EXPECT_FALSE(icon) << "the machine's icon is gone";
    EXPECT_FALSE(head) << "and its head";
    for (Object* o : {m->Circle.get(), m->Window1.get(), m->Window2.get(), m->Window3.get(), m->Door.get()})
      EXPECT_FALSE(o->active_self()) << o->name();
    for (Object* o :
         {m->DoorNew.get(), m->Window1New.get(), m->Window2New.get(), m->Window3New.get(), m->CircleNew.get()})
      EXPECT_TRUE(o->active_self()) << o->name();
    if (path_last) {
      EXPECT_EQ(h.sounds("congrats"), cheers + 1) << "the step's cheer";
      EXPECT_FALSE(watch->pressable) << "unpressable in the frame it went";
      EXPECT_EQ(m->Window3->transform().local_scale(), Vec3(1, 1, 1));
    }
  }
}

TEST(Exterior, AMachineLayerColliderWithAnUnknownTagCutsNothing) {
  Harness h;
  LoadExterior(h);
  ToTheCuttingStep(h);
  Object* stray = h->create_object("Stray", h.find("House"));
  stray->set_layer(10);
  stray->set_tag("Chimney");
  stray->transform().set_position({-6, -3, 0});
  stray->add_component<hh::BoxCollider>();
  EXPECT_FALSE(DropOn(h, Icon(h), {-6, -3, 0}, 10, 10));
  EXPECT_EQ(Progress(h).MachineCounter, 0);
  EXPECT_TRUE(Box(stray)->enabled());
  EXPECT_FALSE(Head(h)->active_self());
}

TEST(Exterior, LeavingInTheMiddleOfACutSilencesTheBuzz) {
  Harness h;
  LoadExterior(h);
  ToTheCuttingStep(h);
  Object* door = h.find("House/Door");
  ASSERT_TRUE(DropAlong(h, Icon(h), MachineWay(door), At(door)));
  auto* fx = game::SoundManager::instance->effectSource.get();
  ASSERT_TRUE(h->audio().playing(*fx));
  EXPECT_TRUE(fx->loop);
  ASSERT_TRUE(h->load_scene("Main"));
  h.frame();
  EXPECT_FALSE(h->audio().playing(*fx));
  EXPECT_FALSE(fx->loop);
}

TEST(Exterior, TheBackKeyLeadsOnceToTheSelectionScreenWithTwoClicks) {
  Harness h;
  LoadExterior(h);
  h.back(30);
  EXPECT_EQ(h.sounds("click"), 2u);
  h.seconds(3.2f);
  EXPECT_EQ(h->scene_name(), "SelectionScene");
}

}  // namespace

namespace {

// A finger that presses, drags and lets go at random for `frames` frames: mostly on what can be
// dragged (and on the cutting head), towards the house or anywhere, sometimes on nothing. Points are
// drawn in braces, x first whichever compiler built the test (a call's arguments have no set order).
void Storm(Harness& h, std::mt19937& rng, int frames) {
  std::uniform_real_distribution<float> x(-8.8f, 8.8f), y(-4.9f, 4.9f), unit(0, 1);
  std::uniform_int_distribution<int> what(0, 9);
  auto pick = [&](const std::vector<Object*>& v) {
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
  };
  Vec3 at{0, 0, 0}, to{0, 0, 0};
  bool down = false;
  for (int i = 0; i < frames; ++i) {
    int w = what(rng);
    if (!down && w < 3) {
      std::vector<Object*> grips, targets;
      h->for_each_object([&](Object* o) {
        if (!o->active_in_hierarchy()) return;
        if (o->tag() == "SelectAble" || o->name() == "CuttingMachine2") grips.push_back(o);
        if (o->parent() && o->parent()->name() == "House") targets.push_back(o);
      });
      at = !grips.empty() && unit(rng) < 0.7f ? Centre(pick(grips)) : Vec3{x(rng), y(rng), 0};
      to = !targets.empty() && unit(rng) < 0.6f ? Flat(At(pick(targets))) : Vec3{x(rng), y(rng), 0};
      h.press(at);
      down = true;
    } else if (down && w < 8) {
      Vec3 d = to - at;
      at += glm::length(d) > 0.3f ? d * (0.3f / glm::length(d)) : d;
      at += Vec3{x(rng), y(rng), 0} * 0.02f;
      h.move(at);
    } else if (down && w == 9) {
      h.release();
      down = false;
    } else {
      h.frame();
    }
    ASSERT_LE(Progress(h).MachineCounter, 5);
    // A path cut in progress is on the side its counter names: that side's line is out, no later
    // one is, and the head runs along it.
    Object* cut = Manager(h) ? Manager(h)->SelectedWindow.get() : nullptr;
    if (cut && game::Drag1::Min && game::Drag1::Max && Head(h) && Head(h)->active_self()) {
      const int side = Progress(h).LineCounter;
      ASSERT_TRUE(cut->child(static_cast<size_t>(side))->active_self()) << "side " << side;
      for (int later = side + 1; later < 4; ++later)
        ASSERT_FALSE(cut->child(static_cast<size_t>(later))->active_self()) << "side " << side << ", " << later;
      ASSERT_NEAR(Head(h)->transform().local_euler().z, -90.0f * float(side), 1e-3f) << "side " << side;
    }
  }
  if (down) h.release();
}

TEST(Exterior, ARandomFingerInEveryStepBreaksNothing) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Harness h;
    LoadExterior(h);
    Storm(h, rng, 1500);
    // Whatever the finger did, the steps go on by the rules from wherever it left them.
    HouseExteriorManager* m = Manager(h);
    m->WallsChangingDone();
    Storm(h, rng, 1500);
    m->RoofChangingDone();
    h.seconds(1.0f);
    Storm(h, rng, 3000);
    for (int k : {1, 0, 2}) {
      m->ShowSelectedWindow(k);
      Storm(h, rng, 600);
    }
    m->DoneWindowChanging();
    Storm(h, rng, 800);
    m->DoneDoorsChanging();
    Storm(h, rng, 800);
    m->DoneDesignChanging();
    Storm(h, rng, 1500);
    h.seconds(4.0f);
  }
}

}  // namespace

namespace {

// The exterior opens on the frame the child has just built: the same parts, base and driven nails,
// at the same places and size as the frame scene leaves them; during the zoom it gives way to the
// exterior's own frame, base and bush.
TEST(Exterior, ItOpensOnTheFrameTheChildBuilt) {
  using namespace exterior_test;
  struct Piece {
    std::string sprite;
    Vec3 at;
  };
  std::map<std::string, Piece> built;
  {
    Harness f;
    ASSERT_TRUE(f.load("BuildHouse"));
    Object* house = f.find("House");
    for (size_t i = 0; i < house->child_count(); ++i) {
      Object* c = house->child(i);
      const bool nail = i >= game::kFirstNailChild && i < game::kFirstNailChild + game::kNailCount;
      auto* sr = (nail ? c->child(0) : c)->get_component<hh::SpriteRenderer>();
      if (!c->get_component<hh::BoxCollider>() && c->name() != "Base") continue;  // hedge, hill, hint spot
      built[c->name()] = {sr->sprite->name, c->transform().local_position()};
    }
    EXPECT_EQ(built.size(), 19u) << "twelve places, the base and six nails";
  }
  Harness h;
  ASSERT_TRUE(h.load("HouseExterior"));
  AddSoundManager(h);
  Object* house = h.find("House");
  EXPECT_EQ(house->transform().local_scale(), Vec3(0.5f)) << "where the frame scene's closing zoom leaves it";
  EXPECT_EQ(At(house), Vec3(0, 0.65f, 0));
  Object* frame = h.find("House/BuiltFrame");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->child_count(), built.size());
  for (Object* c : frame->children()) {
    SCOPED_TRACE(c->name());
    ASSERT_TRUE(built.count(c->name()));
    EXPECT_EQ(Renderer(c)->sprite->name, built[c->name()].sprite);
    EXPECT_EQ(c->transform().local_position(), built[c->name()].at);
    EXPECT_EQ(Renderer(c)->color.a, 1.0f);
  }
  EXPECT_EQ(Alpha(h.find("House/Frame")), 0.0f) << "the exterior's own frame comes with the zoom";
  h.seconds(1.5f);
  EXPECT_GT(Alpha(h.find("House/Frame")), 0.2f);
  EXPECT_LT(Alpha(frame->child(0)), 0.8f);
  h.seconds(1.0f);
  EXPECT_FALSE(frame->active_self());
  for (const char* own : {"House/Frame", "House/Base", "House/Bush"}) EXPECT_EQ(Alpha(h.find(own)), 1.0f) << own;
}

}  // namespace
