/*
 * Holds the tree of objects and the services around it, and advances them together one frame at a
 * time in step(). Changes that would pull objects from under running code are put off: destroy()
 * and load_scene() only mark and queue, and end_of_frame() does the work once updates, sequences
 * and tweens have run. Objects are owned by one map keyed by their address, while the roots and
 * child lists hold plain pointers into it. Lookups and updates share a cached walk of the tree,
 * rebuilt when a change has set order_dirty_.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cstdlib>

#include "engine/app/log.h"
#include "engine/app/platform.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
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
Engine* g_current = nullptr;

// An XDG_DATA_HOME that is set but empty counts as unset. HOME comes next, so with HOME=/home/ann
// the base is /home/ann/.local/share; with neither, the base is the working directory.
std::string default_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME")) base = std::string(home) + "/.local/share";
  else base = ".";
  return base + "/Hammerhouse/Hammerhouse";
}
}  // namespace

Engine* Engine::current() { return g_current; }

Engine::Engine(EngineConfig cfg, std::unique_ptr<Platform> platform) : cfg_(std::move(cfg)), platform_(std::move(platform)) {
  // The engine made last becomes the current one, and this comes first so that code run by the
  // rest of the constructor can already reach it through current().
  g_current = this;
  register_engine_types();
  TypeRegistry::global().run_resets();
  if (cfg_.capture_log) log::set_capture(true);
  if (cfg_.content_dir.empty()) cfg_.content_dir = HH_CONTENT_DIR;
  std::string data = cfg_.data_dir.empty() ? default_data_dir() : cfg_.data_dir;
  if (data == ":memory:") data.clear();
  scheduler_ = std::make_unique<Scheduler>(*this);
  tweens_ = std::make_unique<Tweens>(*this);
  input_ = std::make_unique<Input>();
  physics_ = std::make_unique<Physics>(*this);
  events_ = std::make_unique<EventSystem>(*this);
  renderer_ = std::make_unique<Renderer>(*this);
  // An engine may run without a platform: it then gets the plain AudioDevice, takes its screen
  // size from the config, and step() skips polling and presenting.
  audio_ = platform_ ? platform_->make_audio(*this) : std::make_unique<AudioDevice>(*this);
  store_ = std::make_unique<Store>(data);
  app_ = std::make_unique<AppServices>(platform_.get());
  random_ = std::make_unique<Random>(cfg_.seed);
  queue_ = std::make_unique<MainThreadQueue>();
  assets_ = std::make_unique<Assets>(cfg_.content_dir);
  loader_ = std::make_unique<SceneLoader>(*this);
  order_.reserve(1024);
  updatables_.reserve(1024);
  to_start_.reserve(256);
}

Engine::~Engine() {
  // Everything goes, kept objects included; their hooks still run so that workers can stop.
  std::vector<Object*> roots = roots_;
  // Walks a copy, because destroy_now() takes each root out of roots_ as it goes.
  for (Object* r : roots) {
    r->destroyed_ = true;
    destroy_now(r);
  }
  // Objects no root led to are still owned here. Their components are all released before any of
  // these objects is freed, so a component's destructor can still reach its own object and others.
  for (auto& [p, o] : owned_) o->components_.clear();
  owned_.clear();
  queue_->drain();
  scheduler_.reset();
  // A newer engine may have taken over as current; its pointer must survive the end of this one.
  if (g_current == this) g_current = nullptr;
}

int Engine::screen_width() const { return platform_ ? platform_->width() : cfg_.screen_width; }
int Engine::screen_height() const { return platform_ ? platform_->height() : cfg_.screen_height; }

// ---- the frame ----------------------------------------------------------------------------------

void Engine::step(float dt) {
  // Written as a negation so that NaN, which fails every comparison, becomes 0 along with negative
  // steps. The cap below then turns a stall of 0.5 s into a step of 0.1 s, so time_ falls behind
  // the real clock rather than jumping.
  if (!(dt >= 0)) dt = 0;
  if (dt > 0.1f) dt = 0.1f;
  in_frame_ = true;
  dt_ = dt;
  time_ += dt;
  ++frame_;
  queue_->drain();                         // 1
  if (platform_) platform_->poll(*this);   // 2
  input_->begin_frame();
  events_->step();                         // 3
  physics_->pointer_events();              // 4
  run_starts_and_updates();                // 5
  scheduler_->step();                      // 6
  tweens_->step(dt);                       // 7
  physics_->triggers();                    // 8
  // Runs before present(), so objects destroyed in this frame are gone from the picture and a
  // newly loaded scene is already in it.
  end_of_frame();                          // 9
  in_frame_ = false;
  if (platform_) platform_->present(*this);  // 10
  render_next_ = false;
}

void Engine::run_starts_and_updates() {
  // Start, for components that became active since the last frame, in the order they did.
  if (!to_start_.empty()) {
    std::vector<Component*> starting;
    // start() may add components, which pushes onto to_start_. Swapping the list out keeps this
    // loop's iterators valid and leaves the newcomers for the next frame.
    starting.swap(to_start_);
    for (Component* c : starting) {
      if (c->started_ || c->destroyed_ || c->object_->destroyed_) continue;
      // A component that is inactive now leaves the queue unstarted; it needs another
      // on_component_added() to get its start().
      if (!c->active_and_enabled()) continue;
      c->started_ = true;
      c->start();
    }
    if (to_start_.empty()) {
      starting.clear();
      to_start_.swap(starting);  // keep the capacity
    }
  }
  const auto& order = hierarchy_order();
  // The components to update are gathered before any update() runs, since an update may create
  // objects or add components and so change the very lists being walked here.
  updatables_.clear();
  for (Object* o : order) {
    if (!o->active_in_hierarchy_ || o->destroyed_) continue;
    for (auto& c : o->components_)
      if (c->type_->has_update && c->started_ && c->enabled_ && !c->destroyed_) updatables_.push_back(c.get());
  }
  for (size_t i = 0; i < updatables_.size(); ++i) {
    Component* c = updatables_[i];
    // Tested again because an earlier update() in this pass may have disabled or destroyed this
    // component. The pointer itself is still good: destruction waits for end_of_frame().
    if (c->active_and_enabled() && !c->object_->destroyed_) c->update();
  }
}

void Engine::end_of_frame() {
  auto flush = [this] {
    // Hooks run below may destroy more things, so this repeats until both queues are empty.
    // Components go before objects: a queued component may belong to a queued object, and freeing
    // that object first would leave its pointer dangling.
    while (!pending_component_destroy_.empty() || !pending_destroy_.empty()) {
      std::vector<Component*> comps;
      comps.swap(pending_component_destroy_);
      for (Component* c : comps) {
        Object* o = c->object_;
        if (c->enabled_fired_) {
          // Cleared before the hook, so on_disable() cannot fire a second time for the same
          // enabling.
          c->enabled_fired_ = false;
          c->on_disable();
        }
        // A component that never awoke gets no on_destroy(), which keeps the two hooks paired.
        if (c->awoken_) c->on_destroy();
        scheduler_->stop_all(c);
        auto& v = o->components_;
        v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
      }
      std::vector<Object*> objs;
      objs.swap(pending_destroy_);
      for (Object* o : objs)
        if (owned_.count(o) || !o->registered_) destroy_now(o);
    }
  };
  flush();
  if (!pending_scene_.empty()) {
    // A background request waits one extra frame: asked for during frame 10, it counts down from 1
    // to 0 at the end of frame 10 and loads at the end of frame 11. An ordinary one loads at the
    // end of frame 10.
    if (pending_scene_frames_ > 0) {
      --pending_scene_frames_;
    } else {
      std::string name;
      // The request is taken out before loading, so a load_scene() made by a hook during the load
      // stands as a new request and is not wiped.
      name.swap(pending_scene_);
      load_scene_now(name);
      flush();
    }
  }
}

// ---- objects ------------------------------------------------------------------------------------

Object* Engine::create_object(std::string name, Object* parent) {
  // The engine owns the object before it enters the tree. With a parent, set_parent() places it;
  // without one it becomes a root and is activated here as if under an active parent.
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

// From here on, erasing the map entry is what frees the object.
void Engine::adopt(std::unique_ptr<Object> o) {
  Object* raw = o.get();
  owned_[raw] = std::move(o);
}

void Engine::register_object(Object* o) {
  o->registered_ = true;
  order_dirty_ = true;
}

void Engine::attach_root(Object* o) {
  roots_.push_back(o);
  order_dirty_ = true;
}

void Engine::detach_root(Object* o) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
  order_dirty_ = true;
}

void Engine::activate_tree(Object* o, bool parent_active) { o->refresh_active(parent_active); }

void Engine::on_activated(Object*) {}

void Engine::on_deactivated(Object* o) { scheduler_->on_deactivated(o); }

void Engine::on_component_added(Component* c) {
  // The same component may be queued twice without harm: the first entry sets started_, and the
  // second is then skipped.
  if (!c->started_) to_start_.push_back(c);
}

// Marks the whole subtree at once, so lookups and updates pass over it for the rest of the frame,
// but queues just the top object, whose destroy_now() takes the children along. Destroying it
// again, or destroying a child of it, does nothing.
void Engine::destroy(Object* o) {
  if (!o || o->destroyed_) return;
  auto mark = [](Object* x, auto& self) -> void {
    x->destroyed_ = true;
    for (Object* ch : x->children_) self(ch, self);
  };
  mark(o, mark);
  pending_destroy_.push_back(o);
}

void Engine::destroy_component_later(Component* c) {
  if (c->destroyed_) return;
  c->destroyed_ = true;
  pending_component_destroy_.push_back(c);
}

// Frees the object at once, so the caller must not touch it afterwards. The children are copied
// first because each one erases itself from children_ on its way out.
void Engine::destroy_now(Object* o) {
  // Children go first; hooks run for what was live.
  std::vector<Object*> children = o->children_;
  for (Object* c : children) {
    c->destroyed_ = true;
    destroy_now(c);
  }
  // Every component is disabled before the first on_destroy() runs, so no on_destroy() meets a
  // sibling that is still enabled.
  for (auto& c : o->components_) {
    if (c->enabled_fired_) {
      c->enabled_fired_ = false;
      c->on_disable();
    }
  }
  for (auto& c : o->components_) {
    if (c->awoken_) c->on_destroy();
    c->destroyed_ = true;
    scheduler_->stop_all(c.get());
  }
  if (o->parent_) {
    auto& sib = o->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
    o->parent_ = nullptr;
  } else {
    detach_root(o);
  }
  order_dirty_ = true;
  owned_.erase(o);
}

// The returned list is the cache itself: a call after a change to the tree rewrites it in place,
// so finish walking it before running code that may create, move or destroy objects.
const std::vector<Object*>& Engine::hierarchy_order() {
  if (order_dirty_) {
    order_.clear();
    auto add = [this](Object* o) { order_.push_back(o); };
    for (Object* r : roots_) walk(r, add);
    order_dirty_ = false;
  }
  return order_;
}

// Gives the first match in hierarchy order. An object destroyed earlier in the same frame is
// already passed over, though it still exists. The const_cast is there because the lookup may have
// to rebuild the cached order.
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

// Looks at the first active object with the tag and no further: if that one has no Camera, a
// second tagged object is not tried.
Camera* Engine::main_camera() const {
  Object* o = find_with_tag("MainCamera");
  return o ? o->get_component<Camera>() : nullptr;
}

// False means the operation did not run: no component, no such operation, or an argument that
// cannot be converted. Just the last of these is logged. An operation that takes no argument runs
// whatever it is given.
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
    // The first live component that knows the operation decides the result; if it refuses the
    // argument, later ones are not tried.
    if (!c->destroyed_ && c->type().op(op)) return call(c, op, arg);
  }
  return false;
}

// ---- scenes -------------------------------------------------------------------------------------

bool Engine::scene_exists(std::string_view name) const { return assets_->scene_file(name).has_value(); }

// True means the request was queued, not that the scene loaded: preparing the file can still fail
// later, and the current scene then stays. A second request before the load replaces the first.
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
  std::vector<Object*> roots = roots_;
  for (Object* r : roots)
    if (!r->kept_) destroy(r);
  // The old scene is destroyed here and not left to the end-of-frame flush, so that its hooks have
  // run and its objects are gone before the new scene is committed.
  std::vector<Object*> objs;
  objs.swap(pending_destroy_);
  for (Object* o : objs) destroy_now(o);
}

bool Engine::load_scene_now(std::string_view name) {
  auto file = assets_->scene_file(name);
  if (!file) {
    log::error("scene: there is no scene named '" + std::string(name) + "'");
    return false;
  }
  // Everything that can fail here comes before unload_scene(), since there is no way back once the
  // old objects are destroyed.
  auto ctx = loader_->prepare_scene(*file);
  if (!ctx) return false;  // the current scene stays
  unload_scene();
  // Set before the commit, so code that runs while the new objects are made already sees the new
  // name.
  scene_name_ = std::string(name);
  loader_->commit_scene(*ctx, nullptr);
  return true;
}

// Adds to the world as it is: nothing is unloaded and scene_name_ stays the same.
bool Engine::add_scene_file(const std::string& path) { return loader_->load_scene_file(path, nullptr); }

Object* Engine::instantiate(const TemplateRef& t, Object* parent) {
  if (!t) return nullptr;
  return loader_->load_template_file(t.path, parent);
}

Object* Engine::instantiate_file(const std::string& path, Object* parent) {
  return loader_->load_template_file(path, parent);
}

}  // namespace hh
