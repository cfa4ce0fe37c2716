// The house frame with the game's own ad manager: the interstitials asked for rotate from the home
// screen's first one to the frame's, and a network with no ad to give still lets the reveal come.
#include <vector>

#include "game/ads/MobAdsNetwork.h"
#include "sdk/ads/simulation.h"
#include "tests/game/build/frame_helpers.h"

namespace {

using namespace frame_test;
namespace sim = hh::sdk::ads;

std::vector<std::string> InterstitialUnits() {
  std::vector<std::string> out;
  for (auto& r : sim::Simulation::requests())
    if (r.kind == sim::AdKind::Interstitial) out.push_back(r.unit_id);
  return out;
}

// Every part onto its place and every nail struck, then the bar's 3 seconds and the reveal.
void BuildTheFrame(Harness& h) {
  for (int panel = 1; panel <= 3; ++panel) {
    h.seconds(0.8f);
    for (Object* part : Parts(h, panel)) ASSERT_TRUE(DropPart(h, part, FreePlaceOf(h, part)));
  }
  h.seconds(1.0f);
  for (size_t n = 0; n < game::kNailCount; ++n) {
    ASSERT_TRUE(StrikeNail(h, Nail(h, n))) << n;
    h.seconds(2.1f);
  }
  h.seconds(3.0f);
}

TEST(FrameAds, TheFramesInterstitialIsTheOneAfterTheHomeScreensAndItShowsAtTheEnd) {
  Harness h;
  h->store().set_int("ConsentSet", 1);
  ASSERT_TRUE(h.boot());
  h.seconds(1.5f);
  auto* ads = game::MobAdsNetwork::instance.get();
  ASSERT_NE(ads, nullptr);
  ASSERT_GE(ads->InterstitialIds.size(), 2u);
  const std::string a = ads->InterstitialIds[0], b = ads->InterstitialIds[1];
  // Each initialisation started before the first completed loads A again when it completes.
  const std::vector<std::string> at_home = InterstitialUnits();
  ASSERT_FALSE(at_home.empty());
  for (const std::string& unit : at_home) EXPECT_EQ(unit, a) << "the home screen's initialisation loads A";

  h.click(h.button_for("LoadSelectionScene"));
  h.seconds(3.2f);
  h.seconds(1.8f);
  h.click(h.button_for("LoadSelectedLevel", "BuildHouse"));
  h.seconds(3.2f);
  ASSERT_EQ(h->scene_name(), "BuildHouse");
  std::vector<std::string> with_frame = at_home;
  with_frame.push_back(b);
  EXPECT_EQ(InterstitialUnits(), with_frame) << "the frame asks for B, the next in turn";

  h.seconds(3.0f);
  BuildTheFrame(h);
  EXPECT_TRUE(h.logged("HandleInterstitialOpened event received")) << "B, loaded by now, shows at the reveal";
  EXPECT_EQ(InterstitialUnits().back(), b);
}

TEST(FrameAds, WithNoAdToGiveTheRevealStillComes) {
  Harness h;
  h.launch().ad_network = "no-fill";
  h->store().set_int("ConsentSet", 1);
  ASSERT_TRUE(h.boot());
  h.seconds(1.5f);
  ASSERT_TRUE(h->load_scene_now("BuildHouse"));
  h.seconds(2.6f);
  ASSERT_TRUE(Panel(h, 1)->active_in_hierarchy());
  BuildTheFrame(h);
  EXPECT_FALSE(h.logged("HandleInterstitialOpened event received")) << "nothing to show";
  EXPECT_FALSE(h.find("LoadingAd")->active_self());
  EXPECT_EQ(Manager(h)->PS1->play_count(), 1);
  h.seconds(1.2f);
  for (const char* name : {"Canvas/Home", "Canvas/Reload", "Canvas/Next"})
    EXPECT_NEAR(h.find(name)->transform().position().y, -3.55f, 0.01f) << name;
  EXPECT_EQ(h.errors(), std::vector<std::string>{});
}

}  // namespace
