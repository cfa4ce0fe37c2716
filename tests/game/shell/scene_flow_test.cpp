#include <filesystem>
#include <fstream>

#include "engine/loop/engine.h"
#include "game/game.h"
#include "game/shell/HomeManager.h"
#include "game/shell/SceneFlow.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using hh::test::Harness;
using shell_test::Bar;
using shell_test::Overlay;

// Goes from the home screen to a scene as a player would: through a scene change behind the overlay.
void Visit(Harness& h, const std::string& scene) {
  auto* flow = h->find_component<game::SceneFlow>();
  if (h->scene_name() == "Main" || !flow) {
    h.click(h.find("Canvas/Play"));
    shell_test::FinishSceneChange(h);
    ASSERT_EQ(h->scene_name(), "SelectionScene");
    flow = h->find_component<game::SceneFlow>();
  }
  if (scene == h->scene_name()) return;
  flow->LoadSelectedLevel(scene);
  shell_test::FinishSceneChange(h);
  ASSERT_EQ(h->scene_name(), scene);
}

struct BackCase {
  const char* scene;
  const char* target;
  size_t clicks;  // in the frame of the key
};

TEST(SceneFlow, TheBackKeyLeadsOncePerVisitToItsTarget) {
  const BackCase cases[] = {
      {"SelectionScene", "Main", 1},
      {"HouseExterior", "SelectionScene", 2},
      {"HouseInterior", "SelectionScene", 2},
      {"MiniGamePuzzle", "Main", 2},
      {"MakePicture", "Main", 2},
  };
  for (const BackCase& c : cases) {
    SCOPED_TRACE(c.scene);
    Harness h;
    shell_test::Boot(h);
    Visit(h, c.scene);
    h.seconds(0.5f);

    // Held across many frames: one scene change.
    size_t clicks = h.sounds("click");
    h->input().set_back(true);
    h.frame();
    EXPECT_EQ(h.sounds("click"), clicks + c.clicks);
    h.frames(30);
    h->input().set_back(false);
    h.frame();
    EXPECT_EQ(h.sounds("click"), clicks + c.clicks);
    EXPECT_TRUE(Overlay(h)->active_self());

    // Pressed again in the same visit: nothing more.
    h.back();
    EXPECT_EQ(h.sounds("click"), clicks + c.clicks);
    shell_test::FinishSceneChange(h);
    EXPECT_EQ(h->scene_name(), c.target);
    h.seconds(4);
    EXPECT_EQ(h->scene_name(), c.target) << "one change only";
  }
}

TEST(SceneFlow, EveryRevisitHandlesTheBackKeyAgain) {
  Harness h;
  shell_test::Boot(h);
  Visit(h, "MakePicture");
  h.back();
  shell_test::FinishSceneChange(h);
  ASSERT_EQ(h->scene_name(), "Main");
  h->find_component<game::HomeManager>()->LoadPictureScene();
  shell_test::FinishSceneChange(h);
  ASSERT_EQ(h->scene_name(), "MakePicture");
  h.back();
  shell_test::FinishSceneChange(h);
  EXPECT_EQ(h->scene_name(), "Main");
}

TEST(SceneFlow, EverySceneStartsWithTheOverlayHiddenAndItsBarEmpty) {
  for (const char* scene : {"SelectionScene", "HouseExterior", "HouseInterior", "MiniGamePuzzle", "MakePicture"}) {
    SCOPED_TRACE(scene);
    Harness h;
    shell_test::Boot(h);
    EXPECT_FALSE(Overlay(h)->active_self());
    EXPECT_EQ(Bar(h), 0.0f);
    Visit(h, scene);
    auto* flow = h->find_component<game::SceneFlow>();
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->LoadingPanel.get(), Overlay(h));
    EXPECT_EQ(flow->FillImage.get(), Overlay(h)->child(2)->child(0)->get_component<hh::Image>());
    EXPECT_FALSE(Overlay(h)->active_self());
    EXPECT_EQ(Bar(h), 0.0f);
    EXPECT_FALSE(flow->EscapePressed);
    EXPECT_EQ(shell_test::OverlayCount(h), 1);
  }
}

TEST(SceneFlow, ASecondRequestBeforeTheBarIsFullWins) {
  Harness h;
  shell_test::Boot(h);
  Visit(h, "SelectionScene");
  auto* flow = h->find_component<game::SceneFlow>();
  flow->LoadSelectedLevel("HouseExterior");
  h.seconds(1.0f);
  flow->LoadSelectedLevel("HouseInterior");
  EXPECT_EQ(flow->SceneName, "HouseInterior");
  h.seconds(2.1f);  // the first bar is full: it loads the scene asked for last
  EXPECT_EQ(h->scene_name(), "HouseInterior");
  h.seconds(2);
  EXPECT_EQ(h->scene_name(), "HouseInterior");
}

