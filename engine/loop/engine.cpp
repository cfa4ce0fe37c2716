#include "engine/loop/engine.h"

#include <algorithm>
#include <cstdlib>

#include "engine/app/log.h"
#include "engine/app/platform.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
#include "engine/backends/null/null_platform.h"
#include "engine/camera/camera.h"
#include "engine/core/assets.h"
#include "engine/core/scene_loader.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/storage/store.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"
#include "engine/ui/ui.h"

namespace hh {

void register_engine_types();  // builtin_types.cpp

namespace {
// Engines alive, oldest first; the newest is current(). Tests make many, one after another.
std::vector<Engine*>& live_engines() {
  static std::vector<Engine*> v;
  return v;
}

std::string default_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  // Appended, not assigned: GCC 12 warns falsely (-Wrestrict) about assigning a literal in release builds.
  if (xdg && *xdg) base.append(xdg);
  else if (const char* home = std::getenv("HOME")) base.append(home).append("/.local/share");
  else base.push_back('.');
  return base.append("/Hammerhouse/Hammerhouse");
}
}  // namespace

Engine* Engine::current() { return live_engines().empty() ? nullptr : live_engines().back(); }

Engine::Engine(EngineConfig cfg, std::unique_ptr<Platform> platform)
    : cfg_(std::move(cfg)), platform_(std::move(platform)) {
  live_engines().push_back(this);
  register_engine_types();
  TypeRegistry::global().run_resets();
  if (!platform_) platform_ = null::create_platform(cfg_.screen_width, cfg_.screen_height);
  if (cfg_.capture_log) log::set_capture(true);
  std::string data = cfg_.data_dir.empty() ? default_data_dir() : cfg_.data_dir;
  if (data == ":memory:") data.clear();
  data_dir_ = data;
  scheduler_ = std::make_unique<Scheduler>(*this);
  tweens_ = std::make_unique<Tweens>(*this);
  input_ = std::make_unique<Input>();
  physics_ = std::make_unique<Physics>(*this);
  events_ = std::make_unique<EventSystem>(*this);
  renderer_ = std::make_unique<Renderer>(*this);
  audio_ = platform_->make_audio(*this);
  if (!audio_) audio_ = std::make_unique<AudioDevice>(*this);
  store_ = std::make_unique<Store>(data);
  app_ = std::make_unique<AppServices>(*platform_);
  random_ = std::make_unique<Random>(cfg_.seed);
  queue_ = std::make_unique<MainThreadQueue>();
  assets_ = std::make_unique<Assets>(cfg_.content_dir);
  loader_ = std::make_unique<SceneLoader>(*this);
  // The UI's values and its hold on the pointer reach the tweens and the colliders through hooks.
  tweens_->set_anchored_access({&get_anchored_position, &set_anchored_position});
  physics_->set_pointer_over_ui([this] { return events_->pointer_over_ui(); });
  order_.reserve(1024);
  updatables_.reserve(1024);
  to_start_.reserve(256);
  starting_.reserve(256);
  pending_destroy_.reserve(64);
  pending_component_destroy_.reserve(64);
}

