// Ray casts, trigger contacts and pointer events on colliders.
#include "tests/engine/probe.h"

namespace hh::test {
namespace {

// Records pointer and trigger events as "<hook> <other object>".
struct Toucher : Component {
  std::vector<std::string> seen;
  // Holds one world point for each "drag" in seen, in the same order.
  std::vector<Vec3> drags;
  void on_pointer_down(const PointerEvent&) override { seen.push_back("down"); }
  void on_pointer_drag(const PointerEvent& e) override {
    seen.push_back("drag");
    drags.push_back(e.world);
  }
  void on_pointer_up(const PointerEvent&) override { seen.push_back("up"); }
  void on_trigger_enter(Collider& c) override { seen.push_back("enter " + c.object().name()); }
  void on_trigger_exit(Collider& c) override { seen.push_back("exit " + c.object().name()); }
  void on_trigger_enter_2d(Collider& c) override { seen.push_back("enter2d " + c.object().name()); }
  void on_trigger_exit_2d(Collider& c) override { seen.push_back("exit2d " + c.object().name()); }
  static void reflect(Reflect<Toucher>&) {}
};

// The scene these tests share: a main camera at z -10, where kForward also starts, and boxes added
// on demand.
struct World : EngineHarness {
  World() {
    register_type<Toucher>("Toucher");
    Object* cam = engine().create_object("Camera");
    cam->set_tag("MainCamera");
    cam->transform().set_position({0, 0, -10});
    cam->add_component<Camera>();
  }
  // Collider size is left at its default, one unit a side, so a solid box at z 0 has its front
  // face at z -0.5. Each box also carries a Toucher, which seen() relies on.
  Object* box(const char* name, Vec3 at, int layer = 0, bool two_d = false, bool trigger = false) {
    Object* o = engine().create_object(name);
    o->transform().set_position(at);
    o->set_layer(layer);
    // The casts give both branches one type, since the two collider pointers do not convert to
    // each other.
    Collider* c = two_d ? static_cast<Collider*>(o->add_component<BoxCollider2D>())
                        : static_cast<Collider*>(o->add_component<BoxCollider>());
    c->is_trigger = trigger;
    o->add_component<Toucher>();
    return o;
  }
  // Returns the live list, not a copy. The object must come from box(), as the Toucher is
  // dereferenced without a null check.
  static std::vector<std::string>& seen(Object* o) { return o->get_component<Toucher>()->seen; }
};

// The direction has unit length, so a hit's distance is the z travelled from -10.
const Ray kForward{{0, 0, -10}, {0, 0, 1}};

TEST(Raycast, NearestFirstThroughMasksSkippingWhatIsOff) {
  World w;
  Physics& ph = w->physics();
  // Off and Hidden stand nearer to the ray's start than Near, so a cast that failed to skip them
  // would return one of them.
  Object* near = w.box("Near", {0, 0, 0}, 1);
  Object* far = w.box("Far", {0, 0, 3}, 2);
  Object* off = w.box("Off", {0, 0, -2}, 1);
  off->get_component<BoxCollider>()->set_enabled(false);
  Object* hidden = w.box("Hidden", {0, 0, -3}, 1);
  hidden->set_active(false);

  auto hit = ph.raycast(kForward, 100, LayerMask{});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object.get(), near) << "disabled colliders and inactive objects are not hit";
  // Near's front face is at z -0.5, and -0.5 - (-10) = 9.5.
  EXPECT_NEAR(hit->distance, 9.5f, 1e-4f);
  EXPECT_NEAR(hit->point.z, -0.5f, 1e-4f);
  EXPECT_EQ(ph.raycast(kForward, 100, LayerMask::only(2))->object.get(), far);
  EXPECT_FALSE(ph.raycast(kForward, 100, LayerMask::only(5)));
  EXPECT_FALSE(ph.raycast(kForward, 5, LayerMask{})) << "beyond the ray's length";
  EXPECT_FALSE(ph.raycast({{3, 0, -10}, {0, 0, 1}}, 100, LayerMask{})) << "beside every box";

  auto all = ph.raycast_all(kForward, 100, LayerMask{});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].object.get(), near);
  EXPECT_EQ(all[1].object.get(), far);

  // The front faces are now 7.5 away for Off and 9.5 for Near; Hidden, once active, comes first at
  // 6.5.
  off->get_component<BoxCollider>()->set_enabled(true);
  EXPECT_EQ(ph.raycast(kForward, 100, LayerMask{})->object.get(), off) << "enabled again, and in front";
  hidden->set_active(true);
  EXPECT_EQ(ph.raycast(kForward, 100, LayerMask{})->object.get(), hidden);
  w->destroy(hidden);
  // The next cast is made a frame after destroy(), so the test does not demand that the object
  // vanish at once.
  w.frame();
  EXPECT_EQ(ph.raycast(kForward, 100, LayerMask{})->object.get(), off);
}

