// The two picture games from the home screen's tray to the picture in colour, through the pointer:
// a whole shape traced with the crayon, and the dot-to-dot rocket drawn in one stroke. Then Home.
#include "tests/game/picture/picture_helpers.h"

namespace {

using namespace picture_test;

// A returning player's home screen, the tray opened with the joystick, then its button for the
// scene; the scene's manager has taken over the overlay and shows its intro.
void OpenFromTray(Harness& h, const std::string& op, const std::string& scene) {
  h->store().set_int("ConsentSet", 1);
  ASSERT_TRUE(h.boot());
  h.seconds(1.5f);
  h.click(h.find("Canvas/MiniGames"));
  h.seconds(0.7f);
  Object* button = h.button_for(op);
  ASSERT_NE(button, nullptr) << op;
  ASSERT_EQ(button->parent()->name(), "MiniGamesPanel");
  h.click(button);
  h.seconds(3.2f);
  ASSERT_EQ(h->scene_name(), scene);
  ShapeMakerManager* m = Manager(h);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->LoadingPanel->active_self());
  EXPECT_TRUE(m->BG->active_self());
}

// The picture in colour, 1 s and then 3 s after the end of the drawing.
void ExpectReveal(Harness& h, Object* shape) {
  ShapeMakerManager* m = Manager(h);
  h.seconds(1.05f);
  EXPECT_EQ(Renderer(shape)->sprite, m->SelectedSpriteTemp);
  h.seconds(3.0f);
  EXPECT_EQ(Renderer(shape)->color, hh::Color(1, 1, 1, 1));
  EXPECT_NEAR(m->Home->transform().position().y, -3.9f, 1e-3f);
  EXPECT_NEAR(m->Reload->transform().position().y, -3.9f, 1e-3f);
}

TEST(PicturePlaythrough, TracingAWholeShapeFromTheHomeScreen) {
  Harness h;
  OpenFromTray(h, "LoadPictureScene", "MakePicture");
  ShapeMakerManager* m = Manager(h);
  StartTracing(h);
  TraceThrough(h, 2, 8);
  h.release();  // a rest halfway round: the crayon waits on checkpoint 8
  h.seconds(0.5f);
  EXPECT_LT(glm::length(At(Handle(h)) - At(Checkpoint(h, 8))), 1e-4f);
  TraceThrough(h, 9, 16);
  h.release();
  EXPECT_TRUE(h.logged("Here"));
  EXPECT_EQ(PathRope(h)->lineRenderer->points.size(), 17u);
  EXPECT_EQ(h.sounds("completion"), 1u);
  ExpectReveal(h, Shape(h));

  h.click(m->Home.get());
  h.seconds(3.2f);
  EXPECT_EQ(h->scene_name(), "Main");
  EXPECT_EQ(h.errors(), std::vector<std::string>{});
}

TEST(PicturePlaythrough, DrawingTheDotToDotRocketFromTheHomeScreen) {
  Harness h;
  OpenFromTray(h, "LoadDotToDotScene", "DotToDot");
  ShapeMakerManager* m = Manager(h);
  h.tap(Vec3(0, -3, 0));  // the intro
  EXPECT_FALSE(m->BG->active_self());
  std::vector<Object*> dots = Dots(h);
  ASSERT_EQ(dots.size(), 17u);
  DrawThrough(h, 0, 16);
  h.release();
  h.frame();
  EXPECT_EQ(ShapeMakerManager::LinesCounter, 16);
  EXPECT_TRUE(h.logged("Completed"));
  EXPECT_EQ(h.sounds("completion"), 1u);
  ExpectReveal(h, h.find("Figure"));

  h.click(m->Reload.get());
  h.seconds(3.2f);
  EXPECT_EQ(h->scene_name(), "DotToDot");
  EXPECT_EQ(ShapeMakerManager::LinesCounter, 16) << "the run's count stays";
  EXPECT_EQ(h.errors(), std::vector<std::string>{});
}

}  // namespace
