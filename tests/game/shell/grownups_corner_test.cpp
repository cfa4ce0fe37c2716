// The grown-ups' corner: behind the gate from a quiet button, the back key, the music and sound
// switches kept across restarts and honoured, and the consent question asked again.
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/storage/store.h"
#include "engine/time/tween.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/GrownUpsCorner.h"
#include "game/shell/SoundManager.h"
#include "sdk/ads/simulation.h"
#include "tests/game/shell/gate_fixture.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using game::GrownUpsCorner;
using game::SoundManager;
using hh::test::Harness;
using hh::test::HarnessOptions;
namespace ads = hh::sdk::ads;

GrownUpsCorner* Corner(Harness& h) { return h->find_component<GrownUpsCorner>(); }

// From the home screen into the corner, answering the gate.
void OpenCorner(Harness& h) {
  h.click(h.find("Canvas/GrownUpsButton"));
  ASSERT_TRUE(gate_test::AnswerGate(h));
  ASSERT_TRUE(Corner(h)->IsOpen());
  h.seconds(0.8f);  // the board and its tiles come in
}

std::string Label(Harness& h, const std::string& name) {
  return h.find("GrownUps/Corner/Board/" + name + "Label")->get_component<hh::Text>()->text;
}

bool MusicPlaying(Harness&) {
  SoundManager* s = SoundManager::instance.get();
  return s && s->loopSource->is_playing();
}

TEST(GrownUpsCorner, AQuietButtonLeadsInOnlyThroughTheGate) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(3.0f);
  hh::Object* button = h.find("Canvas/GrownUpsButton");
  EXPECT_FALSE(h->tweens().any_on(button)) << "it neither pulses nor moves";
  EXPECT_EQ(button->transform().local_scale(), hh::Vec3(1));

  h.click(button);
  EXPECT_TRUE(game::ParentalGate::IsOpen());
  EXPECT_FALSE(Corner(h)->IsOpen());
  ASSERT_TRUE(gate_test::MissGate(h));
  EXPECT_FALSE(Corner(h)->IsOpen()) << "a wrong answer leaves it shut";

  OpenCorner(h);
  EXPECT_EQ(Label(h, "Music"), "Music\non");
  EXPECT_EQ(Label(h, "Sounds"), "Sounds\non");
  h.click(h.find("GrownUps/Corner/Board/Close"));
  EXPECT_FALSE(Corner(h)->IsOpen());
  EXPECT_FALSE(game::ParentalGate::GrownUpInCharge());

  // Left open and alone for a minute, it closes itself; a press now and then keeps it open.
  OpenCorner(h);
  h.seconds(50.0f);
  h.click(h.find("GrownUps/Corner/Board/MusicLabel"));
  h.seconds(50.0f);
  EXPECT_TRUE(Corner(h)->IsOpen());
  h.seconds(11.0f);
  EXPECT_FALSE(Corner(h)->IsOpen());
  EXPECT_FALSE(game::ParentalGate::GrownUpInCharge());
}

TEST(GrownUpsCorner, TheBackKeyClosesWhatIsOnTopAndNeverTheExitDialogWithIt) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(1.0f);
  OpenCorner(h);
  h.click(h.find("GrownUps/Corner/Board/Privacy"));
  ASSERT_TRUE(h.find("Consent/PrivacyPanel")->active_self());
  h.back();
  EXPECT_FALSE(h.find("Consent/PrivacyPanel")->active_self());
  EXPECT_TRUE(Corner(h)->IsOpen());
  h.back();
  EXPECT_FALSE(Corner(h)->IsOpen());
  EXPECT_FALSE(h.find("ExitDialog/Dialog")->active_self());
  EXPECT_FALSE(h.logged("Exit Button Pressed"));
  h.back();  // the home screen's own back key again
  EXPECT_TRUE(h.find("ExitDialog/Dialog")->active_self());
}

