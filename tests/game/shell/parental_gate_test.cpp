// The parental gate: a right answer opens the way, a wrong digit, the close button and the back key
// close it quietly, and the numbers change with the seed.
#include <set>

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "engine/time/tween.h"
#include "game/shell/HomeManager.h"
#include "game/shell/ParentalGate.h"
#include "tests/game/shell/gate_fixture.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using game::ParentalGate;
using gate_test::Key;
using hh::test::Harness;

struct Outcome {
  int passed = 0;
  int refused = 0;
};

Outcome* AskGate(Harness& h) {
  static Outcome o;
  o = {};
  ParentalGate::Ask(
      h.engine(), [] { ++o.passed; }, [] { ++o.refused; });
  h.frame();
  return &o;
}

// A digit that is not the next one of the answer.
int WrongDigit(const ParentalGate& g, int at) {
  for (int d = 0; d < 10; ++d)
    if (d != g.Answer()[static_cast<size_t>(at)]) return d;
  return 0;
}

bool GateShown(Harness& h) {
  hh::Object* o = h.find("ParentalGate");
  return o && !o->destroyed();
}

TEST(ParentalGate, TheRightNumbersInOrderOpenTheWay) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(1.0f);
  size_t calls = h.sounds("grownup");
  Outcome* o = AskGate(h);
  ParentalGate* g = ParentalGate::Current();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(h.sounds("grownup"), calls + 1) << "a chime calls a grown-up";
  EXPECT_TRUE(h->tweens().any_on(h.find("ParentalGate/Panel/Grownup/Arm"))) << "the grown-up waves";

  // The three different numbers, as words.
  const char* words[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
  auto a = g->Answer();
  EXPECT_NE(a[0], a[1]);
  EXPECT_NE(a[1], a[2]);
  EXPECT_NE(a[0], a[2]);
  EXPECT_EQ(g->Words->text, std::string(words[a[0]]) + ",  " + words[a[1]] + ",  " + words[a[2]]);

  h.seconds(0.5f);  // the panel's entrance
  for (int i = 0; i < 3; ++i) {
    h.click(Key(h, a[static_cast<size_t>(i)]));
    EXPECT_EQ(o->passed, i == 2 ? 1 : 0);
  }
  EXPECT_EQ(o->refused, 0);
  EXPECT_FALSE(ParentalGate::IsOpen());
  h.frame();
  EXPECT_FALSE(GateShown(h));
  EXPECT_EQ(h->scene_name(), "Main");
}

TEST(ParentalGate, AWrongDigitTheCloseButtonAndTheBackKeyCloseItQuietly) {
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    Harness h;
    shell_test::Boot(h);
    h.seconds(1.0f);
    Outcome* o = AskGate(h);
    ParentalGate* g = ParentalGate::Current();
    ASSERT_NE(g, nullptr);
    h.seconds(0.5f);
    h.click(Key(h, g->Answer()[0]));  // one right digit first
    ASSERT_TRUE(ParentalGate::IsOpen());
    size_t clicks = h.sounds("click");
    if (way == 0) h.click(Key(h, WrongDigit(*g, 1)));
    if (way == 1) h.click(h.find("ParentalGate/Panel/Close"));
    if (way == 2) h.back();
    EXPECT_EQ(o->passed, 0);
    EXPECT_EQ(o->refused, 1);
    EXPECT_FALSE(ParentalGate::IsOpen());
    EXPECT_FALSE(GateShown(h));
    if (way == 0) {
      EXPECT_EQ(h.sounds("click"), clicks) << "no sound for a wrong answer";
    }
    // The back key that closed the gate did not also open the exit dialog.
    EXPECT_FALSE(h.find("ExitDialog/Dialog")->active_self());
    EXPECT_FALSE(h.logged("Exit Button Pressed"));
  }
}

