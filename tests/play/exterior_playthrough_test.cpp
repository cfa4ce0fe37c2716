// The house exterior from boot, through the selection screen and the frame, all through the pointer:
// walls (one missed drop, one from the second page), the roof, the five cuts, the windows, the door,
// a design, a missed fence and the fence, the bar, the interstitial, the reveal, the zoom and Next.
#include "game/ads/MobAdsNetwork.h"
#include "game/demo/FrameDemo.h"
#include "game/exterior/ExteriorTools.h"
#include "tests/game/exterior/exterior_helpers.h"
#include "tests/play/play_script.h"

namespace {

using namespace exterior_test;

// Boots, goes through the selection screen into the frame, builds it as the demo's child does, and
// takes Next into the exterior.
void IntoTheExterior(Harness& h) {
  h->store().set_int("ConsentSet", 1);
  ASSERT_TRUE(h.boot());
  h.seconds(1.5f);
  h.click(h.button_for("LoadSelectionScene"));
  h.seconds(3.2f);
  ASSERT_EQ(h->scene_name(), "SelectionScene");
  h.seconds(1.8f);
  h.click(h.button_for("LoadSelectedLevel", "BuildHouse"));
  h.seconds(3.2f);
  ASSERT_EQ(h->scene_name(), "BuildHouse");
  ASSERT_TRUE(play_test::PlayScript(h, game::autoplay::PlanFrame, 200, play_test::Lift::Finger));
  h.frame();
  h.click(h.button_for("LoadSelectedLevel", "HouseExterior"));
  h.seconds(3.2f);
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
  EXPECT_EQ(Progress(h).WallsCounter, 1);
  EXPECT_EQ(Renderer(wall)->sprite->name, "0");
  h.click(h.find("Canvas/WallsSelectionPanel/Down"));
  ASSERT_TRUE(h.find("Canvas/WallsSelectionPanel/Page1")->active_self());
  Object* dots = Swatch(h, "WallsSelectionPanel", 3);
  h.seconds(0.5f);
  ASSERT_TRUE(DropOn(h, dots, At(wall)));
  EXPECT_EQ(Progress(h).WallsCounter, 2);
  EXPECT_EQ(Renderer(wall)->sprite->name, "3");
  h.seconds(0.8f);
  h.click(done);
  h.seconds(0.8f);
  EXPECT_TRUE(h.find("Canvas/RoofSelectionPanel")->active_self());
  EXPECT_EQ(Progress(h).WallsCounter, 0);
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
    int cuts = Progress(h).MachineCounter;
    ASSERT_TRUE(DropAlong(h, Icon(h), MachineWay(outline), At(outline))) << name;  // cut where let go
    EXPECT_EQ(Progress(h).MachineCounter, cuts + 1);
    EXPECT_TRUE(head->active_self());
    EXPECT_EQ(Flat(At(head)), Flat(At(Child(outline, 0)))) << "the head starts on the top-right corner";
    EXPECT_EQ(m->SelectedWindow.get(), outline);
    EXPECT_FALSE(Box(outline)->enabled());
    EXPECT_TRUE(h->audio().playing(*game::SoundManager::instance->effectSource)) << "the buzz runs";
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
        EXPECT_EQ(Progress(h).LineCounter, static_cast<int>(side) + 1);
        EXPECT_FLOAT_EQ(head->transform().local_euler().z, -90.0f * float(side + 1));
      }
    }
    h.release();
    EXPECT_FALSE(head->active_self());
    EXPECT_EQ(Progress(h).LineCounter, 0);
    EXPECT_FALSE(h->audio().playing(*game::SoundManager::instance->effectSource)) << name;
    IconBack(h);
  }
  EXPECT_EQ(h.sounds("cutting_machine"), 4u);
  size_t cheers_before_circle = h.sounds("congrats");
  CutCircle(h, h.find("House/Circle"));
  EXPECT_EQ(Progress(h).MachineCounter, 5);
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

