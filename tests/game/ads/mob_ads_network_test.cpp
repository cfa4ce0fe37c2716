/*
 * Runs the ad manager against a simulated ad network and checks what it requests, logs, shows and
 * calls back. Most tests load the ad scene, initialise the manager and then let simulated time
 * pass, because loads, shows and closes are reported over later frames. The evidence comes from
 * the harness log, the simulation's list of requests and the overlay objects on screen. Launch
 * settings and the manager's own fields must be in place before it wakes or is initialised. Tests
 * that need a differently configured manager build a second harness and add the component by hand.
 */
#include "sdk/ads/ads.h"
#include "tests/game/ads/ads_support.h"
#include "tests/game/shell/gate_fixture.h"

namespace {

using adtest::AdsFixture;
using adtest::units;
using hh::sdk::ads::AdKind;
using hh::sdk::ads::MobileAds;
using hh::sdk::ads::Simulation;
namespace mediation = hh::sdk::ads::mediation;

using MobAds = AdsFixture;

TEST_F(MobAds, InitialisesOnceAndLoadsEveryKindOfAd) {
  open_panel();
  EXPECT_EQ(h.logged_count("Package Name IS :com.hammerhouse.kids"), 1u);
  EXPECT_FALSE(ads()->initialized);
  initialise();
  EXPECT_TRUE(ads()->initialized);
  // The counter is the index of the id requested last, so it stays at 0 after the first load.
  EXPECT_EQ(ads()->interstitialCounter, 0);
  EXPECT_TRUE(MobileAds::ios_app_pause_on_background());
  EXPECT_TRUE(h.logged("HandleAdLoaded event received"));
  EXPECT_TRUE(h.logged("HandleInterstitialLoaded event received"));
  EXPECT_TRUE(h.logged("RewardedAdLoaded event received"));
  EXPECT_EQ(units(AdKind::Interstitial), std::vector<std::string>{"hh-test/interstitial/a"});
  EXPECT_EQ(units(AdKind::Banner), std::vector<std::string>{"hh-test/banner"});
  EXPECT_EQ(units(AdKind::Rewarded), std::vector<std::string>{"hh-test/rewarded"});
  for (auto& r : Simulation::requests()) EXPECT_EQ(r.keywords, std::vector<std::string>{"game"});
  // The banner strip is on screen.
  ASSERT_NE(overlay("Banner"), nullptr);
  EXPECT_TRUE(overlay("Banner")->active_in_hierarchy());

  // Once initialised, further calls do nothing at all.
  ads()->InitializeAds();
  // As long as the first initialisation took, so a second round of consent, setup or loads would
  // have shown up in the counts below.
  h.seconds(1.5f);
  EXPECT_EQ(Simulation::initialize_calls(), 1);
  EXPECT_EQ(mediation::PartnerNetwork::consent_calls(), 1);
  EXPECT_EQ(Simulation::requests().size(), 3u);
}

// Only a completed initialisation blocks further calls. Two calls a frame apart both reach the
// network, and each completion loads a full set of ads.
TEST_F(MobAds, EveryInitialisationBeforeTheFirstCompletesRunsTheCompletionAgain) {
  open_panel();
  ads()->InitializeAds();
  h.frame();
  ads()->InitializeAds();
  h.seconds(2.0f);
  EXPECT_EQ(Simulation::initialize_calls(), 2);
  EXPECT_EQ(units(AdKind::Interstitial).size(), 2u);
  EXPECT_EQ(units(AdKind::Rewarded).size(), 2u);
  // The second completion starts again at the first id instead of moving the rotation on to the
  // next one.
  EXPECT_EQ(ads()->interstitialCounter, 0);
  // The ads of the first completion were replaced: only the current ones report.
  EXPECT_EQ(h.logged_count("HandleInterstitialLoaded event received"), 1u);
  EXPECT_EQ(h.logged_count("HandleAdLoaded event received"), 1u);
  EXPECT_EQ(h.logged_count("RewardedAdLoaded event received"), 1u);
  // And a video still pays out exactly once.
  int success = 0, fail = 0;
  ads()->ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  h.seconds(5.5f);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(fail, 0);
}

TEST_F(MobAds, ConsentDecidesNonPersonalisedRequestsAndTheAdapterFlag) {
  struct Case {
    int stored;  // -1: absent
    bool personalised;
  };
  // Only a stored 1 counts as consent. An absent value, 0 and the unexpected 2 all lead to
  // non-personalised requests.
  for (Case c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{2, false}}) {
    SCOPED_TRACE(c.stored);
    // Each value gets its own harness, because the consent must be stored before the scene loads
    // and the request list is counted from the start.
    hh::test::Harness hc;
    if (c.stored >= 0) hc->store().set_int("ConsentSet", c.stored);
    ASSERT_TRUE(hc.load("AdTest"));
    game::MobAdsNetwork::instance->InitializeAds();
    hc.seconds(1.5f);
    ASSERT_TRUE(mediation::PartnerNetwork::has_consent_call());
    EXPECT_EQ(mediation::PartnerNetwork::gdpr_consent(), c.personalised);
    game::MobAdsNetwork::instance->LoadInterstitial();
    game::MobAdsNetwork::instance->loadBanner();
    auto reqs = Simulation::requests();
    // Three requests come from the initialisation, one for each kind, and two from the explicit
    // interstitial and banner loads.
    ASSERT_EQ(reqs.size(), 5u);
    for (auto& r : reqs) {
      if (c.personalised) EXPECT_TRUE(r.extras.empty());
      else EXPECT_EQ(r.extras, (std::map<std::string, std::string>{{"npa", "1"}}));
    }
  }
}

