// The ads SDK stand-in on its own: threads, clocks, the simulated network and the test ads.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sdk/ads/ads.h"
#include "sdk/ads/simulation.h"
#include "tests/support/harness.h"

namespace {

namespace ads = hh::sdk::ads;
using ads::AdKind;
using ads::Simulation;

void add_camera(hh::test::Harness& h) {
  hh::Object* cam = h->create_object("Main Camera");
  cam->set_tag("MainCamera");
  cam->add_component<hh::Camera>();
  cam->transform().set_position({0, 0, -10});
}

// Events as they arrive: on which thread, and what they said.
struct Recorder {
  std::mutex mu;
  std::vector<std::string> seen;
  std::vector<std::thread::id> threads;
  // Text and thread id go in under one lock, so entry i of both lists belongs to the same event.
  // Handlers call this directly, which makes the current thread the one that raised the event.
  void add(std::string s) {
    std::lock_guard<std::mutex> lock(mu);
    seen.push_back(std::move(s));
    threads.push_back(std::this_thread::get_id());
  }
  // Hands out a copy made under the lock, so a caller can compare it while the worker goes on
  // adding.
  std::vector<std::string> events() {
    std::lock_guard<std::mutex> lock(mu);
    return seen;
  }
};

TEST(AdsSdk, InitialisationCompletesOnTheMainThreadAdEventsOnTheWorker) {
  hh::test::Harness h;
  // On the game clock h.seconds() is what moves the SDK's time; on the wall clock the frame counts
  // below would prove nothing about when events come.
  ASSERT_TRUE(Simulation::uses_game_clock());  // headless
  std::thread::id init_thread;
  int completions = 0;
  ads::MobileAds::initialize([&](const ads::InitializationStatus& s) {
    ++completions;
    init_thread = std::this_thread::get_id();
    EXPECT_TRUE(s.network_ready);
  });
  // The two waits bracket the completion: not yet after 0.4 s, but done, and once only, by 0.6 s.
  h.seconds(0.4f);
  EXPECT_EQ(completions, 0);
  h.seconds(0.2f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(init_thread, std::this_thread::get_id());

  // Declared before the ad, so it is destroyed after it: the handler keeps a reference to it and
  // runs on another thread.
  Recorder rec;
  ads::InterstitialAd ad("unit/x");
  ad.on_ad_loaded.add([&] { rec.add("loaded"); });
  ad.load_ad(ads::AdRequest::Builder().add_keyword("game").build());
  EXPECT_FALSE(ad.is_loaded());
  h.seconds(0.6f);
  // An ASSERT, because the next line reads threads[0], which exists only if an event has arrived.
  ASSERT_EQ(rec.events(), std::vector<std::string>{"loaded"});
  EXPECT_NE(rec.threads[0], std::this_thread::get_id());
  EXPECT_TRUE(ad.is_loaded());
}

TEST(AdsSdk, OnTheGameClockAnEventFallsInTheFrameItIsDue) {
  hh::test::Harness h;
  Simulation::set_latency(0.5f);
  ads::RewardedAd ad("unit/r");
  // Atomic because the worker increments it while the loop below reads it.
  std::atomic<int> loaded{0};
  ad.on_ad_loaded.add([&] { ++loaded; });
  h.frame(0.1f);  // the SDK's overlay starts ticking
  double asked = h->time();
  ad.load_ad({});
  // With 0.1 s frames the loop checks at 0, 0.1, 0.2, 0.3 and 0.4 s after the request, and its
  // fifth frame reaches 0.5 s. The 1e-6 absorbs rounding in the summed times; a sum just under 0.5
  // would otherwise start another round and find the event already raised.
  while (h->time() < asked + 0.5 - 1e-6) {
    EXPECT_EQ(loaded.load(), 0) << "at " << h->time();
    h.frame(0.1f);
  }
  // Read with no further wait, so the worker must have finished raising the event by the time
  // frame() returns.
  EXPECT_EQ(loaded.load(), 1);
}

TEST(AdsSdk, TheNetworkFailsWithAMessage) {
  struct Case {
    ads::NetworkMode mode;
    std::string unit;
    std::string message;  // empty: loads
  };
  for (const Case& c :
       {Case{ads::NetworkMode::Online, "u", ""}, Case{ads::NetworkMode::Offline, "u", "Network error"},
        Case{ads::NetworkMode::NoFill, "u", "No fill"}, Case{ads::NetworkMode::Online, "", "Invalid ad unit id"}}) {
    SCOPED_TRACE(c.message);
    hh::test::Harness h;
    Simulation::set_mode(c.mode);
    Recorder rec;
    ads::RewardedAd ad(c.unit);
    ad.on_ad_loaded.add([&] { rec.add("loaded"); });
    ad.on_ad_failed_to_load.add([&](std::string m) { rec.add("failed: " + m); });
    ad.load_ad({});
    h.seconds(1.0f);
    // The whole list is compared, so a load that reports twice, or reports both success and
    // failure, fails too. NoFill, for one, must give exactly "failed: No fill".
    EXPECT_EQ(rec.events(), std::vector<std::string>{c.message.empty() ? "loaded" : "failed: " + c.message});
    EXPECT_EQ(ad.is_loaded(), c.message.empty());
  }
}

TEST(AdsSdk, RequestsAreRecordedWithKeywordsAndExtras) {
  hh::test::Harness h;
  ads::BannerView banner("b", ads::AdSize::SmartBanner, ads::AdPosition::Top);
  banner.load_ad(ads::AdRequest::Builder().add_keyword("game").add_extra("npa", "1").build());
  // No frame has run since load_ad(), so the request must be on record as soon as the call
  // returns.
  auto reqs = Simulation::requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].kind, AdKind::Banner);
  EXPECT_EQ(reqs[0].unit_id, "b");
  EXPECT_EQ(reqs[0].keywords, std::vector<std::string>{"game"});
  EXPECT_EQ(reqs[0].extras.at("npa"), "1");
}

