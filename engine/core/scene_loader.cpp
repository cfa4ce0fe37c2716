/*
 * Turns scene and template JSON into live objects in two phases. The first builds every object
 * into a LoadContext, which owns them while fields are read, and puts off work such as references
 * until the file's whole tree stands; finish then runs that work. The second, commit, hands the
 * objects to the world, registers them and wakes them. An instance of a template is built in a
 * context of its own, whose objects move into the outer one. A failure returns before commit, and
 * the context's place string, left where reading stopped, goes into the message.
 */
#include "engine/core/scene_loader.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "engine/app/log.h"
#include "engine/core/assets.h"
#include "engine/core/world.h"

namespace hh {
namespace {

// An instance is refused once the context it appears in has reached this depth; each instance's
// own context is one deeper than the one around it.
constexpr int kMaxTemplateDepth = 8;
// Far above any scene the game ships (the largest is some 30 kB and 8 levels deep); a file past
// these is refused as broken rather than read into memory or walked down without end.
constexpr size_t kMaxFileBytes = size_t{4} << 20;
// An object with 64 ancestors is refused, which also bounds the recursion of build_object. A
// template is built without a parent, so the count starts again at 0 inside each instance.
constexpr int kMaxObjectDepth = 64;
// Objects one load builds, templates within templates included (the largest scene builds some
// 2 000): each level of instances multiplies the ones below, so a few small files could otherwise
// ask for billions.
constexpr size_t kMaxObjectsPerLoad = 50000;

// [x, y] or [x, y, z]; a missing z is `missing_z` (0 for positions and turns, 1 for scales).
bool read_vec3(const Json& j, Vec3& out, bool allow_scalar, float missing_z) {
  // With scalars allowed, 2 gives {2, 2, 2}; [3, 4] with a missing_z of 1 gives {3, 4, 1}. Values
  // collect in locals first, so out keeps its old value on failure.
  float f = 0;
  if (allow_scalar && j.is_number()) {
    if (!json_float(j, f)) return false;
    out = {f, f, f};
    return true;
  }
  if (!j.is_array() || j.size() < 2 || j.size() > 3) return false;
  Vec3 v{0, 0, missing_z};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!json_float(j[i], f)) return false;
    v[static_cast<int>(i)] = f;
  }
  out = v;
  return true;
}

// Runs one step of building from a parsed file. The readers check every value's kind and range
// before they take it, so the library throws nothing here; should a reader miss a case, the file
// is refused with the library's reason instead of ending the game.
template <class Step>
bool guarded(std::string& err, Step step) {
  // A step that returns false has set err itself, and it passes through unchanged. Only the JSON
  // library's exceptions are caught; others, such as running out of memory, go on to the caller.
  try {
    return step();
  } catch (const Json::exception& e) {
    err = std::string("a value cannot be read: ") + e.what();
    return false;
  }
}

}  // namespace

SceneLoader::SceneLoader(World& world, Assets& assets) : world_(world), assets_(assets) {}
SceneLoader::~SceneLoader() = default;

// Keeps the current place beside the function, because ctx.where will have moved on by the time
// finish runs it and a failure must name the field that asked.
void LoadContext::defer(std::function<bool(std::string& err)> fn) { deferred.push_back({where, std::move(fn)}); }

