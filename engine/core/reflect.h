// One registry of component types: their fields (for scene files) and their operations callable by
// name with 0 or 1 argument (delayed calls, tween callbacks, button bindings).
//
// Field codecs take a JSON value by reference only: this header sees the JSON library's forward
// declaration, and everything that reads a value's members lives in .cpp files of scene loading
// (reflect.cpp, scene_loader.cpp, and the codecs beside their types). A component that declares
// its fields therefore compiles none of the JSON library.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/object.h"

namespace hh {

using Json = nlohmann::json;

// The one argument an operation called by name may take.
using Arg = std::variant<std::monostate, bool, int, float, std::string, Object*>;
enum class ArgKind { None, Bool, Int, Float, String, Object };
const char* arg_kind_name(ArgKind k);
ArgKind arg_kind_of(const Arg& a);
bool arg_converts(const Arg& a, ArgKind to);  // int<->float, bool<-int

class LoadContext;  // the scene loader's state while it reads a file (scene_loader.h)

struct FieldInfo {
  std::string name;
  // Reads the JSON value into the field; on failure returns false with a message in err.
  std::function<bool(void* owner, const Json& value, LoadContext& ctx, std::string& err)> load;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const Arg&)> call;
};

struct TypeInfo {
  std::string name;
  uint32_t index = 0;  // its place in the registry
  std::type_index type{typeid(void)};
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  bool has_update = false;
  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
};

class TypeRegistry {
 public:
  static TypeRegistry& global();
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index t) const;
  template <class T>
  const TypeInfo& of() const;
  TypeInfo& add_raw(std::unique_ptr<TypeInfo> info);
  void add_reset(std::function<void()> f) { resets_.push_back(std::move(f)); }
  void run_resets() const;  // puts class-wide fields back to their program-start values
  const std::vector<std::unique_ptr<TypeInfo>>& types() const { return types_; }

 private:
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::map<std::string, const TypeInfo*, std::less<>> by_name_;
  std::vector<std::function<void()>> resets_;
};

// ---- field codecs ---------------------------------------------------------------------------
// Codec<V>::load(V&, json, ctx, err) reads one value. Specialisations live in reflect.cpp or beside
// their types (sprites, clips, templates); records and enums are handled generically below.
template <class V, class Enable = void>
struct Codec;

// Enums name their values: specialise enum_names<E>() to return the table.
template <class E>
struct EnumNames {
  static const std::vector<std::pair<std::string, int>>& get();  // specialise per enum
};
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::get();
};

// A JSON number that a float can hold (finite, within its range); false for anything else.
bool json_float(const Json& j, float& out);

// Reads a content file of JSON (comments allowed) of at most max_bytes. Nothing it meets throws:
// a file that cannot be read, is too large, is not JSON, holds a number no double can hold or
// gives one key twice in an object is false with err naming the problem and its place in the file.
bool read_json_file(const std::string& path, size_t max_bytes, Json& out, std::string& err);
bool parse_json_text(const std::string& text, Json& out, std::string& err);

bool load_enum_value(const std::vector<std::pair<std::string, int>>& names, const Json& j, int& out, std::string& err);

// Records (plain structs edited in the scene editor) list their fields with a static reflect().
template <class S>
class RecordReflect {
 public:
  template <class V>
  RecordReflect& field(const char* name, V S::*member) {
    fields.push_back({name, [member](void* owner, const Json& j, LoadContext& ctx, std::string& err) {
                        return Codec<V>::load(static_cast<S*>(owner)->*member, j, ctx, err);
                      }});
    return *this;
  }
  std::vector<FieldInfo> fields;
};
bool load_record(const std::vector<FieldInfo>& fields, void* owner, const Json& j, LoadContext& ctx, std::string& err);

template <class S>
concept Record = std::is_class_v<S> && requires(RecordReflect<S>& r) {
  S::reflect(r);
};

template <class S>
requires Record<S>
struct Codec<S> {
  static bool load(S& out, const Json& j, LoadContext& ctx, std::string& err) {
    static const std::vector<FieldInfo> fields = [] {
      RecordReflect<S> r;
      S::reflect(r);
      return std::move(r.fields);
    }();
    return load_record(fields, &out, j, ctx, err);
  }
};

template <class E>
requires NamedEnum<E>
struct Codec<E> {
  static bool load(E& out, const Json& j, LoadContext&, std::string& err) {
    int v = 0;
    if (!load_enum_value(EnumNames<E>::get(), j, v, err)) return false;
    out = static_cast<E>(v);
    return true;
  }
};

// Reads a JSON list: sizes the list once through resize, then loads each element in turn with the
// load context's place naming it. False with the first failing element's message.
bool load_list(const Json& j, LoadContext& ctx, std::string& err, const std::function<void(size_t)>& resize,
               const std::function<bool(size_t i, const Json& element, std::string& err)>& load_element);

template <class V>
struct Codec<std::vector<V>> {
  static bool load(std::vector<V>& out, const Json& j, LoadContext& ctx, std::string& err) {
    return load_list(
        j, ctx, err,
        [&out](size_t n) {
          out.clear();
          out.resize(n);  // sized once: deferred references point into the elements
        },
        [&out, &ctx](size_t i, const Json& element, std::string& e) {
          return Codec<V>::load(out[i], element, ctx, e);
        });
  }
};