// Personalised ads only for a request that allows them: neither "npa" nor the child-directed mark.
TEST(AdsSdk, ChildDirectedMarksAreRecordedAndServeNothingPersonalised) {
  struct Case {
    bool npa;
    int child_directed;  // -1 unmarked, 0 marked not child-directed, 1 child-directed
    bool personalised;
  };
  for (Case c : {Case{false, -1, true}, Case{true, -1, false}, Case{false, 0, true}, Case{false, 1, false},
                 Case{true, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.npa) + " " + std::to_string(c.child_directed));
    hh::test::Harness h;
    add_camera(h);
    ads::AdRequest::Builder b;
    b.add_keyword("game");
    if (c.npa) b.add_extra("npa", "1");
    // Left uncalled for -1, since calling it with false is a mark of its own: 0 must be recorded
    // as NotChildDirected, -1 as Unspecified.
    if (c.child_directed >= 0) b.tag_for_child_directed_treatment(c.child_directed == 1);
    b.set_max_ad_content_rating(ads::MaxAdContentRating::G);
    ads::InterstitialAd ad("i");
    ad.load_ad(b.build());
    auto reqs = Simulation::requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].child_directed, c.child_directed < 0    ? ads::ChildDirectedTreatment::Unspecified
                                      : c.child_directed == 1 ? ads::ChildDirectedTreatment::ChildDirected
                                                              : ads::ChildDirectedTreatment::NotChildDirected);
    EXPECT_EQ(reqs[0].max_ad_content_rating, ads::MaxAdContentRating::G);
    EXPECT_EQ(reqs[0].personalised, c.personalised);
    EXPECT_EQ(reqs[0].extras.count("npa"), c.npa ? 1u : 0u) << "the marks leave the extras alone";

    // The card says how the ad it shows was chosen.
    h.seconds(1.0f);
    ASSERT_TRUE(ad.is_loaded());
    ad.show();
    h.frame();
    hh::Object* kind = h.find("TestAds/FullScreenAd/Panel/Kind");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->get_component<hh::Text>()->text,
              c.personalised ? "Interstitial, personalised" : "Interstitial, not personalised");
  }
}

