// Every ad request of a whole run says that the game is directed at children, and the consent
// answer decides "npa" beside it: accepted on the first run, then reset to "no" by the next visit of
// the home screen.
#include "game/demo/DemoDriver.h"
#include "game/game.h"
#include "sdk/ads/simulation.h"
#include "tests/support/harness.h"

namespace {

using hh::test::Harness;
namespace ads = hh::sdk::ads;

TEST(ChildDirectedAds, EveryRequestOfAWholeRunCarriesTheMarks) {
  Harness h;
  ASSERT_TRUE(h.boot());  // a first run: the consent question shows
  h.seconds(1.5f);        // the first ads are asked for before the answer
  size_t before_answer = ads::Simulation::requests().size();
  h.click(h.find("Consent/ConsentPanel/Dialog/Accept"));
  ASSERT_EQ(h->store().get_int("ConsentSet"), 1);

  // The scripted child plays every activity from the home screen to its end.
  game::autoplay::Demo demo;
  testing::internal::CaptureStdout();
  bool finished = false;
  for (int i = 0; i < 60 * 400 && !finished; ++i) {
    finished = !demo.step(h.engine());
    if (!finished) h.frame();
  }
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(finished);
  EXPECT_EQ(h->scene_name(), game::autoplay::Activities().back().scene);
  ASSERT_EQ(demo.result(), 0);
  size_t while_consented = ads::Simulation::requests().size();

  // Back home (through the selection screen from a house scene), which resets the answer to "no",
  // and into the frame once more.
  for (int step = 0; step < 2 && h->scene_name() != "Main"; ++step) {
    h.back();
    h.seconds(3.3f);
  }
  ASSERT_EQ(h->scene_name(), "Main");
  h.seconds(1.5f);
  h.click(h.button_for("LoadSelectionScene"));
  h.seconds(4.5f);
  h.click(h.button_for("LoadSelectedLevel", "BuildHouse"));
  h.seconds(4.0f);
  ASSERT_EQ(h->scene_name(), "BuildHouse");

  auto reqs = ads::Simulation::requests();
  ASSERT_EQ(before_answer, 3u) << "the first banner, interstitial and rewarded ad";
  ASSERT_GT(while_consented, before_answer) << "the frame's interstitial at least";
  ASSERT_GT(reqs.size(), while_consented);
  for (size_t i = 0; i < reqs.size(); ++i) {
    SCOPED_TRACE(i);
    const ads::RequestRecord& r = reqs[i];
    EXPECT_EQ(r.child_directed, ads::ChildDirectedTreatment::ChildDirected);
    EXPECT_EQ(r.max_ad_content_rating, ads::MaxAdContentRating::G);
    EXPECT_FALSE(r.personalised) << "nothing chosen by interests for a child";
    EXPECT_EQ(r.keywords, std::vector<std::string>{"game"});
    if (i >= before_answer && i < while_consented) EXPECT_TRUE(r.extras.empty()) << "consented: no \"npa\"";
    else EXPECT_EQ(r.extras, (std::map<std::string, std::string>{{"npa", "1"}}));
  }
}

}  // namespace
