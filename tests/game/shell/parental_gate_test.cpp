// The parental gate: the right product typed and confirmed opens the way; a wrong key, the close
// button and the back key close it quietly; the questions follow the seed; and a child tapping at
// random over the real keypad passes less than once in a thousand tries.
#include <cstdio>
#include <map>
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

bool GateShown(Harness& h) {
  hh::Object* o = h.find("ParentalGate");
  return o && !o->destroyed();
}

using game::GateQuestion;
using gate_test::Ok;

// A digit that is not the answer's digit at this place.
int WrongDigit(const GateQuestion& q, size_t at) { return (q.AnswerDigits()[at] + 1) % 10; }

TEST(ParentalGate, TheRightProductTypedAndConfirmedOpensTheWay) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(1.0f);
  size_t calls = h.sounds("grownup");
  Outcome* o = AskGate(h);
  ParentalGate* g = ParentalGate::Current();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(h.sounds("grownup"), calls + 1) << "a chime calls a grown-up";
  EXPECT_TRUE(h->tweens().any_on(h.find("ParentalGate/Panel/Grownup/Arm"))) << "the grown-up waves";

  // Two numbers from six to nine, in words.
  const GateQuestion& q = g->Question();
  const char* words[] = {"six", "seven", "eight", "nine"};
  ASSERT_GE(q.A(), 6);
  ASSERT_LE(q.A(), 9);
  ASSERT_GE(q.B(), 6);
  ASSERT_LE(q.B(), 9);
  EXPECT_EQ(g->Words->text, std::string("What is ") + words[q.A() - 6] + " times " + words[q.B() - 6] + "?");
  std::vector<int> digits = q.AnswerDigits();
  ASSERT_EQ(digits.size(), 2u);
  EXPECT_EQ(digits[0] * 10 + digits[1], q.A() * q.B());

  h.seconds(0.5f);  // the panel's entrance
  for (size_t i = 0; i < digits.size(); ++i) {
    h.click(Key(h, digits[i]));
    EXPECT_EQ(h.find("ParentalGate/Panel/Slot" + std::to_string(i) + "/Digit")->get_component<hh::Text>()->text,
              std::to_string(digits[i]));
  }
  EXPECT_TRUE(ParentalGate::IsOpen()) << "the answer waits for the check";
  EXPECT_EQ(o->passed, 0);
  h.click(Ok(h));
  EXPECT_EQ(o->passed, 1);
  EXPECT_EQ(o->refused, 0);
  EXPECT_FALSE(ParentalGate::IsOpen());
  h.frame();
  EXPECT_FALSE(GateShown(h));
  EXPECT_EQ(h->scene_name(), "Main");
}

