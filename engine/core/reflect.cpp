/*
 * Reads JSON strictly, turns it into typed values, and keeps the registry where types are found by
 * name or by C++ type. File text goes through read_json_file to parse_json_text, which yields a
 * whole tree or a reason. load_record passes each key's value to the field of that name, and
 * load_list passes on each element. A failing loader returns false with the reason in err, and the
 * callers around it add the field name or the place. References to objects and components queue a
 * step with ctx.defer instead, so what they fill must stay at its address until that step has run.
 */
#include "engine/core/reflect.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_set>

#include "engine/app/log.h"
#include "engine/core/scene_loader.h"

namespace hh {

// The phrases carry their article because they are meant for the middle of a message. The "?"
// covers a value outside the enumerators.
const char* arg_kind_name(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "nothing";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "an object";
  }
  return "?";
}

// The case numbers are positions in Arg's list of alternatives, so reordering that list means
// changing them here too. Index 0 falls to None.
ArgKind arg_kind_of(const Arg& a) {
  switch (a.index()) {
    case 1: return ArgKind::Bool;
    case 2: return ArgKind::Int;
    case 3: return ArgKind::Float;
    case 4: return ArgKind::String;
    case 5: return ArgKind::Object;
    default: return ArgKind::None;
  }
}

// Int and Float convert both ways, and an Int also serves as a Bool. Nothing else crosses kinds: a
// Bool is not taken as an Int, nor a Float as a Bool.
bool arg_converts(const Arg& a, ArgKind to) {
  ArgKind from = arg_kind_of(a);
  if (from == to) return true;
  if ((to == ArgKind::Float && from == ArgKind::Int) || (to == ArgKind::Int && from == ArgKind::Float)) return true;
  if (to == ArgKind::Bool && from == ArgKind::Int) return true;
  return false;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

// Made on the first call, so static initialisers in other source files can use it whatever order
// they run in.
TypeRegistry& TypeRegistry::global() {
  static TypeRegistry r;
  return r;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

// A linear search by C++ type. Unlike the lookup by name, it also finds a type whose name was
// already taken by an earlier one.
const TypeInfo* TypeRegistry::find(std::type_index ti) const {
  for (auto& t : types_)
    if (t->type == ti) return t.get();
  return nullptr;
}

TypeInfo& TypeRegistry::add_raw(std::unique_ptr<TypeInfo> info) {
  // The index is the type's position in types_, so it must be taken before the push, and entries
  // must keep their places afterwards.
  info->index = static_cast<uint32_t>(types_.size());
  if (!by_name_.emplace(info->name, info.get()).second)  // the first type of a name keeps it
    log::warning("types: a second type was registered as '" + info->name + "'; scene files get the first");
  // Only the owning pointer moves; the TypeInfo stays where it is, so the address just stored in
  // by_name_ remains good. After this line info is empty, which is why the name is entered first.
  types_.push_back(std::move(info));
  return *types_.back();
}

void TypeRegistry::run_resets() const {
  for (auto& f : resets_) f();
}

// Leaves out untouched on failure. The range is tested on the double because converting one beyond
// the float range is undefined: 1e39 is a valid double but is refused here.
bool json_float(const Json& j, float& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return false;
  out = static_cast<float>(d);
  return true;
}

namespace {

// Builds the value as the library's own reader does, and on the way keeps the place being read
// (for the error line) and the keys of every open object (a key given twice is an error: the
// library would keep the last one silently, so that a second "objects" list replaced the first).
class CheckedReader {
 public:
  // With exceptions off, the library's builder reports failure by returning false, as the methods
  // here do. It writes straight into out, which must outlive the reader.
  explicit CheckedReader(Json& out) : dom_(out, /*allow_exceptions=*/false) {}
  const std::string& error() const { return error_; }

  bool null() { return value() && dom_.null(); }
  bool boolean(bool v) { return value() && dom_.boolean(v); }
  bool number_integer(Json::number_integer_t v) { return value() && dom_.number_integer(v); }
  bool number_unsigned(Json::number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
  bool number_float(Json::number_float_t v, const Json::string_t& s) { return value() && dom_.number_float(v, s); }
  bool string(Json::string_t& v) { return value() && dom_.string(v); }
  // JSON text holds no binary values, but the library's reader interface requires this method.
  bool binary(Json::binary_t& v) { return value() && dom_.binary(v); }
  bool start_object(std::size_t n) {
    // Counted before the new level is pushed, so the object counts as an element of the list
    // around it and not of itself.
    if (!value()) return false;
    levels_.push_back({true, 0, {}, {}});
    return dom_.start_object(n);
  }
  bool key(Json::string_t& k) {
    Level& l = levels_.back();
    if (!l.keys.insert(k).second) {
      // The last level is left out so the place names the object itself, not a key in it. For a
      // repeated "name" in the first element of "objects" it reads "/objects/0". Returning false
      // stops the parse.
      error_ = "the key '" + k + "' is given twice in the object at " + place(levels_.size() - 1);
      return false;
    }
    l.key = k;
    return dom_.key(k);
  }
  bool end_object() {
    levels_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t n) {
    if (!value()) return false;
    levels_.push_back({false, 0, {}, {}});
    return dom_.start_array(n);
  }
  bool end_array() {
    levels_.pop_back();
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& ex) {
    // A syntax error names its line and column; a number too large for a double names only
    // itself, so the place is added (in a list, the element that was being read).
    error_ = std::string("bad JSON") + (levels_.empty() ? "" : " at " + place(levels_.size(), true)) + ": " + ex.what();
    return false;
  }

 private:
  struct Level {
    bool object;
    // Raised when an element begins, so the element being read has index count - 1, and count is
    // the index of the next one.
    size_t count;  // values begun so far in a list
    std::string key;
    std::unordered_set<std::string> keys;
  };
  // A value begins: in a list, it is the next element.
  bool value() {
    // Only lists are counted; in an object the current key already gives the place.
    if (!levels_.empty() && !levels_.back().object) ++levels_.back().count;
    return true;
  }
  // "/objects/3/name", down to the first `depth` levels ("/" for the outermost value); `unread`: the
  // innermost list's next element, not its last one.
  std::string place(size_t depth, bool unread = false) const {
    std::string p;
    for (size_t i = 0; i < depth; ++i) {
      const Level& l = levels_[i];
      // Applies to the innermost level alone. A number that is too large is reported before
      // value() counts it: in [1, 1e999] count is still 1, so the place is "/1".
      const bool next = unread && i + 1 == depth;
      // Appended piece by piece: gcc 12 at -O3 takes "/" + key for an overlapping copy (-Wrestrict).
      if (l.object) {
        p += '/';
        p += l.key;
      } else if (next || l.count > 0) {
        p += '/';
        p += std::to_string(next ? l.count : l.count - 1);
      }
    }
    return p.empty() ? "/" : p;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::vector<Level> levels_;
  std::string error_;
};

}  // namespace

// Builds into a local value, so out keeps its old content on any failure. Strict parsing also
// refuses text left over after the value, while comments are skipped.
bool parse_json_text(const std::string& text, Json& out, std::string& err) {
  Json parsed;
  CheckedReader reader(parsed);
  bool ok = false;
  try {
    ok = Json::sax_parse(text, &reader, Json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true);
  } catch (const Json::exception& e) {  // none is known to reach here; any would end the game
    err = std::string("bad JSON: ") + e.what();
    return false;
  }
  if (!ok) {
    err = reader.error().empty() ? "bad JSON" : reader.error();
    return false;
  }
  out = std::move(parsed);
  return true;
}

// Opening at the end makes tellg give the size, so a file over the limit is refused before memory
// is taken for it. A limit of 1 MB or more is reported in whole MB, a smaller one in kB.
bool read_json_file(const std::string& path, size_t max_bytes, Json& out, std::string& err) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    err = "cannot open the file";
    return false;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uintmax_t>(size) > max_bytes) {
    err = size < 0 ? "cannot read the file"
                   : "the file is larger than " + (max_bytes >= (1u << 20) ? std::to_string(max_bytes >> 20) + " MB"
                                                                           : std::to_string(max_bytes >> 10) + " kB");
    return false;
  }
  in.seekg(0);
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));  // at most max_bytes: fits a 32-bit size too
  // A short read, as when the file shrank after it was measured, is an error and not a parse of
  // partly zero text.
  if (in.gcount() != size) {
    err = "cannot read the file";
    return false;
  }
  return parse_json_text(text, out, err);
}

