// The make-a-picture manager: the shape chosen and laid out, the intro, the reveal, the back key and
// the fall-backs for scenes with fewer shapes than six.
#include <set>

#include "engine/render/render.h"
#include "game/picture/ShapeMakerManager.h"
#include "tests/game/picture/picture_helpers.h"
#include "tests/game/ui_box.h"

namespace {

using namespace picture_test;

TEST(ShapeMaker, EveryShapeIsChosenAndLaidOutFromItsTemplate) {
  Harness h;
  LoadPicture(h, "MakePicture", SeedFor(0));
  std::set<int> seen;
  // The working shape's own layout (shape 0), before anything moves it.
  std::vector<Vec3> own;
  for (Object* c : Shape(h)->children()) own.push_back(At(c));
  for (int visit = 0; visit < 40; ++visit) {
    if (visit > 0) {
      ASSERT_TRUE(h.load("MakePicture"));
    }
    ShapeMakerManager* m = Manager(h);
    const int n = m->RandomShapeNo;
    ASSERT_GE(n, 0);
    ASSERT_LT(n, 6);
    seen.insert(n);
    Object* shape = Shape(h);
    ASSERT_EQ(shape->child_count(), 16u);
    Object* temp = n == 0 ? nullptr : m->AllShapes[static_cast<size_t>(n)].get();
    EXPECT_EQ(m->SelectedShapeTemp.get(), temp) << "shape " << n;
    for (size_t i = 0; i < 16; ++i) {
      Vec3 want = temp ? At(temp->child(i)) : own[i];
      EXPECT_LT(glm::length(At(shape->child(i)) - want), 1e-4f) << "shape " << n << " checkpoint " << i + 1;
    }
    EXPECT_LT(glm::length(At(Handle(h)) - At(Checkpoint(h, 1))), 1e-4f) << "the crayon starts on checkpoint 1";
    EXPECT_EQ(Renderer(shape)->sprite, m->AllShapesOutlineSps[static_cast<size_t>(n)]);
    EXPECT_EQ(m->SelectedSpriteTemp, m->AllShapesSps[static_cast<size_t>(n)]);
    EXPECT_TRUE(ShapeMakerManager::LinesAllowed);
  }
  EXPECT_EQ(seen.size(), 6u) << "over many starts every shape comes up";
}

TEST(ShapeMaker, TheIntroPulsesUntilTheStartTapAndThenIsGone) {
  Harness h;
  LoadPicture(h);
  ShapeMakerManager* m = Manager(h);
  Object* telescope = m->Telescope.get();
  Object* hand = m->Hand.get();
  h.frames(3);
  EXPECT_TRUE(h->tweens().any_on(hand)) << "the hand pulses from the first frame";
  EXPECT_LT(hand->transform().local_scale().x, 1.0f);

  // The telescope rests 4 s, swells to 1.1 in 0.3 s, shrinks back in 0.3 s, and again every 4.3 s.
  h.seconds(3.9f);
  EXPECT_EQ(telescope->transform().local_scale(), Vec3(1));
  EXPECT_FALSE(h->tweens().any_on(telescope));
  h.seconds(0.4f);  // 4.3 s
  EXPECT_GT(telescope->transform().local_scale().x, 1.08f);
  h.seconds(0.35f);
  EXPECT_LT(telescope->transform().local_scale().x, 1.02f);
  h.seconds(3.5f);  // 8.15 s: resting
  EXPECT_LT(telescope->transform().local_scale().x, 1.001f);
  h.seconds(0.4f);  // 8.55 s: the second swell, 4.3 s after the first
  EXPECT_GT(telescope->transform().local_scale().x, 1.05f);

  size_t clicks = h.sounds("click");
  h.tap(Vec3(-4, 3, 0));  // anywhere on the intro
  EXPECT_EQ(h.sounds("click"), clicks + 1);
  EXPECT_FALSE(m->BG->active_self());
  EXPECT_FALSE(telescope->active_self());
  EXPECT_FALSE(hand->active_self());
  EXPECT_FALSE(h->scheduler().running(m->Anim1));
  // Nothing of the intro comes back, and a second ShowImage changes nothing.
  m->ShowImage();
  h.seconds(10.0f);
  EXPECT_FALSE(m->BG->active_self() || telescope->active_self() || hand->active_self());
}

TEST(ShapeMaker, TheRevealSwapsInThePicture1sAfterCompletionAndFixesIt3sLater) {
  Harness h;
  LoadPicture(h);
  ShapeMakerManager* m = Manager(h);
  Object* shape = Shape(h);
  hh::SpriteRef outline = Renderer(shape)->sprite;
  auto* anim = shape->get_component<hh::Animator>();
  ASSERT_NE(anim, nullptr);
  EXPECT_FALSE(anim->enabled());
  Object* crayon = Handle(h);
  const Vec3 crayon_at = At(crayon), crayon_size = crayon->transform().local_scale();
  m->ChangeAlpha();
  h.seconds(0.95f);
  EXPECT_EQ(Renderer(shape)->sprite, outline);
  EXPECT_EQ(crayon->transform().local_scale(), crayon_size);
  h.seconds(0.1f);
  EXPECT_EQ(Renderer(shape)->sprite, m->SelectedSpriteTemp);
  EXPECT_TRUE(anim->enabled()) << "the reveal animation plays";
  for (Object* c : shape->children()) EXPECT_FALSE(c->active_self()) << "checkpoint " << c->name();
  EXPECT_FALSE(m->Path->active_self());
  EXPECT_FALSE(crayon->get_component<hh::LineRenderer>()->enabled()) << "the crayon's own stroke goes too";
  h.seconds(game::kCrayonAway);
  EXPECT_EQ(crayon->transform().local_scale(), Vec3(0)) << "nothing covers the picture";
  EXPECT_EQ(At(crayon), crayon_at) << "it shrinks where it stands";
  h.seconds(2.85f - game::kCrayonAway);
  EXPECT_TRUE(anim->enabled());
  h.seconds(0.2f);
  EXPECT_FALSE(anim->enabled());
  EXPECT_EQ(Renderer(shape)->color, hh::Color(1, 1, 1, 1));
}

TEST(ShapeMaker, ThePictureStartsTransparentWhateverTheAnimationDoes) {
  Harness h;
  LoadPicture(h);
  Object* shape = Shape(h);
  shape->get_component<hh::Animator>()->clip.keys.clear();  // an animation that does nothing
  Manager(h)->ChangeAlpha();
  h.seconds(1.02f);
  EXPECT_EQ(Renderer(shape)->color.a, 0.0f);
  h.seconds(3.0f);
  EXPECT_EQ(Renderer(shape)->color, hh::Color(1, 1, 1, 1));
}

TEST(ShapeMaker, TheBackKeyLeadsHomeOnce) {
  Harness h;
  LoadPicture(h);
  size_t clicks = h.sounds("click");
  h.back(20);
  EXPECT_EQ(h.sounds("click"), clicks + 2) << "the back key's own click and the scene change's";
  EXPECT_EQ(Manager(h)->SceneName, "Main");
  h.back(3);
  EXPECT_EQ(h.sounds("click"), clicks + 2);
  h.seconds(3.2f);
  EXPECT_EQ(h->scene_name(), "Main");
}

// A scene with two shapes only, the template holding more places than the shape has checkpoints.
class ShortLists : public ::testing::Test {
 protected:
  void Start(int shape) {
    h->random().seed(SeedFor(shape));
    ASSERT_TRUE(h->add_scene_file(HH_TEST_DATA_DIR "/game/picture/ShortLists.scene.json"));
    h.frame();
    m = Manager(h);
    ASSERT_NE(m, nullptr);
  }
  Harness h;
  ShapeMakerManager* m = nullptr;
};

TEST_F(ShortLists, AShapeNumberPastTheListsKeepsShapeZero) {
  Start(4);
  EXPECT_EQ(m->RandomShapeNo, 0);
  EXPECT_TRUE(h.logged("ShapeMakerManager: no shape 4 in 'Manager'; shape 0 is drawn"));
  EXPECT_EQ(At(h.find("Work/1")), Vec3(1, 0, 0));
  EXPECT_EQ(Renderer(h.find("Work"))->sprite, h->assets().sprite("outline_house"));
  EXPECT_EQ(m->SelectedSpriteTemp, h->assets().sprite("picture_house"));
}

TEST_F(ShortLists, ATemplateWithMorePlacesMovesOnlyTheCheckpointsThereAre) {
  Start(1);
  EXPECT_EQ(m->RandomShapeNo, 1);
  EXPECT_EQ(At(h.find("Work/1")), Vec3(5, 5, 0));
  EXPECT_EQ(At(h.find("Work/2")), Vec3(6, 5, 0));
  EXPECT_EQ(h.find("Work")->child_count(), 2u);
  EXPECT_EQ(At(h.find("Handle")), Vec3(5, 5, 0)) << "the handle on the template's first place";
  EXPECT_EQ(Renderer(h.find("Work"))->sprite, h->assets().sprite("outline_star"));
}

}  // namespace

