#include "engine/loop/engine.h"

#include <algorithm>
#include <cstdlib>

#include "engine/app/log.h"
#include "engine/app/platform.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
#include "engine/camera/camera.h"
#include "engine/core/assets.h"
#include "engine/core/check.h"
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

// Every world is an engine: only the engine can make the key the world is made with.
Engine* Engine::current() { return static_cast<Engine*>(World::current()); }

Engine::Engine(EngineConfig cfg, std::unique_ptr<Platform> platform)
    : World(Key{}), cfg_(std::move(cfg)), platform_(std::move(platform)) {
  if (!platform_) {
    log::error("engine: no backend was given (pass the null or the SDL one)");
    std::abort();
  }
  register_engine_types();
  TypeRegistry::global().run_resets();
  if (cfg_.capture_log) log::set_capture(true);
  std::string data = cfg_.data_dir.empty() ? default_data_dir() : cfg_.data_dir;
  if (data == ":memory:") data.clear();
  data_dir_ = data;
  scheduler_ = std::make_unique<Scheduler>(*this);
  tweens_ = std::make_unique<Tweens>(*this);
  input_ = std::make_unique<Input>();
  physics_ = std::make_unique<Physics>(*this, *input_);
  events_ = std::make_unique<EventSystem>(*this, *input_);
  audio_ = platform_->make_audio(*this);
  if (!audio_) audio_ = std::make_unique<AudioDevice>(*this);
  store_ = std::make_unique<Store>(data);
  app_ = std::make_unique<AppServices>(*platform_);
  random_ = std::make_unique<Random>(cfg_.seed);
  queue_ = std::make_unique<MainThreadQueue>();
  assets_ = std::make_unique<Assets>(cfg_.content_dir);
  renderer_ = std::make_unique<Renderer>(*this, *assets_);
  loader_ = std::make_unique<SceneLoader>(*this, *assets_);
  // The UI's values and its hold on the pointer reach the tweens and the colliders through hooks.
  tweens_->set_anchored_access({&get_anchored_position, &set_anchored_position});
  physics_->set_pointer_over_ui([this] { return events_->pointer_over_ui(); });
  // What components find of their own module through the world.
  provide_module<AudioDevice>(audio_.get());
  provide_module<EventSystem>(events_.get());
}

Engine::~Engine() {
  // The objects go first, while the modules their hooks talk to are still there.
  destroy_all_now();
  // Work posted by other threads for a frame that will never come is dropped, not run on a dead world.
  queue_->discard();
  scheduler_.reset();
  retire();
}

int Engine::screen_width() const { return platform_->width(); }
int Engine::screen_height() const { return platform_->height(); }

// ---- the frame ----------------------------------------------------------------------------------

void Engine::step(float dt) {
  if (!(dt >= 0)) dt = 0;
  if (dt > 0.1f) dt = 0.1f;
  in_frame_ = true;
  advance_clock(dt);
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

void Engine::component_enabled(Component* c) {
  if (Collider* col = c->as_collider()) physics_->add_collider(col);
}

void Engine::component_disabled(Component* c) {
  if (Collider* col = c->as_collider()) physics_->remove_collider(col);
}

void Engine::object_deactivated(Object* o) { scheduler_->on_deactivated(o); }

void Engine::component_destroyed(Component* c) { scheduler_->stop_all(c); }

Camera* Engine::main_camera() const { return hh::main_camera(const_cast<Engine&>(*this)); }

// ---- scenes -------------------------------------------------------------------------------------

bool Engine::scene_exists(std::string_view name) const { return assets_->scene_file(name).has_value(); }

bool Engine::load_scene(std::string_view name, bool background) {
  if (!scene_exists(name)) {
    log::error("scene: there is no scene named '" + std::string(name) + "'");
    return false;
  }
  // Asked by a hook of the scene being built (its awake or on_enable), the load can only come a
  // frame later, once that scene has run a frame.
  HH_CHECK(!loading_, "scene: '" + std::string(name) + "' was asked while '" + scene_name_ +
                          "' is being loaded, by one of its hooks; ask for it from start, update or later. It loads "
                          "at the end of the next frame");
  pending_scene_ = std::string(name);
  pending_scene_frames_ = background ? 1 : 0;
  return true;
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
  unload_not_kept();
  scene_name_ = std::string(name);
  loader_->commit_scene(*ctx, nullptr);
  loading_ = false;
  return true;
}

bool Engine::add_scene_file(const std::string& path) { return loader_->load_scene_file(path, nullptr); }

Object* Engine::instantiate(const TemplateRef& t, Object* parent) {
  if (!t) return nullptr;
  return instantiate_file(t.path, parent);
}

Object* Engine::instantiate_file(const std::string& path, Object* parent) {
  if (parent && !HH_CHECK(!parent->destroyed(), "instantiate: " + path + " was asked under '" + parent->path() +
                                                    "', which is destroyed; instantiate under a live parent or at "
                                                    "the root. Nothing is made"))
    return nullptr;
  return loader_->load_template_file(path, parent);
}

}  // namespace hh
