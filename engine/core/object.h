// Scene objects, their transforms and the component base class.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/types.h"

namespace hh {

class Engine;
class World;
class Object;
class Collider;
struct TypeInfo;
struct PointerEvent;

// Position, Euler rotation (degrees) and scale, local to the parent; world values through the chain.
class Transform {
 public:
  explicit Transform(Object* owner) : owner_(owner) {}

  Vec3 local_position() const { return local_position_; }
  Vec3 local_euler() const { return local_euler_; }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_position(Vec3 p);
  void set_local_euler(Vec3 e);
  void set_local_scale(Vec3 s);

  Vec3 position() const;          // world position
  void set_position(Vec3 world);  // keeps the parent, adjusts the local position
  Vec3 euler() const;             // world Euler angles (sum of the chain: exact for turns about z)
  void set_euler(Vec3 world);
  Vec3 lossy_scale() const;          // world scale, ignoring rotation shear
  const Mat4& world_matrix() const;  // local-to-world
  Mat4 world_to_local() const;
  Vec3 transform_point(Vec3 local) const { return Vec3(world_matrix() * Vec4(local, 1)); }
  Vec3 inverse_transform_point(Vec3 world) const { return Vec3(world_to_local() * Vec4(world, 1)); }

  Object& object() const { return *owner_; }
  void mark_dirty();  // called when this or an ancestor changes

 private:
  // A clean transform has clean ancestors (reading the world matrix cleans the whole chain),
  // so a dirty one has only dirty descendants and marking can stop there.
  Object* owner_;
  Vec3 local_position_{0, 0, 0};
  Vec3 local_euler_{0, 0, 0};
  Vec3 local_scale_{1, 1, 1};
  mutable Mat4 world_{1.0f};
  mutable bool dirty_ = true;
};

// Base of every behaviour. Hooks are called by the engine on the main thread.
class Component {
 public:
  virtual ~Component();
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  Transform& transform() const;
  World& world() const;  // the world it lives in (the loop's engine_of gives the engine that runs it)
  const TypeInfo& type() const { return *type_; }
  uint32_t type_index() const { return type_index_; }  // the registry's number of its type
  bool enabled() const { return enabled_; }
  void set_enabled(bool on);        // fires enable/disable when the object is active
  bool active_and_enabled() const;  // enabled and its object active in hierarchy
  template <class T>
  T* get_component() const;  // sibling component of type T, or null

  // Lifecycle hooks.
  virtual void on_loaded() {}  // after its fields are read from a scene file
  virtual void awake() {}      // once, when first active after creation
  virtual void on_enable() {}
  virtual void start() {}  // once, before the first update
  virtual void update() {}
  virtual void on_disable() {}
  virtual void on_destroy() {}
  // Pointer events on this object's collider.
  virtual void on_pointer_down(const PointerEvent&) {}
  virtual void on_pointer_drag(const PointerEvent&) {}
  virtual void on_pointer_up(const PointerEvent&) {}
  // Trigger contacts (3D colliders and 2D colliders are separate worlds).
  virtual void on_trigger_enter(Collider&) {}
  virtual void on_trigger_exit(Collider&) {}
  virtual void on_trigger_enter_2d(Collider&) {}
  virtual void on_trigger_exit_2d(Collider&) {}
  // Colliders answer themselves; lets the engine keep its collider list without casts.
  virtual Collider* as_collider() { return nullptr; }

  // Engine bookkeeping.
  ComponentTable::Id id() const { return id_; }
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  bool destroyed() const { return destroyed_; }

 private:
  friend class Object;
  friend class World;
  Object* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint32_t type_index_ = UINT32_MAX;
  ComponentTable::Id id_{};
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabled_fired_ = false;  // on_enable has fired without a matching on_disable
  bool destroyed_ = false;
};

class Object {
 public:
  Object(World& world, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t);
  int layer() const { return layer_; }
  void set_layer(int l) {
    HH_CHECK(l >= 0 && l <= 31, "object: '" + path() + "' was given layer " + std::to_string(l) +
                                    "; a layer is 0 to 31. The nearest one is taken");
    layer_ = l < 0 ? 0 : (l > 31 ? 31 : l);
  }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  Object* parent() const { return parent_; }
  void set_parent(Object* p, bool keep_world = true);  // null = scene root
  size_t child_count() const { return children_.size(); }
  Object* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  const std::vector<Object*>& children() const { return children_; }
  int sibling_index() const;
  void set_as_last_sibling();
  Object* find_child(std::string_view name) const;  // direct child by name

