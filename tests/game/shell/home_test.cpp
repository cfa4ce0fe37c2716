/*
 * Drives the home screen through the harness, by clicking its objects or calling HomeManager
 * directly, and checks the results: positions, sounds, stored values, scene changes and what the
 * simulated ad SDK recorded. Each test boots a fresh Harness and then lets time pass, because
 * entrances, slides and ad starts take a while to finish. The tray flag and the ad simulation's
 * records are static, reached without the harness. The tests therefore read the count of ad starts
 * first and compare with that reading later, not with a fixed total.
 */
#include "engine/app/services.h"
#include "engine/loop/engine.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/game.h"
#include "game/shell/HomeManager.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"
#include "sdk/ads/simulation.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using game::HomeManager;
using hh::test::Harness;
namespace ads = hh::sdk::ads;

bool BannerShown(Harness& h) { return h->find("Banner") != nullptr; }  // the SDK's test banner

// Slower ad initialisation for the tests that act before it completes.
hh::test::HarnessOptions SlowAds(float seconds) {
  hh::test::HarnessOptions opt;
  opt.launch.ad_latency = seconds;
  return opt;
}

TEST(HomeScreen, StartSetsUpTheDeviceTheMusicAndTheMotion) {
  Harness h;
  shell_test::Boot(h);
  EXPECT_TRUE(h->app().screen_never_sleeps());
  EXPECT_FALSE(h->app().multitouch());
  EXPECT_EQ(h.sounds("music"), 1u);
  EXPECT_TRUE(game::SoundManager::instance->loopSource->is_playing());
  EXPECT_FALSE(HomeManager::isPanelShown);
  EXPECT_FALSE(h.find("Canvas/PrivacyPanel")->active_self());

  // The entrances bring Play, the title and the two small buttons onto the screen.
  h.seconds(2);
  EXPECT_NEAR(h.find("Canvas/Title")->transform().position().y, 2.35f, 1e-3f);
  EXPECT_NEAR(h.find("Canvas/Play")->transform().position().y, -1.05f, 1e-3f);
  EXPECT_NEAR(h.find("Canvas/MiniGames")->transform().position().x, -7.85f, 1e-3f);
  EXPECT_NEAR(h.find("Canvas/Privacy")->transform().position().x, 7.95f, 1e-3f);

  // Play pulses between its size and 1.2 times it, 0.3 seconds each way.
  hh::Object* play = h.find("Canvas/Play");
  // Both start outside the expected range of 1 to 1.2, so the first frame replaces them. Sixty
  // frames, about a second at 60 frames a second, cover more than one whole pulse of 0.6 seconds.
  // The scale changes by roughly 0.011 a frame on average, so a tolerance of 0.03 allows for a
  // frame that just misses the peak.
  float lo = 10, hi = 0;
  for (int i = 0; i < 60; ++i) {
    h.frame();
    lo = std::min(lo, play->transform().local_scale().x);
    hi = std::max(hi, play->transform().local_scale().x);
  }
  EXPECT_NEAR(lo, 1.0f, 0.03f);
  EXPECT_NEAR(hi, 1.2f, 0.03f);
}

TEST(HomeScreen, TheTitleFlourishesEveryFourSeconds) {
  Harness h;
  shell_test::Boot(h);
  hh::Object* title = h.find("Canvas/Title");
  auto turned = [&] { return std::abs(title->transform().local_euler().z) > 0.01f; };
  // Runs the whole window even after a turn was seen, so that successive calls cover adjoining
  // stretches of time.
  auto turns_within = [&](float seconds) {
    bool any = false;
    double end = h->time() + seconds;
    while (h->time() < end) {
      h.frame();
      any = any || turned();
    }
    return any;
  };
  // The four windows run from 0 to 3.9, 3.9 to 5.2, 5.2 to 7.8 and 7.8 to 9.1 seconds after the
  // boot. Flourishes at 4 and 8 seconds fall into the second and the fourth; changing one length
  // shifts all the windows after it.
  EXPECT_FALSE(turns_within(3.9f)) << "the first flourish comes 4 seconds after the start";
  EXPECT_TRUE(turns_within(1.3f));
  EXPECT_FALSE(turns_within(2.6f));
  EXPECT_TRUE(turns_within(1.3f)) << "and again 4 seconds later";
  h.seconds(0.3f);
  EXPECT_FALSE(turned()) << "it settles back upright";
}

