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
#include "engine/core/world.h"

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

// The loop: a world (engine/core/world.h: objects, the clock, finding and calling) with the
// modules, the scenes and the frame in its fixed order. Every game-facing call is here or in World.
class Engine : public World {
 public:
  // Runs on the backend given, which it needs (never null): the SDL one for a window, the null one
  // (engine/backends/null: input injected, sound recorded) for tests and headless runs.
  Engine(EngineConfig cfg, std::unique_ptr<Platform> platform);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  static Engine* current();  // the engine of this thread's game (the last one constructed)

  // ---- the frame ---------------------------------------------------------------------------
  void step(float dt);  // one frame of dt seconds (capped at 0.1)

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
  int screen_width() const override;
  int screen_height() const override;

  // Rendering a frame: the platform draws (window) or the offscreen renderer does (screenshot).
  bool render_requested() const { return render_next_; }
  void request_render() { render_next_ = true; }

 protected:
  void component_enabled(Component* c) override;
  void component_disabled(Component* c) override;
  void object_deactivated(Object* o) override;
  void component_destroyed(Component* c) override;

 private:
  void end_of_frame();
  bool load_scene_at_end_of_frame(std::string_view name);

  EngineConfig cfg_;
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

  std::string pending_scene_;
  int pending_scene_frames_ = -1;
  std::string scene_name_;
  std::string data_dir_;
  bool render_next_ = false;
  bool in_frame_ = false;
  bool loading_ = false;  // a scene load is committing (its hooks may not load another now)
};

// The engine that runs an object or a component: every world is an engine, since only the engine
// can make one.
inline Engine& engine_of(const Object& o) { return static_cast<Engine&>(o.world()); }
inline Engine& engine_of(const Component& c) { return static_cast<Engine&>(c.world()); }

}  // namespace hh