// Accepts a number only if it is one of the listed values, or a name with its exact spelling. out
// is set only on a match.
bool load_enum_value(const std::vector<std::pair<std::string, int>>& names, const Json& j, int& out, std::string& err) {
  if (j.is_number_integer()) {
    for (auto& [n, i] : names)
      if (j == i) {
        out = i;
        return true;
      }
    err = "no such value: " + j.dump();
    return false;
  }
  if (j.is_string()) {
    for (auto& [n, i] : names)
      if (n == j.get<std::string>()) {
        out = i;
        return true;
      }
    err = "unknown name '" + j.get<std::string>() + "' (one of:";
    // At most twelve names are listed, to keep the error line short; " ..." marks that there are
    // more.
    for (size_t k = 0; k < names.size() && k < 12; ++k) err += " " + names[k].first;
    if (names.size() > 12) err += " ...";
    err += ")";
    return false;
  }
  err = "expected a name or a number";
  return false;
}

// Fields missing from j keep the values they had. An unknown key is an error, so a misspelt field
// is noticed. Loading stops at the first failure, and the fields read before it stay set.
bool load_record(const std::vector<FieldInfo>& fields, void* owner, const Json& j, LoadContext& ctx, std::string& err) {
  if (!j.is_object()) {
    err = "expected an object";
    return false;
  }
  for (auto& [k, v] : j.items()) {
    // Lets a record carry a note. A field of this name could therefore never be loaded from here.
    if (k == "comment") continue;
    const FieldInfo* f = nullptr;
    for (auto& fi : fields)
      if (fi.name == k) f = &fi;
    if (!f) {
      err = "no field '" + k + "'";
      return false;
    }
    std::string e;
    if (!f->load(owner, v, ctx, e)) {
      // Each nested record puts its key in front, so an error deep inside reads like "outer:
      // inner: expected a string".
      err = k + ": " + e;
      return false;
    }
  }
  return true;
}

