// Reads scene and template files (JSON, comments allowed) into objects, through the type registry.
// Everything is built aside first and validated; a broken file is one error line naming the file,
// the place in it and the problem, and nothing of it reaches the world.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace hh {

class Assets;
class SceneLoader;
class World;

class LoadContext {
 public:
  LoadContext(SceneLoader& l, std::string file_path) : loader(l), file(std::move(file_path)) {}
  SceneLoader& loader;  // and through it the assets that fields name
  std::string file;
  std::string where;           // JSON-pointer-like place in the file
  std::vector<Object*> roots;  // what paths resolve against
  int depth = 0;               // template nesting
  size_t built_here = 0;
  size_t* built = &built_here;  // objects built by the whole load (a template's shares its file's)
  // Runs after every object exists; a false return fails the load with err at the captured place.
  void defer(std::function<bool(std::string& err)> fn);
  // "A/B/C", "Name#2" (the third sibling of that name), "@13" (child by index), "." (first root).
  Object* resolve(std::string_view path, std::string& err) const;

  struct Deferred {
    std::string where;
    std::function<bool(std::string&)> fn;
  };
  std::vector<Deferred> deferred;
  std::vector<std::unique_ptr<Object>> staged;  // owns what was built
};

class SceneLoader {
 public:
  SceneLoader(World& world, Assets& assets);
  ~SceneLoader();  // out of line: parsed templates are whole JSON values only in scene_loader.cpp
  // Builds every object of a scene file; on success the objects are handed to the engine and the
  // roots are returned in file order. On failure: empty, and the error is logged and kept.
  bool load_scene_file(const std::string& path, std::vector<Object*>* roots_out);
  // The two halves of a scene load: build and validate aside, then hand over to the world.
  std::unique_ptr<LoadContext> prepare_scene(const std::string& path);
  void commit_scene(LoadContext& ctx, std::vector<Object*>* roots_out);
  Object* load_template_file(const std::string& path, Object* parent);
  // Checks a template file without building anything lasting. A template that refers to itself
  // through a field (to make copies of itself at run time) is fine.
  bool validate_template(const std::string& path, std::string& err, int depth);
  const std::string& last_error() const { return last_error_; }
  Assets& assets() const { return assets_; }  // what the scene files' sprites, sounds and templates name

 private:
  bool read_json(const std::string& path, Json& out, std::string& err);
  // Template files are read once; instances are built from the parsed copy.
  const Json* template_json(const std::string& path, std::string& err);
  Object* build_object(const Json& j, Object* parent, LoadContext& ctx, std::string& err);
  bool build_template_instance(const Json& j, Object* parent, LoadContext& ctx, std::string& err, Object*& out);
  bool finish(LoadContext& ctx, std::string& err);
  // One of an object's own keys (name, tag, layer, active, position, rotation, scale).
  bool set_object_value(Object* o, std::string_view key, const Json& v, std::string& err);
  // Sets the fields named in cj (and 'enabled') on a component; ctx.where names each one.
  bool load_fields(Component* c, const Json& cj, LoadContext& ctx, std::string& err);
  // A template instance's "overrides": component fields of the instance's objects.
  bool apply_overrides(const Json& ov, Object* root, LoadContext& ctx, std::string& err);
  void commit(LoadContext& ctx, Object* parent);

  World& world_;
  Assets& assets_;
  std::string last_error_;
  std::map<std::string, std::unique_ptr<Json>> templates_;  // parsed template files by path
  std::set<std::string> validated_;                         // template files known to be good
  std::set<std::string> validating_;                        // template files being checked right now
};

}  // namespace hh
