// The play-time limit, on the fixed-step clock: off by default; once the day's minutes are played
// the child finishes the step in hand (a cheer, a menu screen, at most a minute), then a wordless
// resting screen covers the game while the music fades, and only the gate leads back. The limit
// and the day's play are kept across restarts, and a new day starts again.
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/storage/store.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/GrownUpsCorner.h"
#include "game/shell/PlayClock.h"
#include "game/shell/SoundManager.h"
#include "tests/game/shell/gate_fixture.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using game::PlayClock;
using game::SoundManager;
using hh::test::Harness;
using hh::test::HarnessOptions;

constexpr float kStep = 0.1f;  // a coarse fixed step: minutes of play pass quickly

int g_day = 20270102;

// A booted game with this limit and this much play already today.
void Boot(Harness& h, int limit, int played = 0) {
  PlayClock::SetDayForTests([] { return g_day; });
  h->store().set_int(PlayClock::kLimitKey, limit);
  h->store().set_int(PlayClock::kDayKey, g_day);
  h->store().set_int(PlayClock::kSecondsKey, played);
  shell_test::Boot(h);
}

PlayClock* Clock() { return PlayClock::instance.get(); }
bool RestShown(Harness& h) { return h.find("RestScreen/Screen")->active_in_hierarchy(); }

// Into the frame scene, an activity with steps in hand.
void GoToFrame(Harness& h) {
  h.launch().start_scene.clear();
  h->load_scene("BuildHouse");
  h.frames(2);
  ASSERT_EQ(h->scene_name(), "BuildHouse");
}

TEST(PlayClock, OffByDefaultTheChildPlaysOn) {
  Harness h;
  PlayClock::SetDayForTests([] { return g_day; });
  shell_test::Boot(h);
  ASSERT_NE(Clock(), nullptr);
  h.seconds(45 * 60.0f, kStep);
  EXPECT_FALSE(Clock()->Resting());
  EXPECT_FALSE(RestShown(h));
  EXPECT_GE(h->store().get_int(PlayClock::kSecondsKey), 45 * 60 - PlayClock::kSaveEverySeconds);
}

// In an activity the time running out changes nothing at once: the rest comes a moment after the
// next step's cheer, or a minute later if none comes, even with a finger on a part.
TEST(PlayClock, TheStepInHandIsFinishedFirst) {
  for (bool cheer : {true, false}) {
    SCOPED_TRACE(cheer ? "a step is done" : "no step is done");
    Harness h;
    Boot(h, 10, 10 * 60 - 5);
    GoToFrame(h);
    h.seconds(6.0f, kStep);
    EXPECT_TRUE(Clock()->TimeUp());
    EXPECT_TRUE(h.logged("play clock: the time is up; the step in hand is finished first"));
    h.seconds(20.0f, kStep);
    EXPECT_FALSE(Clock()->Resting()) << "the step in hand goes on";
    if (cheer) {
      SoundManager::Effect(&SoundManager::CongratsSound);
      h.seconds(PlayClock::kAfterCheerSeconds - 0.3f, kStep);
      EXPECT_FALSE(Clock()->Resting()) << "the stars fly first";
      h.seconds(0.5f, kStep);
      EXPECT_TRUE(Clock()->Resting());
    } else {
      h->input().set_pointer(h.to_screen({0, 0, 0}), true);  // a finger stays down
      h.seconds(PlayClock::kMostExtraSeconds - 21.0f, kStep);
      EXPECT_FALSE(Clock()->Resting());
      h.seconds(1.0f, kStep);
      EXPECT_TRUE(Clock()->Resting()) << "at most a minute more";
    }
    EXPECT_TRUE(RestShown(h));
    EXPECT_EQ(h->scene_name(), "BuildHouse") << "the scene stays under the resting screen";
  }
}

// On the home screen nothing is in hand: the rest comes once the finger is up.
TEST(PlayClock, OnAMenuScreenTheRestComesWhenTheFingerIsUp) {
  Harness h;
  Boot(h, 20, 20 * 60 - 2);
  h->input().set_pointer(h.to_screen({-5, 2, 0}), true);
  h.seconds(4.0f, kStep);
  EXPECT_TRUE(Clock()->TimeUp());
  EXPECT_FALSE(Clock()->Resting());
  h->input().set_pointer(h.to_screen({-5, 2, 0}), false);
  h.frames(2);
  EXPECT_TRUE(Clock()->Resting());
}