TEST_F(MobAds, ConsentChangedAfterInitialisationAppliesToTheNextRequests) {
  open_panel();
  initialise();
  // Consent is looked up for each request and not kept from the initialisation. The request is
  // recorded during the call, so no frame has to run before it is checked.
  h->store().set_int("ConsentSet", 1);
  ads()->LoadInterstitial();
  EXPECT_TRUE(Simulation::requests().back().extras.empty());
  h->store().set_int("ConsentSet", 0);
  ads()->LoadInterstitial();
  EXPECT_EQ(Simulation::requests().back().extras.at("npa"), "1");
}

TEST_F(MobAds, InterstitialsRotateThroughTheIdsAndAReloadReplacesALoadedOne) {
  open_panel();
  initialise();
  ASSERT_TRUE(h.logged("HandleInterstitialLoaded event received"));
  // Initialisation asked for a, so four more loads ask for b, c, a and b, which leaves the counter
  // at 1.
  for (int i = 0; i < 4; ++i) ads()->LoadInterstitial();
  EXPECT_EQ(units(AdKind::Interstitial),
            (std::vector<std::string>{"hh-test/interstitial/a", "hh-test/interstitial/b", "hh-test/interstitial/c",
                                      "hh-test/interstitial/a", "hh-test/interstitial/b"}));
  EXPECT_EQ(ads()->interstitialCounter, 1);
  // The replaced ads never report; only the last one does.
  h.seconds(1.0f);
  // One line is from the initialisation and one from the last of the four loads. The first three
  // were replaced before their answers came back.
  EXPECT_EQ(h.logged_count("HandleInterstitialLoaded event received"), 2u);
  // An index past the end goes on with the rotation.
  ads()->LoadInterstitial(7);
  EXPECT_EQ(units(AdKind::Interstitial).back(), "hh-test/interstitial/c");
  ads()->LoadInterstitial(-1);
  EXPECT_EQ(units(AdKind::Interstitial).back(), "hh-test/interstitial/a");
}

