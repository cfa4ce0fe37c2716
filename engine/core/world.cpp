#include "engine/core/world.h"

#include <algorithm>

#include "engine/app/log.h"
#include "engine/core/check.h"

namespace hh {

namespace {
// Worlds alive, oldest first; the newest is current(). Tests make many, one after another. Never
// destroyed: when the process ends without unwinding (exit() from a library), the destructors of
// other statics still ask for the current world.
std::vector<World*>& live_worlds() {
  static auto* v = new std::vector<World*>();
  return *v;
}
}  // namespace

World* World::current() { return live_worlds().empty() ? nullptr : live_worlds().back(); }

World::World(Key) {
  live_worlds().push_back(this);
  order_.reserve(1024);
  updatables_.reserve(1024);
  to_start_.reserve(256);
  starting_.reserve(256);
  pending_destroy_.reserve(64);
  pending_component_destroy_.reserve(64);
}

World::~World() { retire(); }

void World::retire() {
  auto& live = live_worlds();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void World::advance_clock(float dt) {
  dt_ = dt;
  time_ += dt;
  ++frame_;
}

void World::destroy_all_now() {
  // Everything goes, kept objects included; their hooks still run so that workers can stop.
  std::vector<Object*> roots;
  roots.swap(roots_);
  order_dirty_ = true;
  for (Object* r : roots) {
    r->destroyed_ = true;
    destroy_now(r);
  }
  for (auto& [p, o] : owned_) o->components_.clear();
  owned_.clear();
  if (stand_in_) stand_in_->components_.clear();  // while the modules its components may reach are there
  stand_in_.reset();
}

Object& World::stand_in() {
  if (!stand_in_) stand_in_ = std::make_unique<Object>(*this, "(stand-in of an empty handle)");
  return *stand_in_;
}

namespace {
// The plain component an empty handle of any component reaches.
class StandIn final : public Component {
 public:
  static void reflect(Reflect<StandIn>&) {}
};
}  // namespace

Object* detail::stand_in_object() {
  World* w = World::current();
  return w ? &w->stand_in() : nullptr;
}

Component* detail::stand_in_component() {
  Object* o = stand_in_object();
  if (!o) return nullptr;
  if (auto* c = o->get_component<StandIn>()) return c;
  return o->add_component<StandIn>();
}

// ---- the frame's passes over the objects ---------------------------------------------------------

void World::run_starts_and_updates() {
  // Start, for components that became active since the last frame, in the order they did.
  // Components that become active during this pass start in the next frame.
  if (!to_start_.empty()) {
    starting_.swap(to_start_);
    for (const Ref<Component>& r : starting_) {
      Component* c = r.get();
      if (!c || c->started_ || c->destroyed_ || c->object_->destroyed_) continue;
      if (!c->active_and_enabled()) continue;  // starts when it is next enabled
      c->started_ = true;
      ++world_gen_;
      c->start();
    }
    starting_.clear();
  }
  // The list of what updates is made again only when objects, activation or components changed.
  if (updatables_gen_ != world_gen_ || order_dirty_) {
    const auto& order = hierarchy_order();
    updatables_.clear();
    for (Object* o : order) {
      if (!o->active_in_hierarchy_ || o->destroyed_) continue;
      for (auto& c : o->components_)
        if (c->type_->has_update && c->started_ && c->enabled_ && !c->destroyed_) updatables_.push_back(c.get());
    }
    updatables_gen_ = world_gen_;
  }
  // Nothing is freed before the end of the frame, so the list stays valid while updates run.
  for (size_t i = 0; i < updatables_.size(); ++i) {
    Component* c = updatables_[i];
    if (c->active_and_enabled() && !c->object_->destroyed_) c->update();
  }
}

void World::flush_destroyed() {
  while (!pending_component_destroy_.empty() || !pending_destroy_.empty()) {
    for (size_t i = 0; i < pending_component_destroy_.size(); ++i) {
      Component* c = pending_component_destroy_[i].get();
      if (!c) continue;  // went with its object
      Object* o = c->object_;
      if (c->enabled_fired_) disable_component(c);
      if (c->awoken_) c->on_destroy();
      component_destroyed(c);
      auto& v = o->components_;
      for (size_t k = 0; k < v.size(); ++k)
        if (v[k].get() == c) {
          v.erase(v.begin() + static_cast<std::ptrdiff_t>(k));
          break;
        }
    }
    pending_component_destroy_.clear();
    for (size_t i = 0; i < pending_destroy_.size(); ++i) {
      Object* o = pending_destroy_[i].get();
      if (o && o->registered_) destroy_now(o);  // empty: it went with its parent
    }
    pending_destroy_.clear();
  }
}

void World::unload_not_kept() {
  // The roots that go leave the root list first, so that hooks looking around during the unload
  // see only what stays.
  std::vector<Object*> doomed, kept;
  for (Object* r : roots_) (r->kept_ ? kept : doomed).push_back(r);
  roots_.swap(kept);
  mark_hierarchy_dirty();
  for (Object* r : doomed) mark_destroyed(r);
  for (Object* r : doomed) destroy_now(r);
}

// ---- objects ------------------------------------------------------------------------------------

void World::mark_destroyed(Object* o) {
  o->destroyed_ = true;
  for (Object* c : o->children_) mark_destroyed(c);
}

Object* World::create_object(std::string name, Object* parent) {
  auto o = std::make_unique<Object>(*this, std::move(name));
  Object* raw = o.get();
  adopt(std::move(o));
  register_object(raw);
  if (parent && !HH_CHECK(!parent->destroyed_, "create_object: '" + raw->name_ + "' was made under '" + parent->path() +
                                                   "', which is destroyed; make it under a live parent or at the "
                                                   "root. It goes with that parent, and no hook of it runs")) {
    raw->parent_ = parent;
    parent->children_.push_back(raw);
    mark_destroyed(raw);
    mark_hierarchy_dirty();
  } else if (parent) {
    raw->set_parent(parent, false);
  } else {
    attach_root(raw);
    activate_tree(raw, true);
  }
  return raw;
}

void World::adopt(std::unique_ptr<Object> o) {
  Object* raw = o.get();
  owned_[raw] = std::move(o);
}

void World::register_object(Object* o) {
  o->registered_ = true;
  mark_hierarchy_dirty();
}

void World::attach_root(Object* o) {
  roots_.push_back(o);
  mark_hierarchy_dirty();
}

void World::detach_root(Object* o) {
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it != roots_.end()) roots_.erase(it);
  mark_hierarchy_dirty();
}

void World::activate_tree(Object* o, bool parent_active) { o->refresh_active(parent_active); }

void World::on_activated(Object*) {}

void World::on_deactivated(Object* o) { object_deactivated(o); }

void World::enable_component(Component* c) {
  c->enabled_fired_ = true;
  ++world_gen_;
  component_enabled(c);
  if (!c->started_) to_start_.emplace_back(c);
  c->on_enable();
}

void World::disable_component(Component* c) {
  c->enabled_fired_ = false;
  ++world_gen_;
  component_disabled(c);
  c->on_disable();
}

void World::destroy(Object* o) {
  if (!o || o->destroyed_) return;  // again, or with its parent: it goes once, at the end of the frame
  mark_destroyed(o);
  ++world_gen_;
  pending_destroy_.emplace_back(o);
}

void World::destroy_component_later(Component* c) {
  if (c->destroyed_) return;
  c->destroyed_ = true;
  ++world_gen_;
  pending_component_destroy_.emplace_back(c);
}

void World::destroy_now(Object* o) {
  // Children go first; hooks run for what was live.
  std::vector<Object*> children = o->children_;
  for (Object* c : children) {
    c->destroyed_ = true;
    destroy_now(c);
  }
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->enabled_fired_) disable_component(c);
  }
  // Also for a component already waiting for its own destruction: it goes with the object now.
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (c->awoken_) c->on_destroy();
    c->destroyed_ = true;
    if (c->enabled_fired_) disable_component(c);  // enabled again by a hook
    component_destroyed(c);
  }
  // A hook may have given the object a new child: it goes too.
  while (!o->children_.empty()) {
    Object* c = o->children_.back();
    c->destroyed_ = true;
    destroy_now(c);
  }
  if (o->parent_) {
    auto& sib = o->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
    o->parent_ = nullptr;
  } else {
    detach_root(o);
  }
  mark_hierarchy_dirty();
  o->registered_ = false;
  owned_.erase(o);
}

