// The exterior after the cuts: window styles, doors and door designs into their openings, the fence
// and the completion, and the locked swatches and designs.
#include "game/ads/MobAdsNetwork.h"
#include "game/exterior/ExteriorTools.h"
#include "game/game.h"
#include "tests/game/exterior/exterior_helpers.h"
#include "tests/game/ui_box.h"

namespace {

using namespace exterior_test;

// From the file to the windows step: a wall, a roof and the five cuts, all by the pointer.
void ToTheWindowsStep(Harness& h) {
  LoadExterior(h);
  ToTheCuttingStep(h);
  for (const char* name : {"Window3", "Window1", "Door", "Window2"}) {
    CutRectangle(h, h.find(std::string("House/") + name));
    IconBack(h);
  }
  CutCircle(h, h.find("House/Circle"));
  h.frame();
  ASSERT_TRUE(h.find("Canvas/WindowSelectionPannel")->active_self());
}

Object* Kind(Harness& h, int k) { return h.find("Canvas/WindowSelectionPannel/Kind" + std::to_string(k)); }
Object* Group(Harness& h, int k) { return h.find("Canvas/SmallWindowSelectionPanel")->child(static_cast<size_t>(k)); }
// A door design by its overlay (a pressed icon moves to the end of its siblings).
Object* Design(Harness& h, int i) {
  for (Object* d : h.find("Canvas/DoorDesignPanel")->children())
    if (d->child(0) && d->child(0)->name() == "Mark" && d->child(0)->tag() == std::to_string(i)) return d;
  return nullptr;
}

void ToTheDesignStep(Harness& h) {
  ToTheWindowsStep(h);
  HouseExteriorManager* m = Manager(h);
  h.click(Kind(h, 2));
  h.seconds(0.6f);
  ASSERT_TRUE(DropOn(h, Group(h, 2)->child(0), At(m->Window3New.get())));
  h.seconds(0.8f);
  h.click(Done(h));
  h.seconds(0.8f);
  ASSERT_TRUE(DropOn(h, h.find("Canvas/DoorsSelectionPanel")->child(0), At(m->DoorNew.get())));
  h.seconds(0.8f);
  h.click(Done(h));
  h.seconds(0.8f);
}

TEST(ExteriorPlacing, APairStyleFillsBothWindowsIsUsedUpAndComesBackWithTheNextKind) {
  Harness h;
  ToTheWindowsStep(h);
  HouseExteriorManager* m = Manager(h);
  EXPECT_TRUE(h.find("Canvas/Hand2")->active_self());
  h.click(Kind(h, 1));
  EXPECT_FALSE(h.find("Canvas/Hand2")->active_self());
  EXPECT_TRUE(Group(h, 1)->active_self());
  EXPECT_FALSE(Group(h, 0)->active_self());
  h.seconds(1.2f);
  EXPECT_TRUE(h.find("Canvas/Hand")->active_self()) << "the window hint";
  Object* style = Group(h, 1)->child(2);
  hh::SpriteRef picture = style->get_component<hh::Image>()->sprite;
  // Over the round opening first: a hit, but not its place.
  size_t hits = h.logged_count("RayHit");
  ASSERT_TRUE(DropOn(h, style, At(m->Window2New.get()), 20, 60));
  EXPECT_FALSE(h.find("Canvas/Hand")->active_self());
  EXPECT_GT(h.logged_count("RayHit"), hits);
  EXPECT_EQ(h.logged_count("Here"), 1u);
  EXPECT_EQ(Renderer(m->Window1New.get())->sprite, picture);
  EXPECT_EQ(Renderer(m->Window2New.get())->sprite, picture);
  EXPECT_EQ(Alpha(m->Window1New.get()), 1.0f);
  EXPECT_FALSE(style->active_self()) << "a placed style is used up";
  EXPECT_TRUE(m->DoneForWindowsCalled);
  EXPECT_TRUE(Done(h)->get_component<hh::Button>()->interactable);
  h.click(Kind(h, 0));
  EXPECT_TRUE(style->active_self()) << "choosing a kind brings every style back";
  EXPECT_FALSE(Group(h, 1)->active_self());
  h.seconds(3.0f);
  EXPECT_FALSE(h.find("Canvas/Hand")->active_self()) << "the window hint does not come back";
  // A kind number with no group shows none and breaks nothing.
  m->ShowSelectedWindow(7);
  EXPECT_TRUE(h.logged("exterior: there is no window group 7 to show"));
  // Done leads to the doors with their hint.
  h.seconds(0.8f);
  h.click(Done(h));
  EXPECT_TRUE(h.find("Canvas/DoorsSelectionPanel")->active_self());
  EXPECT_FALSE(h.find("Canvas/WindowSelectionPannel")->active_self());
  // The door hint runs until a door is pressed; neither it nor the window hint comes back.
  h.seconds(1.2f);
  EXPECT_TRUE(h.find("Canvas/Hand")->active_self());
  EXPECT_FALSE(DropOn(h, h.find("Canvas/DoorsSelectionPanel")->child(0), {-6, 3, 0}, 10, 10));
  EXPECT_FALSE(h.find("Canvas/Hand")->active_self());
  h.seconds(3.5f);
  EXPECT_FALSE(h.find("Canvas/Hand")->active_self());
}

TEST(ExteriorPlacing, ADesignShowsOnlyItsOwnOverlayAndAMissedOneLeavesItsOverlayShown) {
  Harness h;
  ToTheDesignStep(h);
  HouseExteriorManager* m = Manager(h);
  Object* target = m->DoorDesignParent.get();
  ASSERT_TRUE(h.find("Canvas/DoorDesignPanel")->active_self());
  // The press previews its overlay; design 4 (locked in the scene, opened here) previews none.
  Object* fourth = Design(h, 4);
  ASSERT_NE(fourth, nullptr);
  for (const hh::Ref<Object>& lock : m->Locks)  // as a watched video opens it
    if (lock && lock->parent() == fourth) lock->set_active(false);
  fourth->set_tag("SelectAble");
  for (int design : {1, 4}) {
    SCOPED_TRACE(design);
    std::vector<hh::Color> before;
    for (size_t i = 0; i < 5; ++i) before.push_back(Renderer(target->child(i))->color);
    h.press(Centre(Design(h, design)));
    ASSERT_EQ(m->SelectedReference.get(), Design(h, design));
    const hh::Color dark{0, 0, 0, 0.5f};
    for (size_t i = 0; i < 5; ++i)
      EXPECT_EQ(Renderer(target->child(i))->color, int(i) == design && design != 4 ? dark : before[i]) << i;
    EXPECT_TRUE(Box(target)->enabled());
    h.release();
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Alpha(target->child(i)), 0.0f) << i;
    EXPECT_FALSE(Box(target)->enabled());
    h.seconds(0.8f);  // back in its place
  }
  // Where the designs go, the door's own collider is under the finger too, on the layer they look
  // at: with no design in the hand the ray finds the door there. The drop below is taken: the
  // design won the ray over the door.
  auto* tool = Design(h, 2)->get_component<game::ToolControllerBase>();
  ASSERT_NE(tool, nullptr);
  auto ray = h->physics().raycast_screen(h.to_screen(At(target)), tool->CurrentlySelectedLayer);
  ASSERT_TRUE(ray.has_value());
  EXPECT_EQ(ray->object.get(), m->DoorNew.get());
  ASSERT_TRUE(DropOn(h, Design(h, 2), At(target)));
  EXPECT_EQ(Progress(h).DesignsCounter, 1);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Alpha(target->child(i)), i == 2 ? 1.0f : 0.0f) << i;
  EXPECT_EQ(Renderer(target)->sprite, Design(h, 2)->get_component<hh::Image>()->sprite);
  EXPECT_FALSE(DropOn(h, Design(h, 0), {-6, 3, 0}, 10, 10));
  EXPECT_EQ(Alpha(target->child(0)), 1.0f) << "let go beside the door: its overlay stays, as the rule says";
  ASSERT_TRUE(DropOn(h, Design(h, 3), At(target)));
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Alpha(target->child(i)), i == 3 ? 1.0f : 0.0f) << i;
  // A design whose mark names no overlay shows none, and its drop is still taken.
  Object* odd = Design(h, 1);
  odd->child(0)->set_tag("9");
  ASSERT_TRUE(DropOn(h, odd, At(target)));
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Alpha(target->child(i)), 0.0f) << i;
  EXPECT_EQ(Progress(h).DesignsCounter, 3);
  // Done: the fence comes with its hint.
  h.seconds(0.8f);
  h.click(Done(h));
  EXPECT_TRUE(m->FenceIcon->active_self());
  EXPECT_FALSE(h.find("Canvas/DoorDesignPanel")->active_self());
}

