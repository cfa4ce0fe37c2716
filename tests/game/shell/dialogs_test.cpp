/*
 * Boots the home screen in a harness and drives its exit dialog and its consent dialog with the
 * back key, clicks and direct calls. The exit tests judge the result by which objects are active,
 * the log, the audio history and the app's quit request. The consent tests judge it by the stored
 * ConsentSet value and by the calls and requests the ad simulation has recorded. Persistent points
 * two harnesses at one data folder, so that the second boots as a later run.
 */
#include "engine/app/services.h"
#include "engine/loop/engine.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/ConsentAndPolicy.h"
#include "game/shell/ExitPopUp.h"
#include "game/shell/HomeManager.h"
#include "sdk/ads/simulation.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using hh::test::Harness;
namespace ads = hh::sdk::ads;

// The history keeps growing during a run, so callers compare totals. Subtracting this from
// h.sounds("click") leaves the clicks played from other sources.
size_t DialogClicks(Harness& h) {
  size_t n = 0;
  for (auto& p : h->audio().history()) n += (p.clip == "click" && p.source == "ExitDialog") ? 1 : 0;
  return n;
}

TEST(ExitDialog, TheBackKeyOpensItNoClosesItYesQuits) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(2);
  hh::Object* dialog = h.find("ExitDialog/Dialog");
  hh::Object* backdrop = h.find("ExitDialog/Backdrop");
  hh::Object* play = h.find("Canvas/Play");
  EXPECT_FALSE(dialog->active_self());
  EXPECT_FALSE(backdrop->active_self());

  h.back(10);  // held: opens once, and the back key then does nothing while it is open
  EXPECT_EQ(h.logged_count("Exit Button Pressed"), 1u);
  EXPECT_TRUE(dialog->active_self());
  EXPECT_TRUE(backdrop->active_self());
  EXPECT_FALSE(play->active_self());
  EXPECT_EQ(h->scene_name(), "Main");
  EXPECT_FALSE(h->app().quit_requested());

  // Taken after the opening and before No, so a click that came with the boot or the opening is
  // already in this baseline.
  size_t sound_manager_clicks = h.sounds("click") - DialogClicks(h);
  h.seconds(0.5f);
  h.click(h.find("ExitDialog/Dialog/No"));
  EXPECT_FALSE(dialog->active_self());
  EXPECT_FALSE(backdrop->active_self());
  EXPECT_TRUE(play->active_self());
  EXPECT_EQ(DialogClicks(h), 1u) << "the dialog clicks on its own source";
  EXPECT_EQ(h.sounds("click") - DialogClicks(h), sound_manager_clicks);

  h.back();
  EXPECT_EQ(h.logged_count("Exit Button Pressed"), 2u);
  h.seconds(0.5f);
  h.click(h.find("ExitDialog/Dialog/Yes"));
  // One click for No and one for Yes: opening the dialog adds none on this source.
  EXPECT_EQ(DialogClicks(h), 2u);
  EXPECT_TRUE(h->app().quit_requested());
}

TEST(ExitDialog, NoWhileTheBackKeyIsStillHeldOpensItAgain) {
  Harness h;
  shell_test::Boot(h);
  auto* exit = h->find_component<game::ExitPopUp>();
  h->input().set_back(true);
  h.frame();
  ASSERT_TRUE(exit->ExitPopBg->active_self());
  // Called directly, so the check below comes before another frame runs. The next frame finds the
  // key still down and the dialog closed, and opens it a second time.
  exit->NoButton();
  EXPECT_FALSE(exit->ExitPopBg->active_self());
  h.frame();
  EXPECT_TRUE(exit->ExitPopBg->active_self());
  EXPECT_EQ(h.logged_count("Exit Button Pressed"), 2u);
  h->input().set_back(false);
}

TEST(ExitDialog, ThePrivacyPanelKeepsItClosed) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(2);
  h.click(h.find("Canvas/Privacy"));
  ASSERT_TRUE(h.find("Canvas/PrivacyPanel")->active_self());
  h.back(5);
  EXPECT_FALSE(h.find("ExitDialog/Dialog")->active_self());
  // The log is checked too: a dialog that opened and closed again within the five frames would
  // pass the check above.
  EXPECT_FALSE(h.logged("Exit Button Pressed"));
  EXPECT_EQ(h->scene_name(), "Main");
  h.seconds(0.5f);
  h.click(h.find("Canvas/PrivacyPanel/Dialog/OK"));
  // The same key works once the panel is closed, which shows that the open panel was what held the
  // dialog back.
  h.back();
  EXPECT_TRUE(h.find("ExitDialog/Dialog")->active_self());
}

