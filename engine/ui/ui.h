// The UI canvas over the world: rect transforms, images, buttons, texts and the event system.
// UI objects live in world units (the canvas covers the camera's view), so a UI object's world
// position, a sprite's position and a ray through a screen point all agree.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/types.h"
#include "engine/core/world.h"

namespace hh {

class Input;

// The root of a UI tree. Canvases draw over the world, in sort order, then hierarchy order.
class Canvas : public Component {
 public:
  int sort_order = 0;
  Vec2 size{17.7777778f, 10.0f};  // the camera's view in world units
  static void reflect(Reflect<Canvas>& r);
};

class RectTransform : public Component {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 size_delta{1, 1};  // the rect's size where the anchors meet
  // The pivot's offset from the anchor reference point; derived from the local position.
  Vec3 anchored_position() const;
  void set_anchored_position(Vec3 p);
  Vec2 rect_size() const;  // width and height in parent units
  // The rect in the object's local space: min corner and size.
  void local_rect(Vec2& min, Vec2& size) const;
  bool contains_screen(Vec2 screen) const;
  bool contains_world(Vec3 world) const;
  void on_loaded() override;
  static void reflect(Reflect<RectTransform>& r);

 private:
  void parent_rect(Vec2& min, Vec2& size) const;
  Vec3 initial_anchored_{0};
};

// The anchored position of the object's rect, as the tweens move it (the loop installs these in
// Tweens): false when the object has no rect.
bool get_anchored_position(const Object& o, Vec3& out);
bool set_anchored_position(Object& o, Vec3 anchored);

enum class FillMethod : int { None = 0, Horizontal = 1, Vertical = 2, Radial = 3 };
template <>
struct EnumNames<FillMethod> {
  static const std::vector<std::pair<std::string, int>>& get();
};

class Image : public Component {
 public:
  SpriteRef sprite = nullptr;
  Color color{1, 1, 1, 1};
  float fill_amount = 1.0f;  // 0 = empty, 1 = full (with a fill method)
  FillMethod fill_method = FillMethod::None;
  bool raycast_target = true;  // takes presses (and blocks what is behind it)
  bool preserve_aspect = false;
  static void reflect(Reflect<Image>& r);
};

// A button click bound in the scene file: an operation by name on a target object.
struct ClickBinding {
  Ref<Object> target;
  std::string op;
  Arg arg;                  // nothing, bool, number or string
  bool has_object = false;  // passes `object` (an operation taking Object*) instead of arg
  Ref<Object> object;       // held as a handle: empty once that object is destroyed
};
template <>
struct Codec<ClickBinding> {
  static bool load(ClickBinding& out, const Json& j, LoadContext& ctx, std::string& err);
};

class Button : public Component {
 public:
  bool interactable = true;
  std::vector<ClickBinding> on_click;          // from the scene file
  Color pressed_tint{0.85f, 0.85f, 0.85f, 1};  // darkens the image while held, for feel
  int add_listener(std::function<void()> fn);  // returns an id for remove_listener
  void remove_listener(int id);
  void remove_all_listeners();
  void set_interactable(bool on);  // a non-interactable button is deselected
  void click();                    // runs the bindings, then the listeners
  bool held() const { return held_; }
  void on_loaded() override;
  static void reflect(Reflect<Button>& r);

 private:
  friend class EventSystem;
  struct Listener {
    int id;
    std::function<void()> fn;
  };
  std::vector<Listener> listeners_;
  int next_id_ = 1;
  bool held_ = false;
};

enum class TextAlign : int { Left = 0, Center = 1, Right = 2 };
template <>
struct EnumNames<TextAlign> {
  static const std::vector<std::pair<std::string, int>>& get();
};

class Text : public Component {
 public:
  std::string text;
  float font_size = 0.5f;  // line height in world units
  Color color{0.231f, 0.165f, 0.102f, 1};
  TextAlign align = TextAlign::Center;
  static void reflect(Reflect<Text>& r);
};

class EventSystem {
 public:
  EventSystem(World& w, Input& in) : world_(w), input_(in) {}
  Object* selected() const { return selected_.get(); }
  void set_selected(Object* o) { selected_ = o ? o->ref() : Ref<Object>(); }
  Object* pressed() const { return pressed_.get(); }  // the UI object that took the press
  bool pointer_over_ui() const;                       // this frame's pointer is over a UI element
  // The topmost raycast-target UI element under a screen point, or null.
  Object* hit_test(Vec2 screen) const;
  void step();  // frame step 3

 private:
  World& world_;
  Input& input_;
  Ref<Object> selected_;
  Ref<Object> pressed_;
  uint64_t press_frame_ = 0;  // the frame whose press hit test is kept in press_hit_
  Ref<Object> press_hit_;
};

}  // namespace hh