TEST(Raycast, FlatBoxesTiesScaledToNothingAndTurnedBoxes) {
  World w;
  Physics& ph = w->physics();
  // Two flat boxes in one plane: the first in hierarchy order wins the tie, every time.
  Object* first = w.box("First", {0, 0, 0}, 0, true);
  Object* second = w.box("Second", {0, 0, 0}, 0, true);
  EXPECT_EQ(ph.raycast(kForward, 100, LayerMask{})->object.get(), first);
  // The two calls leave Second before First: moving Second last changes nothing, then First goes
  // behind it.
  second->set_as_last_sibling();
  first->set_as_last_sibling();
  EXPECT_EQ(ph.raycast(kForward, 100, LayerMask{})->object.get(), second);
  EXPECT_NEAR(ph.raycast(kForward, 100, LayerMask{})->distance, 10.0f, 1e-4f) << "a flat box lies in its plane";

  // Scaled to nothing (the first frame of a pop-in) is not hit anywhere, however scaled in z.
  first->transform().set_local_scale({0, 0, 1});
  second->transform().set_local_scale({1, 1, 0});
  EXPECT_EQ(ph.raycast(kForward, 100, LayerMask{})->object.get(), second) << "z scale 0 leaves a flat box whole";
  second->transform().set_local_scale({0, 0, 0});
  EXPECT_FALSE(ph.raycast(kForward, 100, LayerMask{}));
  // First and Second are still scaled to nothing, so a miss here covers all three. Solid keeps its
  // x and z and loses only y.
  Object* solid = w.box("Solid", {0, 0, 2});
  solid->transform().set_local_scale({1, 0, 1});
  EXPECT_FALSE(ph.raycast(kForward, 100, LayerMask{}));

  // A flat box turned 45 degrees: its corner reaches 0.7 along the axes, and (0.45, 0.45), inside the
  // unturned box, is outside.
  Object* turned = w.box("Turned", {5, 0, 0}, 0, true);
  turned->transform().set_local_euler({0, 0, 45});
  // In the 45 degree box a point is inside while |dx| + |dy| stays within 0.707: 0.69 + 0 is, 0.45
  // + 0.45 = 0.9 is not.
  EXPECT_TRUE(ph.raycast({{5.69f, 0, -10}, {0, 0, 1}}, 100, LayerMask{}));
  EXPECT_FALSE(ph.raycast({{5.45f, 0.45f, -10}, {0, 0, 1}}, 100, LayerMask{}));
}

TEST(Triggers, EnterOnceAndExitIn3DAnd2D) {
  World w;
  Object* zone = w.box("Zone", {0, 0, 0}, 0, false, true);
  Object* ball = w.box("Ball", {3, 0, 0});
  Object* flat_zone = w.box("FlatZone", {0, 5, 0}, 0, true, true);
  Object* flat = w.box("Flat", {3, 5, 0}, 0, true);
  // With centres 3 apart and half widths of 0.5 nothing touches yet, so the enters below come from
  // the moves alone.
  w.frame();
  EXPECT_TRUE(w.seen(zone).empty());

  ball->transform().set_position({0.8f, 0, 0});
  flat->transform().set_position({0.8f, 5, 0});
  w.frames(3);
  EXPECT_EQ(w.seen(zone), (std::vector<std::string>{"enter Ball"})) << "once, not every frame";
  EXPECT_EQ(w.seen(ball), (std::vector<std::string>{"enter Zone"}));
  EXPECT_EQ(w.seen(flat_zone), (std::vector<std::string>{"enter2d Flat"})) << "2D with 2D, 3D with 3D";
  EXPECT_EQ(w.seen(flat), (std::vector<std::string>{"enter2d FlatZone"}));

  ball->transform().set_position({3, 0, 0});
  // Flat stays 0.8 from its zone, still overlapping, so only the disabling can end its contact;
  // Ball leaves by moving away.
  flat->get_component<BoxCollider2D>()->set_enabled(false);
  w.frame();
  EXPECT_EQ(w.seen(zone).back(), "exit Ball");
  EXPECT_EQ(w.seen(ball).back(), "exit Zone");
  EXPECT_EQ(w.seen(flat_zone).back(), "exit2d Flat") << "a collider switched off leaves";

  // Turned flat boxes meet by their shape, not their bounds.
  Object* diamond = w.box("Diamond", {10, 0, 0}, 0, true, true);
  diamond->transform().set_local_euler({0, 0, 45});
  // Corner's nearest point is (0.45, 0.45) from the diamond's centre: within 0.707 on each axis,
  // but the sum 0.9 lies beyond the slanted edge.
  Object* corner = w.box("Corner", {10.95f, 0.95f, 0}, 0, true);  // inside the diamond's bounds only
  w.frame();
  EXPECT_TRUE(w.seen(corner).empty());
  // Corner's left edge is now at x 10.4, inside the diamond's tip at 10.707.
  corner->transform().set_position({10.9f, 0, 0});
  w.frame();
  EXPECT_EQ(w.seen(corner), (std::vector<std::string>{"enter2d Diamond"}));
}