TEST(ParentalGate, AWrongKeyTheCloseButtonAndTheBackKeyCloseItQuietly) {
  enum Way { WrongFirst, WrongSecond, CheckTooEarly, ThirdDigit, CloseButton, BackKey };
  for (Way way : {WrongFirst, WrongSecond, CheckTooEarly, ThirdDigit, CloseButton, BackKey}) {
    SCOPED_TRACE(way);
    Harness h;
    shell_test::Boot(h);
    h.seconds(1.0f);
    Outcome* o = AskGate(h);
    ParentalGate* g = ParentalGate::Current();
    ASSERT_NE(g, nullptr);
    const GateQuestion q = g->Question();
    h.seconds(0.5f);
    size_t clicks = h.sounds("click");
    if (way != WrongFirst) h.click(Key(h, q.AnswerDigits()[0]));  // a right digit first
    if (way == ThirdDigit) h.click(Key(h, q.AnswerDigits()[1]));
    ASSERT_TRUE(ParentalGate::IsOpen());
    switch (way) {
      case WrongFirst: h.click(Key(h, WrongDigit(q, 0))); break;
      case WrongSecond: h.click(Key(h, WrongDigit(q, 1))); break;
      case CheckTooEarly: h.click(Ok(h)); break;
      case ThirdDigit: h.click(Key(h, 0)); break;
      case CloseButton: h.click(h.find("ParentalGate/Panel/Close")); break;
      case BackKey: h.back(); break;
    }
    EXPECT_EQ(o->passed, 0);
    EXPECT_EQ(o->refused, 1);
    EXPECT_FALSE(ParentalGate::IsOpen());
    EXPECT_FALSE(GateShown(h));
    if (way == WrongFirst) {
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

TEST(ParentalGate, QuestionsFollowTheSeedAndChangeEveryTime) {
  auto questions = [](uint32_t seed) {
    hh::test::HarnessOptions opt;
    opt.seed = seed;
    Harness h(opt);
    shell_test::Boot(h);
    std::vector<std::pair<int, int>> asked;
    for (int i = 0; i < 6; ++i) {
      AskGate(h);
      const GateQuestion& q = ParentalGate::Current()->Question();
      asked.emplace_back(q.A(), q.B());
      ParentalGate::Current()->Close();
      h.frame();
    }
    return asked;
  };
  std::vector<std::pair<int, int>> first = questions(42);
  EXPECT_EQ(first, questions(42)) << "the same seed asks the same questions";
  EXPECT_NE(first, questions(43));
  for (size_t i = 1; i < first.size(); ++i) EXPECT_NE(first[i], first[i - 1]) << "asked again, a new question";
  // Every pair from six to nine comes up.
  hh::Random rnd(7);
  std::set<std::pair<int, int>> seen;
  GateQuestion last;
  for (int i = 0; i < 400; ++i) {
    last = GateQuestion::Draw(rnd, last);
    seen.insert({last.A(), last.B()});
  }
  EXPECT_EQ(seen.size(), 16u);
}

// A child tapping at random anywhere on the screen, over the gate as it is laid out: each tap is
// what the real gate's hit test finds under a random point. A million tries, each a new question
// and as many taps as it takes for the gate to close or open, pass at most once in a thousand.
TEST(ParentalGate, AMillionRandomTapSequencesRarelyPass) {
  Harness h;
  shell_test::Boot(h);
  AskGate(h);
  h.seconds(0.6f);  // the panel fully in
  enum Action { Nothing = -1, OkKey = 10, CloseKey = 11 };
  const int cell = 8, cols = 1920 / cell, rows = 1080 / cell;
  std::vector<int> map(static_cast<size_t>(cols * rows), Nothing);
  std::map<int, int> cells_of;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      hh::Vec2 p{(static_cast<float>(x) + 0.5f) * cell, (static_cast<float>(y) + 0.5f) * cell};
      int action = Nothing;
      for (hh::Object* o = h->events().hit_test(p); o && action == Nothing; o = o->parent())
        if (auto* b = o->get_component<hh::Button>())
          for (const hh::ClickBinding& c : b->on_click) {
            if (c.op == "Press") action = std::get<int>(c.arg);
            if (c.op == "Enter") action = OkKey;
            if (c.op == "Close") action = CloseKey;
          }
      map[static_cast<size_t>(y * cols + x)] = action;
      ++cells_of[action];
    }
  for (int a = 0; a <= CloseKey; ++a) EXPECT_GT(cells_of[a], 0) << "key " << a << " can be hit";

  auto run = [&](const std::vector<int>& targets, uint32_t seed) {
    hh::Random rnd(seed);
    GateQuestion last;
    int passed = 0;
    for (int n = 0; n < 1000000; ++n) {
      GateQuestion q = last = GateQuestion::Draw(rnd, last);
      GateQuestion::Result r = GateQuestion::Result::Going;
      for (int tap = 0; tap < 10000 && r == GateQuestion::Result::Going; ++tap) {
        int a = targets[static_cast<size_t>(rnd.range(0, static_cast<int>(targets.size())))];
        if (a == OkKey) r = q.Ok();
        else if (a == CloseKey) r = GateQuestion::Result::Refused;
        else if (a != Nothing) r = q.Digit(a);
      }
      passed += r == GateQuestion::Result::Passed ? 1 : 0;
    }
    return passed;
  };
  int anywhere = run(map, 1);
  // A child who only ever hits a key (each key as likely) does no better.
  std::vector<int> keys;
  for (int a = 0; a <= CloseKey; ++a) keys.push_back(a);
  int keys_only = run(keys, 2);
  std::printf("parental gate: random taps passed %d in a million (anywhere), %d (keys only)\n", anywhere, keys_only);
  EXPECT_LE(anywhere, 1000);
  EXPECT_LE(keys_only, 1000);
  EXPECT_GT(anywhere, 0) << "the right sequence must be possible";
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
