// The ad test scene driven through its buttons, as a developer would.
#include "sdk/rating/rating.h"
#include "tests/game/ads/ads_support.h"
#include "tests/game/shell/gate_fixture.h"

namespace {

using adtest::AdsFixture;
using hh::sdk::ads::AdKind;
using hh::sdk::ads::Simulation;
namespace rating = hh::sdk::rating;

class Panel : public AdsFixture {
 protected:
  void press(const std::string& button) {
    hh::Object* b = h.find(button);
    ASSERT_NE(b, nullptr) << button;
    h.click(b);
  }
  std::string success_text() { return h.find("Canvas/Rewards/SuccessValue")->get_component<hh::Text>()->text; }
  std::string fail_text() { return h.find("Canvas/Rewards/FailValue")->get_component<hh::Text>()->text; }
  game::AdsCallingScript* panel() { return h.find("Canvas")->get_component<game::AdsCallingScript>(); }
  void watch_rewarded(bool to_the_end) {
    press("Canvas/AdsColumn/ShowRewarded");
    h.seconds(to_the_end ? 5.5f : 2.0f);
    close_card();
    h.seconds(1.0f);  // the next video loads
  }
};

TEST_F(Panel, RewardedCountsOnScreen) {
  open_panel();
  // Before the ads are initialised a rewarded video fails at once.
  press("Canvas/AdsColumn/ShowRewarded");
  EXPECT_EQ(fail_text(), "1");
  press("Canvas/AdsColumn/Initialize");
  EXPECT_EQ(success_text(), "0");
  EXPECT_EQ(fail_text(), "0");
  h.seconds(1.5f);

  watch_rewarded(true);
  EXPECT_EQ(success_text(), "1");
  watch_rewarded(false);  // closed early: neither count moves
  EXPECT_EQ(success_text(), "1");
  EXPECT_EQ(panel()->fails, 1);

  // Initialising again shows "0" in both texts, but the counts go on.
  press("Canvas/AdsColumn/Initialize");
  EXPECT_EQ(success_text(), "0");
  EXPECT_EQ(fail_text(), "0");
  watch_rewarded(true);
  EXPECT_EQ(success_text(), "2");
  EXPECT_EQ(panel()->success, 2);
}

TEST_F(Panel, BannerAndInterstitialButtons) {
  open_panel();
  press("Canvas/AdsColumn/Initialize");
  h.seconds(1.5f);
  EXPECT_TRUE(overlay("Banner")->active_self());
  press("Canvas/AdsColumn/HideBanner");
  h.frame();
  EXPECT_FALSE(overlay("Banner")->active_self());
  press("Canvas/AdsColumn/ShowBanner");
  h.frame();
  EXPECT_TRUE(overlay("Banner")->active_self());
  press("Canvas/AdsColumn/ShowInterstitial");
  h.frames(2);
  EXPECT_TRUE(card_showing());
  // The card takes the presses meant for the panel under it.
  press("Canvas/AdsColumn/ShowRewarded");
  EXPECT_EQ(panel()->fails, 0);
  close_card();
  h.frames(2);
  EXPECT_TRUE(h.logged("HandleInterstitialClosed event received"));
}

TEST_F(Panel, StoreLinkAndRatePromptButtons) {
  open_panel();
  press("Canvas/RateColumn/RateUs");
  EXPECT_TRUE(h->app().opened_urls().empty()) << "the store page waits for a grown-up at the gate";
  ASSERT_TRUE(gate_test::AnswerGate(h));
  EXPECT_EQ(h->app().opened_urls(), std::vector<std::string>{"market://details?id=com.hammerhouse.kids"});

  press("Canvas/RateColumn/CountEvent");
  press("Canvas/RateColumn/CountEvent");
  EXPECT_EQ(rating::RatePrompt::custom_events(), 2);
  press("Canvas/RateColumn/ForcePrompt");
  EXPECT_TRUE(rating::RatePrompt::is_showing());
  press("RatePrompt/Dim/Panel/Later");
  EXPECT_FALSE(rating::RatePrompt::is_showing());
  // Forced without a closed callback.
  EXPECT_FALSE(h.logged("Popup Closed -> Resume Game"));
}

TEST_F(Panel, SceneStartShowsThePromptWhenDueAndReportsItsClose) {
  // Three events counted two days ago: the conditions are met when the scene starts.
  rating::PromptConfig cfg;
  cfg.today = [] { return 20000; };
  rating::RatePrompt::configure(cfg);
  h->store().set_int(rating::RatePrompt::kFirstDayKey, 19998);
  h->store().set_int(rating::RatePrompt::kEventsKey, 3);
  open_panel();
  ASSERT_TRUE(rating::RatePrompt::is_showing());
  press("RatePrompt/Dim/Panel/NoThanks");
  EXPECT_EQ(h.logged_count("Popup Closed -> Resume Game"), 1u);
  ASSERT_TRUE(h.load("AdTest"));
  EXPECT_FALSE(rating::RatePrompt::is_showing());
}

}  // namespace
