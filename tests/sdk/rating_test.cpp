// The rate-this-app prompt: its display conditions, what it stores, and its three answers.
#include <functional>

#include "sdk/rating/rating.h"
#include "tests/support/harness.h"

namespace {

using hh::sdk::rating::PromptConfig;
using hh::sdk::rating::PromptState;
using hh::sdk::rating::RatePrompt;

// The day number the prompt reads as today. Tests share it, so each one that installs the test
// clock sets it to 20000 before the prompt is first used.
int32_t g_today = 20000;

void add_camera(hh::test::Harness& h) {
  hh::Object* cam = h->create_object("Main Camera");
  cam->set_tag("MainCamera");
  cam->add_component<hh::Camera>();
  cam->transform().set_position({0, 0, -10});
}

// The lambda reads g_today at every call, so a test moves the calendar by assigning to it, without
// configuring again.
void use_test_clock() {
  PromptConfig c;
  c.today = [] { return g_today; };
  RatePrompt::configure(c);
}

// Presses through the pointer, as a player would. A failed ASSERT here leaves only this helper,
// and the calling test runs on.
void press(hh::test::Harness& h, const char* button) {
  hh::Object* b = h.find(std::string("RatePrompt/Dim/Panel/") + button);
  ASSERT_NE(b, nullptr) << button;
  h.click(b);
}

TEST(RatePrompt, ShowsOnlyAfterThreeEventsAndTwoDays) {
  struct Case {
    int events;
    int days;
    bool shown;
  };
  // Both limits are inclusive and both are needed: {2, 5} lacks an event, {3, 1} lacks a day, {3,
  // 2} just meets the two.
  for (Case c : {Case{0, 5, false}, Case{2, 5, false}, Case{3, 0, false}, Case{3, 1, false}, Case{3, 2, true},
                 Case{7, 9, true}}) {
    SCOPED_TRACE(testing::Message() << c.events << " events, " << c.days << " days");
    hh::test::Harness h;
    use_test_clock();
    g_today = 20000;
    // Reads like a plain getter, but its first use stores the first day. Without it the case with
    // 0 events would start its count only after the date had moved.
    RatePrompt::custom_events();  // first use: the day count starts today
    for (int i = 0; i < c.events; ++i) RatePrompt::increase_custom_events();
    g_today = 20000 + c.days;
    int closed = 0;
    EXPECT_EQ(RatePrompt::show_if_conditions_met([&] { ++closed; }), c.shown);
    EXPECT_EQ(RatePrompt::is_showing(), c.shown);
    h.frame();
    EXPECT_EQ(h.find("RatePrompt") != nullptr, c.shown);
    // The callback reports the closing of a prompt, so neither a refused request nor an open
    // prompt calls it.
    EXPECT_EQ(closed, 0);
  }
}

TEST(RatePrompt, CountsAndTheFirstDayAreStoredAcrossRuns) {
  hh::test::TempDir dir;
  hh::test::HarnessOptions opt;
  opt.data_dir = dir.path();
  g_today = 20000;
  {
    // The block ends the first run before the second opens the same data directory.
    hh::test::Harness h(opt);
    use_test_clock();
    RatePrompt::increase_custom_events();
    RatePrompt::increase_custom_events();
    EXPECT_EQ(h->store().get_int(RatePrompt::kEventsKey), 2);
    EXPECT_EQ(h->store().get_int(RatePrompt::kFirstDayKey), 20000);
  }
  g_today = 20003;
  hh::test::Harness h(opt);
  use_test_clock();
  // Three days have passed but only two events are stored, so the count alone holds the prompt
  // back.
  EXPECT_FALSE(RatePrompt::conditions_met());
  RatePrompt::increase_custom_events();
  EXPECT_EQ(RatePrompt::custom_events(), 3);
  EXPECT_EQ(h->store().get_int(RatePrompt::kFirstDayKey), 20000);  // not moved by a later run
  EXPECT_TRUE(RatePrompt::show_if_conditions_met());
}

class Answers : public ::testing::Test {
 protected:
  // Brings the prompt up exactly at its limits, three events and two days, so each test begins
  // with it open and closed at 0.
  void SetUp() override {
    add_camera(h);
    use_test_clock();
    g_today = 20000;
    RatePrompt::custom_events();
    for (int i = 0; i < 3; ++i) RatePrompt::increase_custom_events();
    g_today = 20002;
    ASSERT_TRUE(RatePrompt::show_if_conditions_met([this] { ++closed; }));
    h.frame();
  }
  hh::test::Harness h;
  int closed = 0;
};

TEST_F(Answers, RateOpensTheStorePageAndNeverAsksAgain) {
  press(h, "Rate");
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(RatePrompt::is_showing());
  ASSERT_EQ(h->app().opened_urls().size(), 1u);
  EXPECT_EQ(h->app().opened_urls()[0], "market://details?id=com.hammerhouse.kids");
  EXPECT_EQ(RatePrompt::state(), PromptState::Rated);
  // is_showing() turns false at once, while the object is looked for only after a frame.
  h.frame();
  EXPECT_EQ(h.find("RatePrompt"), nullptr);
  for (int i = 0; i < 10; ++i) RatePrompt::increase_custom_events();
  // With ten more events and 32 days since the first, only the stored answer can still hold the
  // prompt back.
  g_today += 30;
  EXPECT_FALSE(RatePrompt::show_if_conditions_met());
  // Asked for outright, it still shows.
  RatePrompt::force_show();
  EXPECT_TRUE(RatePrompt::is_showing());
}

TEST_F(Answers, NoThanksNeverAsksAgain) {
  press(h, "NoThanks");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(RatePrompt::state(), PromptState::Declined);
  EXPECT_TRUE(h->app().opened_urls().empty());
  // Puts both counts well past their limits again, so the refusal below comes from the Declined
  // state.
  for (int i = 0; i < 10; ++i) RatePrompt::increase_custom_events();
  g_today += 30;
  EXPECT_FALSE(RatePrompt::show_if_conditions_met());
}

TEST_F(Answers, LaterAsksAgainOnceTheConditionsAreMetAfresh) {
  press(h, "Later");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(RatePrompt::state(), PromptState::Undecided);
  EXPECT_EQ(RatePrompt::custom_events(), 0);
  for (int i = 0; i < 3; ++i) RatePrompt::increase_custom_events();
  // Day 20003 is three days after the first use but one after "Later", so the refusal shows that
  // putting it off restarts the days as well as the events. Day 20004 makes two, and the prompt
  // returns.
  g_today += 1;
  EXPECT_FALSE(RatePrompt::show_if_conditions_met());
  g_today += 1;
  EXPECT_TRUE(RatePrompt::show_if_conditions_met());
}

TEST_F(Answers, OnePromptAtATimeThatKeepsThePressesAndSurvivesASceneLoad) {
  // The callbacks add 1, 10 and 100, so the final 1 proves that only the opening request's
  // callback ran; had both later ones been kept, the sum would be 111.
  EXPECT_FALSE(RatePrompt::show_if_conditions_met([this] { closed += 10; }));
  RatePrompt::force_show([this] { closed += 100; });
  int prompts = 0;
  h->for_each_object([&](hh::Object* o) {
    if (o->name() == "RatePrompt") ++prompts;
  });
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(h.find("RatePrompt")->kept_across_loads());
  // The dim layer covers the whole view and takes presses.
  EXPECT_EQ(h->events().hit_test(h.to_screen({-8.5f, -4.8f, 0})), h.find("RatePrompt/Dim"));
  press(h, "Later");
  EXPECT_EQ(closed, 1);
}

// Wherever the prompt opens, it holds the back key: a press puts it off as "Later" does, and the
// screen beneath sees nothing of that press, however long it is held; the next press is the
// screen's own again.
TEST(RatePrompt, TheBackKeyPutsItOffAndTheScreenBeneathSeesNothingOfThatPress) {
  struct Case {
    const char* scene;
    std::function<bool(hh::test::Harness&)> reacted;  // the screen's own back action ran
  };
  const Case cases[] = {
      {"Main", [](hh::test::Harness& h) { return h.find("ExitDialog/Dialog")->active_self(); }},
      {"SelectionScene", [](hh::test::Harness& h) { return h->scene_name() == "Main"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    hh::test::Harness h;
    h->store().set_int("ConsentSet", 1);
    ASSERT_TRUE(h.boot());
    // boot() may already have landed on the wanted scene; only another one needs loading.
    if (h->scene_name() != c.scene) {
      ASSERT_TRUE(h.load(c.scene));
    }
    h.seconds(1.0f);
    // A count of 2 makes the reset to 0 visible.
    h->store().set_int(RatePrompt::kEventsKey, 2);
    int closed = 0;
    RatePrompt::force_show([&] { ++closed; });
    h.frame();
    ASSERT_TRUE(RatePrompt::is_showing());

    // Held for ten frames, so the key is still down after the prompt has gone; the rest of the
    // hold must not reach the screen either.
    h.back(10);
    // A scene change takes 3 s to fill its bar, so after 3.5 s one started by mistake would show
    // in the checks below.
    h.seconds(3.5f);
    EXPECT_FALSE(RatePrompt::is_showing());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(RatePrompt::state(), PromptState::Undecided) << "put off, not answered";
    EXPECT_EQ(RatePrompt::custom_events(), 0) << "put off: the count starts afresh";
    EXPECT_EQ(h->scene_name(), c.scene);
    EXPECT_FALSE(c.reacted(h)) << "the press that closed the prompt went no further";

    h.back();
    h.seconds(3.5f);
    EXPECT_TRUE(c.reacted(h)) << "the next press is the screen's own";
  }
}

}  // namespace
