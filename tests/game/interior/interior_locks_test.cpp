// The interior's locked designs on the shipped scene: what the content wires a lock to, an unlock
// through the rewarded video that lasts across a restart, and no video to show.
#include "tests/game/ads/ads_support.h"
#include "tests/game/interior/interior_helpers.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using namespace interior_test;

// Each name is both the lock object's name and the key its unlock is stored under: opening lock
// "401" sets "401" to 1 in the store.
constexpr const char* kLockNames[] = {"401", "402", "403", "404"};

// Two harnesses built with the same directory share one saved store, which is how the tests act
// out a restart. The directory must outlive both.
hh::test::HarnessOptions On(const std::string& data_dir) {
  hh::test::HarnessOptions o;
  o.data_dir = data_dir;
  return o;
}

// The helpers are static and take the harness as a parameter, so they serve the fixture's own `h`
// as well as the local harnesses of the restart tests.
class InteriorLocks : public adtest::AdsFixture {
 protected:
  // The game booted on `h`, its ads up, and the interior open.
  static void Open(Harness& g) {
    shell_test::Boot(g);
    g.seconds(1.5f);
    ASSERT_TRUE(g.load("HouseInterior"));
    g.seconds(1.5f);
  }
  // Gives null when no lock has that name, and skips empty references.
  static Object* Lock(Harness& g, const std::string& name) {
    for (const hh::Ref<Object>& l : Manager(g)->Locks)
      if (l && l->name() == name) return l.get();
    return nullptr;
  }
  // The lock is a child of the design it covers, so the button to ask is the parent's. The lock
  // must not be null.
  static bool Usable(Object* lock) { return lock->parent()->get_component<hh::Button>()->interactable; }
  // Opens the sofa's panel on its second page, where lock 401 is.
  static void ToTheSofasSecondPage(Harness& g) {
    g.click(PanelButton(g, "Sofa"));
    g.seconds(0.4f);
    // Children 0 and 1 are the two pages; child 3 is the button that turns to the second.
    g.click(Panel(g, "Sofa")->child(3));
    g.seconds(0.5f);
  }
};

TEST_F(InteriorLocks, EveryLockOffersTheVideoThatOpensItAndNoButtonLeadsToADeadEnd) {
  Open(h);
  HouseInteriorManager* m = Manager(h);
  // With the count equal and each of the four names found below, the room can have no further
  // lock.
  ASSERT_EQ(m->Locks.size(), std::size(kLockNames));
  for (const char* name : kLockNames) {
    SCOPED_TRACE(name);
    Object* lock = Lock(h, name);
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->active_self());
    EXPECT_FALSE(Usable(lock)) << "a locked design cannot be chosen";
    hh::Vec2 size = lock->get_component<hh::RectTransform>()->rect_size();
    // The rect is unscaled, so the lock's own scale is multiplied in: 2 units at scale 0.5 just
    // pass.
    hh::Vec3 k = lock->transform().local_scale();
    EXPECT_GE(std::min(size.x * k.x, size.y * k.y), 1.0f) << "a lock is a button: a full unit for a small finger";
    auto* call = lock->get_component<game::ManagerButton>();
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->Operation, "ShowVideoAdPanel");
    auto* design = lock->parent()->get_component<hh::Button>();
    ASSERT_EQ(design->on_click.size(), 1u);
    EXPECT_EQ(design->on_click[0].op, "ChangeItem");
  }
  // The second panel's watch button only clicks: nothing in the room leads there.
  EXPECT_FALSE(m->VideoPanel);
  // An operation can be named by a button's click binding or by a ManagerButton, so both are
  // searched.
  h->for_each_object([&](Object* o) {
    if (auto* b = o->get_component<hh::Button>()) {
      for (const hh::ClickBinding& c : b->on_click)
        EXPECT_TRUE(c.op != "LockClicked" && c.op != "WatchVideo") << o->path();
    }
    if (auto* mb = o->get_component<game::ManagerButton>()) {
      EXPECT_TRUE(mb->Operation != "LockClicked" && mb->Operation != "WatchVideo") << o->path();
    }
  });
}

