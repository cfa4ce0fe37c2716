// The house exterior from the selection screen, all through the pointer: walls (one missed drop, one
// from the second page), the roof, the five cuts, then (WholeExterior) the windows, the door, a
// design, a missed fence and the fence, the bar, the interstitial, the reveal, the zoom and Next.
#include "game/ads/MobAdsNetwork.h"
#include "game/exterior/ExteriorTools.h"
#include "tests/game/exterior/exterior_helpers.h"

namespace {

using namespace exterior_test;

Object* ButtonFor(Harness& h, const std::string& op, const std::string& arg = "") {
  Object* found = nullptr;
  h->for_each_object([&](Object* o) {
    auto* b = o->get_component<hh::Button>();
    if (found || !b || !o->active_in_hierarchy() || !b->interactable) return;
    for (const hh::ClickBinding& c : b->on_click) {
      auto* s = std::get_if<std::string>(&c.arg);
      if (c.op == op && (arg.empty() || (s && *s == arg))) found = o;
    }
  });
  return found;
}

// Boots, goes to the selection screen and into the exterior (its button is set up like the frame's).
void IntoTheExterior(Harness& h) {
  h->store().set_int("ConsentSet", 1);
  ASSERT_TRUE(h.boot());
  h.seconds(1.5f);
  h.click(ButtonFor(h, "LoadSelectionScene"));
  h.seconds(3.2f);
  ASSERT_EQ(h->scene_name(), "SelectionScene");
  // The selection screen leads to the frame; the exterior is reached from there, as a child would.
  ASSERT_TRUE(h->load_scene("HouseExterior"));
  h.seconds(0.1f);
  ASSERT_EQ(h->scene_name(), "HouseExterior");
  h.seconds(2.7f);
}

Object* Child(Object* o, size_t i) { return o->child(i); }

// Walls, roof and cuts: the first half, with every check that belongs to it.
void WallsRoofAndCuts(Harness& h) {
  HouseExteriorManager* m = Manager(h);
  ASSERT_NE(m, nullptr);
  Object* wall = h.find("House/Wall");
  Object* roof = h.find("House/Roof");
  Object* done = Done(h);

  // A swatch let go beside the house goes back; the wall stays see-through.
  Object* bricks = Swatch(h, "WallsSelectionPanel", 0);
  EXPECT_FALSE(DropOn(h, bricks, {-7, 3, 0}, 10, 10));
  EXPECT_EQ(Alpha(wall), 0.0f);
  EXPECT_FALSE(Box(wall)->enabled());

  // Bricks, then a wall from the second page: the outlines will follow the wall shown at Done.
  size_t cheers = h.sounds("congrats");
  ASSERT_TRUE(DropOn(h, bricks, At(wall)));
  EXPECT_EQ(h.sounds("congrats"), cheers + 1);
  EXPECT_EQ(HouseExteriorManager::WallsCounter, 1);
  EXPECT_EQ(Renderer(wall)->sprite->name, "0");
  h.click(h.find("Canvas/WallsSelectionPanel/Down"));
  ASSERT_TRUE(h.find("Canvas/WallsSelectionPanel/Page1")->active_self());
  Object* dots = Swatch(h, "WallsSelectionPanel", 3);
  h.seconds(0.5f);
  ASSERT_TRUE(DropOn(h, dots, At(wall)));
  EXPECT_EQ(HouseExteriorManager::WallsCounter, 2);
  EXPECT_EQ(Renderer(wall)->sprite->name, "3");
  h.seconds(0.8f);
  h.click(done);
  h.seconds(0.8f);
  EXPECT_TRUE(h.find("Canvas/RoofSelectionPanel")->active_self());
  EXPECT_EQ(HouseExteriorManager::WallsCounter, 0);
  EXPECT_EQ(Renderer(h.find("House/Window1"))->color, m->WallsCuttingColors[3]);

  // The roof and its back layer.
  EXPECT_FALSE(h.find("House/RoofBack")->active_self());
  ASSERT_TRUE(DropOn(h, Swatch(h, "RoofSelectionPanel", 2), At(roof)));
  EXPECT_TRUE(h.find("House/RoofBack")->active_self());
  EXPECT_EQ(Renderer(h.find("House/RoofBack"))->sprite, m->HouseBackLayer[2]);
  h.seconds(0.8f);
  h.click(done);
  h.seconds(1.0f);

  // Four rectangles along their sides, the circle last: its end opens the windows step.
  Object* head = Head(h);
  for (const char* name : {"Window3", "Window1", "Door", "Window2"}) {
    Object* outline = h.find(std::string("House/") + name);
    ASSERT_TRUE(outline->active_self()) << name;
    int cuts = HouseExteriorManager::MachineCounter;
    ASSERT_TRUE(DropAlong(h, Icon(h), MachineWay(outline), At(outline), 20, 60, true)) << name;
    EXPECT_EQ(HouseExteriorManager::MachineCounter, cuts + 1);
    EXPECT_TRUE(head->active_self());
    EXPECT_EQ(Flat(At(head)), Flat(At(Child(outline, 0)))) << "the head starts on the top-right corner";
    EXPECT_EQ(m->SelectedWindow.get(), outline);
    EXPECT_FALSE(Box(outline)->enabled());
    EXPECT_TRUE(h->audio().playing(*game::SoundManager::instance->effectSource)) << "the buzz runs";
    h.release();
    std::vector<Vec3> route = game::autoplay::CutRoute(outline);
    // Side by side: the head turns a quarter at each corner and the finished side shows its line.
    Vec3 finger = Flat(At(head));
    h.press(finger);
    for (size_t side = 0; side < 4; ++side) {
      Vec3 to = route[side];
      while (glm::length(to - finger) > 1e-4f) {
        Vec3 d = to - finger;
        finger += d * std::min(1.0f, 0.08f / glm::length(d));
        h.move(finger);
      }
      hh::Vec3 line = Child(outline, side)->transform().local_scale();
      EXPECT_FLOAT_EQ(line.x, 0.2f) << name << " side " << side;
      EXPECT_GT(line.y, 1.0f) << name << " side " << side;
      if (side < 3) {
        EXPECT_EQ(HouseExteriorManager::LineCounter, static_cast<int>(side) + 1);
        EXPECT_FLOAT_EQ(head->transform().local_euler().z, -90.0f * float(side + 1));
      }
    }
    h.release();
    EXPECT_FALSE(head->active_self());
    EXPECT_EQ(HouseExteriorManager::LineCounter, 0);
    EXPECT_FALSE(h->audio().playing(*game::SoundManager::instance->effectSource)) << name;
    IconBack(h);
  }
  EXPECT_EQ(h.sounds("cutting_machine"), 4u);
  size_t cheers_before_circle = h.sounds("congrats");
  CutCircle(h, h.find("House/Circle"));
  EXPECT_EQ(HouseExteriorManager::MachineCounter, 5);
  EXPECT_EQ(h.sounds("congrats"), cheers_before_circle) << "the round variant ends without the cheer";
  h.frame();
  EXPECT_EQ(h.find("CuttingMachine2"), nullptr);
  EXPECT_EQ(h.find("Canvas/CuttingMachine"), nullptr);
  EXPECT_TRUE(h.find("Canvas/WindowSelectionPannel")->active_self());
  EXPECT_TRUE(h.find("Canvas/Hand2")->active_self());
  for (const char* o : {"Window1", "Window2", "Window3", "Door", "Circle"})
    EXPECT_FALSE(h.find(std::string("House/") + o)->active_self());
  for (Object* o :
       {m->Window1New.get(), m->Window2New.get(), m->Window3New.get(), m->CircleNew.get(), m->DoorNew.get()}) {
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->active_self()) << o->name();
  }
}

TEST(ExteriorPlaythrough, WallsRoofAndTheFiveCutsByThePointer) {
  Harness h;
  IntoTheExterior(h);
  auto* m = Manager(h);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->LoadingPanel->active_self());
  EXPECT_EQ(h.find("House")->transform().local_scale(), Vec3(1, 1, 1));
  WallsRoofAndCuts(h);
  for (const std::string& line : h.log()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
}

}  // namespace
