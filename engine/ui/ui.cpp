/*
 * Places UI rectangles relative to their parents, finds the image under the pointer, and turns a
 * press and release on one button into a click. A rectangle is worked out afresh on request by
 * walking up through the parents' rects to a canvas, while the object's local position records
 * where it sits. EventSystem::step drives the input: it hit-tests the pointer, climbs from the
 * image to its button and calls Button::click, which runs the bindings read from the scene and
 * then the listeners added by code. A binding's objects are looked up in a deferred step of its
 * loading.
 */
#include "engine/ui/ui.h"

#include <nlohmann/json.hpp>

#include "engine/app/log.h"
#include "engine/camera/camera.h"
#include "engine/core/scene_loader.h"
#include "engine/core/world.h"
#include "engine/input/input.h"

namespace hh {

const std::vector<std::pair<std::string, int>>& EnumNames<FillMethod>::get() {
  static const std::vector<std::pair<std::string, int>> v{
      {"none", 0}, {"horizontal", 1}, {"vertical", 2}, {"radial", 3}};
  return v;
}
const std::vector<std::pair<std::string, int>>& EnumNames<TextAlign>::get() {
  static const std::vector<std::pair<std::string, int>> v{{"left", 0}, {"center", 1}, {"right", 2}};
  return v;
}

void Canvas::reflect(Reflect<Canvas>& r) { r.field("sort_order", &Canvas::sort_order).field("size", &Canvas::size); }

// ---- RectTransform ------------------------------------------------------------------------------

void RectTransform::reflect(Reflect<RectTransform>& r) {
  // The file's "size" sets size_delta, which is the whole size only while the anchors coincide.
  // "anchored_position" is parked in initial_anchored_ until on_loaded() applies it.
  r.field("anchor_min", &RectTransform::anchor_min)
      .field("anchor_max", &RectTransform::anchor_max)
      .field("pivot", &RectTransform::pivot)
      .field("size", &RectTransform::size_delta)
      .field("anchored_position", &RectTransform::initial_anchored_);
}

// Zero stands for "not given", so an anchored position of exactly (0, 0, 0) leaves the object's
// own position in place.
void RectTransform::on_loaded() {
  // The file's anchored position wins over the object's position when it is given.
  if (initial_anchored_ != Vec3(0)) set_anchored_position(initial_anchored_);
}

// Gives the parent's rectangle in the parent's own local space. A parent rect recurses through
// local_rect(); a canvas is centred on its origin, so a size of 800 x 600 gives min (-400, -300).
// With neither, the rectangle is empty and the anchors have no effect.
void RectTransform::parent_rect(Vec2& min, Vec2& size) const {
  Object* p = object().parent();
  if (p) {
    if (auto* prt = p->get_component<RectTransform>()) {
      prt->local_rect(min, size);
      return;
    }
    if (auto* canvas = p->get_component<Canvas>()) {
      size = canvas->size;
      min = -size * 0.5f;
      return;
    }
  }
  min = Vec2(0);
  size = Vec2(0);
}

// The anchors' span takes a share of the parent and size_delta is added to it: anchors 0 to 1 in a
// parent 800 wide with a size_delta of -20 give 780.
Vec2 RectTransform::rect_size() const {
  Vec2 pmin, psize;
  parent_rect(pmin, psize);
  return (anchor_max - anchor_min) * psize + size_delta;
}

// The pivot lies at the local origin: a width of 100 with pivot 0.5 runs from -50 to 50.
void RectTransform::local_rect(Vec2& min, Vec2& size) const {
  size = rect_size();
  min = -pivot * size;
}

// Measures from a reference point, the spot between the anchors that the pivot selects. In a
// canvas 800 wide with both anchors at 1 it is -400 + 1 * 800 = 400, so a local x of 380 reads as
// -20. The z passes through unchanged.
Vec3 RectTransform::anchored_position() const {
  Vec2 pmin, psize;
  parent_rect(pmin, psize);
  Vec2 ref = pmin + (anchor_min + (anchor_max - anchor_min) * pivot) * psize;
  Vec3 lp = transform().local_position();
  return {lp.x - ref.x, lp.y - ref.y, lp.z};
}

// The inverse of anchored_position(); both must use the same reference point. The result is kept
// as a local position, so a later change of anchors or parent size alters what is read back, not
// where the object is.
void RectTransform::set_anchored_position(Vec3 a) {
  Vec2 pmin, psize;
  parent_rect(pmin, psize);
  Vec2 ref = pmin + (anchor_min + (anchor_max - anchor_min) * pivot) * psize;
  transform().set_local_position({ref.x + a.x, ref.y + a.y, a.z});
}

bool get_anchored_position(const Object& o, Vec3& out) {
  const auto* rt = o.get_component<RectTransform>();
  if (!rt) return false;
  out = rt->anchored_position();
  return true;
}

bool set_anchored_position(Object& o, Vec3 anchored) {
  auto* rt = o.get_component<RectTransform>();
  if (!rt) return false;
  rt->set_anchored_position(anchored);
  return true;
}

// Testing in local space lets a rotated or scaled rect work with plain comparisons. The edges
// count as inside, and the local z is ignored.
bool RectTransform::contains_world(Vec3 world) const {
  Vec3 l = transform().inverse_transform_point(world);
  Vec2 mn, sz;
  local_rect(mn, sz);
  return l.x >= mn.x && l.x <= mn.x + sz.x && l.y >= mn.y && l.y <= mn.y + sz.y;
}

// The point is moved to the rect's own depth before the test, because on a tilted rect a different
// z would shift the local x and y.
bool RectTransform::contains_screen(Vec2 screen) const {
  Camera* cam = main_camera(world());
  if (!cam) return false;
  Vec3 w = cam->screen_to_world(screen);
  w.z = transform().position().z;
  return contains_world(w);
}

// ---- Image, Text --------------------------------------------------------------------------------

void Image::reflect(Reflect<Image>& r) {
  r.field("sprite", &Image::sprite)
      .field("color", &Image::color)
      .field("fill_amount", &Image::fill_amount)
      .field("fill_method", &Image::fill_method)
      .field("raycast_target", &Image::raycast_target)
      .field("preserve_aspect", &Image::preserve_aspect);
}

void Text::reflect(Reflect<Text>& r) {
  r.field("text", &Text::text)
      .field("font_size", &Text::font_size)
      .field("color", &Text::color)
      .field("align", &Text::align);
}

// ---- Button -------------------------------------------------------------------------------------

bool Codec<ClickBinding>::load(ClickBinding& out, const Json& j, LoadContext& ctx, std::string& err) {
  if (!j.is_object() || !j.contains("target") || !j["target"].is_string() || !j.contains("op") ||
      !j["op"].is_string()) {
    err = "a click binding is {\"target\": path, \"op\": name, \"arg\": value} or {..., \"object\": path}";
    return false;
  }
  for (auto& [k, v] : j.items())
    if (k != "target" && k != "op" && k != "arg" && k != "object" && k != "comment") {
      err = "a click binding has no key '" + k + "'";
      return false;
    }
  out.op = j["op"].get<std::string>();
  // A missing "arg" and a null one are treated alike: the operation gets no argument.
  const Json& a = j.contains("arg") ? j["arg"] : Json();
  int whole = 0;
  float number = 0;
  std::string why;
  // Integers are tested before numbers in general, since is_number() accepts both: 3 becomes an
  // int, 3.0 a float.
  if (a.is_null()) out.arg = std::monostate{};
  else if (a.is_boolean()) out.arg = a.get<bool>();
  else if (a.is_number_integer()) {
    if (!Codec<int>::load(whole, a, ctx, why)) {
      err = "'arg': " + why;
      return false;
    }
    out.arg = whole;
  } else if (a.is_number()) {
    if (!json_float(a, number)) {
      err = "'arg': the number " + a.dump() + " is too large";
      return false;
    }
    out.arg = number;
  } else if (a.is_string()) out.arg = a.get<std::string>();
  else {
    err = "'arg' must be a bool, a number or a string";
    return false;
  }
  std::string object_path;
  out.has_object = j.contains("object");
  if (out.has_object) {
    if (!j["object"].is_string()) {
      err = "'object' must be an object path";
      return false;
    }
    if (!a.is_null()) {
      err = "a click binding passes 'arg' or 'object', not both";
      return false;
    }
    object_path = j["object"].get<std::string>();
  }
  std::string path = j["target"].get<std::string>();
  // The step holds out and ctx by reference, so both must stay at the same address until it has
  // run; the paths are copied because they are locals.
  ctx.defer([&out, path, object_path, &ctx](std::string& e) {
    Object* o = ctx.resolve(path, e);
    if (!o) return false;
    if (out.has_object) {
      Object* passed = ctx.resolve(object_path, e);
      if (!passed) return false;
      out.object = passed->ref();
    }
    const ArgKind given = out.has_object ? ArgKind::Object : arg_kind_of(out.arg);
    // The first component that has the operation decides: if its argument does not fit, loading
    // fails without trying the later ones.
    for (auto& c : o->components())
      if (const OpInfo* op = c->type().op(out.op)) {
        // An operation without a parameter accepts a binding that gives a plain argument, but a
        // passed object needs an operation that takes one.
        const bool fits =
            out.has_object ? op->arg == ArgKind::Object : op->arg == ArgKind::None || arg_converts(out.arg, op->arg);
        if (!fits) {
          e = "operation '" + out.op + "' of " + c->type().name + " takes " + arg_kind_name(op->arg) +
              ", the binding gives " + arg_kind_name(given);
          return false;
        }
        out.target = o->ref();
        return true;
      }
    e = "no component on '" + path + "' has the operation '" + out.op + "'";
    return false;
  });
  return true;
}

void Button::reflect(Reflect<Button>& r) {
  r.field("interactable", &Button::interactable)
      .field("on_click", &Button::on_click)
      .field("pressed_tint", &Button::pressed_tint);
}

void Button::on_loaded() {}

int Button::add_listener(std::function<void()> fn) {
  int id = next_id_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

void Button::remove_listener(int id) {
  for (size_t i = 0; i < listeners_.size(); ++i)
    if (listeners_[i].id == id) {
      listeners_.erase(listeners_.begin() + static_cast<long>(i));
      return;
    }
}

void Button::remove_all_listeners() { listeners_.clear(); }

// Switching off in mid-press leaves the event system's pressed_ set; the release checks
// interactable again before it clicks.
void Button::set_interactable(bool on) {
  interactable = on;
  if (!on) {
    held_ = false;
    EventSystem* events = world().module<EventSystem>();
    if (events && events->selected() == &object()) events->set_selected(nullptr);
  }
}

// Any callback may destroy this button, so self is checked after each call before a member is
// touched again. Each binding is copied first, as the call may change on_click.
void Button::click() {
  Ref<Button> self(this);
  for (size_t i = 0; i < on_click.size(); ++i) {
    ClickBinding b = on_click[i];
    Object* t = b.target.get();
    if (!t) continue;
    if (b.has_object) {
      // The object passed is held by handle: once it is gone the call is skipped, not made with it.
      if (Object* passed = b.object.get()) world().call(t, b.op, Arg(passed));
      else log::info("button " + object().name() + ": the object for " + b.op + " is gone; click skipped");
    } else {
      world().call(t, b.op, b.arg);
    }
    if (!self) return;
  }
  // A listener removed by an earlier one still runs in this click, and one added meanwhile waits
  // for the next.
  std::vector<Listener> copy = listeners_;  // a listener may remove itself
  for (auto& l : copy) {
    l.fn();
    if (!self) return;
  }
}

// ---- EventSystem --------------------------------------------------------------------------------

namespace {
const Canvas* canvas_of(const Object* o) {
  for (; o; o = o->parent())
    if (auto* c = o->get_component<Canvas>()) return c;
  return nullptr;
}
// The canvas ends the climb, but a button on the canvas object itself is still found, as it is
// looked for first.
Button* button_of(Object* o) {
  for (; o; o = o->parent()) {
    if (auto* b = o->get_component<Button>()) return b;
    if (o->get_component<Canvas>()) break;
  }
  return nullptr;
}
}  // namespace

// Returns the topmost image that takes the pointer, whether or not it belongs to a button, so a
// plain image covers the buttons beneath it.
Object* EventSystem::hit_test(Vec2 screen) const {
  Camera* cam = main_camera(world_);
  if (!cam) return nullptr;
  Vec3 w = cam->screen_to_world(screen);
  Object* best = nullptr;
  int best_sort = 0;
  for (Object* o : world_.hierarchy_order()) {
    if (!o->active_in_hierarchy() || o->destroyed()) continue;
    auto* img = o->get_component<Image>();
    if (!img || !img->raycast_target || !img->enabled()) continue;
    auto* rt = o->get_component<RectTransform>();
    if (!rt) continue;
    const Canvas* cv = canvas_of(o);
    if (!cv || !cv->active_and_enabled()) continue;
    Vec3 p{w.x, w.y, o->transform().position().z};
    if (!rt->contains_world(p)) continue;
    // Later in hierarchy order draws on top; a higher canvas sort order is above all of a lower one.
    if (!best || cv->sort_order >= best_sort) {
      best = o;
      best_sort = cv->sort_order;
    }
  }
  return best;
}

// In the frame of a press, once step() has run, the stored hit answers, so interface that the
// press itself hides does not change the result.
bool EventSystem::pointer_over_ui() const {
  if (press_frame_ == world_.frame()) return press_hit_.get() != nullptr;  // this frame's press, tested once
  return hit_test(input_.pointer_position()) != nullptr;
}

// The press is handled before the release, so both arriving in one frame still make a click.
void EventSystem::step() {
  Input& in = input_;
  if (Object* s = selected_.get()) {
    auto* b = s->get_component<Button>();
    if (!s->active_in_hierarchy() || (b && !b->interactable)) selected_.reset();
  }
  if (in.pointer_pressed()) {
    Object* hit = hit_test(in.pointer_position());
    press_frame_ = world_.frame();
    press_hit_ = hit ? hit->ref() : Ref<Object>();
    pressed_ = hit ? hit->ref() : Ref<Object>();
    Button* b = hit ? button_of(hit) : nullptr;
    if (b && b->interactable && b->active_and_enabled()) {
      selected_ = b->object().ref();
      b->held_ = true;
      // The release looks for a Button on the pressed object itself, so the button's object
      // replaces the child image that was hit.
      pressed_ = b->object().ref();
    } else {
      selected_.reset();
    }
  }
  if (in.pointer_released()) {
    Object* p = pressed_.get();
    pressed_.reset();
    Button* b = p ? p->get_component<Button>() : nullptr;
    if (b) {
      b->held_ = false;
      Object* hit = hit_test(in.pointer_position());
      Button* over = hit ? button_of(hit) : nullptr;
      // Buttons are compared, not images: releasing over another image of the same button still
      // clicks. The click comes last because its callbacks may destroy b.
      if (over == b && b->interactable && b->active_and_enabled()) b->click();
    }
  }
}

}  // namespace hh