// Walks the path one segment at a time, starting among the roots and going down through children.
// A segment is a name, "Name#N" for the sibling after N others of that name, or "@N" for the
// sibling at index N. "Body/Arm#1" is thus the second Arm under the first Body. A leading, doubled
// or trailing slash makes an empty segment, which matches only an object with an empty name.
Object* LoadContext::resolve(std::string_view path, std::string& err) const {
  if (path.empty()) {
    err = "empty object path";
    return nullptr;
  }
  if (path == ".") {
    if (roots.empty()) {
      err = "no root object";
      return nullptr;
    }
    return roots.front();
  }
  const std::vector<Object*>* level = &roots;
  Object* cur = nullptr;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view seg = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    Object* next = nullptr;
    if (!seg.empty() && seg[0] == '@') {
      // Stays -1 when no number can be read after '@', so the bounds check below finds nothing and
      // the path fails with the ordinary message.
      int idx = -1;
      try {
        idx = std::stoi(std::string(seg.substr(1)));
      } catch (...) {
      }
      if (idx >= 0 && static_cast<size_t>(idx) < level->size()) next = (*level)[static_cast<size_t>(idx)];
    } else {
      // When no number follows the last '#', stoi throws before name is cut, so the whole segment
      // is taken as the name: "Slot#A" finds an object called just that.
      std::string_view name = seg;
      int nth = 0;
      size_t hash = seg.rfind('#');
      if (hash != std::string_view::npos) {
        try {
          nth = std::stoi(std::string(seg.substr(hash + 1)));
          name = seg.substr(0, hash);
        } catch (...) {
          nth = 0;
        }
      }
      // nth drops only on a name match, because && skips the right side otherwise. For "Coin#1"
      // the first Coin compares 1 with 0 and leaves 0, and the second matches.
      for (Object* o : *level)
        if (o->name() == name && nth-- == 0) {
          next = o;
          break;
        }
    }
    if (!next) {
      err = "no object at path '" + std::string(path) + "' (segment '" + std::string(seg) + "')";
      return nullptr;
    }
    cur = next;
    level = &cur->children();
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return cur;
}

bool SceneLoader::read_json(const std::string& path, Json& out, std::string& err) {
  return read_json_file(path, kMaxFileBytes, out, err);
}

bool SceneLoader::build_template_instance(const Json& j, Object* parent, LoadContext& ctx, std::string& err,
                                          Object*& out) {
  out = nullptr;
  // The caller must have found the 'template' key already: operator[] on a const JSON object
  // requires the key to exist.
  if (!j["template"].is_string()) {
    err = "'template' must be a template name";
    return false;
  }
  auto file = assets_.template_file(j["template"].get<std::string>());
  if (!file) {
    err = "no template named '" + j["template"].get<std::string>() + "'";
    return false;
  }
  if (ctx.depth >= kMaxTemplateDepth) {
    err = "templates nest too deep (a template includes itself?)";
    return false;
  }
  std::string e;
  const Json* tj = template_json(*file, e);
  if (!tj) {
    err = "template '" + *file + "': " + e;
    return false;
  }
  // A separate context gives the template its own roots, so references inside it resolve within
  // the template and not in the file around it. The built counter is shared by pointer, so the
  // object limit covers the whole load. If anything fails below, sub goes out of scope and frees
  // the objects it staged.
  LoadContext sub(*this, *file);
  sub.depth = ctx.depth + 1;
  sub.built = ctx.built;
  // Built on its own and hung under the parent only once it is whole, so that a broken template
  // leaves nothing of itself in the parent's children.
  Object* root = build_object(*tj, nullptr, sub, e);
  if (root) sub.roots.push_back(root);
  if (!root || !finish(sub, e)) {
    err = "template '" + *file + "' at " + (sub.where.empty() ? "/" : sub.where) + ": " + e;
    return false;
  }
  if (parent) root->set_parent(parent, false);
  // Appended after the parent, which was staged earlier, so in the staged list an object still
  // comes after its parent.
  for (auto& s : sub.staged) ctx.staged.push_back(std::move(s));
  // Overrides written on the instance.
  if (j.contains("name")) {
    if (!j["name"].is_string()) {
      err = "'name' must be a string";
      return false;
    }
    root->set_name(j["name"].get<std::string>());
  }
  out = root;
  return true;
}