TEST_F(InteriorLocks, AnUnlockedDesignCanBeChosenAtOnceAndStaysOpenAfterARestart) {
  hh::test::TempDir data;
  {
    // This harness ends with its block, before `again` opens the same directory, so what `again`
    // finds can only come from saved data.
    Harness g(On(data.path()));
    Open(g);
    ToTheSofasSecondPage(g);
    Object* lock = Lock(g, "401");
    ASSERT_TRUE(Shown(lock));
    g.click(lock);
    ASSERT_TRUE(g.find("VideoAdPanel")->active_self());
    g.seconds(0.5f);
    g.click(g.find("VideoAdPanel/Panel/Watch"));
    EXPECT_FALSE(g.find("VideoAdPanel")->active_self()) << "hidden before the video is up";
    // By now the reward has been given but the ad is still up: the room is checked underneath it,
    // and the ad is closed only afterwards.
    g.seconds(5.6f);
    EXPECT_EQ(g->store().get_int("401"), 1);
    for (const char* other : {"402", "403", "404", "5", ""}) EXPECT_FALSE(g->store().has(other)) << other;
    EXPECT_FALSE(lock->active_self());
    EXPECT_TRUE(Usable(lock));
    for (const char* other : {"402", "403", "404"}) EXPECT_FALSE(Usable(Lock(g, other))) << other;
    g.click(g.find("TestAds/FullScreenAd/Panel/Close"));
    g.frames(2);
    // Chosen at once: the sofa gets the design that was locked.
    g.click(lock->parent());
    EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, 1);
    EXPECT_EQ(Img(Piece(g, "Sofa"))->sprite, Img(lock->parent())->sprite);
  }
  Harness again(On(data.path()));
  Open(again);
  EXPECT_FALSE(Lock(again, "401")->active_self());
  EXPECT_TRUE(Usable(Lock(again, "401")));
  for (const char* other : {"402", "403", "404"}) {
    EXPECT_TRUE(Lock(again, other)->active_self()) << other;
    EXPECT_FALSE(Usable(Lock(again, other))) << other;
  }
}

TEST_F(InteriorLocks, WithNoFillTheNoInternetPanelShowsForAMomentAndTheDesignStaysLocked) {
  // This has to be set before Open, which boots the game and brings up its ads.
  h.launch().ad_network = "no-fill";
  Open(h);
  ToTheSofasSecondPage(h);
  Object* lock = Lock(h, "401");
  h.click(lock);
  h.seconds(0.5f);
  h.click(h.find("VideoAdPanel/Panel/Watch"));
  h.frames(2);
  EXPECT_TRUE(h.find("NoInternetPanel")->active_self());
  // Counted after the Watch click, so the one extra click below belongs to the panel's hiding,
  // between about 0.2 and 0.35 seconds.
  size_t clicks = h.sounds("click");
  h.seconds(0.2f);
  EXPECT_TRUE(h.find("NoInternetPanel")->active_self());
  h.seconds(0.15f);
  EXPECT_FALSE(h.find("NoInternetPanel")->active_self());
  EXPECT_EQ(h.sounds("click"), clicks + 1) << "the interior's panel goes with a click";
  EXPECT_TRUE(lock->active_self());
  EXPECT_FALSE(Usable(lock));
  EXPECT_FALSE(h->store().has("401"));
  // A press on the locked design itself chooses nothing.
  h.click(lock->parent());
  EXPECT_EQ(HouseInteriorManager::ItemsPlacingCounter, 0);
}

TEST_F(InteriorLocks, ARewardEarnedAfterTheChildLeftTheRoomIsStillKept) {
  hh::test::TempDir data;
  {
    Harness g(On(data.path()));
    Open(g);
    ToTheSofasSecondPage(g);
    g.click(Lock(g, "401"));
    g.seconds(0.5f);
    g.click(g.find("VideoAdPanel/Panel/Watch"));
    g.frames(2);
    ASSERT_TRUE(g.find("TestAds/FullScreenAd")->active_in_hierarchy());
    g.back();  // the video holds the back key: the room stays
    EXPECT_FALSE(g.find("TestAds/FullScreenAd")->active_in_hierarchy()) << "the back key closes the video";
    g.click(Lock(g, "401"));
    g.seconds(0.5f);
    g.click(g.find("VideoAdPanel/Panel/Watch"));
    g.frames(2);
    ASSERT_EQ(g->scene_name(), "HouseInterior");
    // The room is left while the video plays (the system took the app away, say).
    g->call(g.find("Manager"), "LoadSelectedLevel", std::string("SelectionScene"));
    g.seconds(3.3f);
    ASSERT_EQ(g->scene_name(), "SelectionScene");
    EXPECT_FALSE(g->store().has("401"));
    g.seconds(2.5f);  // the reward, with the room gone
    EXPECT_EQ(g->store().get_int("401"), 1);
    g.click(g.find("TestAds/FullScreenAd/Panel/Close"));
    g.seconds(0.5f);
    EXPECT_EQ(g->scene_name(), "SelectionScene");
  }
  Harness again(On(data.path()));
  Open(again);
  EXPECT_FALSE(Lock(again, "401")->active_self());
  EXPECT_TRUE(Usable(Lock(again, "401")));
}

}  // namespace