const std::vector<Object*>& World::hierarchy_order() {
  if (order_dirty_) {
    order_.clear();
    auto add = [this](Object* o) {
      o->order_index_ = static_cast<uint32_t>(order_.size());
      order_.push_back(o);
    };
    for (Object* r : roots_) walk(r, add);
    order_dirty_ = false;
  }
  return order_;
}

Object* World::find_with_tag(std::string_view tag) const {
  for (Object* o : const_cast<World*>(this)->hierarchy_order())
    if (o->active_in_hierarchy_ && !o->destroyed_ && o->tag_ == tag) return o;
  return nullptr;
}

std::vector<Object*> World::find_all_with_tag(std::string_view tag) const {
  std::vector<Object*> out;
  for (Object* o : const_cast<World*>(this)->hierarchy_order())
    if (o->active_in_hierarchy_ && !o->destroyed_ && o->tag_ == tag) out.push_back(o);
  return out;
}

Object* World::find(std::string_view name) const {
  for (Object* o : const_cast<World*>(this)->hierarchy_order())
    if (o->active_in_hierarchy_ && !o->destroyed_ && o->name_ == name) return o;
  return nullptr;
}

bool World::call(Component* c, std::string_view op, const Arg& arg) {
  if (!c) return false;
  const OpInfo* info = c->type().op(op);
  if (!HH_CHECK(info, "call: " + c->type().name + " on '" + c->object().path() + "' has no operation '" +
                          std::string(op) +
                          "'; call one it lists, or call the object to find the component "
                          "that has it. Nothing is called"))
    return false;
  if (info->arg != ArgKind::None && !arg_converts(arg, info->arg)) {
    log::error("call: " + std::string(op) + " on " + c->object().path() + " takes " + arg_kind_name(info->arg) +
               ", given " + arg_kind_name(arg_kind_of(arg)));
    return false;
  }
  info->call(*c, arg);
  return true;
}

bool World::call(Object* o, std::string_view op, const Arg& arg) {
  if (!o) return false;
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (!c->destroyed_ && c->type().op(op)) return call(c, op, arg);
  }
  return false;
}

}  // namespace hh
