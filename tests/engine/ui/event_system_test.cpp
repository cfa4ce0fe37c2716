// The UI event system (what takes a press, selection, clicks) and the input it reads.
#include "tests/engine/probe.h"

namespace hh::test {
namespace {

struct Ui : EngineHarness {
  Object* canvas;
  Ui() {
    Object* cam = engine().create_object("Camera");
    cam->set_tag("MainCamera");
    cam->transform().set_position({0, 0, -10});
    cam->add_component<Camera>();
    canvas = add_canvas("Canvas", 0);
  }
  Object* add_canvas(const char* name, int sort_order) {
    Object* c = engine().create_object(name);
    c->add_component<Canvas>()->sort_order = sort_order;
    return c;
  }
  // An image (and a button) of the given size centred at a point of the canvas.
  Object* image(const char* name, Vec2 at, Vec2 size, bool button, Object* parent = nullptr) {
    Object* o = engine().create_object(name, parent ? parent : canvas);
    auto* rt = o->add_component<RectTransform>();
    rt->size_delta = size;
    rt->set_anchored_position({at.x, at.y, 0});
    o->add_component<Image>();
    if (button) {
      auto* b = o->add_component<Button>();
      b->add_listener([this, o] { clicks.push_back(o->name()); });
    }
    return o;
  }
  std::vector<std::string> clicks;
  Object* selected() { return engine().events().selected(); }
};

TEST(EventSystem, TheTopmostElementTakesThePress) {
  Ui ui;
  Object* back = ui.image("Back", {0, 0}, {4, 4}, true);
  Object* front = ui.image("Front", {1, 0}, {2, 2}, true);
  ui.click(front);
  EXPECT_EQ(ui.selected(), front) << "later in hierarchy order is drawn on top";
  ui.tap({-1.5f, 0, 0});
  EXPECT_EQ(ui.selected(), back);
  EXPECT_EQ(ui.clicks, (std::vector<std::string>{"Front", "Back"}));

  // A canvas with a higher sort order is above all of a lower one, wherever it is in the hierarchy.
  Object* top = ui.add_canvas("Top", 5);
  top->set_as_last_sibling();
  ui.canvas->set_as_last_sibling();
  Object* over = ui.image("Over", {1, 0}, {1, 1}, true, top);
  ui.tap({1, 0, 0});
  EXPECT_EQ(ui.selected(), over);

  // A full-screen image without a button blocks everything behind it, and selects nothing.
  Object* blocker = ui.image("Blocker", {0, 0}, {17.78f, 10}, false, top);
  ui.tap({-1.5f, 0, 0});
  EXPECT_EQ(ui.selected(), nullptr);
  EXPECT_EQ(ui.clicks.back(), "Over");
  blocker->get_component<Image>()->raycast_target = false;  // see-through for presses
  ui.tap({-1.5f, 0, 0});
  EXPECT_EQ(ui.clicks.back(), "Back");
  blocker->set_active(false);
  top->get_component<Canvas>()->set_enabled(false);
  ui.tap({1, 0, 0});
  EXPECT_EQ(ui.clicks.back(), "Front") << "a disabled canvas takes nothing";
}

TEST(EventSystem, SelectionFollowsInteractableButtons) {
  Ui ui;
  Object* a = ui.image("A", {-3, 0}, {2, 2}, true);
  Object* b = ui.image("B", {3, 0}, {2, 2}, true);
  b->get_component<Button>()->set_interactable(false);
  ui.press(a->transform().position());
  EXPECT_EQ(ui.selected(), a) << "selected on press, before the release";
  ui.release();
  ui.click(b);
  EXPECT_EQ(ui.selected(), nullptr) << "a press elsewhere deselects; a non-interactable button is never selected";
  EXPECT_EQ(ui.clicks, (std::vector<std::string>{"A"}));

  ui.click(a);
  a->get_component<Button>()->set_interactable(false);
  EXPECT_EQ(ui.selected(), nullptr) << "deselected when it becomes non-interactable";
  a->get_component<Button>()->set_interactable(true);
  ui.click(a);
  a->get_component<Button>()->interactable = false;  // written directly, as the scene editor would
  ui.frame();
  EXPECT_EQ(ui.selected(), nullptr);
  a->get_component<Button>()->interactable = true;
  ui.click(a);
  a->set_active(false);
  ui.frame();
  EXPECT_EQ(ui.selected(), nullptr) << "a hidden button is not selected";
}

TEST(EventSystem, AClickFiresOnReleaseOverTheSameButtonOnly) {
  Ui ui;
  Object* a = ui.image("A", {-3, 0}, {2, 2}, true);
  Object* b = ui.image("B", {3, 0}, {2, 2}, true);
  ui.drag(a->transform().position(), b->transform().position(), 5);
  ui.release();
  EXPECT_TRUE(ui.clicks.empty()) << "pressed on A, released on B";
  ui.drag(a->transform().position(), {0, 4, 0}, 5);
  ui.move(a->transform().position());
  ui.release();
  EXPECT_EQ(ui.clicks, (std::vector<std::string>{"A"})) << "out and back in again";

  // Turned non-interactable while held: no click.
  ui.press(a->transform().position());
  a->get_component<Button>()->set_interactable(false);
  ui.release();
  EXPECT_EQ(ui.clicks.size(), 1u);
  a->get_component<Button>()->set_interactable(true);

  // Listeners come and go at run time; one may remove itself while the click runs.
  Button* button = b->get_component<Button>();
  button->remove_all_listeners();
  int once = 0, always = 0;
  int once_id = 0;
  once_id = button->add_listener([&] {
    ++once;
    button->remove_listener(once_id);
  });
  button->add_listener([&] { ++always; });
  ui.click(b);
  ui.click(b);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(always, 2);
}

TEST(Input, TapsBetweenFramesAndTheBackKey) {
  EngineHarness h;
  Input& in = h->input();
  // Down and up between two frames: a press in one frame, a release in the next.
  in.set_pointer({10, 10}, true);
  in.set_pointer({10, 10}, false);
  h.frame();
  EXPECT_TRUE(in.pointer_pressed());
  EXPECT_TRUE(in.pointer_held());
  EXPECT_FALSE(in.pointer_released());
  h.frame();
  EXPECT_TRUE(in.pointer_released());
  EXPECT_FALSE(in.pointer_held());
  h.frame();
  EXPECT_FALSE(in.pointer_released());

  // Up and down again between two frames: the release is not lost.
  in.set_pointer({5, 5}, true);
  h.frame();
  in.set_pointer({6, 6}, false);
  in.set_pointer({7, 7}, true);
  h.frame();
  EXPECT_TRUE(in.pointer_released());
  EXPECT_EQ(in.pointer_position(), Vec2(6, 6)) << "where it went up";
  h.frame();
  EXPECT_TRUE(in.pointer_pressed());
  EXPECT_EQ(in.pointer_position(), Vec2(7, 7));
  in.set_pointer({7, 7}, false);
  h.frame();

  // The back key counts in every frame while it is held, and is pressed once.
  int held = 0, pressed = 0;
  in.set_back(true);
  for (int i = 0; i < 4; ++i) {
    h.frame();
    held += in.back_held();
    pressed += in.back_pressed();
  }
  in.set_back(false);
  h.frame();
  EXPECT_EQ(held, 4);
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(in.back_held());
  // A press and release between two frames still counts once.
  in.set_back(true);
  in.set_back(false);
  h.frame();
  EXPECT_TRUE(in.back_held());
  h.frame();
  EXPECT_FALSE(in.back_held());
}

}  // namespace
}  // namespace hh::test
