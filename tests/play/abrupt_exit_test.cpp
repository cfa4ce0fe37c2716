// The process ended from inside a frame by a library that calls exit() (the windowing library does
// when its display goes away): the game's objects are never destroyed, only the statics are, in an
// order no one chooses. None of them may reach something destroyed before it; under the sanitizers
// a use after free ends the child with an error instead of the status asked for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/ads/MobAdsNetwork.h"
#include "tests/support/harness.h"

namespace {

TEST(AbruptExit, EndsCleanlyWithTheAdsLoadedAndThePlayGoingOn) {
  // A fresh process runs the test (threads are started in it, which a bare fork would not copy).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        hh::test::Harness h;
        if (!h.load("AdTest") || !game::MobAdsNetwork::instance) std::exit(3);
        game::MobAdsNetwork::instance->InitializeAds();
        h.seconds(1.5f);  // the banner, an interstitial and a rewarded video are loaded
        if (!h.logged("HandleInterstitialLoaded event received")) std::exit(4);
        h.frame();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