// The resting screen: no words, the music fades out, no effects, nothing under it can be
// touched and the back key opens nothing; the grown-ups' button asks the gate, and only a right
// answer ends the rest with a fresh stretch of play.
TEST(PlayClock, TheRestingScreenIsCalmAndOnlyTheGateLeadsBack) {
  Harness h;
  Boot(h, 10, 10 * 60);
  h.frames(3);
  ASSERT_TRUE(Clock()->Resting());
  h->for_each_object([&](hh::Object* o) {
    if (auto* t = o->get_component<hh::Text>(); t && o->active_in_hierarchy() && o->path().rfind("RestScreen", 0) == 0)
      ADD_FAILURE() << "a text on the resting screen: " << o->path();
  });
  SoundManager* s = SoundManager::instance.get();
  const float music = 0.55f;  // the music source's own volume (boot/SoundManager)
  h.seconds(2.0f);
  EXPECT_LT(s->loopSource->volume, music);
  h.seconds(3.0f);
  EXPECT_EQ(s->loopSource->volume, 0.0f) << "the music has faded out";

  size_t clicks = h.sounds("click");
  h.click(h.find("Canvas/Play"));  // under the night sky
  h.back();
  h.seconds(4.0f);
  EXPECT_EQ(h->scene_name(), "Main");
  EXPECT_FALSE(h.find("ExitDialog/Dialog")->active_self());
  SoundManager::Effect(&SoundManager::CongratsSound);
  EXPECT_EQ(h.sounds("click"), clicks);
  EXPECT_EQ(h.sounds("congrats"), 0u) << "the scene under it is silent";
  // No ads over it: the banner is hidden (also the one the first start of the ads brings) and an
  // interstitial asked for by the scene under it stays away.
  game::MobAdsNetwork* ads = game::MobAdsNetwork::instance.get();
  ASSERT_NE(ads, nullptr);
  ASSERT_TRUE(ads->initialized);
  EXPECT_FALSE(ads->BannerShowing());
  ads->LoadInterstitial();
  h.seconds(2.0f);
  ads->ShowInterstitial();
  h.frames(2);
  EXPECT_FALSE(game::MobAdsNetwork::FullScreenAdShowing());

  h.click(h.find("RestScreen/Screen/GrownUpsButton"));
  ASSERT_TRUE(game::ParentalGate::IsOpen());
  EXPECT_EQ(h.sounds("grownup"), 1u) << "the gate's chime is heard";
  ASSERT_TRUE(gate_test::MissGate(h));
  EXPECT_TRUE(Clock()->Resting()) << "a wrong answer leaves it resting";
  h.click(h.find("RestScreen/Screen/GrownUpsButton"));
  ASSERT_TRUE(gate_test::AnswerGate(h));
  EXPECT_FALSE(Clock()->Resting());
  EXPECT_FALSE(RestShown(h));
  EXPECT_FLOAT_EQ(s->loopSource->volume, music);
  EXPECT_LT(Clock()->PlayedToday(), 1.0f) << "a fresh stretch of the limit";
  EXPECT_TRUE(ads->BannerShowing()) << "the banner is back";
  // Back to play: the home screen's buttons and its gear work again.
  h.click(h.find("Canvas/GrownUpsButton"));
  ASSERT_TRUE(gate_test::AnswerGate(h));
  EXPECT_TRUE(h->find_component<game::GrownUpsCorner>()->IsOpen());
}

// Quitting does not undo the limit: the day's play and the limit are read back, and a run that
// starts with the time used up rests at once. The next day starts again from nothing.
TEST(PlayClock, TheDaysPlayIsKeptAcrossRestartsAndANewDayStartsAgain) {
  hh::test::TempDir dir;
  HarnessOptions opt;
  opt.data_dir = dir.path();
  g_day = 20270102;
  {
    Harness h(opt);
    Boot(h, 10, 0);
    GoToFrame(h);
    h.seconds(6 * 60.0f, kStep);
    EXPECT_FALSE(Clock()->Resting());
  }
  {
    Harness h(opt);
    PlayClock::SetDayForTests([] { return g_day; });
    shell_test::Boot(h);
    EXPECT_NEAR(Clock()->PlayedToday(), 6 * 60.0f, PlayClock::kSaveEverySeconds + 1.0f);
    GoToFrame(h);
    h.seconds(4 * 60.0f + 2, kStep);
    SoundManager::Effect(&SoundManager::CompletionSound);
    h.seconds(2.0f, kStep);
    EXPECT_TRUE(Clock()->Resting());
  }
  {
    Harness h(opt);
    PlayClock::SetDayForTests([] { return g_day; });
    shell_test::Boot(h);
    h.frames(2);
    EXPECT_TRUE(Clock()->Resting()) << "a restart the same day rests at once";
    g_day = 20270103;  // overnight
    h.frame();
    EXPECT_FALSE(Clock()->Resting());
    EXPECT_LT(Clock()->PlayedToday(), 1.0f);
    EXPECT_EQ(h->store().get_int(PlayClock::kDayKey), 20270103);
  }
  g_day = 20270102;
}

// The corner sets the limit: off, 10, 20, 30 and round again, stored and labelled; a grown-up's
// time in the corner is not the child's play.
TEST(PlayClock, TheCornerStepsThroughTheLimits) {
  Harness h;
  Boot(h, 0);
  h.click(h.find("Canvas/GrownUpsButton"));
  ASSERT_TRUE(gate_test::AnswerGate(h));
  h.seconds(0.8f);
  auto label = [&] { return h.find("GrownUps/Corner/Board/LimitLabel")->get_component<hh::Text>()->text; };
  EXPECT_EQ(label(), "Time limit:\nnone");
  const int expected[] = {10, 20, 30, 0, 10};
  for (int m : expected) {
    h.click(h.find("GrownUps/Corner/Board/Limit"));
    EXPECT_EQ(h->store().get_int(PlayClock::kLimitKey), m);
    EXPECT_EQ(label(), m ? "Time limit:\n" + std::to_string(m) + " minutes" : std::string("Time limit:\nnone"));
    h.seconds(0.4f);
  }
  float before = Clock()->PlayedToday();
  h.seconds(30.0f, kStep);
  EXPECT_FLOAT_EQ(Clock()->PlayedToday(), before) << "the corner's time is the grown-up's";
  // A value the corner never stores counts as off.
  h->store().set_int(PlayClock::kLimitKey, 7);
  EXPECT_EQ(PlayClock::LimitMinutes(h.engine()), 0);
}

}  // namespace