// Builds one object and everything under it, or returns null with err set and ctx.where at the
// place that failed. An instance may also list components and children of its own; they are added
// to those the template brought.
Object* SceneLoader::build_object(const Json& j, Object* parent, LoadContext& ctx, std::string& err) {
  if (!j.is_object()) {
    err = "an object must be a JSON object";
    return nullptr;
  }
  int depth = 0;
  for (Object* p = parent; p; p = p->parent()) ++depth;
  if (depth >= kMaxObjectDepth) {
    err = "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels";
    return nullptr;
  }
  // The 50000th object passes and the next is refused. An instance counts once for its own entry
  // and again for the template's root, so an instance of a one-object template costs 2.
  if (++*ctx.built > kMaxObjectsPerLoad) {
    err = "the file builds more than " + std::to_string(kMaxObjectsPerLoad) +
          " objects (templates of many instances within each other?)";
    return nullptr;
  }
  // One pass over the keys (a scene has thousands of these; lookups by name add up).
  const Json *name = nullptr, *tag = nullptr, *layer = nullptr, *active = nullptr, *position = nullptr,
             *rotation = nullptr, *scale = nullptr, *components = nullptr, *children = nullptr, *templ = nullptr,
             *overrides = nullptr;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    const Json* v = &it.value();
    if (k == "name") name = v;
    else if (k == "tag") tag = v;
    else if (k == "layer") layer = v;
    else if (k == "active") active = v;
    else if (k == "position") position = v;
    else if (k == "rotation") rotation = v;
    else if (k == "scale") scale = v;
    else if (k == "components") components = v;
    else if (k == "children") children = v;
    else if (k == "template") templ = v;
    else if (k == "overrides") overrides = v;
    else if (k != "comment") {
      // Refusing unknown keys makes a misspelt one an error instead of a setting that silently
      // does nothing.
      err = "unknown key '" + k + "'";
      return nullptr;
    }
  }
  if (overrides && !templ) {
    err = "'overrides' belongs to a template instance";
    return nullptr;
  }
  Object* o = nullptr;
  if (templ) {
    if (!build_template_instance(j, parent, ctx, err, o)) return nullptr;
    // Overrides go in before the instance's own properties, components and children. A position on
    // the instance therefore replaces one given under ".", and override paths cannot reach
    // children listed on the instance. The name is different: it was set while the instance was
    // built, so a name under "." replaces it.
    if (overrides && !apply_overrides(*overrides, o, ctx, err)) return nullptr;
  } else {
    if (!name || !name->is_string()) {
      err = "every object needs a string 'name'";
      return nullptr;
    }
    // The context owns the object from here on and the tree links are plain pointers. Moving the
    // unique_ptr does not move the object, so o stays valid.
    auto owned = std::make_unique<Object>(world_, name->get<std::string>());
    o = owned.get();
    ctx.staged.push_back(std::move(owned));
    if (parent) o->set_parent(parent, false);
  }
  // Fixed order, whatever the order of the keys in the file.
  const std::pair<const char*, const Json*> props[] = {{"tag", tag},           {"layer", layer},
                                                       {"active", active},     {"position", position},
                                                       {"rotation", rotation}, {"scale", scale}};
  // A key present with a JSON null is not the same as a missing key: its pointer is set, and
  // set_object_value refuses the null.
  for (auto& [key, value] : props)
    if (value && !set_object_value(o, key, *value, err)) return nullptr;
  // ctx.where grows and shrinks in place: the place is known at every step without new strings.
  const size_t base = ctx.where.size();
  if (components) {
    if (!components->is_array()) {
      err = "'components' must be a list";
      return nullptr;
    }
    for (size_t i = 0; i < components->size(); ++i) {
      ctx.where.resize(base);
      ctx.where += "/components/";
      ctx.where += std::to_string(i);
      const Json& cj = (*components)[i];
      // Looked up with find, since the key may be missing and operator[] on a const object does
      // not allow that.
      const Json* type = nullptr;
      if (cj.is_object())
        if (auto it = cj.find("type"); it != cj.end()) type = &*it;
      if (!type || !type->is_string()) {
        err = "a component needs a string 'type'";
        return nullptr;
      }
      const std::string& tname = type->get_ref<const std::string&>();
      const TypeInfo* t = TypeRegistry::global().find(tname);
      if (!t) {
        err = "unknown component type '" + tname + "'";
        return nullptr;
      }
      Component* c = o->add_component(*t);  // not registered yet: no hooks run
      if (!load_fields(c, cj, ctx, err)) return nullptr;
    }
  }
  if (children) {
    // The last component left its own place in ctx.where; cutting it back makes an error about the
    // list name this object.
    ctx.where.resize(base);
    if (!children->is_array()) {
      err = "'children' must be a list";
      return nullptr;
    }
    for (size_t i = 0; i < children->size(); ++i) {
      ctx.where.resize(base);
      ctx.where += "/children/";
      ctx.where += std::to_string(i);
      if (!build_object((*children)[i], o, ctx, err)) return nullptr;
    }
  }
  // Trimmed only on success. The failing returns above leave the longer place standing, for the
  // caller to report.
  ctx.where.resize(base);
  return o;
}