TEST(HomeScreen, TheMiniGamesToggleOpensClosesAndOpensTheTray) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(1.5f);
  hh::Object* tray = h.find("Canvas/MiniGamesPanel");
  EXPECT_LT(tray->transform().position().x, -10.5f) << "closed past the left edge";
  size_t clicks = h.sounds("click");
  // Where the tray rests after each press: open, closed past the left edge, open again.
  const float expected[] = {-3.3f, -13.0f, -3.3f};
  for (int press = 0; press < 3; ++press) {
    SCOPED_TRACE(press);
    h.click(h.find("Canvas/MiniGames"));
    // The flag is checked straight after the click, the position only once the slide has had 0.7
    // seconds.
    EXPECT_EQ(HomeManager::isPanelShown, press != 1);
    h.seconds(0.7f);
    EXPECT_NEAR(tray->transform().position().x, expected[press], 1e-3f);
  }
  EXPECT_EQ(h.sounds("click"), clicks) << "the toggle plays no click";

  // Open, its two games lead to their scenes.
  h.click(h.find("Canvas/MiniGamesPanel/Puzzle"));
  shell_test::FinishSceneChange(h);
  EXPECT_EQ(h->scene_name(), "MiniGamePuzzle");
}

TEST(HomeScreen, TheTrayStartsClosedAtEveryVisit) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(1.5f);
  h.click(h.find("Canvas/MiniGames"));
  h.seconds(0.7f);
  h.click(h.find("Canvas/MiniGamesPanel/Picture"));
  shell_test::FinishSceneChange(h);
  ASSERT_EQ(h->scene_name(), "MakePicture");
  h.back();
  shell_test::FinishSceneChange(h);
  ASSERT_EQ(h->scene_name(), "Main");
  // The flag is static and was true when the scene was left. If it stayed true, the first press
  // would count as closing a tray that is already closed.
  EXPECT_FALSE(HomeManager::isPanelShown);
  h.seconds(1.5f);
  EXPECT_LT(h.find("Canvas/MiniGamesPanel")->transform().position().x, -10.5f);
  h.click(h.find("Canvas/MiniGames"));
  EXPECT_TRUE(HomeManager::isPanelShown) << "the first press opens it again";
}

TEST(HomeScreen, EveryStartStoresNoConsentAndRestartsTheMusic) {
  Harness h;
  shell_test::Boot(h);
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(h->store().get_int("ConsentSet", -1), 0);
  EXPECT_EQ(h->store().get_int("PrivacyPanelShownOnce"), 1);
  h->store().set_int("ConsentSet", 1);  // as if the consent dialog had been answered yes
  h.click(h.find("Canvas/Play"));
  shell_test::FinishSceneChange(h);
  h.back();
  shell_test::FinishSceneChange(h);
  ASSERT_EQ(h->scene_name(), "Main");
  EXPECT_EQ(h->store().get_int("ConsentSet", -1), 0);
  EXPECT_EQ(h.sounds("music"), 2u);
  // The ads of the rest of the run are not personalised.
  h->find_component<HomeManager>()->ShowAds();
  h.seconds(1);
  auto requests = ads::Simulation::requests();
  ASSERT_FALSE(requests.empty());
  // The npa extra marks a request for ads that are not personalised; it shows that the 1 stored
  // above did not survive the second visit.
  EXPECT_EQ(requests.back().extras.count("npa"), 1u);
}