Engine::~Engine() {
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
  // Work posted by other threads for a frame that will never come is dropped, not run on a dead world.
  queue_->discard();
  scheduler_.reset();
  auto& live = live_engines();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

int Engine::screen_width() const { return platform_->width(); }
int Engine::screen_height() const { return platform_->height(); }

// ---- the frame ----------------------------------------------------------------------------------

void Engine::step(float dt) {
  if (!(dt >= 0)) dt = 0;
  if (dt > 0.1f) dt = 0.1f;
  in_frame_ = true;
  dt_ = dt;
  time_ += dt;
  ++frame_;
  queue_->drain();         // 1
  platform_->poll(*this);  // 2
  input_->begin_frame();
  events_->step();             // 3
  physics_->pointer_events();  // 4
  run_starts_and_updates();    // 5
  scheduler_->step();          // 6
  tweens_->step(dt);           // 7
  physics_->triggers();        // 8
  end_of_frame();              // 9
  store_->retry_pending();     // settings that could not be saved yet
  in_frame_ = false;
  platform_->present(*this);  // 10
  render_next_ = false;
}

void Engine::run_starts_and_updates() {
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

void Engine::flush_destroyed() {
  while (!pending_component_destroy_.empty() || !pending_destroy_.empty()) {
    for (size_t i = 0; i < pending_component_destroy_.size(); ++i) {
      Component* c = pending_component_destroy_[i].get();
      if (!c) continue;  // went with its object
      Object* o = c->object_;
      if (c->enabled_fired_) disable_component(c);
      if (c->awoken_) c->on_destroy();
      scheduler_->stop_all(c);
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

void Engine::end_of_frame() {
  flush_destroyed();
  if (!pending_scene_.empty()) {
    if (pending_scene_frames_ > 0) {
      --pending_scene_frames_;
    } else {
      std::string name;
      name.swap(pending_scene_);
      load_scene_at_end_of_frame(name);
      flush_destroyed();
    }
  }
}

// ---- objects ------------------------------------------------------------------------------------

Object* Engine::create_object(std::string name, Object* parent) {
  auto o = std::make_unique<Object>(*this, std::move(name));
  Object* raw = o.get();
  adopt(std::move(o));
  register_object(raw);
  if (parent) {
    raw->set_parent(parent, false);
  } else {
    attach_root(raw);
    activate_tree(raw, true);
  }
  return raw;
}

void Engine::adopt(std::unique_ptr<Object> o) {
  Object* raw = o.get();
  owned_[raw] = std::move(o);
}

void Engine::register_object(Object* o) {
  o->registered_ = true;
  mark_hierarchy_dirty();
}

void Engine::attach_root(Object* o) {
  roots_.push_back(o);
  mark_hierarchy_dirty();
}

void Engine::detach_root(Object* o) {
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it != roots_.end()) roots_.erase(it);
  mark_hierarchy_dirty();
}

void Engine::activate_tree(Object* o, bool parent_active) { o->refresh_active(parent_active); }

void Engine::on_activated(Object*) {}

void Engine::on_deactivated(Object* o) { scheduler_->on_deactivated(o); }

void Engine::enable_component(Component* c) {
  c->enabled_fired_ = true;
  ++world_gen_;
  if (Collider* col = c->as_collider()) physics_->add_collider(col);
  if (!c->started_) to_start_.emplace_back(c);
  c->on_enable();
}

void Engine::disable_component(Component* c) {
  c->enabled_fired_ = false;
  ++world_gen_;
  if (Collider* col = c->as_collider()) physics_->remove_collider(col);
  c->on_disable();
}

void Engine::destroy(Object* o) {
  if (!o || o->destroyed_) return;
  auto mark = [](Object* x, auto& self) -> void {
    x->destroyed_ = true;
    for (Object* ch : x->children_) self(ch, self);
  };
  mark(o, mark);
  ++world_gen_;
  pending_destroy_.emplace_back(o);
}

void Engine::destroy_component_later(Component* c) {
  if (c->destroyed_) return;
  c->destroyed_ = true;
  ++world_gen_;
  pending_component_destroy_.emplace_back(c);
}

void Engine::destroy_now(Object* o) {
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
    scheduler_->stop_all(c);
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

const std::vector<Object*>& Engine::hierarchy_order() {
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

Object* Engine::find_with_tag(std::string_view tag) const {
  for (Object* o : const_cast<Engine*>(this)->hierarchy_order())
    if (o->active_in_hierarchy_ && !o->destroyed_ && o->tag_ == tag) return o;
  return nullptr;
}

std::vector<Object*> Engine::find_all_with_tag(std::string_view tag) const {
  std::vector<Object*> out;
  for (Object* o : const_cast<Engine*>(this)->hierarchy_order())
    if (o->active_in_hierarchy_ && !o->destroyed_ && o->tag_ == tag) out.push_back(o);
  return out;
}

Object* Engine::find(std::string_view name) const {
  for (Object* o : const_cast<Engine*>(this)->hierarchy_order())
    if (o->active_in_hierarchy_ && !o->destroyed_ && o->name_ == name) return o;
  return nullptr;
}

Camera* Engine::main_camera() const {
  // Asked several times a frame: the answer is kept until objects, activation or tags change.
  if (camera_gen_ != world_gen_) {
    Object* o = find_with_tag("MainCamera");
    Camera* cam = o ? o->get_component<Camera>() : nullptr;
    main_camera_ = cam ? Ref<Component>(cam) : Ref<Component>();
    camera_gen_ = world_gen_;
  }
  return static_cast<Camera*>(main_camera_.get());
}

bool Engine::call(Component* c, std::string_view op, const Arg& arg) {
  if (!c) return false;
  const OpInfo* info = c->type().op(op);
  if (!info) return false;
  if (info->arg != ArgKind::None && !arg_converts(arg, info->arg)) {
    log::error("call: " + std::string(op) + " on " + c->object().path() + " takes " + arg_kind_name(info->arg) +
               ", given " + arg_kind_name(arg_kind_of(arg)));
    return false;
  }
  info->call(*c, arg);
  return true;
}

bool Engine::call(Object* o, std::string_view op, const Arg& arg) {
  if (!o) return false;
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    if (!c->destroyed_ && c->type().op(op)) return call(c, op, arg);
  }
  return false;
}

// ---- scenes -------------------------------------------------------------------------------------

bool Engine::scene_exists(std::string_view name) const { return assets_->scene_file(name).has_value(); }

bool Engine::load_scene(std::string_view name, bool background) {
  if (!scene_exists(name)) {
    log::error("scene: there is no scene named '" + std::string(name) + "'");
    return false;
  }
  pending_scene_ = std::string(name);
  pending_scene_frames_ = background ? 1 : 0;
  return true;
}

void Engine::unload_scene() {
  // The roots that go leave the root list first, so that hooks looking around during the unload
  // see only what stays.
  std::vector<Object*> doomed, kept;
  for (Object* r : roots_) (r->kept_ ? kept : doomed).push_back(r);
  roots_.swap(kept);
  mark_hierarchy_dirty();
  for (Object* r : doomed) {
    auto mark = [](Object* x, auto& self) -> void {
      x->destroyed_ = true;
      for (Object* ch : x->children_) self(ch, self);
    };
    mark(r, mark);
  }
  for (Object* r : doomed) destroy_now(r);
}

bool Engine::load_scene_now(std::string_view name) {
  if (in_frame_ || loading_) return load_scene(name);
  return load_scene_at_end_of_frame(name);
}

bool Engine::load_scene_at_end_of_frame(std::string_view name) {
  auto file = assets_->scene_file(name);
  if (!file) {
    log::error("scene: there is no scene named '" + std::string(name) + "'");
    return false;
  }
  auto ctx = loader_->prepare_scene(*file);
  if (!ctx) return false;  // the current scene stays
  loading_ = true;
  unload_scene();
  scene_name_ = std::string(name);
  loader_->commit_scene(*ctx, nullptr);
  loading_ = false;
  return true;
}

bool Engine::add_scene_file(const std::string& path) { return loader_->load_scene_file(path, nullptr); }

Object* Engine::instantiate(const TemplateRef& t, Object* parent) {
  if (!t) return nullptr;
  return loader_->load_template_file(t.path, parent);
}

Object* Engine::instantiate_file(const std::string& path, Object* parent) {
  return loader_->load_template_file(path, parent);
}

}  // namespace hh