TEST_F(MobAds, AShownInterstitialLogsItsEventsAndTheNextIdLoadsWhenItCloses) {
  open_panel();
  ads()->ShowInterstitial();  // nothing there yet: silently skipped
  h.frame();
  EXPECT_FALSE(card_showing());
  initialise();
  ads()->ShowInterstitial();
  h.frames(2);
  EXPECT_TRUE(card_showing());
  EXPECT_TRUE(h.logged("HandleInterstitialOpened event received"));
  // The loaded ad is used up by the first show, so this call opens nothing, and the opened line is
  // counted once further down.
  ads()->ShowInterstitial();  // an ad shows once
  h.click(overlay("FullScreenAd/Panel/LearnMore"));
  h.frames(2);
  EXPECT_TRUE(h.logged("HandleInterstitialLeftApplication event received"));
  close_card();
  h.frames(2);
  EXPECT_FALSE(card_showing());
  EXPECT_EQ(h.logged_count("HandleInterstitialOpened event received"), 1u);
  EXPECT_TRUE(h.logged("HandleInterstitialClosed event received"));
  // Closing requests the next id by itself; the second loaded line arrives once that load has had
  // time to finish.
  EXPECT_EQ(units(AdKind::Interstitial).back(), "hh-test/interstitial/b");
  h.seconds(1.0f);
  EXPECT_EQ(h.logged_count("HandleInterstitialLoaded event received"), 2u);
}

TEST_F(MobAds, BannerShowAndHide) {
  open_panel();
  ads()->showBanner();  // no banner yet: nothing happens
  ads()->HideBanner();
  h.frame();
  hh::Object* none = overlay("Banner");
  // Before the first banner the strip may not exist yet or may exist switched off, and both count
  // as not shown.
  EXPECT_TRUE(none == nullptr || !none->active_self());
  initialise();
  EXPECT_TRUE(overlay("Banner")->active_self());
  ads()->HideBanner();
  h.frame();
  EXPECT_FALSE(overlay("Banner")->active_self());
  ads()->showBanner();
  h.frame();
  EXPECT_TRUE(overlay("Banner")->active_self());
  // A tap on the banner opens it, leaves the app and comes back.
  h.click(overlay("Banner"));
  h.frames(2);
  std::vector<std::string> seen;
  // The prefix picks out the banner's lines, since the interstitial's begin with
  // HandleInterstitial. The loaded line is left out because it comes from the initialisation and
  // not from the tap.
  for (auto& l : h.log())
    if (l.rfind("HandleAd", 0) == 0 && l != "HandleAdLoaded event received") seen.push_back(l);
  EXPECT_EQ(seen, (std::vector<std::string>{"HandleAdOpened event received", "HandleAdLeftApplication event received",
                                            "HandleAdClosed event received"}));
  // A new banner replaces the old one, which reports nothing more.
  ads()->loadBanner();
  h.seconds(1.0f);
  EXPECT_EQ(h.logged_count("HandleAdLoaded event received"), 2u);
  EXPECT_EQ(units(AdKind::Banner).size(), 2u);
}

TEST_F(MobAds, ABannerThatFailsIsNotRetried) {
  // Set before the scene opens, because the manager reads the network mode when it wakes.
  h.launch().ad_network = "no-fill";
  open_panel();
  initialise();
  // Thirty seconds leave room for a retry timer to fire, and the coarse step of 0.1 s keeps that
  // to about 300 frames.
  h.seconds(30.0f, 0.1f);
  EXPECT_EQ(h.logged_count("HandleFailedToReceiveAd event received with message: No fill"), 1u);
  EXPECT_EQ(units(AdKind::Banner).size(), 1u);
  EXPECT_FALSE(overlay("Banner")->active_self());
}

TEST_F(MobAds, RewardedVideoBeforeInitialisationFailsAtOnceWithoutALine) {
  open_panel();
  int success = 0, fail = 0;
  // No frame runs between the call and the checks, so the fail action has to run inside the call
  // itself.
  ads()->ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(success, 0);
  EXPECT_FALSE(h.logged("Rewarded ad is not ready yet"));
}

TEST_F(MobAds, RewardedVideoStillLoadingFailsAtOnceAndKeepsLoading) {
  open_panel();
  ads()->InitializeAds();
  // Initialisation takes 0.5 s and the first loads 0.5 s more, so 0.6 s falls between the two.
  h.seconds(0.6f);  // initialised, the first video still on its way
  ASSERT_TRUE(ads()->initialized);
  int success = 0, fail = 0;
  ads()->ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  EXPECT_EQ(fail, 1);
  auto log = h.log();
  EXPECT_EQ(log.back(), "Rewarded ad is not ready yet");
  EXPECT_EQ(units(AdKind::Rewarded).size(), 1u);  // no new request
  // The pending load is left alone and arrives as usual. Its arrival runs neither action of the
  // call that was refused earlier.
  h.seconds(1.0f);
  EXPECT_TRUE(h.logged("RewardedAdLoaded event received"));
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(success, 0);
}