  template <class T>
  T* get_component() const;
  template <class T>
  T* get_component_in_children() const;  // self first, then depth first
  template <class T>
  T* add_component();
  Component* add_component(const TypeInfo& type);
  Component* get_component(const TypeInfo& type) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void destroy_component(Component* c);  // takes effect at the end of the frame

  World& world() const { return *world_; }  // the loop's engine_of gives the engine that runs it
  ObjectTable::Id id() const { return id_; }
  Ref<Object> ref() { return Ref<Object>(this); }
  bool kept_across_loads() const { return kept_; }
  void keep_across_loads();  // survive scene loads (moves to the root)
  bool destroyed() const { return destroyed_; }
  bool registered() const { return registered_; }        // part of the live world (not staged by the loader)
  uint32_t order_index() const { return order_index_; }  // place in the world's hierarchy order
  std::string path() const;                              // "Canvas/Panel/Part" for messages

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  void refresh_active(bool parent_active);
  void fire_enable_hooks(bool on);
  void refresh_children();

  World* world_;
  ObjectTable::Id id_{};
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;  // true once registered with the engine and its chain is active
  bool kept_ = false;
  bool destroyed_ = false;
  bool registered_ = false;  // part of the live world (false while staged by the loader)
  uint32_t order_index_ = 0;
  Transform transform_;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
Ref<T>::Ref(T* p) {
  if (p) id_ = p->id();
}

namespace detail {
// The current world's stand-in object, made when first asked for; null with no world.
Object* stand_in_object();
Component* stand_in_component();  // a plain component on it
// What an empty handle reaches: the stand-in, or a component of type T on it (null for an abstract
// type other than Component itself, of which none can be made).
template <class T>
T* stand_in() {
  Object* o = stand_in_object();
  if constexpr (std::is_same_v<T, Object>) {
    return o;
  } else if constexpr (std::is_same_v<T, Component>) {
    return stand_in_component();
  } else {
    if (!o) return nullptr;
    if (T* c = o->get_component<T>()) return c;
    if constexpr (std::is_abstract_v<T>) return nullptr;
    else return o->add_component<T>();
  }
}
}  // namespace detail

template <class T>
T* Ref<T>::checked() const {
  T* p = get();
  if (HH_CHECK(p, id_.serial ? "handle: used after its target was destroyed; test it first (if (ref)) or use get() "
                               "and check for null. A stand-in that nothing shows takes the call"
                             : "handle: used while empty (never set); set it, or test it first (if (ref)). A "
                               "stand-in that nothing shows takes the call"))
    return p;
  return detail::stand_in<T>();
}

namespace detail {
// dynamic_cast, remembered per concrete component type: lookups by type sit in every hot loop.
template <class T>
T* component_cast(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    const uint32_t i = c->type_index();
    if (i == UINT32_MAX) return dynamic_cast<T*>(c);
    static std::vector<int8_t> known;  // 0 = not asked yet, 1 = is a T, -1 = is not (main thread only)
    if (i >= known.size()) known.resize(i + 1, 0);
    if (known[i] == 0) known[i] = dynamic_cast<T*>(c) ? 1 : -1;
    return known[i] > 0 ? static_cast<T*>(c) : nullptr;
  }
}
}  // namespace detail

template <class T>
T* Object::get_component() const {
  for (auto& c : components_)
    if (!c->destroyed())
      if (auto* t = detail::component_cast<T>(c.get())) return t;
  return nullptr;
}

template <class T>
T* Object::get_component_in_children() const {
  if (auto* t = get_component<T>()) return t;
  for (auto* ch : children_)
    if (auto* t = ch->get_component_in_children<T>()) return t;
  return nullptr;
}

inline World& Component::world() const { return object_->world(); }

template <class T>
T* Component::get_component() const {
  return object_->get_component<T>();
}

}  // namespace hh