// Music and sound effects off: kept in the store, honoured now and at the next start, and on again.
TEST(GrownUpsCorner, TheSwitchesAreKeptAcrossARestartAndHonoured) {
  hh::test::TempDir dir;
  HarnessOptions opt;
  opt.data_dir = dir.path();
  {
    Harness h(opt);
    shell_test::Boot(h);
    h.seconds(1.0f);
    ASSERT_TRUE(MusicPlaying(h));
    OpenCorner(h);
    h.click(h.find("GrownUps/Corner/Board/Music"));
    EXPECT_FALSE(MusicPlaying(h)) << "the music stops at once";
    EXPECT_EQ(Label(h, "Music"), "Music\noff");
    EXPECT_EQ(h.find("GrownUps/Corner/Board/Music")->get_component<hh::Image>()->sprite,
              h->assets().sprite("corner_music_off"));
    size_t clicks = h.sounds("click");
    h.click(h.find("GrownUps/Corner/Board/Sounds"));
    EXPECT_EQ(Label(h, "Sounds"), "Sounds\noff");
    h.click(h.find("GrownUps/Corner/Board/Close"));
    EXPECT_EQ(h.sounds("click"), clicks) << "no effect from the next sound on";
    EXPECT_EQ(h->store().get_int("MusicOff"), 1);
    EXPECT_EQ(h->store().get_int("SoundEffectsOff"), 1);
  }
  {
    Harness h(opt);
    shell_test::Boot(h);
    h.seconds(1.5f);
    EXPECT_EQ(h.sounds("music"), 0u) << "no music at the next start";
    EXPECT_FALSE(MusicPlaying(h));
    h.back();  // the exit dialog plays its click on a source of its own
    h.seconds(0.5f);
    h.click(h.find("ExitDialog/Dialog/No"));
    ASSERT_FALSE(h.find("ExitDialog/Dialog")->active_self());
    h.click(h.find("Canvas/Privacy"));
    EXPECT_EQ(h.sounds("click"), 0u);
    EXPECT_EQ(SoundManager::instance->effectSource->volume, 0.0f) << "direct plays on the source are silent too";
    h.seconds(0.5f);
    h.click(h.find("Canvas/PrivacyPanel/Dialog/OK"));
    ASSERT_FALSE(h.find("Canvas/PrivacyPanel")->active_self());

    OpenCorner(h);
    EXPECT_EQ(Label(h, "Music"), "Music\noff");
    h.click(h.find("GrownUps/Corner/Board/Music"));
    EXPECT_TRUE(MusicPlaying(h));
    EXPECT_EQ(h.sounds("music"), 1u) << "it starts again from the top";
    h.click(h.find("GrownUps/Corner/Board/Sounds"));
    EXPECT_EQ(h.sounds("click"), 1u) << "the switch's own click, now that effects are on";
    EXPECT_EQ(SoundManager::instance->effectSource->volume, 1.0f);
  }
  {
    Harness h(opt);
    shell_test::Boot(h);
    h.seconds(1.0f);
    EXPECT_EQ(h.sounds("music"), 1u);
    h.click(h.find("Canvas/Privacy"));
    EXPECT_EQ(h.sounds("click"), 1u);
  }
}

// The question again, answered as on the first run: stored, and used by the next ad request.
TEST(GrownUpsCorner, TheConsentQuestionAgainStoresTheAnswerForTheAds) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(1.5f);  // the ads are initialised
  ASSERT_EQ(h->store().get_int("ConsentSet"), 0) << "the home screen's start";
  int init_calls = ads::Simulation::initialize_calls();
  OpenCorner(h);
  EXPECT_EQ(Label(h, "Ads"), "Personalised\nads: no");

  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    h.click(h.find("GrownUps/Corner/Board/Ads"));
    hh::Object* question = h.find("Consent/ConsentPanel");
    ASSERT_TRUE(question->active_self());
    h.seconds(0.5f);
    h.click(h.find(std::string("Consent/ConsentPanel/Dialog/") + (accept ? "Accept" : "Decline")));
    EXPECT_FALSE(question->active_self());
    EXPECT_EQ(h->store().get_int("ConsentSet"), accept ? 1 : 0);
    h.frame();
    EXPECT_EQ(Label(h, "Ads"), accept ? "Personalised\nads: yes" : "Personalised\nads: no");
    game::MobAdsNetwork::instance->LoadInterstitial();
    EXPECT_EQ(ads::Simulation::requests().back().extras.count("npa"), accept ? 0u : 1u);
    EXPECT_TRUE(Corner(h)->IsOpen());
  }
  EXPECT_EQ(ads::Simulation::initialize_calls(), init_calls) << "already initialised: nothing more";

  // Closed with the back key, the question leaves the stored answer alone.
  h.click(h.find("GrownUps/Corner/Board/Ads"));
  h.back();
  EXPECT_FALSE(h.find("Consent/ConsentPanel")->active_self());
  EXPECT_EQ(h->store().get_int("ConsentSet"), 0);
  EXPECT_TRUE(Corner(h)->IsOpen());
}

}  // namespace