TEST_F(MobAds, RewardedVideoWatchedToTheEndPaysOnceAndClosingEarlyPaysNothing) {
  open_panel();
  initialise();
  int success = 0, fail = 0;
  ads()->ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  h.frames(2);
  EXPECT_TRUE(card_showing());
  EXPECT_TRUE(h.logged("RewardedAdOpening event received"));
  // The reward is due between 4 and 5.5 s after the show. It is paid while the card is still open,
  // so closing the card afterwards must not pay again.
  h.seconds(4.0f);
  EXPECT_EQ(success, 0);
  h.seconds(1.5f);
  EXPECT_EQ(success, 1);
  close_card();
  h.frames(2);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(fail, 0);
  EXPECT_TRUE(h.logged("RewardedAdClosed event received"));
  EXPECT_EQ(units(AdKind::Rewarded).size(), 2u);  // replaced at once

  // Lets the replacement video load; without this wait the next show would be refused and run its
  // fail action.
  h.seconds(1.0f);
  ads()->ShowRewardedAd([&] { ++success; }, [&] { ++fail; });
  h.seconds(2.0f);
  close_card();
  // Longer than the whole video, so a reward still counting down after the early close would be
  // noticed. Closing early is not a failure either, so fail stays at 0.
  h.seconds(6.0f);
  EXPECT_EQ(success, 1);
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(h.logged_count("RewardedAdClosed event received"), 2u);
}

TEST_F(MobAds, RewardedVideoThatFailsToShowRunsFailThenReloads) {
  open_panel();
  initialise();
  // Switched on only after the loads have come back, so a video is ready and it is the show that
  // fails.
  Simulation::set_fail_shows(true);
  int success = 0, fail = 0;
  std::vector<std::string> order;
  ads()->ShowRewardedAd([&] { ++success; },
                        [&] {
                          ++fail;
                          // Records how many requests existed at the moment the fail action ran.
                          // One means that the replacement had not been asked for yet.
                          order.push_back("fail with " + std::to_string(units(AdKind::Rewarded).size()) + " requests");
                        });
  h.frames(2);
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(success, 0);
  EXPECT_FALSE(card_showing());
  // Fail ran before the new ad was requested, and the line comes last.
  EXPECT_EQ(order, std::vector<std::string>{"fail with 1 requests"});
  EXPECT_EQ(units(AdKind::Rewarded).size(), 2u);
  EXPECT_EQ(h.log().back(), "RewardedAdFailedToShow event received with message: The ad could not be shown");
}

TEST_F(MobAds, ASecondCopyDestroysItselfAndChangesNothing) {
  open_panel();
  initialise();
  game::MobAdsNetwork* first = ads();
  size_t requests = Simulation::requests().size();
  // The scene brings its own manager each time it loads, while the first one survives the change.
  // The newcomer has to give way without logging its package line or requesting ads.
  ASSERT_TRUE(h.load("AdTest"));
  h.frames(3);
  EXPECT_EQ(ads(), first);
  EXPECT_TRUE(first->initialized);
  int managers = 0;
  h->for_each_object([&](hh::Object* o) {
    // An object already marked as destroyed can still be visited here, so it is left out of the
    // count.
    if (!o->destroyed() && o->get_component<game::MobAdsNetwork>()) ++managers;
  });
  EXPECT_EQ(managers, 1);
  EXPECT_EQ(h.logged_count("Package Name IS :com.hammerhouse.kids"), 1u);
  EXPECT_EQ(Simulation::requests().size(), requests);
  // The ads it had loaded are still there.
  ads()->ShowInterstitial();
  h.frames(2);
  EXPECT_TRUE(card_showing());
}