// The back key belongs to the gate while it is open, also when it is held, and the scene's own back
// action waits for the next press.
TEST(ParentalGate, TheBackKeyThatClosesItDoesNotAlsoLeaveTheScene) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(1.0f);
  h.click(h.find("Canvas/Play"));
  shell_test::FinishSceneChange(h);
  h.seconds(1.0f);
  ASSERT_EQ(h->scene_name(), "SelectionScene");

  Outcome* o = AskGate(h);
  size_t clicks = h.sounds("click");
  h->input().set_back(true);
  h.frames(30);  // held for half a second: closes the gate, and nothing else
  EXPECT_EQ(o->refused, 1);
  EXPECT_FALSE(shell_test::Overlay(h)->active_self()) << "no scene change started";
  EXPECT_EQ(h.sounds("click"), clicks);
  h->input().set_back(false);
  h.frame();
  h.back();  // a new press is the scene's again
  EXPECT_TRUE(shell_test::Overlay(h)->active_self());
  shell_test::FinishSceneChange(h);
  EXPECT_EQ(h->scene_name(), "Main");
}

TEST(ParentalGate, AnswersDifferWithTheSeedAndRepeatWithIt) {
  auto answer = [](uint32_t seed) {
    hh::test::HarnessOptions opt;
    opt.seed = seed;
    Harness h(opt);
    shell_test::Boot(h);
    AskGate(h);
    return ParentalGate::Current()->Answer();
  };
  std::set<std::array<int, 3>> seen;
  for (uint32_t seed = 1; seed <= 6; ++seed) seen.insert(answer(seed));
  EXPECT_GT(seen.size(), 3u);
  EXPECT_EQ(answer(42), answer(42));

  // Asked again in the same run, the gate draws new numbers.
  Harness h;
  shell_test::Boot(h);
  std::set<std::array<int, 3>> in_one_run;
  for (int i = 0; i < 4; ++i) {
    AskGate(h);
    in_one_run.insert(ParentalGate::Current()->Answer());
    ParentalGate::Current()->Close();
    h.frame();
  }
  EXPECT_GT(in_one_run.size(), 1u);
}

TEST(ParentalGate, ItTakesEveryPressAndASecondAskIsTurnedDown) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(1.5f);
  Outcome* o = AskGate(h);
  Outcome second;
  ParentalGate::Ask(
      h.engine(), [&] { ++second.passed; }, [&] { ++second.refused; });
  EXPECT_EQ(second.refused, 1);
  h.seconds(0.5f);
  h.click(h.find("Canvas/MiniGames"));  // under the backdrop, beside the panel
  EXPECT_FALSE(game::HomeManager::isPanelShown);
  EXPECT_TRUE(ParentalGate::IsOpen());
  EXPECT_EQ(o->refused + o->passed, 0);
}

// Wherever a scene moves or zooms its camera, the gate covers the view and its keys still work.
TEST(ParentalGate, ItCoversTheViewWhereverTheCameraIs) {
  Harness h;
  shell_test::Boot(h);
  hh::Camera* cam = h->main_camera();
  ASSERT_NE(cam, nullptr);
  cam->transform().set_position({3, -2, -10});
  cam->ortho_size = 2.5f;
  Outcome* o = AskGate(h);
  hh::Object* gate = h.find("ParentalGate");
  EXPECT_EQ(gate->transform().position(), hh::Vec3(3, -2, 0));
  EXPECT_EQ(gate->transform().local_scale(), hh::Vec3(0.5f, 0.5f, 1));
  ASSERT_TRUE(gate_test::AnswerGate(h));
  EXPECT_EQ(o->passed, 1);
}

// Without its template the gate cannot be shown, and then nothing opens: one error line, refused.
TEST(ParentalGate, AMissingTemplateKeepsTheWayShut) {
  hh::test::HarnessOptions opt;
  opt.content_dir = hh::test::engine_test_content();
  Harness h(opt);
  int refused = 0;
  ParentalGate::Ask(
      h.engine(), [] { FAIL() << "passed without a gate"; }, [&] { ++refused; });
  EXPECT_EQ(refused, 1);
  EXPECT_FALSE(ParentalGate::IsOpen());
  ParentalGate::OpenUrl(h.engine(), "https://example.org/");
  h.frames(2);
  EXPECT_TRUE(h->app().opened_urls().empty());
  size_t errors = 0;
  for (auto& l : hh::log::lines()) errors += l.level == hh::log::Level::Error ? 1 : 0;
  EXPECT_EQ(errors, 2u) << "one line for each way that stayed shut";
}

}  // namespace
