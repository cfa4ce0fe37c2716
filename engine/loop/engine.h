// The engine: the world of scene objects, the modules, and the frame in its fixed order.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/app/platform.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace hh {

class Scheduler;
class Tweens;
class Input;
class Physics;
class EventSystem;
class Renderer;
class AudioDevice;
class Store;
class AppServices;
class Random;
class MainThreadQueue;
class Assets;
class SceneLoader;
class Platform;
class Camera;
struct TemplateRef;

struct EngineConfig {
  std::string content_dir;   // root of the scene files, sprites and sounds ("" = none)
  std::string data_dir;      // where the key-value store lives ("" = the platform's folder)
  uint32_t seed = 0;         // seed of the random integers (0 = from the clock)
  bool capture_log = false;  // keep log lines in memory for tests
  int screen_width = 1920;   // headless screen size in pixels
  int screen_height = 1080;
};

class Engine {
 public:
  // Runs on the backend given; given none, on the null backend of the configured screen size
  // (headless: input is injected, sound is recorded).
  explicit Engine(EngineConfig cfg = {}, std::unique_ptr<Platform> platform = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  static Engine* current();  // the engine of this thread's game (the last one constructed)

  // ---- the frame ---------------------------------------------------------------------------
  void step(float dt);  // one frame of dt seconds (capped at 0.1)
  uint64_t frame() const { return frame_; }
  double time() const { return time_; }  // seconds since the engine started
  float delta_time() const { return dt_; }

  // ---- objects -----------------------------------------------------------------------------
  Object* create_object(std::string name, Object* parent = nullptr);
  void destroy(Object* o);                            // at the end of the frame, with its children
  Object* find_with_tag(std::string_view tag) const;  // first active object, hierarchy order
  Object* find(std::string_view name) const;          // first active object by name
  std::vector<Object*> find_all_with_tag(std::string_view tag) const;
  const std::vector<Object*>& roots() const { return roots_; }
  template <class F>
  void for_each_object(F&& f) const;  // hierarchy order, inactive ones included; f must not add or remove objects
  template <class T>
  T* find_component() const;  // first component of type T on an active object
  // Calls an operation by name on the first component of o that has it; false if none has it.
  bool call(Object* o, std::string_view op, const Arg& arg = {});
  bool call(Component* c, std::string_view op, const Arg& arg = {});

  // ---- scenes ------------------------------------------------------------------------------
  // Replaces the current scene at the end of this frame (background: at the end of the next).
  // An unknown name or a broken file is one error line; the current scene then stays.
  bool load_scene(std::string_view name, bool background = false);
  const std::string& scene_name() const { return scene_name_; }
  bool scene_exists(std::string_view name) const;
  // Loads the scene right now (used at boot and by tests); false with an error line on failure.
  // Called from a hook during a frame it waits for the end of that frame, like load_scene.
  bool load_scene_now(std::string_view name);
  // Builds the objects of a scene file and adds them to the current scene (tests, tools).
  bool add_scene_file(const std::string& path);
  Object* instantiate(const TemplateRef& t, Object* parent = nullptr);
  Object* instantiate_file(const std::string& path, Object* parent = nullptr);

  // ---- modules -----------------------------------------------------------------------------
  Scheduler& scheduler() { return *scheduler_; }
  Tweens& tweens() { return *tweens_; }
  Input& input() { return *input_; }
  Physics& physics() { return *physics_; }
  EventSystem& events() { return *events_; }
  Renderer& renderer() { return *renderer_; }
  AudioDevice& audio() { return *audio_; }
  Store& store() { return *store_; }
  AppServices& app() { return *app_; }
  Random& random() { return *random_; }
  MainThreadQueue& queue() { return *queue_; }
  Assets& assets() { return *assets_; }
  Platform* platform() { return platform_.get(); }  // never null
  Camera* main_camera() const;                      // the active camera tagged "MainCamera"
  const EngineConfig& config() const { return cfg_; }
  // The folder the game keeps its files in (the store's, pictures); "" when nothing persists.
  const std::string& data_dir() const { return data_dir_; }
  int screen_width() const;
  int screen_height() const;

  // State that a layer above the engine keeps per engine (the game's launch options, say): made
  // with T{} on first use, destroyed with the engine after its objects.
  template <class T>
  T& context();

  // Rendering a frame: the platform draws (window) or the offscreen renderer does (screenshot).
  bool render_requested() const { return render_next_; }
  void request_render() { render_next_ = true; }

  // ---- internal, for the modules --------------------------------------------------------------
  void register_object(Object* o);       // joins the live world (loader, create_object)
  void on_activated(Object* o);          // o became active in hierarchy
  void on_deactivated(Object* o);        // o became inactive in hierarchy
  void enable_component(Component* c);   // fires on_enable and tells the modules
  void disable_component(Component* c);  // fires on_disable and tells the modules
  void mark_hierarchy_dirty() {
    order_dirty_ = true;
    ++world_gen_;
  }
  void note_world_changed() { ++world_gen_; }  // activation, tags: cached look-ups are redone
  void adopt(std::unique_ptr<Object> o);       // the engine owns every object
  void activate_tree(Object* o, bool parent_active);
  void destroy_component_later(Component* c);
  SceneLoader& loader() { return *loader_; }
  void detach_root(Object* o);
  void attach_root(Object* o);
  const std::vector<Object*>& hierarchy_order();  // every object, depth first

 private:
  void run_starts_and_updates();
  void end_of_frame();
  void flush_destroyed();
  void destroy_now(Object* o);
  void unload_scene();
  bool load_scene_at_end_of_frame(std::string_view name);
  template <class F>
  static void walk(Object* o, F& f);

  EngineConfig cfg_;
  std::unordered_map<const void*, std::shared_ptr<void>> contexts_;  // by a per-type key
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Tweens> tweens_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<EventSystem> events_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<AppServices> app_;
  std::unique_ptr<Random> random_;
  std::unique_ptr<MainThreadQueue> queue_;
  std::unique_ptr<Assets> assets_;
  std::unique_ptr<SceneLoader> loader_;

  std::unordered_map<Object*, std::unique_ptr<Object>> owned_;
  std::vector<Object*> roots_;
  std::vector<Object*> order_;  // cached hierarchy order
  bool order_dirty_ = true;
  std::vector<Component*> updatables_;  // what the update pass visits, in hierarchy order
  uint64_t updatables_gen_ = 0;         // world_gen_ when updatables_ was made
  std::vector<Ref<Component>> to_start_;
  std::vector<Ref<Component>> starting_;  // scratch for the start pass
  std::vector<Ref<Object>> pending_destroy_;
  std::vector<Ref<Component>> pending_component_destroy_;
  uint64_t world_gen_ = 1;           // bumped when objects, activation or tags change
  mutable uint64_t camera_gen_ = 0;  // world_gen_ when main_camera_ was looked up
  mutable Ref<Component> main_camera_;
  std::string pending_scene_;
  int pending_scene_frames_ = -1;
  std::string scene_name_;
  std::string data_dir_;
  uint64_t frame_ = 0;
  double time_ = 0;
  float dt_ = 0;
  bool render_next_ = false;
  bool in_frame_ = false;
  bool loading_ = false;  // a scene load is committing (its hooks may not load another now)
};

template <class F>
void Engine::walk(Object* o, F& f) {
  f(o);
  for (auto* c : o->children()) walk(c, f);
}

template <class F>
void Engine::for_each_object(F&& f) const {
  for (auto* r : roots_) walk(r, f);
}

template <class T>
T& Engine::context() {
  static const char key = 0;  // one address per type
  std::shared_ptr<void>& slot = contexts_[&key];
  if (!slot) slot = std::make_shared<T>();
  return *static_cast<T*>(slot.get());
}

template <class T>
T* Engine::find_component() const {
  T* found = nullptr;
  auto f = [&](Object* o) {
    if (!found && o->active_in_hierarchy())
      if (auto* t = o->get_component<T>()) found = t;
  };
  for (auto* r : roots_) walk(r, f);
  return found;
}

}  // namespace hh
