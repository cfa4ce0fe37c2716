// Dot drawing through the pointer: a line pulled from the pressed dot, fixed between the two dots'
// centres when the marker meets the next dot's, the next line started without lifting the finger,
// the colliders moved on, the count of the run's lines, and the figure's end.
#include "game/picture/GameCol.h"
#include "tests/game/picture/picture_helpers.h"

namespace {

using namespace picture_test;

hh::BoxCollider2D* MarkerBox(Object* dot) { return dot->child(0)->get_component<hh::BoxCollider2D>(); }
hh::LineRenderer* LineOf(Object* line) { return line->get_component<hh::LineRenderer>(); }

void StartDots(Harness& h) {
  LoadPicture(h, "DotToDot");
  h.tap(Vec3(3, 3, 0));  // the intro
}

TEST(DotDrawing, APressStartsALineThatFollowsTheFingerAnywhere) {
  Harness h;
  StartDots(h);
  std::vector<Object*> dots = Dots(h);
  auto pulsing = [&](Object* dot) { return h->tweens().any_on(dot->find_child("Spot")); };
  EXPECT_TRUE(pulsing(dots[0])) << "the dot to press is marked";
  EXPECT_FALSE(pulsing(dots[1]));
  h.press(Flat(At(dots[0])));
  EXPECT_TRUE(pulsing(dots[1])) << "then the dot to reach";
  EXPECT_FALSE(pulsing(dots[0]));
  EXPECT_TRUE(h.logged("Yes True"));
  EXPECT_TRUE(h.logged("IN Mouse Down"));
  ASSERT_EQ(Lines(h)->child_count(), 1u);
  Object* line = Lines(h)->child(0);
  auto* m = dots[0]->get_component<game::MatchingObjs>();
  EXPECT_TRUE(m->LineStart);
  EXPECT_EQ(m->MyLine.get(), line);
  EXPECT_EQ(LineOf(line)->width, 0.1f);
  EXPECT_EQ(LineOf(line)->sorting_order, 100);
  // Far from any dot, off the figure: the free end and the marker are under the finger.
  Vec3 far(-6, 4, 0);
  h.move(far);
  h.move(far);
  EXPECT_LT(glm::length(LineOf(line)->points[1] - far), 1e-3f);
  EXPECT_LT(glm::length(Flat(At(dots[0]->child(0))) - far), 1e-3f);
  EXPECT_LT(glm::length(LineOf(line)->points[0] - At(dots[0])), 1e-4f);
  // Letting go does not end the line; held again anywhere, it follows again.
  h.release();
  h.frames(3);
  EXPECT_LT(glm::length(LineOf(line)->points[1] - far), 1e-3f);
  Vec3 other(5, -4, 0);
  h.press(other);
  h.move(other);
  EXPECT_LT(glm::length(LineOf(line)->points[1] - other), 1e-3f);
  EXPECT_EQ(Lines(h)->child_count(), 1u) << "nothing else is drawn";
}

TEST(DotDrawing, TouchingTheNextDotFixesTheLineAndStartsTheNextWithoutLifting) {
  Harness h;
  StartDots(h);
  int before = ShapeMakerManager::LinesCounter;
  std::vector<Object*> dots = Dots(h);
  size_t cheers = h.sounds("congrats");
  DrawThrough(h, 0, 1);
  h.frame();
  ASSERT_EQ(ShapeMakerManager::LinesCounter, before + 1);
  Object* fixed = h.find("Lines/L" + std::to_string(before));
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(LineOf(fixed)->points, (std::vector<Vec3>{At(dots[1]), At(dots[0])})) << "exactly between the centres";
  EXPECT_TRUE(h.logged("Index1"));
  EXPECT_TRUE(h.logged("TriggerStay"));
  EXPECT_EQ(h.sounds("congrats"), cheers + 1);
  // The drawing dot is done; the reached one draws now, from itself, while the finger is down.
  EXPECT_EQ(dots[0]->get_component<game::MatchingObjs>(), nullptr);
  auto* next = dots[1]->get_component<game::MatchingObjs>();
  ASSERT_TRUE(next->LineStart);
  Object* line = next->MyLine.get();
  ASSERT_NE(line, nullptr);
  EXPECT_LT(glm::length(LineOf(line)->points[0] - At(dots[1])), 1e-4f);
  Vec3 on = Flat(At(dots[1]) + glm::normalize(At(dots[1]) - At(dots[2])) * 0.6f);  // away from the next dot
  h.move(on);
  EXPECT_LT(glm::length(LineOf(line)->points[1] - on), 1e-3f);
  // Colliders: the reached dot's and the following dot's markers can meet; no dot reached so far
  // can be pressed; the first marker rests on its dot.
  EXPECT_TRUE(MarkerBox(dots[1])->enabled());
  EXPECT_TRUE(MarkerBox(dots[2])->enabled());
  EXPECT_FALSE(MarkerBox(dots[0])->enabled());
  EXPECT_FALSE(Box(dots[0])->enabled());
  EXPECT_FALSE(Box(dots[1])->enabled());
  EXPECT_EQ(dots[0]->child(0)->transform().local_position(), game::kMarkerHome);
  EXPECT_TRUE(h->tweens().any_on(dots[2]->find_child("Spot")));
  EXPECT_FALSE(h->tweens().any_on(dots[1]->find_child("Spot")));
  // The first dot can no longer be pressed or touched.
  h.release();
  size_t lines = Lines(h)->child_count();
  h.tap(Flat(At(dots[0])));
  EXPECT_EQ(Lines(h)->child_count(), lines);
}

TEST(DotDrawing, PressingTheDotAgainLeavesNoLooseLine) {
  Harness h;
  StartDots(h);
  Object* first = Dots(h)[0];
  h.tap(Flat(At(first)));
  h.move(Vec3(-5, 3, 0));
  h.release();
  h.tap(Flat(At(first)));
  h.frame();
  EXPECT_EQ(Lines(h)->child_count(), 1u);
  EXPECT_EQ(first->get_component<game::MatchingObjs>()->MyLine.get(), Lines(h)->child(0));
}

TEST(DotDrawing, EnterCalledWithoutAContactCancelsTheLine) {
  Harness h;
  StartDots(h);
  Object* first = Dots(h)[0];
  auto* m = first->get_component<game::MatchingObjs>();
  m->EnterCalled();  // no line: nothing
  EXPECT_EQ(Lines(h)->child_count(), 0u);
  DrawThrough(h, 0, 0);
  h.move(Vec3(-5, 3, 0));
  m->EnterCalled();
  h.frame();
  EXPECT_FALSE(m->LineStart);
  EXPECT_EQ(Lines(h)->child_count(), 0u);
  EXPECT_EQ(first->child(0)->transform().local_position(), game::kMarkerCancelled);
}

TEST(DotDrawing, TheWholeFigureEndsWithThePictureAndTheRunKeepsCounting) {
  Harness h;
  StartDots(h);
  ASSERT_EQ(ShapeMakerManager::LinesCounter, 0);
  DrawThrough(h, 0, 16);
  h.release();
  h.frame();
  EXPECT_EQ(ShapeMakerManager::LinesCounter, 16);
  for (int i = 0; i < 16; ++i) EXPECT_NE(h.find("Lines/L" + std::to_string(i)), nullptr) << i;
  EXPECT_EQ(Lines(h)->child_count(), 16u) << "no new line starts from the last dot";
  EXPECT_EQ(h.logged_count("IN IF Condition"), 1u);
  EXPECT_EQ(h.logged_count("in co"), 1u);
  EXPECT_EQ(h.logged_count("Completed"), 1u);
  // The end of the figure: fanfare, stars, Home and Reload, and the picture 1 s later.
  ShapeMakerManager* m = Manager(h);
  EXPECT_EQ(h.sounds("completion"), 1u);
  EXPECT_EQ(m->FinalPs->play_count(), 1);
  EXPECT_TRUE(h->tweens().any_on(m->Home.get()));
  h.seconds(1.05f);
  EXPECT_EQ(Renderer(h.find("Figure"))->sprite, h->assets().sprite("picture_rocket"));
  EXPECT_FALSE(Lines(h)->active_self());

  // Reload: the count goes on from 16 in the same run; no second completion report, the same end.
  h.click(m->Reload.get());
  h.seconds(3.2f);
  ASSERT_EQ(h->scene_name(), "DotToDot");
  h.tap(Vec3(3, 3, 0));
  DrawThrough(h, 0, 16);
  h.release();
  h.frame();
  EXPECT_EQ(ShapeMakerManager::LinesCounter, 32);
  EXPECT_NE(h.find("Lines/L16"), nullptr);
  EXPECT_NE(h.find("Lines/L31"), nullptr);
  EXPECT_EQ(h.logged_count("IN IF Condition"), 1u);
  EXPECT_EQ(h.logged_count("Completed"), 1u);
  EXPECT_EQ(h.sounds("completion"), 2u);
  h.seconds(1.05f);
  EXPECT_EQ(Renderer(h.find("Figure"))->sprite, h->assets().sprite("picture_rocket"));
}

TEST(DotDrawing, BeforeAnyPictureSceneAPressOnlyAsks) {
  Harness h;
  ASSERT_FALSE(ShapeMakerManager::LinesAllowed);
  ASSERT_TRUE(h->add_scene_file(HH_TEST_DATA_DIR "/game/picture/LoneDots.scene.json"));
  h.frame();
  h.tap(Vec3(-2, 0, 0));
  EXPECT_TRUE(h.logged("Yes False"));
  EXPECT_FALSE(h.logged("IN Mouse Down"));
  EXPECT_EQ(h.find("Lines")->child_count(), 0u);
}

// Markers of another tag, and a drawing dot that has lost its component, are passed over.
TEST(DotDrawing, StrangeContactsAreIgnored) {
  Harness h;
  ShapeMakerManager::LinesAllowed = true;
  ASSERT_TRUE(h->add_scene_file(HH_TEST_DATA_DIR "/game/picture/LoneDots.scene.json"));
  h.frame();
  Object* a = h.find("Figure/A");
  Object* b = h.find("Figure/B");
  b->child(0)->set_tag("Other");
  h.press(Vec3(-2, 0, 0));
  for (int i = 1; i <= 8; ++i) h.move(Vec3(-2 + 0.5f * static_cast<float>(i), 0, 0));
  EXPECT_EQ(ShapeMakerManager::LinesCounter, 0) << "another tag";
  h.release();
  b->child(0)->set_tag("Marker");
  h.move(Vec3(-2, 0, 0));
  h.frames(2);
  a->destroy_component(a->get_component<game::MatchingObjs>());
  h.frame();
  a->child(0)->transform().set_position(At(b));  // the marker reaches B with no drawing dot behind it
  h.frames(2);
  EXPECT_EQ(ShapeMakerManager::LinesCounter, 0);
  EXPECT_TRUE(h.logged("dot drawing: 'Figure/A/Marker' touched a dot but its dot draws no line"));
}

}  // namespace
