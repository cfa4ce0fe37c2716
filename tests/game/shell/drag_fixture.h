// A small world for the shell's drag pieces: a main camera, a manager tagged "Manager" that drags
// "SelectAble" UI pieces, and targets on layer 8 that their controllers accept.
#pragma once
#include <string>

#include "game/shell/DragAndDrop.h"
#include "tests/support/harness.h"

namespace drag_test {

using hh::Object;
using hh::Vec3;
using hh::test::Harness;

inline constexpr int kTargetLayer = 8;

// Shows a dark preview on the target while a piece is held, like the scenes' silhouettes.
class TestManager : public game::DragAndDropManager {
 public:
  hh::Ref<Object> Target;
  int presses = 0, releases = 0;
  void update() override { PointerStep(); }
  static void reflect(hh::Reflect<TestManager>&) {}

 protected:
  void OnPress(Object*) override {
    ++presses;
    Preview(Target.get(), {0, 0, 0, 0.6f});
  }
  void OnRelease(Object*) override { ++releases; }
};

// Accepts its piece over the target: the piece stays where it is and the selection is cleared.
class TestController : public game::ToolController<TestManager> {
 public:
  int hits = 0;
  static void reflect(hh::Reflect<TestController>& r) { reflect_tool(r); }

 protected:
  void OnHit(Object*, const hh::RaycastHit&) override {
    ++hits;
    if (TestManager* m = Manager.get()) m->SelectedReference.reset();
  }
};

inline Object* MakeCamera(Harness& h) {
  Object* cam = h->create_object("Main Camera");
  cam->set_tag("MainCamera");
  cam->transform().set_position({0, 0, -10});
  cam->add_component<hh::Camera>();
  return cam;
}

struct World {
  Harness h;
  TestManager* manager = nullptr;
  Object* canvas = nullptr;
  Object* target = nullptr;

  World() {
    MakeCamera(h);
    Object* m = h->create_object("Manager");
    m->set_tag("Manager");
    manager = m->add_component<TestManager>();
    target = h->create_object("Target");
    target->set_layer(kTargetLayer);
    target->transform().set_position({4, 0, 0});
    target->add_component<hh::SpriteRenderer>()->color = {0, 0, 0, 0};
    target->add_component<hh::BoxCollider>()->set_enabled(false);
    manager->Target = target;
    canvas = h->create_object("Canvas");
    canvas->add_component<hh::Canvas>();
  }

  // A draggable piece on the canvas at `at`, 1 unit square, with its controller.
  Object* Piece(const std::string& name, Vec3 at, const char* tag = "SelectAble") {
    Object* p = h->create_object(name, canvas);
    p->set_tag(tag);
    p->transform().set_position(at);
    p->add_component<hh::RectTransform>();
    p->add_component<hh::Image>();
    p->add_component<hh::Button>();
    p->add_component<TestController>()->CurrentlySelectedLayer = hh::LayerMask::only(kTargetLayer);
    return p;
  }
  static TestController* Controller(Object* p) { return p->get_component<TestController>(); }
};

}  // namespace drag_test