// Windows of all three kinds, a door, design "2", a missed fence and the fence; then the end.
void WindowsDoorDesignAndFence(Harness& h) {
  HouseExteriorManager* m = Manager(h);
  auto group = [&](int k) { return m->SmallWindowSelectionPanel->child(static_cast<size_t>(k)); };
  const std::pair<int, Object*> kinds[] = {{1, m->Window1New.get()}, {0, m->CircleNew.get()}, {2, m->Window3New.get()}};
  for (auto [kind, opening] : kinds) {
    h.click(m->WindowSelectionPanel->child(static_cast<size_t>(kind)));
    h.seconds(0.6f);
    Object* style = group(kind)->child(0);
    ASSERT_TRUE(DropOn(h, style, At(opening))) << kind;
    EXPECT_EQ(Renderer(opening)->sprite, style->get_component<hh::Image>()->sprite);
  }
  EXPECT_EQ(Renderer(m->Window2New.get())->sprite, Renderer(m->Window1New.get())->sprite) << "the pair";
  h.seconds(0.8f);
  h.click(Done(h));
  h.seconds(0.8f);
  ASSERT_TRUE(DropOn(h, m->DoorsSelectionPanel->child(3), At(m->DoorNew.get())));
  h.seconds(0.8f);
  h.click(Done(h));
  h.seconds(0.8f);
  Object* flower = nullptr;
  for (Object* d : m->DoorDesignPanel->children())
    if (d->child(0)->tag() == "2") flower = d;
  ASSERT_TRUE(DropOn(h, flower, At(m->DoorDesignParent.get())));
  EXPECT_EQ(Alpha(m->DoorDesignParent->child(2)), 1.0f);
  h.seconds(0.8f);
  h.click(Done(h));
  h.seconds(0.8f);
  ASSERT_TRUE(m->FenceIcon->active_self());
  EXPECT_FALSE(DropOn(h, m->FenceIcon.get(), {-6, 3, 0}, 10, 10));
  EXPECT_EQ(Alpha(m->Fence.get()), 0.0f);
  h.seconds(0.5f);
  auto* ads = game::MobAdsNetwork::instance.get();
  ASSERT_NE(ads, nullptr);
  size_t shown = h.logged_count("HandleInterstitialOpened event received");
  int ps3 = m->PS3->play_count();
  ASSERT_TRUE(DropOn(h, m->FenceIcon.get(), At(m->Fence.get())));
  double accepted = h->time();
  Object* bar = m->LoadingAd->child(2);
  while (m->LoadingAd->active_self() && h->time() - accepted < 4.0) h.frame();
  EXPECT_NEAR(h->time() - accepted, 3.0, 0.05) << "the bar fills for 3 s";
  EXPECT_FLOAT_EQ(bar->get_component<hh::SpriteRenderer>()->size.x, 1.809581f);
  h.frames(3);  // the ad's events come back through the main-thread queue
  EXPECT_EQ(h.logged_count("HandleInterstitialOpened event received"), shown + 1) << "the interstitial shows";
  EXPECT_EQ(m->PS3->play_count(), ps3 + 1);
  h.seconds(1.5f);
  if (Object* close = h.find("TestAds/FullScreenAd/Panel/Close"); close && close->active_in_hierarchy()) h.click(close);
  h.frames(2);
  EXPECT_EQ(m->House->transform().local_scale(), Vec3(0.5f));
  EXPECT_EQ(At(m->House.get()), Vec3(0, 0.65f, 0));
  EXPECT_EQ(m->BG->transform().local_scale(), Vec3(1, 1, 1));
  for (Object* b : {m->Home.get(), m->Next.get(), m->Reload.get(), m->MakePictureButton.get()})
    EXPECT_NEAR(At(b).y, -3.55f, 1e-3f) << b->name();
}

TEST(ExteriorPlaythrough, TheWholeExteriorFromBootToNextIntoTheInterior) {
  Harness h;
  IntoTheExterior(h);
  auto* m = Manager(h);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->LoadingPanel->active_self()) << "the overlay found and hidden";
  EXPECT_EQ(m->FillImage->fill_amount, 0.0f);
  EXPECT_EQ(h.find("House")->transform().local_scale(), Vec3(1, 1, 1)) << "zoomed in";
  WallsRoofAndCuts(h);
  WindowsDoorDesignAndFence(h);
  EXPECT_EQ(h.errors(), std::vector<std::string>{});
  h.click(Manager(h)->Next.get());
  h.seconds(3.2f);
  EXPECT_EQ(h->scene_name(), "HouseInterior");
}

}  // namespace
