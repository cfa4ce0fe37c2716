// The world of scene objects as the engine's modules see it: the objects and their order, finding,
// calling and destroying them, the frame's clock, the screen's size and state kept per world. The
// loop's Engine is the one kind of world: it adds the modules, the scenes and the frame.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace hh {

class SceneLoader;

class World {
 public:
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  static World* current();  // the world of this thread's game (the last one made)

  // ---- the clock ---------------------------------------------------------------------------
  uint64_t frame() const { return frame_; }
  double time() const { return time_; }  // seconds since the world was made
  float delta_time() const { return dt_; }

  // ---- objects -----------------------------------------------------------------------------
  Object* create_object(std::string name, Object* parent = nullptr);
  void destroy(Object* o);                            // at the end of the frame, with its children
  Object* find_with_tag(std::string_view tag) const;  // first active object, hierarchy order
  Object* find(std::string_view name) const;          // first active object by name
  std::vector<Object*> find_all_with_tag(std::string_view tag) const;
  // What an empty handle reaches when it is used by mistake (handle.h): an object of this world
  // that is never registered, so no look-up, frame or save ever meets it.
  Object& stand_in();
  const std::vector<Object*>& roots() const { return roots_; }
  template <class F>
  void for_each_object(F&& f) const;  // hierarchy order, inactive ones included; f must not add or remove objects
  template <class T>
  T* find_component() const;  // first component of type T on an active object
  // Calls an operation by name on the first component of o that has it; false if none has it.
  bool call(Object* o, std::string_view op, const Arg& arg = {});
  bool call(Component* c, std::string_view op, const Arg& arg = {});
  const std::vector<Object*>& hierarchy_order();  // every object, depth first (sets order_index)
  // Bumped whenever objects, activation, components or tags change: a cached look-up made at an
  // older generation is made again.
  uint64_t generation() const { return world_gen_; }

  // ---- the screen --------------------------------------------------------------------------
  virtual int screen_width() const = 0;  // pixels
  virtual int screen_height() const = 0;

  // State that a layer above keeps per world (the game's launch options, say): made with T{} on
  // first use, destroyed with the world after its objects.
  template <class T>
  T& context();

  // The world's modules by type, for the components that talk to their own module (a sound
  // source to the audio device, a button to the event system); null when the world has none.
  template <class T>
  T* module() const;

 protected:
  // Only the loop's Engine makes a world, so a world is always an engine (engine_of in engine/loop/engine.h).
  class Key {
    Key() = default;
    friend class Engine;
  };
  explicit World(Key);
  virtual ~World();
  template <class T>
  void provide_module(T* m);

  // What the world tells its owner, which keeps the modules: a component switched on or off, an
  // object gone inactive, a component destroyed (its delayed work ends with it).
  virtual void component_enabled(Component*) {}
  virtual void component_disabled(Component*) {}
  virtual void object_deactivated(Object*) {}
  virtual void component_destroyed(Component*) {}

  void advance_clock(float dt);  // the next frame: dt seconds later
  void run_starts_and_updates();
  void flush_destroyed();  // the destructions asked for during the frame
  void unload_not_kept();  // every root that is not kept across scene loads, now
  void destroy_all_now();  // everything, kept objects included (the world's end)
  void retire();           // no longer current(), before the owner's modules go (once)

 private:
  friend class Object;
  friend class Component;
  friend class SceneLoader;
  // The bookkeeping of objects joining, moving in and leaving the live world.
  void register_object(Object* o);       // joins the live world (loader, create_object)
  void on_activated(Object* o);          // o became active in hierarchy
  void on_deactivated(Object* o);        // o became inactive in hierarchy
  void enable_component(Component* c);   // fires on_enable and tells the owner
  void disable_component(Component* c);  // fires on_disable and tells the owner
  void mark_hierarchy_dirty() {
    order_dirty_ = true;
    ++world_gen_;
  }
  void note_world_changed() { ++world_gen_; }  // activation, tags: cached look-ups are redone
  void adopt(std::unique_ptr<Object> o);       // the world owns every object
  void activate_tree(Object* o, bool parent_active);
  void destroy_component_later(Component* c);
  void detach_root(Object* o);
  void attach_root(Object* o);
  void destroy_now(Object* o);
  static void mark_destroyed(Object* o);  // o and everything under it, at once
  template <class F>
  static void walk(Object* o, F& f);

  std::unordered_map<const void*, std::shared_ptr<void>> contexts_;  // by a per-type key
  std::unordered_map<const void*, void*> modules_;                   // by a per-type key
  std::unordered_map<Object*, std::unique_ptr<Object>> owned_;
  std::unique_ptr<Object> stand_in_;
  std::vector<Object*> roots_;
  std::vector<Object*> order_;  // cached hierarchy order
  bool order_dirty_ = true;
  std::vector<Component*> updatables_;  // what the update pass visits, in hierarchy order
  uint64_t updatables_gen_ = 0;         // world_gen_ when updatables_ was made
  std::vector<Ref<Component>> to_start_;
  std::vector<Ref<Component>> starting_;  // scratch for the start pass
  std::vector<Ref<Object>> pending_destroy_;
  std::vector<Ref<Component>> pending_component_destroy_;
  uint64_t world_gen_ = 1;  // bumped when objects, activation or tags change
  uint64_t frame_ = 0;
  double time_ = 0;
  float dt_ = 0;

  template <class T>
  static const void* key() {
    static const char k = 0;  // one address per type
    return &k;
  }
};

template <class F>
void World::walk(Object* o, F& f) {
  f(o);
  for (auto* c : o->children()) walk(c, f);
}

template <class F>
void World::for_each_object(F&& f) const {
  for (auto* r : roots_) walk(r, f);
}

template <class T>
T& World::context() {
  std::shared_ptr<void>& slot = contexts_[key<T>()];
  if (!slot) slot = std::make_shared<T>();
  return *static_cast<T*>(slot.get());
}

template <class T>
T* World::module() const {
  auto it = modules_.find(key<T>());
  return it == modules_.end() ? nullptr : static_cast<T*>(it->second);
}

template <class T>
void World::provide_module(T* m) {
  modules_[key<T>()] = m;
}

template <class T>
T* World::find_component() const {
  T* found = nullptr;
  auto f = [&](Object* o) {
    if (!found && o->active_in_hierarchy())
      if (auto* t = o->get_component<T>()) found = t;
  };
  for (auto* r : roots_) walk(r, f);
  return found;
}

}  // namespace hh
