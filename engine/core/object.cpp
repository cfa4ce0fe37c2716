/*
 * Scene objects form a tree; each owns its components and one transform. Transforms store local
 * values, so a setter only marks the subtree dirty and the next world read recomputes through the
 * parent chain. Activity runs down the same tree: set_active and set_parent both end in
 * refresh_active, which fires component hooks and visits the children. Hooks may change the
 * objects being walked, so flags are reread after they run. On an unregistered object these calls
 * only record state.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/check.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace hh {

// ---- Transform ------------------------------------------------------------------------------

void Transform::mark_dirty() {
  // Stopping here keeps repeated setters cheap: after the first change, later ones return at once
  // until something reads the world matrix again.
  if (dirty_) return;
  dirty_ = true;
  for (Object* c : owner_->children_) c->transform_.mark_dirty();
}

void Transform::set_local_position(Vec3 p) {
  local_position_ = p;
  mark_dirty();
}
void Transform::set_local_euler(Vec3 e) {
  local_euler_ = e;
  mark_dirty();
}
void Transform::set_local_scale(Vec3 s) {
  local_scale_ = s;
  mark_dirty();
}

// Recomputes only when dirty. The recursion brings the parent chain up to date before this
// transform is marked clean, which is what lets mark_dirty stop early.
const Mat4& Transform::world_matrix() const {
  if (dirty_) {
    // T * Ry * Rx * Rz * S: turns about z, then x, then y, about the object's own axes. The game turns
    // about z only, which takes one sine and cosine.
    Mat4 m(1.0f);
    const Vec3& e = local_euler_;
    if (e.x == 0 && e.y == 0) {
      if (e.z != 0) {
        // For z = 90 the cosine is about 0 and the sine 1, so the first column is (0, 1, 0): local
        // x points along the parent's y.
        const float a = glm::radians(e.z), c = std::cos(a), s = std::sin(a);
        m[0] = Vec4(c, s, 0, 0);
        m[1] = Vec4(-s, c, 0, 0);
      }
    } else {
      m = glm::rotate(m, glm::radians(e.y), Vec3(0, 1, 0));
      m = glm::rotate(m, glm::radians(e.x), Vec3(1, 0, 0));
      m = glm::rotate(m, glm::radians(e.z), Vec3(0, 0, 1));
    }
    m[0] *= local_scale_.x;
    m[1] *= local_scale_.y;
    m[2] *= local_scale_.z;
    m[3] = Vec4(local_position_, 1.0f);
    if (owner_->parent_) m = owner_->parent_->transform_.world_matrix() * m;
    world_ = m;
    dirty_ = false;
  }
  return world_;
}

Mat4 Transform::world_to_local() const { return glm::inverse(world_matrix()); }

Vec3 Transform::position() const { return Vec3(world_matrix()[3]); }

void Transform::set_position(Vec3 world) {
  if (owner_->parent_) {
    set_local_position(owner_->parent_->transform_.inverse_transform_point(world));
  } else {
    set_local_position(world);
  }
}

Vec3 Transform::euler() const {
  Vec3 e = local_euler_;
  for (Object* p = owner_->parent_; p; p = p->parent_) e += p->transform_.local_euler_;
  return e;
}

// The reverse of euler(): with ancestors whose z angles add up to 30, a world angle of 50 is
// stored as 20.
void Transform::set_euler(Vec3 world) {
  Vec3 parent{0};
  for (Object* p = owner_->parent_; p; p = p->parent_) parent += p->transform_.local_euler_;
  set_local_euler(world - parent);
}

Vec3 Transform::lossy_scale() const {
  Vec3 s = local_scale_;
  for (Object* p = owner_->parent_; p; p = p->parent_) s *= p->transform_.local_scale_;
  return s;
}

// ---- Component ------------------------------------------------------------------------------

Component::~Component() { ComponentTable::global().remove(id_); }

Transform& Component::transform() const { return object_->transform(); }

bool Component::active_and_enabled() const { return enabled_ && !destroyed_ && object_->active_in_hierarchy(); }

void Component::set_enabled(bool on) {
  if (on && !HH_CHECK(!destroyed_, "component: a " + type_->name + " on '" + object_->path() +
                                       "' was enabled after it was destroyed; add a new one instead. It stays off"))
    return;
  if (enabled_ == on) return;
  enabled_ = on;
  if (!object_->registered_ || !object_->active_in_hierarchy() || destroyed_) return;
  if (on && !enabled_fired_) {
    if (!awoken_) {
      // Set before the call, so a hook that comes back through here cannot run awake a second
      // time.
      awoken_ = true;
      awake();
      // awake may have disabled or destroyed the component, or switched the object off; enabling
      // must not follow then.
      if (destroyed_ || !enabled_ || !object_->active_in_hierarchy()) return;
    }
    world().enable_component(this);
  } else if (!on && enabled_fired_) {
    world().disable_component(this);
  }
}

// ---- Object ---------------------------------------------------------------------------------

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(this) {
  id_ = ObjectTable::global().add(this);
}

Object::~Object() {
  ObjectTable::global().remove(id_);
  components_.clear();
}

void Object::set_tag(std::string t) {
  tag_ = std::move(t);
  if (registered_) world_->note_world_changed();
}

void Object::set_active(bool on) {
  if (on && !HH_CHECK(!destroyed_, "object: '" + path() +
                                       "' was activated after it was destroyed; make a new object (or keep this one "
                                       "instead of destroying it). It stays inactive"))
    return;
  if (active_self_ == on) return;
  active_self_ = on;
  if (!registered_) return;
  bool parent_active = parent_ ? parent_->active_in_hierarchy_ : true;
  refresh_active(parent_active);
}

// Brings the subtree into the state that the parent and active_self_ call for. A child switched
// off by itself stays off when its parent is activated. An unchanged state ends the walk, since
// the children depend on it.
void Object::refresh_active(bool parent_active) {
  bool now = parent_active && active_self_ && !destroyed_;
  if (now == active_in_hierarchy_) {
    return;
  }
  // Stored before any hook runs, so hooks see the new state and nested calls compare against it.
  active_in_hierarchy_ = now;
  world_->note_world_changed();
  if (now) {
    fire_enable_hooks(true);
    // A hook may have switched this object off again; then its children stay as they are.
    if (!active_in_hierarchy_) return;
    world_->on_activated(this);
    refresh_children();
  } else {
    // Children first go quiet, then this object (the reverse of activation).
    refresh_children();
    if (active_in_hierarchy_) return;  // a hook switched it back on
    fire_enable_hooks(false);
    world_->on_deactivated(this);
  }
}

void Object::refresh_children() {
  // Hooks may add, remove or move children while this runs: walk by index and start over when the
  // list changes (refresh_active does nothing for a child already in the right state).
  for (size_t i = 0; i < children_.size(); ++i) {
    const size_t n = children_.size();
    Object* c = children_[i];
    c->refresh_active(active_in_hierarchy_);
    // The next increment wraps the index to 0. If the first of three children detaches itself, the
    // size goes from 3 to 2 and the walk restarts, so the child that slid into its slot is not
    // missed.
    if (children_.size() != n || children_[i] != c) i = static_cast<size_t>(-1);
  }
}

void Object::fire_enable_hooks(bool on) {
  // Index loop: a hook may add components.
  for (size_t i = 0; i < components_.size(); ++i) {
    // The pointer stays good when a hook grows the vector: the unique_ptrs move, the components do
    // not.
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (on) {
      if (!active_in_hierarchy_) return;  // a hook switched the object off
      // awake does not depend on enabled_: a disabled component on an active object is awoken but
      // not enabled.
      if (!c->awoken_) {
        c->awoken_ = true;
        c->awake();
        if (destroyed_ || c->destroyed_ || !active_in_hierarchy_) continue;
      }
      if (c->enabled_ && !c->enabled_fired_) world_->enable_component(c);
    } else {
      if (active_in_hierarchy_) return;  // a hook switched the object back on
      if (c->enabled_fired_) world_->disable_component(c);
    }
  }
}

// Refusals come first, so a rejected move changes nothing. Activity is refreshed last because it
// may run hooks, which must find the links and the transform already in their final state.
void Object::set_parent(Object* p, bool keep_world) {
  if (p == parent_) return;
  if (!HH_CHECK(!destroyed_, "object: '" + path() +
                                 "' was moved after it was destroyed; move it before destroying it, or not at all. "
                                 "It stays where it is"))
    return;
  if (p && !HH_CHECK(!p->destroyed_, "object: '" + path() + "' cannot be put under '" + p->path() +
                                         "', which is destroyed; pick a live parent. It stays where it is"))
    return;
  // Starting at p itself catches an object put under itself as well as under a descendant. Either
  // would close a loop that parent walks such as path() never leave.
  for (Object* a = p; a; a = a->parent_)
    if (!HH_CHECK(a != this, "object: '" + path() + "' cannot be put under '" + p->path() +
                                 "', which is itself or inside it; pick a parent outside it. It stays where it is"))
      return;
  // Read while the old parent is still linked, as all three use its chain. Reading the position
  // also cleans this transform, so a later mark_dirty reaches the descendants.
  Vec3 wp = transform_.position();
  Vec3 we = transform_.euler();
  Vec3 ws = transform_.lossy_scale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  } else if (registered_) {
    world_->detach_root(this);
  }
  parent_ = p;
  if (p) {
    p->children_.push_back(this);
  } else if (registered_) {
    world_->attach_root(this);
  }
  if (keep_world) {
    transform_.set_position(wp);
    transform_.set_euler(we);
    // A world scale of 6 under a parent scale of 2 becomes a local 3. Where the parent's scale is
    // 0, the world value is taken undivided.
    Vec3 ps = p ? p->transform_.lossy_scale() : Vec3(1);
    transform_.set_local_scale(
        Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z));
  }
  // Matters when keep_world is false: the local values are the same, but the chain above them is
  // new.
  transform_.mark_dirty();
  if (registered_) {
    world_->mark_hierarchy_dirty();
    refresh_active(p ? p->active_in_hierarchy_ : true);
  }
}

int Object::sibling_index() const {
  const auto& sib = parent_ ? parent_->children_ : world_->roots();
  auto it = std::find(sib.begin(), sib.end(), this);
  return it == sib.end() ? -1 : static_cast<int>(it - sib.begin());
}

void Object::set_as_last_sibling() {
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    sib.push_back(this);
  } else if (registered_) {
    world_->detach_root(this);
    world_->attach_root(this);
  }
  if (registered_) world_->mark_hierarchy_dirty();
}

Object* Object::find_child(std::string_view n) const {
  for (Object* c : children_)
    if (c->name_ == n) return c;
  return nullptr;
}

Component* Object::add_component(const TypeInfo& type) {
  // On a destroyed object the component is made (the caller may still set its fields) but no hook
  // runs: it goes with the object at the end of the frame.
  const bool live = HH_CHECK(!destroyed_, "object: a " + type.name + " was added to '" + path() +
                                              "' after it was destroyed; add it before destroying the object, or "
                                              "to a live one. Its hooks do not run");
  auto c = type.create();
  Component* raw = c.get();
  // Filled in before any hook runs: awake may ask for object() or type(), or make a Ref, which
  // copies the id.
  raw->object_ = this;
  raw->type_ = &type;
  raw->type_index_ = type.index;
  raw->id_ = ComponentTable::global().add(raw);
  components_.push_back(std::move(c));
  if (!live) {
    raw->destroyed_ = true;
    return raw;
  }
  // Otherwise awake waits for fire_enable_hooks. If a hook inside that loop added this component,
  // the loop reaches it later and finds awoken_ already set.
  if (registered_ && active_in_hierarchy_) {
    raw->awoken_ = true;
    raw->awake();
    if (!raw->destroyed_ && raw->enabled_ && !raw->enabled_fired_ && active_in_hierarchy_)
      world_->enable_component(raw);
  }
  return raw;
}

// Matches the exact registered type, while the template version also accepts classes derived from
// T.
Component* Object::get_component(const TypeInfo& type) const {
  for (auto& c : components_)
    if (!c->destroyed_ && c->type_ == &type) return c.get();
  return nullptr;
}

void Object::destroy_component(Component* c) {
  if (!c || c->destroyed_) return;
  if (!HH_CHECK(c->object_ == this, "object: '" + path() + "' was asked to destroy a " + c->type().name + " of '" +
                                        c->object_->path() +
                                        "'; call destroy_component on the object that has it. Nothing is destroyed"))
    return;
  world_->destroy_component_later(c);
}

void Object::keep_across_loads() {
  if (parent_) set_parent(nullptr, true);
  kept_ = true;
}

std::string Object::path() const {
  std::string p = name_;
  // Ancestors are prepended from the nearest up: Part, Panel/Part, Canvas/Panel/Part.
  for (Object* a = parent_; a; a = a->parent_) p = a->name_ + "/" + p;
  return p;
}

}  // namespace hh