TEST(SceneFlow, TheHomeScreenMakesTheOverlayOnceAndFindsItAfterwards) {
  Harness h;
  shell_test::Boot(h);
  EXPECT_FALSE(h.logged("Here"));
  EXPECT_TRUE(game::HomeManager::instantiated);
  hh::Object* overlay = Overlay(h);
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->kept_across_loads());
  for (int visit = 1; visit <= 2; ++visit) {
    Visit(h, "MiniGamePuzzle");
    h.back();
    shell_test::FinishSceneChange(h);
    ASSERT_EQ(h->scene_name(), "Main");
    EXPECT_EQ(h.logged_count("Here"), static_cast<size_t>(visit));
    EXPECT_EQ(shell_test::OverlayCount(h), 1);
    EXPECT_EQ(Overlay(h), overlay);
    EXPECT_EQ(h->find_component<game::HomeManager>()->LoadingPanel.get(), overlay);
    EXPECT_FALSE(overlay->active_self());
  }
}

// A scene reached without the overlay shown (a direct change, a test, the command line) still
// gets the run's overlay, so that its own changes show it.
TEST(SceneFlow, ASceneReachedWithoutTheOverlayShownStillFindsIt) {
  Harness h;
  shell_test::Boot(h);
  ASSERT_TRUE(h.load("HouseInterior"));
  auto* flow = h->find_component<game::SceneFlow>();
  ASSERT_EQ(flow->LoadingPanel.get(), Overlay(h));
  flow->LoadSelectedLevel("Main");
  EXPECT_TRUE(Overlay(h)->active_self());
  shell_test::FinishSceneChange(h);
  EXPECT_EQ(h->scene_name(), "Main");
}

// Started elsewhere than home (--scene), the run still has one overlay, and its changes show it.
TEST(SceneFlow, ARunStartedInAnActivityHasTheOverlayToo) {
  Harness h;
  h->store().set_int("ConsentSet", 1);
  h.launch().start_scene = "HouseExterior";
  ASSERT_TRUE(h->load_scene_now("Boot"));
  h.frames(4);
  EXPECT_TRUE(h.launch().start_scene.empty());
  ASSERT_EQ(h->scene_name(), "HouseExterior");
  EXPECT_EQ(shell_test::OverlayCount(h), 1);
  EXPECT_FALSE(Overlay(h)->active_self());
  h.seconds(2);  // the buttons pop in
  h.click(h.find("Canvas/Home"));
  EXPECT_TRUE(Overlay(h)->active_self());
  shell_test::FinishSceneChange(h);
  ASSERT_EQ(h->scene_name(), "Main");
  EXPECT_TRUE(h.logged("Here"));
  EXPECT_EQ(shell_test::OverlayCount(h), 1);
}

TEST(SceneFlow, AnUnknownStartSceneFallsBackToHome) {
  Harness h;
  h.launch().start_scene = "NoSuchScene";
  ASSERT_TRUE(h->load_scene_now("Boot"));
  h.frames(4);
  EXPECT_EQ(h->scene_name(), "Main");
  EXPECT_EQ(shell_test::OverlayCount(h), 1);
}

}  // namespace

namespace {

// A scene change that cannot happen (a button naming no scene, or a scene file that is broken) keeps
// the current scene, and the overlay goes away again instead of leaving the child in front of a
// full bar.
void ExpectChangeUndone(Harness& h, const std::string& target) {
  auto* flow = h->find_component<game::SceneFlow>();
  ASSERT_NE(flow, nullptr);
  flow->LoadSelectedLevel(target);
  h.seconds(1.5f);
  ASSERT_TRUE(Overlay(h)->active_self()) << "the change shows the overlay first";
  h.seconds(1.7f);
  EXPECT_EQ(h->scene_name(), "SelectionScene");
  EXPECT_FALSE(Overlay(h)->active_self());
  EXPECT_EQ(Bar(h), 0.0f);
  h.click(h.find("Canvas/Home"));  // and the screen still works
  shell_test::FinishSceneChange(h);
  EXPECT_EQ(h->scene_name(), "Main");
}

}  // namespace

TEST(SceneFlow, AChangeToASceneThatIsNotThereIsUndone) {
  Harness h;
  shell_test::Boot(h);
  Visit(h, "SelectionScene");
  ExpectChangeUndone(h, "NoSuchScene");
  EXPECT_TRUE(h.logged("scene: there is no scene named 'NoSuchScene'"));
}

TEST(SceneFlow, AChangeToABrokenSceneFileIsUndone) {
  namespace fs = std::filesystem;
  hh::test::TempDir content;
  fs::copy(HH_CONTENT_DIR, content.path(), fs::copy_options::recursive);
  std::ofstream(content.path() + "/interior/HouseInterior.scene.json") << "{\"objects\": [ {\"name\": ";
  hh::test::HarnessOptions opt;
  opt.content_dir = content.path();
  Harness h(opt);
  shell_test::Boot(h);
  Visit(h, "SelectionScene");
  ExpectChangeUndone(h, "HouseInterior");
}