TEST(ExteriorPlacing, TheFenceGoesUpInMidDragAndTheBarTheReveal) {
  Harness h;
  ToTheDesignStep(h);
  HouseExteriorManager* m = Manager(h);
  ASSERT_TRUE(DropOn(h, Design(h, 0), At(m->DoorDesignParent.get())));
  h.seconds(0.8f);
  h.click(Done(h));
  h.seconds(0.8f);
  Object* fence = m->Fence.get();
  Object* icon = m->FenceIcon.get();
  // A missed fence: dark while held, gone again when let go.
  h.press(Centre(icon));
  EXPECT_EQ(Renderer(fence)->color, (hh::Color{0, 0, 0, 0.5f}));
  h.release();
  EXPECT_EQ(Renderer(fence)->color, (hh::Color{1, 1, 1, 0}));
  h.seconds(0.5f);
  size_t fanfares = h.sounds("completion");
  ASSERT_TRUE(DropOn(h, icon, At(fence), 20, 60, true));
  EXPECT_EQ(h.sounds("completion"), fanfares + 1) << "in the frame of the acceptance";
  EXPECT_EQ(Renderer(fence)->color, (hh::Color{1, 1, 1, 1}));
  EXPECT_FALSE(Box(fence)->enabled());
  EXPECT_FALSE(icon->get_component<hh::Button>()->interactable);
  EXPECT_EQ(icon->get_component<hh::Image>()->color.a, 0.0f);
  EXPECT_TRUE(m->LoadingAd->active_self());
  Vec3 dropped = At(icon);
  h.release();
  h.seconds(0.3f);
  EXPECT_EQ(At(icon), dropped) << "the release changes nothing";
  int ps3 = m->PS3->play_count();
  h.seconds(2.6f);
  EXPECT_TRUE(m->LoadingAd->active_self());
  h.seconds(0.2f);
  EXPECT_FALSE(m->LoadingAd->active_self());
  EXPECT_EQ(m->PS3->play_count(), ps3 + 1);
  EXPECT_TRUE(h->tweens().any_on(m->MakePictureButton.get()));
  h.seconds(1.2f);
  EXPECT_EQ(m->House->transform().local_scale(), Vec3(0.5f));
  EXPECT_EQ(At(m->House.get()), Vec3(0, 0.65f, 0));
  EXPECT_EQ(m->BG->transform().local_scale(), Vec3(1, 1, 1));
  EXPECT_EQ(At(m->BG.get()), Vec3(0, 0, 0));
  for (Object* b : {m->Home.get(), m->Next.get(), m->Reload.get()}) EXPECT_NEAR(At(b).y, -3.55f, 1e-3f) << b->name();
  float s = m->MakePictureButton->transform().local_scale().x;
  EXPECT_GT(s, 1.0f);  // pulsing
  EXPECT_LE(s, 1.1f);
}