TEST(HomeScreen, ThePrivacyPanelOpensAndClosesWithAClick) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(2);
  hh::Object* panel = h.find("Canvas/PrivacyPanel");
  size_t clicks = h.sounds("click");
  h.click(h.find("Canvas/Privacy"));
  EXPECT_TRUE(panel->active_self());
  EXPECT_EQ(h.sounds("click"), clicks + 1);
  // The panel covers the screen: Play behind it takes no press.
  h.click(h.find("Canvas/Play"));
  EXPECT_EQ(h->scene_name(), "Main");
  EXPECT_FALSE(h.tagged("Loading"));
  // The boot already stored 1, so the key is set back to 0 here; otherwise the last check would
  // pass even if OK wrote nothing.
  h->store().set_int("PrivacyPanelShownOnce", 0);
  h.seconds(0.5f);
  h.click(h.find("Canvas/PrivacyPanel/Dialog/OK"));
  EXPECT_FALSE(panel->active_self());
  EXPECT_EQ(h.sounds("click"), clicks + 2);
  EXPECT_EQ(h->store().get_int("PrivacyPanelShownOnce"), 1);
}

// The home screen and the consent question show one privacy panel, each with its own buttons bound:
// OK closes it, the full policy online opens behind the parental gate.
TEST(HomeScreen, EachPrivacyPanelClosesWithOkAndLinksToThePolicyBehindTheGate) {
  struct Case {
    bool first_run;
    const char* open;
    const char* panel;
  };
  for (const Case& c : {Case{false, "Canvas/Privacy", "Canvas/PrivacyPanel"},
                        Case{true, "Consent/ConsentPanel/Dialog/Privacy", "Consent/PrivacyPanel"}}) {
    SCOPED_TRACE(c.panel);
    Harness h;
    shell_test::Boot(h, c.first_run);
    h.seconds(2);
    hh::Object* panel = h.find(c.panel);
    // OK closes the panel, so the policy link needs a second opening, which also shows that the
    // panel can be opened again.
    for (int round = 0; round < 2; ++round) {
      h.click(h.find(c.open));
      ASSERT_TRUE(panel->active_self());
      h.seconds(0.5f);
      if (round == 0) {
        h.click(h.find(std::string(c.panel) + "/Dialog/OK"));
        EXPECT_FALSE(panel->active_self());
      } else {
        EXPECT_FALSE(game::ParentalGate::IsOpen());
        h.click(h.find(std::string(c.panel) + "/Dialog/FullPolicy"));
        EXPECT_TRUE(game::ParentalGate::IsOpen());
      }
    }
  }
}

TEST(HomeScreen, PrivacyOkBeforeTheAdsAreReadyAsksForThemAgain) {
  Harness h(SlowAds(5));
  shell_test::Boot(h);
  int calls = ads::Simulation::initialize_calls();
  EXPECT_GE(calls, 1);
  // The handlers are called directly, one after the other, so no frame is run between them and the
  // ads are still starting.
  h->find_component<HomeManager>()->PrivacyBtn();
  h->find_component<HomeManager>()->PrivacyOkBtn();
  EXPECT_EQ(ads::Simulation::initialize_calls(), calls + 1);

  // Once the ads are ready, OK shows the banner and starts nothing new.
  h.seconds(12);
  ASSERT_TRUE(game::MobAdsNetwork::instance->initialized);
  // Read again, so that only starts caused by the second OK would count.
  calls = ads::Simulation::initialize_calls();
  h->find_component<HomeManager>()->PrivacyBtn();
  h->find_component<HomeManager>()->PrivacyOkBtn();
  EXPECT_EQ(ads::Simulation::initialize_calls(), calls);
  EXPECT_TRUE(BannerShown(h));
}

TEST(HomeScreen, ComingBackFromAMiniGameLeavesTheBannerHidden) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(3);
  ASSERT_TRUE(BannerShown(h)) << "the first visit starts the ads and shows the banner";
  int calls = ads::Simulation::initialize_calls();
  h->find_component<HomeManager>()->LoadPuzzleScene();
  shell_test::FinishSceneChange(h);
  ASSERT_EQ(h->scene_name(), "MiniGamePuzzle");
  h.frame();
  EXPECT_FALSE(BannerShown(h));
  h.back();
  shell_test::FinishSceneChange(h);
  ASSERT_EQ(h->scene_name(), "Main");
  // A banner that came back late would show up within this second.
  h.seconds(1);
  EXPECT_FALSE(BannerShown(h));
  EXPECT_EQ(ads::Simulation::initialize_calls(), calls) << "the ads are started once";
}

}  // namespace
