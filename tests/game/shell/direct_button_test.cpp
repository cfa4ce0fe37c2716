/*
 * Puts a scene-changing button on the booted home screen and checks what a press hides, how
 * repeated presses are treated, how presses marked for an ad are counted and how the settings load
 * from a template file. AddButton builds the button and runs one frame, which it needs before a
 * press can reach its handler. Some tests press it through hh::Button or the pointer, and others
 * call GoToNextScene directly.
 */
#include "engine/loop/engine.h"
#include "game/shell/GoToNextSceneDirect.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using game::GoToNextSceneDirect;
using hh::test::Harness;

// A direct button on the home screen's canvas, with some objects of that screen to hide.
GoToNextSceneDirect* AddButton(Harness& h, std::vector<std::string> hide, std::string next) {
  hh::Object* o = h->create_object("Direct", h.find("Canvas"));
  o->add_component<hh::RectTransform>();
  o->add_component<hh::Image>();
  o->add_component<hh::Button>();
  auto* d = o->add_component<GoToNextSceneDirect>();
  // Each path must name an object in the loaded scene, since the result of find is used unchecked.
  for (auto& path : hide) d->arrayOfButtonsToHide.push_back(h.find(path)->ref());
  d->nextSceneName = std::move(next);
  h.frame();  // started: the press handler is registered
  return d;
}

TEST(DirectButton, ManyPressesClickOnceAndLoadOnceTwoSecondsLater) {
  Harness h;
  shell_test::Boot(h);
  auto* d = AddButton(h, {"Canvas/Play", "Canvas/MiniGames"}, "SelectionScene");
  hh::Button* button = d->get_component<hh::Button>();
  size_t clicks = h.sounds("click");
  button->click();
  EXPECT_FALSE(h.find("Canvas/Play")->active_self());
  EXPECT_FALSE(h.find("Canvas/MiniGames")->active_self());
  EXPECT_FALSE(h.tagged("Loading")) << "no overlay on this way";
  // These presses end 1.5 s after the first one. The 0.45 s below makes 1.95 s, still on the home
  // screen, and 0.1 s more makes 2.05 s, past the load. The delay therefore runs from the first
  // press, and later ones do not restart it.
  for (int i = 0; i < 5; ++i) {
    h.seconds(0.3f);
    button->click();
  }
  EXPECT_EQ(h.sounds("click"), clicks + 1);
  h.seconds(0.45f);
  EXPECT_EQ(h->scene_name(), "Main");
  h.seconds(0.1f);
  EXPECT_EQ(h->scene_name(), "SelectionScene");
  h.seconds(3);
  EXPECT_EQ(h->scene_name(), "SelectionScene");
}

TEST(DirectButton, HidingNothingOrItselfStillLoads) {
  for (bool hides_itself : {false, true}) {
    SCOPED_TRACE(hides_itself ? "hides itself" : "hides nothing");
    Harness h;
    shell_test::Boot(h);
    auto* d = AddButton(h, {}, "MakePicture");
    // The press then switches off the button's own object, so the two-second wait must go on while
    // that object is inactive.
    if (hides_itself) d->arrayOfButtonsToHide.push_back(d->object().ref());
    h.click(&d->object());
    EXPECT_EQ(d->object().active_self(), !hides_itself);
    EXPECT_TRUE(h.find("Canvas/Play")->active_self());
    h.seconds(2.1f);
    EXPECT_EQ(h->scene_name(), "MakePicture");
  }
}

TEST(DirectButton, CountsThePressesMarkedForAnAd) {
  Harness h;
  shell_test::Boot(h);
  EXPECT_EQ(GoToNextSceneDirect::AdsCount, 0);
  auto* d = AddButton(h, {}, "SelectionScene");
  d->showAdNext = true;
  d->GoToNextScene();
  d->GoToNextScene();
  // The second call on the same button adds nothing. The count is static, so the plain button
  // below would raise it too if its press were marked.
  EXPECT_EQ(GoToNextSceneDirect::AdsCount, 1);
  auto* plain = AddButton(h, {}, "SelectionScene");
  plain->GoToNextScene();
  EXPECT_EQ(GoToNextSceneDirect::AdsCount, 1);
}

TEST(DirectButton, ReadsItsSettingsFromTheSceneFile) {
  Harness h;
  shell_test::Boot(h);
  hh::test::TempDir dir;
  std::string file = dir.path() + "/direct.template.json";
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(R"({"name": "Next", "components": [{"type": "Button"},
            {"type": "GoToNextSceneDirect", "arrayOfButtonsToHide": ["Next"], "nextSceneName": "SelectionScene",
             "showAdNext": true, "isUseSaving": false}]})",
        f);
  // Closing writes out the buffered text, so it must come before instantiate_file reads the file.
  fclose(f);
  hh::Object* o = h->instantiate_file(file);
  ASSERT_NE(o, nullptr);
  auto* d = o->get_component<GoToNextSceneDirect>();
  ASSERT_EQ(d->arrayOfButtonsToHide.size(), 1u);
  // The template lists its own root by name, and that name must resolve to the object just
  // created.
  EXPECT_EQ(d->arrayOfButtonsToHide[0].get(), o);
  EXPECT_EQ(d->nextSceneName, "SelectionScene");
  EXPECT_TRUE(d->showAdNext);
  EXPECT_FALSE(d->isUseSaving);
}

}  // namespace