bool load_list(const Json& j, LoadContext& ctx, std::string& err, const std::function<void(size_t)>& resize,
               const std::function<bool(size_t i, const Json& element, std::string& err)>& load_element) {
  if (!j.is_array()) {
    err = "expected a list";
    return false;
  }
  // The longest list a scene holds has a few dozen elements; every element may cost an object's
  // worth of work later (a reference resolved, a step run).
  constexpr size_t kMaxListLength = 4096;
  if (j.size() > kMaxListLength) {
    err = "a list holds at most " + std::to_string(kMaxListLength) + " elements, not " + std::to_string(j.size());
    return false;
  }
  // Sized once, before any element is read: an object reference keeps the address of its element
  // for the deferred step, and a later resize could move it.
  resize(j.size());
  const std::string where = ctx.where;
  for (size_t i = 0; i < j.size(); ++i) {
    std::string e;
    // Built from the saved place each time, so indexes do not pile up: "x/0", then "x/1". On
    // failure it is left pointing at the bad element; it is put back only after the whole list
    // succeeds.
    ctx.where = where + "/" + std::to_string(i);
    if (!load_element(i, j[i], e)) {
      err = e;  // the place names the element
      return false;
    }
  }
  ctx.where = where;
  return true;
}

bool Codec<bool>::load(bool& out, const Json& j, LoadContext&, std::string& err) {
  if (!j.is_boolean()) {
    err = "expected true or false";
    return false;
  }
  out = j.get<bool>();
  return true;
}

bool Codec<int>::load(int& out, const Json& j, LoadContext&, std::string& err) {
  if (!j.is_number_integer()) {
    err = "expected a whole number";
    return false;
  }
  // Unsigned numbers are tested apart because reading a huge one as int64_t could wrap:
  // 18446744073709551615 would become -1 and pass.
  const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                           : j.get<int64_t>() >= INT32_MIN && j.get<int64_t>() <= INT32_MAX;
  if (!fits) {
    err = "the number " + j.dump() + " is too large";
    return false;
  }
  out = j.get<int>();
  return true;
}

bool Codec<float>::load(float& out, const Json& j, LoadContext&, std::string& err) {
  if (!json_float(j, out)) {
    // json_float fails alike for a wrong type and for a number out of range, so the type is asked
    // again to choose the message.
    err = j.is_number() ? "the number " + j.dump() + " is too large" : "expected a number";
    return false;
  }
  return true;
}

bool Codec<std::string>::load(std::string& out, const Json& j, LoadContext&, std::string& err) {
  if (!j.is_string()) {
    err = "expected a string";
    return false;
  }
  out = j.get<std::string>();
  return true;
}

namespace {
// Between min and max numbers that floats hold, into v (the rest of v untouched).
bool numbers(const Json& j, size_t min, size_t max, float* v = nullptr) {
  if (!j.is_array() || j.size() < min || j.size() > max) return false;
  float f = 0;
  for (size_t i = 0; i < j.size(); ++i) {
    if (!json_float(j[i], f)) return false;
    if (v) v[i] = f;
  }
  return true;
}
}  // namespace