// ---- component reflection --------------------------------------------------------------------
template <class T>
class Reflect {
 public:
  explicit Reflect(TypeInfo& info) : info_(info) {}
  template <class V, class B>
  requires std::is_base_of_v<B, T> Reflect& field(const char* name, V B::*member) {
    info_.fields.push_back({name, [member](void* owner, const Json& j, LoadContext& ctx, std::string& err) {
                              return Codec<V>::load(static_cast<T*>(owner)->*member, j, ctx, err);
                            }});
    return *this;
  }
  // Operations may be declared on T or on a base class of T.
  template <class R, class B>
  requires std::is_base_of_v<B, T> Reflect& op(const char* name, R (B::*fn)()) {
    info_.ops.push_back({name, ArgKind::None, [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class R, class B, class A>
  requires std::is_base_of_v<B, T> Reflect& op(const char* name, R (B::*fn)(A)) {
    using D = std::decay_t<A>;
    info_.ops.push_back(
        {name, arg_kind<D>(), [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(arg_as<D>(a)); }});
    return *this;
  }
  template <class D>
  static constexpr ArgKind arg_kind() {
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>) return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
    else if constexpr (std::is_same_v<D, Object*>) return ArgKind::Object;
    else static_assert(sizeof(D) == 0, "operations take bool, int, float, string or Object*");
  }
  // Class-wide fields go back to their program-start values when a new engine starts.
  Reflect& on_reset(std::function<void()> f) {
    TypeRegistry::global().add_reset(std::move(f));
    return *this;
  }

  template <class D>
  static D arg_as(const Arg& a) {
    if constexpr (std::is_same_v<D, float>) {
      if (auto* f = std::get_if<float>(&a)) return *f;
      if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
      return 0.0f;
    } else if constexpr (std::is_same_v<D, int>) {
      if (auto* i = std::get_if<int>(&a)) return *i;
      if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
      return 0;
    } else if constexpr (std::is_same_v<D, bool>) {
      if (auto* b = std::get_if<bool>(&a)) return *b;
      if (auto* i = std::get_if<int>(&a)) return *i != 0;
      return false;
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
      if (auto* s = std::get_if<std::string>(&a)) return D(*s);
      return D();
    } else {
      if (auto* o = std::get_if<Object*>(&a)) return *o;
      return nullptr;
    }
  }

 private:
  TypeInfo& info_;
};

// Registers T (which has `static void reflect(hh::Reflect<T>&)`) under name; idempotent.
template <class T>
const TypeInfo& register_type(const char* name) {
  auto& reg = TypeRegistry::global();
  if (auto* existing = reg.find(std::type_index(typeid(T)))) return *existing;
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = std::type_index(typeid(T));
  info->create = [] { return std::unique_ptr<Component>(new T()); };
  if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) info->has_update = true;
  TypeInfo& ref = reg.add_raw(std::move(info));
  Reflect<T> r(ref);
  T::reflect(r);
  return ref;
}

template <class T>
const TypeInfo& TypeRegistry::of() const {
  const TypeInfo* t = find(std::type_index(typeid(T)));
  if (!t) return register_type<T>(typeid(T).name());  // unregistered types still work from code
  return *t;
}

template <class T>
T* Object::add_component() {
  return static_cast<T*>(add_component(TypeRegistry::global().of<T>()));
}

}  // namespace hh

// Codecs of the engine's basic field types.
namespace hh {
template <>
struct Codec<bool> {
  static bool load(bool& out, const Json& j, LoadContext&, std::string& err);
};
template <>
struct Codec<int> {
  static bool load(int& out, const Json& j, LoadContext&, std::string& err);
};
template <>
struct Codec<float> {
  static bool load(float& out, const Json& j, LoadContext&, std::string& err);
};
template <>
struct Codec<std::string> {
  static bool load(std::string& out, const Json& j, LoadContext&, std::string& err);
};
template <>
struct Codec<Vec2> {
  static bool load(Vec2& out, const Json& j, LoadContext&, std::string& err);
};
template <>
struct Codec<Vec3> {
  static bool load(Vec3& out, const Json& j, LoadContext&, std::string& err);
};
template <>
struct Codec<Color> {
  static bool load(Color& out, const Json& j, LoadContext&, std::string& err);
};
template <>
struct Codec<LayerMask> {
  static bool load(LayerMask& out, const Json& j, LoadContext&, std::string& err);
};
template <>
struct Codec<Ref<Object>> {
  static bool load(Ref<Object>& out, const Json& j, LoadContext& ctx, std::string& err);
};
// A reference to a component: "path/to/object" names the first component of the field's type there.
bool load_component_ref(const char* type_name, const Json& j, LoadContext& ctx, std::string& err,
                        const std::function<bool(Component*)>& matches, const std::function<void(Component*)>& assign);
template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static bool load(Ref<T>& out, const Json& j, LoadContext& ctx, std::string& err) {
    // Base classes (say, a collider of either kind) are never registered: name them generically.
    const TypeInfo* info = TypeRegistry::global().find(std::type_index(typeid(T)));
    return load_component_ref(
        info ? info->name.c_str() : "component of the expected type", j, ctx, err,
        [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
        [&out](Component* c) { out = Ref<T>(static_cast<T*>(c)); });
  }
};

}  // namespace hh
