// Whatever covers the room holds the back key, as its own screen would on a phone: the unlock offer
// and the full-screen ads close as their close button would, the no-internet panel lets the press
// pass unseen; the room beneath never leaves. Once the cover is gone, the key is the room's again.
#include <functional>

#include "tests/game/interior/interior_helpers.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using namespace interior_test;

struct Cover {
  const char* what;
  const char* network;
  // Opens the cover over the room; returns the object that shows it.
  std::function<Object*(Harness&)> open;
  bool back_closes;  // the back key closes it (else it stays until it goes by itself)
};

Object* LockOf(Harness& h, const std::string& name) {
  for (const hh::Ref<Object>& l : Manager(h)->Locks)
    if (l && l->name() == name) return l.get();
  return nullptr;
}

// The sofa's second page, where lock 401 is, and its offer opened.
Object* OpenOffer(Harness& h) {
  h.click(PanelButton(h, "Sofa"));
  h.seconds(0.4f);
  h.click(Panel(h, "Sofa")->child(3));
  h.seconds(0.5f);
  h.click(LockOf(h, "401"));
  h.seconds(0.5f);
  return h.find("VideoAdPanel");
}

Object* WatchVideo(Harness& h) {
  OpenOffer(h);
  h.click(h.find("VideoAdPanel/Panel/Watch"));
  h.frames(2);
  return h.find("TestAds/FullScreenAd");
}

Object* FinishTheRoom(Harness& h) {
  const char* pieces[] = {"Sofa", "Armchair", "Lamp", "Rug"};
  for (const char* p : pieces) {
    Furnish(h, p, 0);
    h.seconds(0.3f);
  }
  h.seconds(0.8f);
  h.click(Done(h));
  h.seconds(3.1f);  // the bar fills, then the interstitial
  return h.find("TestAds/FullScreenAd");
}

TEST(BackKeyUnderCovers, EachCoverHoldsTheKeyAndTheRoomStays) {
  const Cover covers[] = {
      {"the unlock offer", "online", OpenOffer, true},
      {"the rewarded video", "online", WatchVideo, true},
      {"the no-internet panel", "offline", WatchVideo, false},
      {"the interstitial over the finished room", "online", FinishTheRoom, true},
  };
  for (const Cover& c : covers) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.launch().ad_network = c.network;
    shell_test::Boot(h);
    h.seconds(1.5f);
    ASSERT_TRUE(h.load("HouseInterior"));
    h.seconds(1.5f);
    Object* cover = c.open(h);
    if (std::string(c.network) == "offline") cover = h.find("NoInternetPanel");
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(cover->active_in_hierarchy()) << "the cover is up";
    size_t clicks = h.sounds("click");
    h.back();
    EXPECT_EQ(cover->active_in_hierarchy(), !c.back_closes);
    EXPECT_FALSE(shell_test::Overlay(h)->active_self()) << "no scene change under the cover";
    h.seconds(3.5f);
    EXPECT_EQ(h->scene_name(), "HouseInterior");
    EXPECT_FALSE(h->store().has("401")) << "no reward for a video closed early";
    EXPECT_LE(h.sounds("click"), clicks + 1) << "at most the close button's own click";
    if (std::string(c.what).find("finished") != std::string::npos) {
      EXPECT_TRUE(Shown(Manager(h)->Home.get())) << "the finished room is shown";
    }
    // The cover gone, the key is the room's again: it leads to the selection screen.
    ASSERT_FALSE(h.find("TestAds/FullScreenAd")->active_in_hierarchy());
    h.back();
    h.seconds(3.3f);
    EXPECT_EQ(h->scene_name(), "SelectionScene");
  }
}

}  // namespace