TEST(ExitDialog, WorksWithoutThePlayAndRateButtons) {
  Harness h;
  shell_test::Boot(h);
  auto* exit = h->find_component<game::ExitPopUp>();
  exit->playOfMainPage.reset();
  exit->rateOfMainPage.reset();
  h.back();
  EXPECT_TRUE(exit->ExitPopBg->active_self());
  // Play stays visible because the dialog hides it through playOfMainPage, which is now empty.
  EXPECT_TRUE(h.find("Canvas/Play")->active_self());
  exit->NoButton();
  EXPECT_FALSE(exit->ExitPopBg->active_self());
  EXPECT_FALSE(exit->blackTexture->active_self());
}

// On a first run the consent dialog shows on the home screen, in front of everything else.
TEST(ConsentDialog, AsksOnTheFirstRunAndStoresTheAnswer) {
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accept" : "decline");
    Harness h;
    shell_test::Boot(h, /*first_run=*/true);
    hh::Object* panel = h.find("Consent/ConsentPanel");
    ASSERT_TRUE(panel->active_self());
    EXPECT_EQ(h->store().get_int("ConsentSet", -1), 0) << "the home screen's start stored 0 after the dialog looked";
    h.seconds(1.5f);
    h.click(h.find("Canvas/MiniGames"));
    EXPECT_FALSE(game::HomeManager::isPanelShown) << "the dialog takes the presses meant for the screen behind it";

    // Read just before the answer, because the ads may or may not have been started by now. If
    // they are up, the number of calls is left unchecked; if not, the answer must add exactly one.
    int calls = ads::Simulation::initialize_calls();
    bool ready = game::MobAdsNetwork::instance->initialized;
    size_t clicks = h.sounds("click");
    h.click(h.find(accept ? "Consent/ConsentPanel/Dialog/Accept" : "Consent/ConsentPanel/Dialog/Decline"));
    EXPECT_FALSE(panel->active_self());
    EXPECT_EQ(h->store().get_int("ConsentSet", -1), accept ? 1 : 0);
    EXPECT_EQ(h.sounds("click"), clicks) << "the consent buttons play no click";
    if (!ready) {
      EXPECT_EQ(ads::Simulation::initialize_calls(), calls + 1);
    }

    // The ads asked for from now on follow the answer.
    game::MobAdsNetwork::instance->loadBanner();
    h.seconds(1);
    auto requests = ads::Simulation::requests();
    ASSERT_FALSE(requests.empty());
    // The newest request is the one that counts, as earlier ones may date from before the answer.
    // Declining puts an "npa" entry in its extras; accepting leaves the entry out.
    EXPECT_EQ(requests.back().extras.count("npa"), accept ? 0u : 1u);
  }
}

hh::test::HarnessOptions Persistent(const hh::test::TempDir& dir) {
  hh::test::HarnessOptions o;
  o.data_dir = dir.path();
  return o;
}

TEST(ConsentDialog, ALaterRunDoesNotAskAndStartsTheAds) {
  hh::test::TempDir dir;
  {
    // This harness is gone before the next one opens the same folder. The question is never
    // answered here, but the home screen's start has stored 0, and a stored 0 is enough for the
    // later run not to ask.
    Harness h(Persistent(dir));
    shell_test::Boot(h, /*first_run=*/true);
    ASSERT_TRUE(h.find("Consent/ConsentPanel")->active_self());
  }
  Harness h(Persistent(dir));
  ASSERT_TRUE(h.boot());
  EXPECT_FALSE(h.find("Consent/ConsentPanel")->active_self());
  // At least one, not exactly one: the home screen and the dialog can both start the ads.
  EXPECT_GE(ads::Simulation::initialize_calls(), 1);
  h.seconds(2);
  EXPECT_TRUE(game::MobAdsNetwork::instance->initialized);
}

TEST(ConsentDialog, ItsPrivacyPanelOpensAndClosesOverIt) {
  Harness h;
  shell_test::Boot(h, /*first_run=*/true);
  h.seconds(1);
  hh::Object* privacy = h.find("Consent/PrivacyPanel");
  EXPECT_FALSE(privacy->active_self());
  h.click(h.find("Consent/ConsentPanel/Dialog/Privacy"));
  EXPECT_TRUE(privacy->active_self());
  h.seconds(0.5f);
  h.click(h.find("Consent/PrivacyPanel/Dialog/OK"));
  EXPECT_FALSE(privacy->active_self());
  EXPECT_TRUE(h.find("Consent/ConsentPanel")->active_self()) << "the question is still open";
  // Both -1 (nothing stored) and 0 pass: opening and closing the policy must not count as
  // accepting.
  EXPECT_FALSE(h->store().get_int("ConsentSet", -1) == 1);
}

}  // namespace