TEST(AdsSdk, ADestroyedOrUnsubscribedAdRaisesNothing) {
  hh::test::Harness h;
  Recorder rec;
  auto ad = std::make_unique<ads::InterstitialAd>("i");
  ad->on_ad_loaded.add([&] { rec.add("first"); });
  uint64_t token = ad->on_ad_loaded.add([&] { rec.add("removed"); });
  ad->on_ad_loaded.remove(token);
  ad->load_ad({});
  ads::InterstitialAd other("j");
  other.on_ad_loaded.add([&] { rec.add("other"); });
  other.load_ad({});
  // Destroyed with its load still under way; the object itself lives on to the end of the test,
  // yet its handler must stay silent.
  other.destroy();
  h.seconds(1.0f);
  EXPECT_EQ(rec.events(), std::vector<std::string>{"first"});
  // A second load supersedes the first: one event.
  ad->load_ad({});
  h.frame();
  ad->load_ad({});
  h.seconds(1.0f);
  // One event from the first load and one from the pair after it; a third would mean the
  // superseded load still reported.
  EXPECT_EQ(rec.events().size(), 2u);
}

TEST(AdsSdk, TheBannerIsAStripAcrossTheTopThatHides) {
  hh::test::Harness h;
  ads::BannerView banner("b", ads::AdSize::SmartBanner, ads::AdPosition::Top);
  banner.load_ad({});
  h.seconds(0.7f);
  EXPECT_TRUE(banner.is_visible());
  hh::Object* strip = h.find("TestAds/Banner");
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->active_in_hierarchy());
  auto* rt = strip->get_component<hh::RectTransform>();
  hh::Vec2 mn, sz;
  rt->local_rect(mn, sz);
  EXPECT_NEAR(sz.x, 17.7777778f, 1e-3f);
  EXPECT_NEAR(sz.y, 1.0f, 1e-4f);
  // local_rect gives the lower corner and the size, so mn.y + sz.y is the strip's top edge, here
  // taken into world space.
  hh::Vec3 top = strip->transform().transform_point({0, mn.y + sz.y, 0});
  EXPECT_NEAR(top.y, 5.0f, 1e-4f);
  EXPECT_EQ(h.find("TestAds/Banner/Badge/Label")->get_component<hh::Text>()->text, "Test ad");
  auto* canvas = h.find("TestAds")->get_component<hh::Canvas>();
  EXPECT_GT(canvas->sort_order, 1000);
  EXPECT_TRUE(h.find("TestAds")->kept_across_loads());
  banner.hide();
  // Hiding and showing are checked on the strip after a frame has run, not straight after the
  // call.
  h.frame();
  EXPECT_FALSE(strip->active_self());
  EXPECT_FALSE(banner.is_visible());
  banner.show();
  h.frame();
  EXPECT_TRUE(strip->active_self());
  // The strip is still read after this, so destroying the banner may switch the object off but
  // must not delete it.
  banner.destroy();
  h.frame();
  EXPECT_FALSE(strip->active_self());
}

TEST(AdsSdk, RewardedVideoCountsDownGrantsAndCloses) {
  hh::test::Harness h;
  add_camera(h);
  Recorder rec;
  ads::RewardedAd ad("r");
  ad.on_ad_opening.add([&] { rec.add("opening"); });
  ad.on_user_earned_reward.add([&](ads::Reward r) { rec.add("reward " + r.type); });
  ad.on_ad_closed.add([&] { rec.add("closed"); });
  ad.on_ad_failed_to_show.add([&](std::string m) { rec.add("failed to show: " + m); });
  // Showing too early is reported through the failure event, not by the call itself.
  ad.show();  // nothing loaded yet
  h.frames(2);
  EXPECT_EQ(rec.events(), std::vector<std::string>{"failed to show: Ad is not ready"});
  ads::RewardedAd second("r2");
  second.on_ad_failed_to_show.add([&](std::string m) { rec.add("second: " + m); });
  ad.load_ad({});
  second.load_ad({});
  h.seconds(0.7f);
  ad.show();
  h.frames(2);
  // The refusal must not use up this ad's load, which the last line of the test checks.
  second.show();  // one full-screen ad at a time
  h.frames(2);
  hh::Object* card = h.find("TestAds/FullScreenAd");
  ASSERT_TRUE(card->active_self());
  EXPECT_EQ(h.find("TestAds/FullScreenAd/Panel/Title")->get_component<hh::Text>()->text, "Test ad");
  // The time to the reward is a bar that fills, and a star that lights up: no words for a child.
  auto* bar = h.find("TestAds/FullScreenAd/Panel/Countdown/Fill")->get_component<hh::Image>();
  auto* star = h.find("TestAds/FullScreenAd/Panel/Countdown/Star")->get_component<hh::Image>();
  EXPECT_LT(bar->fill_amount, 0.05f);
  EXPECT_LT(star->color.a, 1.0f);
  h.seconds(2.5f);
  // Four frames and 2.5 s after show() the bar is about half full, which puts the reward at about
  // 5 s; the further 2.7 s below carries it past the end.
  EXPECT_NEAR(bar->fill_amount, 0.5f, 0.05f);
  EXPECT_FALSE(ad.is_loaded());  // shown once
  // The first ad's card is still up, yet the answer is "Ad is not ready" and not "Another ad is
  // already showing": readiness is tested before whether the screen is taken.
  ad.show();                     // and not again
  h.seconds(2.7f);
  EXPECT_EQ(bar->fill_amount, 1.0f);
  EXPECT_EQ(star->color.a, 1.0f);
  h.click(h.find("TestAds/FullScreenAd/Panel/Close"));
  h.frames(2);
  EXPECT_FALSE(card->active_self());
  // The order matters as well: the reward must come before the closing event. "reward reward" is
  // the recorder's prefix followed by the reward's type.
  EXPECT_EQ(rec.events(), (std::vector<std::string>{"failed to show: Ad is not ready", "opening",
                                                    "second: Another ad is already showing",
                                                    "failed to show: Ad is not ready", "reward reward", "closed"}));
  EXPECT_TRUE(second.is_loaded());  // still there for later
}