namespace {

// Once the drawing can begin, a hand shows the first stroke until the child's first press, and
// the next stroke again whenever the child has stopped for a while.
TEST(ShapeMaker, AHandShowsTheFirstStrokeUntilTheFirstPress) {
  struct Case {
    const char* scene;
    float awake;  // seconds after the start tap before the stroke can be made
  };
  for (Case c : {Case{"MakePicture", game::kHandleHeldBack}, Case{"DotToDot", 0.0f}}) {
    SCOPED_TRACE(c.scene);
    Harness h;
    LoadPicture(h, c.scene);
    Object* hand = Manager(h)->DrawingHand.get();
    ASSERT_NE(hand, nullptr);
    h.tap(Vec3(3, 3, 0));
    h.seconds(c.awake + 0.9f);
    EXPECT_FALSE(hand->active_self()) << "not before the stroke can be made, and a second later";
    h.seconds(0.6f);
    EXPECT_TRUE(hand->active_self());
    h.press(Vec3(-6, -4, 0));
    h.release();
    EXPECT_FALSE(hand->active_self());
    h.seconds(game::kIdleHintSeconds - 0.5f);
    EXPECT_FALSE(hand->active_self()) << "gone while the child may still be drawing";
    h.seconds(0.5f + game::kHintWaitSeconds + 0.1f);
    EXPECT_TRUE(hand->active_self()) << "back once the child has been still for a while";
    h.press(Vec3(-6, -4, 0));
    EXPECT_FALSE(hand->active_self()) << "and gone at the next touch";
    h.release();
  }
}

}  // namespace

namespace {

using ui_box::WorldBox;

// The end buttons once they are in: each at least a unit, inside the picture's view, and far enough
// apart for a small finger even while Reload swells with its pulse.
TEST(ShapeMaker, TheEndButtonsStandApartInsideTheView) {
  for (const char* scene : {"MakePicture", "DotToDot"}) {
    SCOPED_TRACE(scene);
    Harness h;
    LoadPicture(h, scene);
    Manager(h)->FinishDrawing();
    h.seconds(1.5f);
    Object* home = Manager(h)->Home.get();
    Object* reload = Manager(h)->Reload.get();
    ASSERT_TRUE(home && reload);
    ui_box::Box a = WorldBox(home), b = WorldBox(reload, 1.1f / reload->transform().local_scale().x);
    for (const ui_box::Box& r : {a, b}) {
      EXPECT_GE(r.w(), 1.0f);
      EXPECT_GE(r.h(), 1.0f);
      EXPECT_GE(r.x0, -7.5f);
      EXPECT_LE(r.x1, 7.5f);
      EXPECT_GE(r.y0, -5.0f);
    }
    EXPECT_GE(ui_box::Gap(a, b), 0.2f) << "the gap between Home and Reload at the pulse's widest";
  }
}

}  // namespace