// Sets one of the object's own properties, for build_object and for overrides alike. Each value is
// checked before its setter is called, so a refused value leaves the object as it was. "name"
// arrives here only from overrides.
bool SceneLoader::set_object_value(Object* o, std::string_view key, const Json& v, std::string& err) {
  Vec3 vec;
  if (key == "name" || key == "tag") {
    if (!v.is_string()) {
      err = "'" + std::string(key) + "' must be a string";
      return false;
    }
    if (key == "name") o->set_name(v.get<std::string>());
    else o->set_tag(v.get<std::string>());
  } else if (key == "layer") {
    // The range is checked in 64 bits before narrowing: 4294967297 cut to a 32-bit int would pass
    // as layer 1. A number written as 4.0 is not an integer to the library and is refused.
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 31) {
      err = "'layer' must be a whole number from 0 to 31";
      return false;
    }
    o->set_layer(v.get<int>());
  } else if (key == "active") {
    if (!v.is_boolean()) {
      err = "'active' must be true or false";
      return false;
    }
    o->set_active(v.get<bool>());
  } else if (key == "position") {
    if (!read_vec3(v, vec, false, 0.0f)) {
      err = "'position' must be [x, y] or [x, y, z]";
      return false;
    }
    o->transform().set_local_position(vec);
  } else if (key == "rotation") {
    // A plain 90 becomes {0, 0, 90}. A number that json_float refuses goes straight to the error.
    float z = 0;
    if (v.is_number() && json_float(v, z)) vec = {0, 0, z};
    else if (v.is_number() || !read_vec3(v, vec, false, 0.0f)) {
      err = "'rotation' must be degrees about z or [x, y, z]";
      return false;
    }
    o->transform().set_local_euler(vec);
  } else if (key == "scale") {
    // 2 scales all three axes; [2, 3] becomes {2, 3, 1}, leaving z unscaled.
    if (!read_vec3(v, vec, true, 1.0f)) {
      err = "'scale' must be a number or [x, y, z]";
      return false;
    }
    o->transform().set_local_scale(vec);
  } else {
    err = "unknown key '" + std::string(key) + "'";
    return false;
  }
  return true;
}