TEST(AdsSdk, ConsentAndPauseOptionAreRecordedAndForgottenByTheNextEngine) {
  {
    hh::test::Harness h;
    ads::mediation::PartnerNetwork::set_gdpr_consent(true);
    ads::MobileAds::set_ios_app_pause_on_background(true);
    EXPECT_TRUE(ads::mediation::PartnerNetwork::gdpr_consent());
    EXPECT_EQ(ads::mediation::PartnerNetwork::consent_calls(), 1);
    EXPECT_TRUE(ads::MobileAds::ios_app_pause_on_background());
  }
  // The first Harness ended with the block above. Consent and the pause option are static, so
  // without a reset between engines one run's answers would leak into the next.
  hh::test::Harness h;
  EXPECT_FALSE(ads::mediation::PartnerNetwork::has_consent_call());
  EXPECT_FALSE(ads::MobileAds::ios_app_pause_on_background());
  EXPECT_TRUE(Simulation::requests().empty());
}

TEST(AdsSdk, CommandLineModesParse) {
  ads::NetworkMode m = ads::NetworkMode::Online;
  EXPECT_TRUE(Simulation::parse_mode("offline", m));
  EXPECT_EQ(m, ads::NetworkMode::Offline);
  EXPECT_TRUE(Simulation::parse_mode("no-fill", m));
  EXPECT_EQ(m, ads::NetworkMode::NoFill);
  EXPECT_TRUE(Simulation::parse_mode("online", m));
  // Names are matched with their case, and an unknown one is reported through the return value.
  EXPECT_FALSE(Simulation::parse_mode("Offline", m));
  EXPECT_FALSE(Simulation::parse_mode("", m));
}

TEST(AdsSdk, WallClockWorkerTimesLoadsByItselfAndStopsWithTheEngine) {
  // Outside the block, so that it outlives the engine and can still be read once that has gone.
  Recorder rec;
  {
    hh::test::Harness h;
    // A copy of the current settings, so configure() changes the clock and the latency and keeps
    // the rest.
    auto cfg = Simulation::config();
    cfg.clock = ads::ClockMode::Wall;
    cfg.latency = 0.01f;
    Simulation::configure(cfg);
    ads::InterstitialAd ad("i");
    ad.on_ad_loaded.add([&] { rec.add("loaded"); });
    ad.load_ad({});
    EXPECT_FALSE(Simulation::uses_game_clock());
    ASSERT_TRUE(Simulation::wait_idle(10.0));  // no frames needed
    EXPECT_EQ(rec.events(), std::vector<std::string>{"loaded"});
    // One more on its way when the engine ends: it is dropped, not raised into a dead engine.
    cfg.latency = 30.0f;
    // Thirty seconds keeps this load pending at the closing brace, where the ad is destroyed first
    // and the Harness after it.
    Simulation::configure(cfg);
    ad.load_ad({});
  }
  EXPECT_EQ(rec.events().size(), 1u);
}

}  // namespace
