// Failed full-screen loads are retried after a pause that doubles (1 s up to 60 s) and starts
// again from 1 s after a load that succeeds: an offline device is not asked many times a second.
#include "tests/game/ads/ads_support.h"

namespace {

using adtest::AdsFixture;
using adtest::units;
using hh::sdk::ads::AdKind;
using hh::sdk::ads::NetworkMode;
using hh::sdk::ads::RequestRecord;
using hh::sdk::ads::Simulation;

using Retry = AdsFixture;

std::vector<double> times(AdKind kind) {
  std::vector<double> out;
  for (const RequestRecord& r : Simulation::requests())
    if (r.kind == kind) out.push_back(r.at);
  return out;
}

TEST_F(Retry, TenOfflineMinutesMakeFewRequestsEachFailureLoggedOnce) {
  h.launch().ad_network = "offline";
  open_panel();
  initialise();
  h.seconds(600.0f, 0.1f);
  double now = h->time();

  struct Kind {
    AdKind kind;
    std::string line;
  };
  for (const Kind& k :
       {Kind{AdKind::Interstitial, "HandleInterstitialFailedToLoad event received with message: Network error"},
        Kind{AdKind::Rewarded, "RewardedAdFailedToLoad event received with message: Network error"}}) {
    std::vector<double> t = times(k.kind);
    SCOPED_TRACE(k.line);
    // 1, 2, 4 ... 32 s, then every 60 s (plus the half second each load takes): 15 in ten minutes.
    EXPECT_GE(t.size(), 12u);
    EXPECT_LE(t.size(), 16u);
    size_t answered = 0;
    for (double at : t)
      if (at + 0.5 <= now) ++answered;
    EXPECT_EQ(h.logged_count(k.line), answered);
    for (size_t i = 2; i < t.size(); ++i) {
      EXPECT_GE(t[i] - t[i - 1], t[i - 1] - t[i - 2] - 1e-6);  // the pause never shrinks
      EXPECT_LE(t[i] - t[i - 1], 60.5 + 0.2);                  // and never grows past the cap
    }
  }
  EXPECT_EQ(units(AdKind::Banner).size(), 1u);
  EXPECT_EQ(h.logged_count("HandleFailedToReceiveAd event received with message: Network error"), 1u);
  // The rotation goes on through the failures.
  auto ids = units(AdKind::Interstitial);
  ASSERT_GE(ids.size(), 4u);
  EXPECT_EQ(ids[0], "hh-test/interstitial/a");
  EXPECT_EQ(ids[1], "hh-test/interstitial/b");
  EXPECT_EQ(ids[2], "hh-test/interstitial/c");
  EXPECT_EQ(ids[3], "hh-test/interstitial/a");
  EXPECT_FLOAT_EQ(ads()->interstitialRetryDelay(), game::MobAdsNetwork::kMaxRetry);
}

TEST_F(Retry, ASuccessfulLoadStartsThePauseAgainFromOneSecond) {
  h.launch().ad_network = "offline";
  open_panel();
  initialise();
  h.seconds(20.0f, 0.1f);
  EXPECT_GT(ads()->interstitialRetryDelay(), 8.0f);
  EXPECT_GT(ads()->rewardedRetryDelay(), 8.0f);
  Simulation::set_mode(NetworkMode::Online);
  h.seconds(40.0f, 0.1f);
  EXPECT_TRUE(h.logged("HandleInterstitialLoaded event received"));
  EXPECT_TRUE(h.logged("RewardedAdLoaded event received"));
  EXPECT_FLOAT_EQ(ads()->interstitialRetryDelay(), 1.0f);
  EXPECT_FLOAT_EQ(ads()->rewardedRetryDelay(), 1.0f);

  // The next failure waits one second again.
  const char* failed = "HandleInterstitialFailedToLoad event received with message: Network error";
  size_t failures = h.logged_count(failed);
  Simulation::set_mode(NetworkMode::Offline);
  ads()->LoadInterstitial();
  double asked = times(AdKind::Interstitial).back();
  h.seconds(0.7f, 0.1f);
  ASSERT_EQ(h.logged_count(failed), failures + 1);
  h.seconds(1.5f, 0.1f);
  std::vector<double> t = times(AdKind::Interstitial);
  EXPECT_NEAR(t.back() - asked, 1.5, 0.25);
}

TEST_F(Retry, ASceneRequestDuringThePauseLoadsAtOnceWithoutASecondRetry) {
  h.launch().ad_network = "no-fill";
  open_panel();
  initialise();
  h.seconds(3.0f, 0.1f);  // failed twice; the next retry is 4 s away
  size_t before = units(AdKind::Interstitial).size();
  ads()->LoadInterstitial();  // a scene start
  EXPECT_EQ(units(AdKind::Interstitial).size(), before + 1);
  h.seconds(3.0f, 0.1f);
  // Only the scene's own request's failure leads to a retry: one request in that time.
  EXPECT_EQ(units(AdKind::Interstitial).size(), before + 1);
}

TEST_F(Retry, FailedShowsAndClosesReloadAtOnce) {
  open_panel();
  initialise();
  Simulation::set_fail_shows(true);
  for (int i = 0; i < 3; ++i) {
    int fail = 0;
    ads()->ShowRewardedAd([] {}, [&] { ++fail; });
    h.seconds(1.0f);
    EXPECT_EQ(fail, 1);
  }
  EXPECT_EQ(units(AdKind::Rewarded).size(), 4u);
  EXPECT_FLOAT_EQ(ads()->rewardedRetryDelay(), 1.0f);
}

}  // namespace
