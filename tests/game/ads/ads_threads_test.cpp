// The SDK on the wall clock, as in the window: its worker thread raises the events while the main
// thread runs frames. Built with the tsan preset this shows any data race between the two.
#include <chrono>
#include <thread>

#include "tests/game/ads/ads_support.h"

namespace {

using adtest::AdsFixture;
using hh::sdk::ads::ClockMode;
using hh::sdk::ads::NetworkMode;
using hh::sdk::ads::Simulation;

class Threads : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    h.launch().ad_latency = 0.02f;
    auto cfg = Simulation::config();
    cfg.clock = ClockMode::Wall;
    cfg.reward_seconds = 0.25f;
    Simulation::configure(cfg);
  }
  // Runs frames until pred holds; the bound only keeps a broken build from hanging.
  template <class P>
  bool until(P pred) {
    for (int i = 0; i < 3000 && !pred(); ++i) {
      h.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
  }
};

TEST_F(Threads, EventsFromTheWorkerAreHandledOnTheMainThread) {
  const std::thread::id main_thread = std::this_thread::get_id();
  open_panel();
  ads()->InitializeAds();
  ASSERT_TRUE(until([&] {
    return h.logged("HandleInterstitialLoaded event received") && h.logged("HandleAdLoaded event received") &&
           h.logged("RewardedAdLoaded event received");
  }));
  EXPECT_FALSE(Simulation::uses_game_clock());

  // A rewarded video watched to the end: its action runs on the main thread, once.
  int success = 0, fail = 0;
  std::thread::id ran_on;
  ads()->ShowRewardedAd(
      [&] {
        ++success;
        ran_on = std::this_thread::get_id();
      },
      [&] { ++fail; });
  ASSERT_TRUE(until([&] { return success == 1; }));
  EXPECT_EQ(ran_on, main_thread);
  close_card();
  ASSERT_TRUE(until([&] { return h.logged("RewardedAdClosed event received"); }));
  EXPECT_EQ(fail, 0);

  // Interstitials shown and closed again and again, while scene starts ask for new ones: each one
  // shown opens and closes, and each one asked for arrives.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    size_t loaded = h.logged_count("HandleInterstitialLoaded event received");
    size_t opened = h.logged_count("HandleInterstitialOpened event received");
    size_t closed = h.logged_count("HandleInterstitialClosed event received");
    ads()->ShowInterstitial();
    ASSERT_TRUE(until([&] { return h.logged_count("HandleInterstitialOpened event received") == opened + 1; }));
    close_card();
    ASSERT_TRUE(until([&] { return h.logged_count("HandleInterstitialClosed event received") == closed + 1; }));
    ads()->LoadInterstitial();
    ads()->loadBanner();
    ASSERT_TRUE(until([&] { return h.logged_count("HandleInterstitialLoaded event received") > loaded; }));
  }

  // Offline: failures arrive and are retried from the main thread's timers.
  Simulation::set_mode(NetworkMode::Offline);
  ads()->LoadInterstitial();
  ads()->CreateAndLoadRewardedAd();
  ASSERT_TRUE(until([&] {
    return h.logged("HandleInterstitialFailedToLoad event received with message: Network error") &&
           h.logged("RewardedAdFailedToLoad event received with message: Network error");
  }));
  int fails_before = fail;
  ads()->ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  EXPECT_EQ(fail, fails_before + 1);

  // Back online, nothing asks again: the retries the failures scheduled load both by themselves.
  const size_t loaded = h.logged_count("HandleInterstitialLoaded event received");
  const size_t rewarded = h.logged_count("RewardedAdLoaded event received");
  Simulation::set_mode(NetworkMode::Online);
  ASSERT_TRUE(until([&] {
    return h.logged_count("HandleInterstitialLoaded event received") > loaded &&
           h.logged_count("RewardedAdLoaded event received") > rewarded;
  }));
  EXPECT_EQ(success, 1) << "no reward without a video watched";
  h.frames(30);
}

TEST_F(Threads, AnEngineThatEndsWithLoadsOnTheirWayStopsItsWorker) {
  open_panel();
  ads()->InitializeAds();
  ASSERT_TRUE(until([&] { return ads()->initialized; }));
  ads()->LoadInterstitial();
  ads()->CreateAndLoadRewardedAd();
  // The harness ends here with loads on the worker; the worker is joined and nothing is left
  // to call into the ended engine.
}

}  // namespace