// Loads the keys that are present and leaves other fields alone, so a new component keeps its
// defaults and an overridden one keeps the template's values.
bool SceneLoader::load_fields(Component* c, const Json& cj, LoadContext& ctx, std::string& err) {
  const TypeInfo& t = c->type();
  const size_t comp_base = ctx.where.size();
  // The library's default object type keeps its keys sorted, so fields load in that order and not
  // in the order written in the file.
  for (auto it = cj.begin(); it != cj.end(); ++it) {
    const std::string& k = it.key();
    const Json& fv = it.value();
    if (k == "type" || k == "comment") continue;
    ctx.where.resize(comp_base);
    ctx.where += '/';
    ctx.where += k;
    // Handled ahead of the type's field table, so a component type needs no field for it, and one
    // registered under this name would not be reached from here.
    if (k == "enabled") {
      if (!fv.is_boolean()) {
        err = "'enabled' must be true or false";
        return false;
      }
      c->set_enabled(fv.get<bool>());
      continue;
    }
    const FieldInfo* f = t.field(k);
    if (!f) {
      err = "component '" + t.name + "' has no field '" + k + "'";
      return false;
    }
    std::string e;
    if (!f->load(c, fv, ctx, e)) {
      err = "field '" + k + "' of '" + t.name + "': " + e;
      return false;
    }
  }
  ctx.where.resize(comp_base);
  return true;
}

// "overrides": {"path in the instance": {"Type": {field: value, ...}, "Type#1": {...}, "position": ...}}.
// "." is the instance's root; "Type" is the first component of that type on the object, "Type#N"
// the one after N others of that type; lower-case keys are the object's own (name, tag, layer,
// active, position, rotation, scale).
bool SceneLoader::apply_overrides(const Json& ov, Object* root, LoadContext& ctx, std::string& err) {
  const size_t base = ctx.where.size();
  ctx.where += "/overrides";
  if (!ov.is_object()) {
    err = "'overrides' must map object paths in the template to component fields";
    return false;
  }
  // Used only to resolve paths, with the instance root's children as its roots. Paths so start
  // below the root: for a root Tank with a child Turret, the path is "Turret", not "Tank/Turret".
  LoadContext inside(*this, ctx.file);
  inside.roots = root->children();
  for (auto it = ov.begin(); it != ov.end(); ++it) {
    const std::string& path = it.key();
    ctx.where.resize(base);
    ctx.where += "/overrides/";
    ctx.where += path;
    if (path == "comment") continue;
    std::string e;
    // "." is handled here because inside.resolve would take it as its first root, which is the
    // instance's first child. Names are looked up as they stand now, so a rename under an earlier
    // path counts for later ones.
    Object* o = path == "." ? root : inside.resolve(path, e);
    if (!o) {
      err = "the template '" + root->name() + "' has " + e;
      return false;
    }
    if (!it.value().is_object()) {
      err = "an override maps component types to their fields";
      return false;
    }
    const size_t obj_base = ctx.where.size();
    for (auto ct = it.value().begin(); ct != it.value().end(); ++ct) {
      const std::string& key = ct.key();
      ctx.where.resize(obj_base);
      ctx.where += '/';
      ctx.where += key;
      if (key == "comment") continue;
      // The case of the first letter alone tells an object property from a component type, so a
      // type whose name starts in lower case cannot be overridden by name.
      if (!key.empty() &&
          std::islower(static_cast<unsigned char>(key[0]))) {  // the object's own: position, active, ...
        if (!set_object_value(o, key, ct.value(), err)) return false;
        continue;
      }
      // "Light#1" splits into Light and 1. At most three digits are let through, so stoi below can
      // neither throw nor overflow.
      std::string tname = key;
      int nth = 0;
      if (size_t hash = key.rfind('#'); hash != std::string::npos) {
        tname = key.substr(0, hash);
        const std::string num = key.substr(hash + 1);
        if (num.empty() || num.size() > 3 || num.find_first_not_of("0123456789") != std::string::npos) {
          err = "'" + key + "' must be a component type, or a type and '#' and a number";
          return false;
        }
        nth = std::stoi(num);
      }
      const TypeInfo* t = TypeRegistry::global().find(tname);
      if (!t) {
        err = "unknown component type '" + tname + "'";
        return false;
      }
      // Types are compared by the address of their registry entry, so only the exact type counts,
      // not one derived from it. For "Light#1", seen is 0 at the first Light and 1 at the second,
      // which matches.
      Component* c = nullptr;
      int seen = 0;
      for (auto& comp : o->components())
        if (&comp->type() == t && seen++ == nth) {
          c = comp.get();
          break;
        }
      if (!c) {
        // With a single Light and a key of "Light#1" this reads "has 1 Light, not 2".
        err = "object '" + path + "' of the template has " +
              (seen == 0 ? "no " + tname : std::to_string(seen) + " " + tname + ", not " + std::to_string(nth + 1));
        return false;
      }
      if (!ct.value().is_object()) {
        err = "the override of " + key + " must be an object of fields";
        return false;
      }
      // load_fields skips 'type' without a word, so it has to be refused before the call.
      if (ct.value().contains("type")) {
        err = "an override names its type by its key, not by 'type'";
        return false;
      }
      // Loaded with ctx and not with inside, so anything a field defers is run by finish for the
      // file that holds the instance. Nothing runs the work deferred in inside.
      if (!load_fields(c, ct.value(), ctx, err)) return false;
    }
  }
  ctx.where.resize(base);
  return true;
}

