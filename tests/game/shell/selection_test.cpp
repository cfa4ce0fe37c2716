/*
 * Runs the selection screen inside a booted game, reaching it as a player does. Each test starts a
 * fresh harness, boots it, and then ToSelection clicks Play and waits out the scene change, so
 * Boot has to come first. From there the tests watch the activity buttons over time, click them,
 * or leave for an activity and come back.
 */
#include "engine/loop/engine.h"
#include "game/shell/SelectionManager.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using hh::test::Harness;

// A failed ASSERT returns from this helper only, not from the test that called it.
void ToSelection(Harness& h) {
  h.click(h.find("Canvas/Play"));
  shell_test::FinishSceneChange(h);
  ASSERT_EQ(h->scene_name(), "SelectionScene");
}

TEST(SelectionScreen, TheButtonsAnimateEveryThreeSecondsAfterTheFirstThree) {
  Harness h;
  shell_test::Boot(h);
  ToSelection(h);
  hh::Object* buttons[3] = {h.find("Canvas/Activities/Frame"), h.find("Canvas/Activities/Exterior"),
                            h.find("Canvas/Activities/Interior")};
  // At rest a button has scale 1 and no turn. Position is left out on purpose, so the rise of the
  // entrance does not count as moving.
  auto moving = [&](int i) {
    return std::abs(buttons[i]->transform().local_scale().x - 1.0f) > 1e-3f ||
           std::abs(buttons[i]->transform().local_euler().z) > 1e-3f;
  };
  // Each of the three, in a window, must (or must not) bounce or wiggle at some frame.
  auto watch = [&](float seconds, bool expect[3]) {
    bool seen[3] = {false, false, false};
    double end = h->time() + seconds;
    while (h->time() < end) {
      h.frame();
      for (int i = 0; i < 3; ++i) seen[i] = seen[i] || moving(i);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(seen[i], expect[i]) << "button " << i;
  };
  bool none[3] = {false, false, false}, all[3] = {true, true, true};
  // Counted from here, the windows end at about 2.95, 4.45, 5.9 and 7.4 seconds, so passes that
  // start near 3 and 6 fall inside the second and fourth.
  watch(2.95f, none);  // the entrances move them up, but no bounce and no wiggle yet
  EXPECT_NEAR(buttons[1]->transform().position().y, -0.35f, 1e-3f) << "risen into place";
  watch(1.5f, all);
  watch(1.45f, none);
  watch(1.5f, all);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(moving(i)) << "settled after the pass";
}

TEST(SelectionScreen, TheActivityButtonsAndHomeLeadToTheirScenes) {
  struct Case {
    const char* button;
    const char* scene;
  } cases[] = {{"Canvas/Activities/Frame", "BuildHouse"},
               {"Canvas/Activities/Exterior", "HouseExterior"},
               {"Canvas/Activities/Interior", "HouseInterior"},
               {"Canvas/Home", "Main"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Harness h;
    shell_test::Boot(h);
    ToSelection(h);
    h.seconds(2);
    size_t clicks = h.sounds("click");
    h.click(h.find(c.button));
    EXPECT_EQ(h.sounds("click"), clicks + 1);
    shell_test::FinishSceneChange(h);
    EXPECT_EQ(h->scene_name(), c.scene);
  }
}

TEST(SelectionScreen, ShowsTheBannerAgainThatAnActivityHid) {
  Harness h;
  shell_test::Boot(h);
  h.seconds(3);
  ToSelection(h);
  EXPECT_TRUE(h->find("Banner"));
  // Calls the manager directly, so this test does not depend on the button's own wiring.
  h->find_component<game::SelectionManager>()->LoadSelectedLevel("HouseInterior");
  shell_test::FinishSceneChange(h);
  h.frame();
  EXPECT_FALSE(h->find("Banner")) << "the activity hid it";
  h.back();
  shell_test::FinishSceneChange(h);
  ASSERT_EQ(h->scene_name(), "SelectionScene");
  h.frame();
  EXPECT_TRUE(h->find("Banner"));
}

}  // namespace