TEST_F(MobAds, PackageNameLinesAndTheStoreLink) {
  open_panel();
  ads()->RateUs();
  EXPECT_TRUE(h->app().opened_urls().empty()) << "behind the parental gate";
  ASSERT_TRUE(gate_test::AnswerGate(h));
  ASSERT_FALSE(h->app().opened_urls().empty());
  EXPECT_EQ(h->app().opened_urls().back(), "market://details?id=com.hammerhouse.kids");

  hh::test::Harness h2;
  // Built by hand and not from the scene, so its package name is empty.
  auto* m = h2->create_object("AdManager")->add_component<game::MobAdsNetwork>();
  h2.frames(2);
  EXPECT_EQ(h2.logged_count("Enter a valid package name in inspector view!"), 1u);
  bool error_level = false;
  // The harness log is compared by text alone, so the level has to be read from the engine's own
  // log lines.
  for (auto& l : hh::log::lines())
    if (l.text == "Enter a valid package name in inspector view!") error_level = l.level == hh::log::Level::Error;
  EXPECT_TRUE(error_level);
  m->RateUs();
  h2.frame();
  ASSERT_NE(game::ParentalGate::Current(), nullptr);
  // Entering the digits of the right answer opens the gate. The link then goes out with an empty
  // id, as the missing name only logs an error and does not stop it.
  for (int d : game::ParentalGate::Current()->Question().AnswerDigits()) game::ParentalGate::Current()->Press(d);
  game::ParentalGate::Current()->Enter();
  ASSERT_FALSE(h2->app().opened_urls().empty());
  EXPECT_EQ(h2->app().opened_urls().back(), "market://details?id=");
}

// The store link never leaves without the gate: with no gate installed it stays closed and says so.
TEST_F(MobAds, TheStoreLinkWithNoGateInstalledStaysClosed) {
  open_panel();
  game::MobAdsNetwork::SetLinkOpener(nullptr);
  ads()->RateUs();
  h.frames(2);
  // The opener is set on the class and not on one manager, so it is put back for the tests that
  // run afterwards.
  game::MobAdsNetwork::SetLinkOpener(&game::ParentalGate::OpenUrl);
  EXPECT_TRUE(h->app().opened_urls().empty());
  EXPECT_EQ(game::ParentalGate::Current(), nullptr);
  EXPECT_EQ(h.logged_count("ads: no grown-ups' gate is installed to open 'market://details?id=com.hammerhouse.kids' "
                           "through; the link stays closed"),
            1u);
}

TEST_F(MobAds, AnEmptyInterstitialListLoadsNoneAndSaysSoOnce) {
  hh::test::Harness h2;
  // No ids are set on this manager, and the package name is filled in before the first frame so
  // that only the missing list is at issue.
  auto* m = h2->create_object("AdManager")->add_component<game::MobAdsNetwork>();
  m->PackageName = "com.hammerhouse.kids";
  h2.frame();
  m->InitializeAds();
  h2.seconds(1.5f);
  for (int i = 0; i < 5; ++i) m->LoadInterstitial();
  m->LoadInterstitial(2);
  m->ShowInterstitial();
  h2.seconds(1.0f);
  EXPECT_TRUE(m->initialized);
  EXPECT_TRUE(units(AdKind::Interstitial).empty());
  // Seven loads run into the empty list, one from the initialisation, five from the loop and one
  // with an index, yet the line is logged once.
  EXPECT_EQ(h2.logged_count("ads: InterstitialIds is empty, so no interstitial is loaded"), 1u);
  EXPECT_EQ(units(AdKind::Rewarded).size(), 1u);  // the rest works as usual
  EXPECT_TRUE(h2.logged("RewardedAdLoaded event received"));
}

TEST_F(MobAds, TurnedOffKindsAreNotLoaded) {
  hh::test::Harness h2;
  auto* m = h2->create_object("AdManager")->add_component<game::MobAdsNetwork>();
  // The switches are set before the first frame and before initialisation, which loads only the
  // kinds that are in use. The single request is the interstitial.
  m->InterstitialIds = {"x"};
  m->bannerUsed = false;
  m->rewardedAdUsed = false;
  h2.frame();
  m->InitializeAds();
  h2.seconds(1.5f);
  EXPECT_EQ(Simulation::requests().size(), 1u);
  int fail = 0;
  // With rewarded ads turned off there is never a video to show, so the caller gets its fail
  // action at once and is not left waiting.
  m->ShowRewardedAd([] {}, [&] { ++fail; });
  EXPECT_EQ(fail, 1);
}

}  // namespace