// Runs the deferred work in the order it was recorded and stops at the first failure, moving
// ctx.where back to the place stored with it. Call it once the roots are filled in, since paths
// resolve from them. A deferred function must not defer more, as that would grow the list this
// loop is walking.
bool SceneLoader::finish(LoadContext& ctx, std::string& err) {
  for (auto& d : ctx.deferred) {
    std::string e;
    if (!d.fn(e)) {
      ctx.where = d.where;
      err = e;
      return false;
    }
  }
  ctx.deferred.clear();
  return true;
}

void SceneLoader::commit(LoadContext& ctx, Object* parent) {
  // Plain pointers are copied out first because adopting the objects empties the staged list,
  // while the steps after it still need them in order.
  std::vector<Object*> all;
  for (auto& s : ctx.staged) all.push_back(s.get());
  // Runs for the components of every staged object before the first of them joins the world.
  for (Object* o : all)
    for (auto& c : o->components()) c->on_loaded();
  for (auto& s : ctx.staged) world_.adopt(std::move(s));
  ctx.staged.clear();
  // Roots of the file join the world (templates under the given parent), then activate.
  std::vector<Object*> tops;
  // The tops are the objects to wake from: those without a parent, or hung under the given one.
  // The rest are reached through their trees.
  for (Object* o : all)
    if (o->parent() == nullptr || (parent && o->parent() == parent)) tops.push_back(o);
  // All objects are registered and all roots attached before the first tree is activated, so
  // whatever waking runs meets the complete file and not a part of it.
  for (Object* o : all) world_.register_object(o);
  for (Object* t : tops) {
    if (t->parent() == nullptr) world_.attach_root(t);
  }
  for (Object* t : tops) {
    bool parent_active = t->parent() ? t->parent()->active_in_hierarchy() : true;
    world_.activate_tree(t, parent_active);
  }
}

// Reads and builds a scene without handing anything to the world, so the caller may commit it
// later with commit_scene or drop it by letting the context go. On failure it returns null, with
// the message logged and kept in last_error_.
std::unique_ptr<LoadContext> SceneLoader::prepare_scene(const std::string& path) {
  auto ctx = std::make_unique<LoadContext>(*this, path);
  Json j;
  std::string err;
  bool ok = read_json(path, j, err);
  if (ok && (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())) {
    err = "a scene file is an object with an 'objects' list";
    ok = false;
  }
  if (ok) {
    for (auto& [k, v] : j.items())
      if (k != "objects" && k != "comment") {
        err = "unknown key '" + k + "'";
        ok = false;
      }
  }
  if (ok) {
    const Json& objs = j["objects"];
    for (size_t i = 0; i < objs.size() && ok; ++i) {
      // Starts the place afresh for each top object; build_object extends it, giving for example
      // "/objects/3/children/0/components/1/speed".
      ctx->where = "/objects/" + std::to_string(i);
      Object* o = nullptr;
      ok = guarded(err, [&] { return (o = build_object(objs[i], nullptr, *ctx, err)) != nullptr; });
      if (ok) ctx->roots.push_back(o);
    }
  }
  if (ok) ok = guarded(err, [&] { return finish(*ctx, err); });
  if (!ok) {
    last_error_ = "scene file " + path + (ctx->where.empty() ? "" : " at " + ctx->where) + ": " + err;
    log::error(last_error_);
    return nullptr;
  }
  return ctx;
}

