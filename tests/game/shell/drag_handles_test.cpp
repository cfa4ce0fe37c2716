// The drag handles: Drag follows the finger and springs back to the latest `pos`, also when its
// release is called by another component; Drag1 is held to its side between its ends and only goes
// forwards.
#include "game/shell/DragHandles.h"
#include "tests/game/shell/drag_fixture.h"

namespace {

using drag_test::MakeCamera;
using game::Drag;
using game::Drag1;
using hh::Object;
using hh::Vec3;
using hh::test::Harness;

Object* Handle(Harness& h, const char* name, Vec3 at) {
  Object* o = h->create_object(name);
  o->transform().set_position(at);
  o->add_component<hh::BoxCollider>();
  return o;
}

TEST(Drag, FollowsTheFingerWithItsGrabOffsetAndSpringsBackToTheLatestPos) {
  Harness h;
  MakeCamera(h);
  Object* o = Handle(h, "tapDrag", {1, 1, 0});
  auto* drag = o->add_component<Drag>();
  int downs = 0, moves = 0, ups = 0;
  drag->ActionDownEvent.add([&] { ++downs; });
  drag->ActionMoveEvent.add([&] { ++moves; });
  drag->ActionUpEvent.add([&] { ++ups; });
  h.frame();

  h.press({1.25f, 0.75f, 0});  // a quarter off its centre
  EXPECT_EQ(drag->pos, Vec3(1, 1, 0));
  h.move({3.25f, 2.75f, 0});
  EXPECT_NEAR(o->transform().position().x, 3.0f, 1e-4f);
  EXPECT_NEAR(o->transform().position().y, 3.0f, 1e-4f);
  EXPECT_EQ(o->transform().position().z, 0.0f);
  drag->pos = {-2, 0, 0};  // another component moves the return point while it is held
  h.move({4.25f, 2.75f, 0});
  h.release();
  EXPECT_EQ(o->transform().position(), Vec3(-2, 0, 0));
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(moves, 2);
  EXPECT_EQ(ups, 1);

  // Called directly in mid-drag: back at the latest pos at once; the cursor is shown again.
  h->app().set_cursor_visible(false);
  h.press({-2, 0, 0});
  h.move({0, 2, 0});
  drag->pos = {-3, -1, 0};
  drag->Release();
  EXPECT_EQ(o->transform().position(), Vec3(-3, -1, 0));
  EXPECT_TRUE(h->app().cursor_visible());
  EXPECT_EQ(ups, 2);
  h.release();
}

// A side of the path, as the scene sets it: the handle is one end, the far end an edge line.
struct Side {
  const char* what;
  int axis;
  Vec3 head, far;    // the handle and the far end of the side
  bool head_is_min;  // which of Min and Max the handle is
  Vec3 backwards, across, beyond;
  Vec3 expect_beyond;
};

TEST(Drag1, StaysOnItsSideBetweenItsEndsAndNeverGoesBackwards) {
  const Side sides[] = {
      {"right side, down", 1, {2, 1, -1}, {2, -1, 0}, false, {2, 2, 0}, {3, 1, 0}, {2, -4, 0}, {2, -1, -1}},
      {"bottom, left", 0, {2, -1, -1}, {-2, -1, 0}, true, {3, -1, 0}, {2, 1, 0}, {-5, -1, 0}, {-2, -1, -1}},
      {"left side, up", 1, {-2, -1, -1}, {-2, 1, 0}, true, {-2, -3, 0}, {-4, -1, 0}, {-2, 4, 0}, {-2, 1, -1}},
      {"top, right", 0, {-2, 1, -1}, {2, 1, 0}, false, {-3, 1, 0}, {-2, 3, 0}, {6, 1, 0}, {2, 1, -1}},
  };
  for (const Side& s : sides) {
    Harness h;
    MakeCamera(h);
    Object* head = Handle(h, "CuttingMachine2", s.head);
    Object* far = h->create_object("Edge");
    far->transform().set_position(s.far);
    auto* drag = head->add_component<Drag1>();
    drag->Axis = s.axis;
    Drag1::Min = s.head_is_min ? head : far;
    Drag1::Max = s.head_is_min ? far : head;
    h.frame();

    h.press({s.head.x, s.head.y, 0});
    h.move(s.backwards);
    EXPECT_EQ(head->transform().position(), s.head) << s.what << ": backwards";
    h.move(s.across);
    EXPECT_EQ(head->transform().position(), s.head) << s.what << ": across";
    Vec3 half = (s.head + s.far) * 0.5f;
    h.move({half.x, half.y, 0});
    EXPECT_NEAR(glm::length(head->transform().position() - Vec3(half.x, half.y, -1)), 0, 1e-4f) << s.what;
    Vec3 mid = head->transform().position();
    h.move(s.backwards);
    EXPECT_EQ(head->transform().position(), mid) << s.what << ": no way back from half-way";
    h.move(s.beyond);
    EXPECT_EQ(head->transform().position(), s.expect_beyond) << s.what << ": stops on the far end";
    h.release();
  }
}

TEST(Drag1, WithoutASideItStaysAndAGrabAgainContinuesWithTheNewOffset) {
  Harness h;
  MakeCamera(h);
  Object* head = Handle(h, "CuttingMachine2", {2, 1, 0});
  Object* child = h->create_object("Cutting", head);
  child->set_active(false);
  auto* drag = head->add_component<Drag1>();
  int moves = 0;
  drag->ActionMoveEvent.add([&] { ++moves; });
  h.frame();
  h.press({2, 1, 0});
  EXPECT_TRUE(child->active_self()) << "shown while it cuts";
  h.move({0, -3, 0});
  EXPECT_EQ(head->transform().position(), Vec3(2, 1, 0)) << "no ends: nothing to follow";
  EXPECT_EQ(moves, 1);
  h.release();

  Object* far = h->create_object("Edge");
  far->transform().set_position({2, -2, 0});
  Drag1::Min = far;
  Drag1::Max = head;
  h.press({2.3f, 0.8f, 0});  // grabbed off-centre: the offset of this grab counts
  h.move({2.3f, -0.2f, 0});
  EXPECT_NEAR(head->transform().position().y, 0.0f, 1e-4f);
  h.release();
  h.press({2.0f, 0.5f, 0});
  h.move({2.0f, 0.0f, 0});
  EXPECT_NEAR(head->transform().position().y, -0.5f, 1e-4f) << "the same side, from where it stopped";
  h.release();
}

}  // namespace