TEST(Pointer, PressDragEveryFrameWhileHeldAndRelease) {
  World w;
  Object* handle = w.box("Handle", {0, 0, 0}, 0, true);
  Object* other = w.box("Other", {4, 0, 0}, 0, true);
  w.press({0.2f, 0.1f, 0});
  EXPECT_EQ(w.seen(handle), (std::vector<std::string>{"down"}));
  EXPECT_EQ(w->physics().pointer_target(), handle);
  w.move({3, 3, 0});  // far off the handle
  w.move({4, 0, 0});  // over another collider
  w.move({4, 0, 0});  // not moving at all
  // The release happens over Other, yet the "up" goes to Handle, which took the press.
  w.release();
  EXPECT_EQ(w.seen(handle), (std::vector<std::string>{"down", "drag", "drag", "drag", "up"}));
  ASSERT_EQ(w.seen(handle).size(), 5u);
  EXPECT_NEAR(handle->get_component<Toucher>()->drags[0].x, 3.0f, 1e-3f) << "drags carry the pointer's world point";
  EXPECT_TRUE(w.seen(other).empty()) << "only the pressed object hears the drag";

  w.press({2, 2, 0});  // on nothing
  w.release();
  EXPECT_EQ(w.seen(handle).size(), 5u);

  // A UI image in front takes the press.
  Object* canvas = w->create_object("Canvas");
  canvas->add_component<Canvas>();
  Object* cover = w->create_object("Cover", canvas);
  cover->add_component<RectTransform>()->size_delta = {2, 2};
  cover->add_component<Image>();
  w.press({0, 0, 0});
  w.release();
  EXPECT_EQ(w.seen(handle).size(), 5u);
}

TEST(Pointer, APressGoesPastTriggersToTheColliderBehind) {
  World w;
  // A 2D trigger marker in front of a dot, and an enabled checkpoint (3D trigger) over a handle.
  Object* dot = w.box("Dot", {0, 0, 0}, 3, true);
  Object* marker = w.box("Marker", {0, 0, -1}, 3, true, /*trigger=*/true);
  Object* handle = w.box("Handle", {4, 0, 0}, 0, true);
  Object* checkpoint = w.box("Checkpoint", {4, 0, -2}, 0, false, /*trigger=*/true);
  auto pointer_events = [&](Object* o) {  // the marker and the dot also meet as trigger contacts
    std::vector<std::string> out;
    // Matching substrings also drops "enter2d" and "exit2d"; it works because no object name in
    // this test contains either word.
    for (auto& e : w.seen(o))
      if (e.find("enter") == std::string::npos && e.find("exit") == std::string::npos) out.push_back(e);
    return out;
  };
  for (Object* target : {dot, handle}) {
    SCOPED_TRACE(target->name());
    w.press(target->transform().position());
    EXPECT_EQ(w->physics().pointer_target(), target);
    w.release();
    EXPECT_EQ(pointer_events(target), (std::vector<std::string>{"down", "up"}));
  }
  EXPECT_TRUE(pointer_events(marker).empty());
  EXPECT_TRUE(pointer_events(checkpoint).empty());

  // A trigger alone under the finger takes nothing.
  handle->get_component<BoxCollider2D>()->set_enabled(false);
  w.press({4, 0, 0});
  EXPECT_EQ(w->physics().pointer_target(), nullptr);
  w.release();
  EXPECT_TRUE(pointer_events(checkpoint).empty());

  // Drop tests keep seeing triggers on their layers.
  auto hit = w->physics().raycast({{0, 0, -10}, {0, 0, 1}}, 100, LayerMask::only(3));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object.get(), marker);
}

}  // namespace
}  // namespace hh::test