// The locks through the game's own ad manager: boot, the exterior, the lock on the sixth wall.
void BootIntoExterior(Harness& h) {
  h->store().set_int("ConsentSet", 1);
  ASSERT_TRUE(h.boot());
  h.seconds(2.0f);
  ASSERT_TRUE(h->load_scene("HouseExterior"));
  h.seconds(2.8f);
  ASSERT_EQ(h->scene_name(), "HouseExterior");
  h.click(h.find("Canvas/WallsSelectionPanel/Down"));
  h.seconds(0.6f);
}

TEST(ExteriorPlacing, ALockedWallCanBeDraggedOnlyOnceItsVideoIsWatchedAndStaysOpen) {
  hh::test::TempDir data;
  hh::test::HarnessOptions opt;
  opt.data_dir = data.path();
  {
    Harness h(opt);
    BootIntoExterior(h);
    Object* wall = h.find("House/Wall");
    Object* stars = Swatch(h, "WallsSelectionPanel", 5);
    ASSERT_EQ(stars->tag(), "Locked");
    // The padlock covers the swatch's corner; the swatch itself does not move.
    EXPECT_FALSE(DropOn(h, stars, At(wall), 10, 10));
    EXPECT_EQ(Progress(h).WallsCounter, 0);
    // A press on the locked swatch itself offers its video, as its padlock does.
    EXPECT_TRUE(h.find("VideoAdPanel")->active_self());
    h.click(h.find("VideoAdPanel/Panel/Close"));
    EXPECT_FALSE(h.find("VideoAdPanel")->active_self());
    h.click(stars->child(0));
    ASSERT_TRUE(h.find("VideoAdPanel")->active_self());
    h.click(h.find("VideoAdPanel/Panel/Watch"));
    EXPECT_FALSE(h.find("VideoAdPanel")->active_self());
    h.seconds(6.0f);
    EXPECT_EQ(h->store().get_int("201"), 1);
    if (Object* close = h.find("TestAds/FullScreenAd/Panel/Close"); close && close->active_in_hierarchy())
      h.click(close);
    h.frames(2);
    EXPECT_EQ(stars->tag(), "SelectAble");
    EXPECT_FALSE(stars->child(0)->active_self());
    EXPECT_TRUE(DropOn(h, stars, At(wall))) << "dragged at once";
  }
  {
    Harness h(opt);
    BootIntoExterior(h);
    Object* stars = Swatch(h, "WallsSelectionPanel", 5);
    EXPECT_EQ(stars->tag(), "SelectAble") << "the unlock survives a restart";
    EXPECT_FALSE(stars->child(0)->active_self());
    EXPECT_EQ(Swatch(h, "RoofSelectionPanel", 5)->tag(), "Locked") << "the other locks stay";
  }
}