// A context serves for one commit, which empties its staged list.
void SceneLoader::commit_scene(LoadContext& ctx, std::vector<Object*>* roots_out) {
  if (roots_out) *roots_out = ctx.roots;
  commit(ctx, nullptr);
}

// On failure the list behind roots_out is left untouched.
bool SceneLoader::load_scene_file(const std::string& path, std::vector<Object*>* roots_out) {
  auto ctx = prepare_scene(path);
  if (!ctx) return false;
  commit_scene(*ctx, roots_out);
  return true;
}

// Parses each template once and keeps it by path. The JSON sits behind a unique_ptr so that its
// address holds when further templates are added: build_object is still reading one template while
// the ones nested in it are loaded. A failed read is not stored, so the next call tries the file
// again.
const Json* SceneLoader::template_json(const std::string& path, std::string& err) {
  if (auto it = templates_.find(path); it != templates_.end()) return it->second.get();
  auto j = std::make_unique<Json>();
  if (!read_json(path, *j, err)) return nullptr;
  return templates_.emplace(path, std::move(j)).first->second.get();
}

// Builds the template without a parent, so a failure leaves the given parent's children as they
// were.
Object* SceneLoader::load_template_file(const std::string& path, Object* parent) {
  LoadContext ctx(*this, path);
  std::string err;
  Object* root = nullptr;
  const Json* j = template_json(path, err);
  bool ok = j != nullptr;
  if (ok) {
    ok = guarded(err, [&] { return (root = build_object(*j, nullptr, ctx, err)) != nullptr; });
    if (ok) ctx.roots.push_back(root);
  }
  if (ok) ok = guarded(err, [&] { return finish(ctx, err); });
  if (!ok) {
    last_error_ = "template file " + path + (ctx.where.empty() ? "" : " at " + ctx.where) + ": " + err;
    log::error(last_error_);
    return nullptr;
  }
  // Under its parent before it wakes: under an inactive parent its hooks wait for activation.
  if (parent && !parent->destroyed()) root->set_parent(parent, false);
  // Passing the root's actual parent lets commit recognise it as a top. With no parent given, or a
  // destroyed one, this is null and the root joins the world as a root of its own.
  commit(ctx, root->parent());
  return root;
}

// Checks a template by building it in full and throwing the result away. A path already being
// checked answers true at once, so templates that lead back to each other end the recursion; the
// outer call for that path still decides its result. depth counts towards the nesting limit.
bool SceneLoader::validate_template(const std::string& path, std::string& err, int depth) {
  if (validated_.count(path) || validating_.count(path)) return true;
  validating_.insert(path);
  LoadContext ctx(*this, path);
  ctx.depth = depth;
  bool ok = false;
  if (const Json* j = template_json(path, err)) {
    Object* root = nullptr;
    if (guarded(err, [&] { return (root = build_object(*j, nullptr, ctx, err)) != nullptr; })) {
      ctx.roots.push_back(root);
      ok = guarded(err, [&] { return finish(ctx, err); });
    }
    if (!ok) err = (ctx.where.empty() ? "" : "at " + ctx.where + ": ") + err;
  }
  // Only success is remembered. After a failure the path leaves the set as well, so a later call
  // builds it again instead of taking it for one in progress.
  validating_.erase(path);
  if (ok) validated_.insert(path);
  return ok;  // ctx.staged is freed unregistered: no hooks ran
}

}  // namespace hh