bool Codec<Vec2>::load(Vec2& out, const Json& j, LoadContext&, std::string& err) {
  float v[2] = {0, 0};
  if (!numbers(j, 2, 2, v)) {
    err = "expected [x, y]";
    return false;
  }
  out = {v[0], v[1]};
  return true;
}

bool Codec<Vec3>::load(Vec3& out, const Json& j, LoadContext&, std::string& err) {
  float v[3] = {0, 0, 0};
  // Two numbers are enough; z then stays 0.
  if (!numbers(j, 2, 3, v)) {
    err = "expected [x, y, z]";
    return false;
  }
  out = {v[0], v[1], v[2]};
  return true;
}

bool Codec<Color>::load(Color& out, const Json& j, LoadContext&, std::string& err) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned v = 0;
    // Checked separately because sscanf stops quietly at the first character that is not a hex
    // digit and would accept the digits before it.
    const bool hex = s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' && hex && std::sscanf(s.c_str() + 1, "%x", &v) == 1) {
      if (s.size() == 7) out = Color::hex(v);
      else out = Color::hex(v >> 8, static_cast<float>(v & 255u) / 255.0f);
      return true;
    }
    err = "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
    return false;
  }
  // Alpha starts at 1, so a list of three numbers is an opaque colour.
  float v[4] = {0, 0, 0, 1};
  if (!numbers(j, 3, 4, v)) {
    err = "expected [r, g, b, a] with components from 0 to 1";
    return false;
  }
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

bool Codec<LayerMask>::load(LayerMask& out, const Json& j, LoadContext&, std::string& err) {
  if (j.is_number_integer()) {
    // -1 is every layer; otherwise the bits of a 32-bit mask.
    const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= UINT32_MAX
                                             : j.get<int64_t>() >= -1 && j.get<int64_t>() <= INT64_C(0xffffffff);
    if (!fits) {
      err = "a layer mask is a 32-bit number or a list of layers";
      return false;
    }
    // The cast turns -1 into all 32 bits set.
    out.bits = static_cast<uint32_t>(j.get<int64_t>());
    return true;
  }
  if (j.is_array()) {
    // Bits gather from zero, so an empty list means no layer, and [0, 3] gives 1 | 8 = 9.
    out.bits = 0;
    for (auto& v : j) {
      const bool layer = v.is_number_unsigned()
                             ? v.get<uint64_t>() <= 31
                             : v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 31;
      if (!layer) {
        err = "a layer list holds whole numbers from 0 to 31";
        return false;
      }
      out.bits |= 1u << v.get<int64_t>();
    }
    return true;
  }
  err = "expected a mask number or a list of layers";
  return false;
}

// Null empties the reference at once. For a path, true means only that it is a string; whether the
// object exists shows when the deferred step runs. That step holds out and ctx by reference, so
// both must still be in place then, while the path is copied.
bool Codec<Ref<Object>>::load(Ref<Object>& out, const Json& j, LoadContext& ctx, std::string& err) {
  if (j.is_null()) {
    out.reset();
    return true;
  }
  if (!j.is_string()) {
    err = "expected an object path";
    return false;
  }
  std::string path = j.get<std::string>();
  ctx.defer([&out, path, &ctx](std::string& e) {
    Object* o = ctx.resolve(path, e);
    if (!o) return false;
    out = Ref<Object>(o);
    return true;
  });
  return true;
}

// Null returns without calling assign, so the target keeps what it held. Otherwise the deferred
// step takes the first component on the object that matches accepts. type_name serves only the
// error message and is copied, as are both functions, so the caller's own may go away before the
// step runs. Whatever assign writes to must still exist.
bool load_component_ref(const char* type_name, const Json& j, LoadContext& ctx, std::string& err,
                        const std::function<bool(Component*)>& matches, const std::function<void(Component*)>& assign) {
  if (j.is_null()) return true;
  if (!j.is_string()) {
    err = "expected an object path";
    return false;
  }
  std::string path = j.get<std::string>();
  std::string tname = type_name;
  ctx.defer([path, tname, &ctx, matches, assign](std::string& e) {
    Object* o = ctx.resolve(path, e);
    if (!o) return false;
    for (auto& c : o->components())
      if (matches(c.get())) {
        assign(c.get());
        return true;
      }
    e = "object '" + path + "' has no " + tname;
    return false;
  });
  return true;
}

}  // namespace hh