// Every padlock is a button a small finger can hit: a unit at least, and clear of the other items
// of its panel (its own item aside, which it sits on).
TEST(ExteriorPlacing, EveryPadlockIsAFullSizeButtonClearOfItsNeighbours) {
  Harness h;
  ASSERT_TRUE(h.load("HouseExterior"));
  HouseExteriorManager* m = Manager(h);
  ASSERT_EQ(m->Locks.size(), 3u);
  for (const hh::Ref<Object>& ref : m->Locks) {
    Object* lock = ref.get();
    ASSERT_NE(lock, nullptr);
    SCOPED_TRACE(lock->name());
    ui_box::Box box = ui_box::WorldBox(lock);
    EXPECT_GE(box.w(), 1.0f - 1e-4f);
    EXPECT_GE(box.h(), 1.0f - 1e-4f);
    Object* item = lock->parent();
    for (Object* other : item->parent()->children()) {
      if (other != item && other->get_component<hh::Button>()) {
        EXPECT_GE(ui_box::Gap(box, ui_box::WorldBox(other)), 0.2f) << other->path();
      }
    }
  }
}

TEST(ExteriorPlacing, OfflineTheItemStaysLockedAndTheNoInternetPanelFlashes) {
  hh::test::HarnessOptions opt;
  opt.launch.ad_network = "offline";
  Harness h(opt);
  BootIntoExterior(h);
  Object* stars = Swatch(h, "WallsSelectionPanel", 5);
  h.click(stars->child(0));
  h.click(h.find("VideoAdPanel/Panel/Watch"));
  h.frames(2);
  EXPECT_TRUE(h.find("NoInternetPanel")->active_self());
  h.seconds(0.35f);
  EXPECT_FALSE(h.find("NoInternetPanel")->active_self());
  EXPECT_EQ(stars->tag(), "Locked");
  EXPECT_FALSE(h->store().has("201"));
}

}  // namespace
