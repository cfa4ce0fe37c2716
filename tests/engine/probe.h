// Small components for the engine's own tests, and a driver on the engine's test content
// (tests/engine/content: scenes, templates, sheets, sprites and sounds).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/check.h"
#include "engine/time/easing.h"
#include "tests/support/engine/driver.h"

namespace hh::test {

// While it lives, a failed check of a misused engine call is recorded here instead of stopping a
// debug build, so a test can see the message and the fallback.
struct CatchMisuse {
  static inline std::vector<std::string> reports;
  CatchMisuse() {
    reports.clear();
    set_check_handler([](std::string_view m, const char*, int) { reports.emplace_back(m); });
  }
  ~CatchMisuse() { set_check_handler(nullptr); }
  CatchMisuse(const CatchMisuse&) = delete;
  CatchMisuse& operator=(const CatchMisuse&) = delete;
};

// Records every hook as "<object name>.<hook>" in one list shared by all probes. A test can hang
// an action on any hook.
struct Probe : Component {
  static inline std::vector<std::string> events;
  static void clear() { events.clear(); }

  bool KeepAcrossLoads = false;
  int Value = 0;
  std::function<void(Probe&, const std::string&)> action;  // called after the hook is recorded
  int updates = 0;

  void note(const char* hook) {
    events.push_back(object().name() + "." + hook);
    if (action) action(*this, hook);
  }
  void on_loaded() override { note("loaded"); }
  void awake() override {
    note("awake");
    if (KeepAcrossLoads) object().keep_across_loads();
  }
  void on_enable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override {
    ++updates;
    note("update");
  }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }
  void Ping() { note("Ping"); }
  static void reflect(Reflect<Probe>& r) {
    r.field("KeepAcrossLoads", &Probe::KeepAcrossLoads).field("Value", &Probe::Value);
    r.op("Ping", &Probe::Ping);
  }
};

// The hooks recorded for objects of one name, without the name.
inline std::vector<std::string> events_of(const std::string& name) {
  std::vector<std::string> out;
  for (auto& e : Probe::events)
    if (e.rfind(name + ".", 0) == 0) out.push_back(e.substr(name.size() + 1));
  return out;
}

// A record as the scene editor sets it.
struct Step {
  std::string Name;
  float Seconds = 0;
  std::vector<Vec3> Points;
  static void reflect(RecordReflect<Step>& r) {
    r.field("Name", &Step::Name).field("Seconds", &Step::Seconds).field("Points", &Step::Points);
  }
};

// One field of every kind a scene file can set, and operations to call by name.
struct FieldProbe : Component {
  int Count = 0;
  float Speed = 0;
  bool Flag = false;
  std::string Label;
  Vec2 Size2{0};
  Vec3 Offset{0};
  Color Tint;
  Color HexTint;
  LayerMask Mask;
  LayerMask MaskList;
  Ease Curve = Ease::Linear;
  FillMethod Fill = FillMethod::None;
  Ref<Object> Target;
  Ref<Camera> Cam;
  SpriteRef Icon = nullptr;
  ClipRef Sound = nullptr;
  TemplateRef Spawn;
  std::vector<Ref<Object>> Targets;
  std::vector<int> Numbers;
  Step First;
  std::vector<Step> Steps;

  std::vector<std::string> said;
  int added = 0;
  std::vector<float> values;
  int hits = 0;
  void Say(std::string s) { said.push_back(std::move(s)); }
  void Add(int n) { added += n; }
  void Value(float v) { values.push_back(v); }
  void Hit() { ++hits; }
  std::vector<std::string> shown;  // names of the objects passed to Show
  void Show(Object* o) { shown.push_back(o ? o->name() : "(none)"); }

  static void reflect(Reflect<FieldProbe>& r) {
    r.field("Count", &FieldProbe::Count)
        .field("Speed", &FieldProbe::Speed)
        .field("Flag", &FieldProbe::Flag)
        .field("Label", &FieldProbe::Label)
        .field("Size2", &FieldProbe::Size2)
        .field("Offset", &FieldProbe::Offset)
        .field("Tint", &FieldProbe::Tint)
        .field("HexTint", &FieldProbe::HexTint)
        .field("Mask", &FieldProbe::Mask)
        .field("MaskList", &FieldProbe::MaskList)
        .field("Curve", &FieldProbe::Curve)
        .field("Fill", &FieldProbe::Fill)
        .field("Target", &FieldProbe::Target)
        .field("Cam", &FieldProbe::Cam)
        .field("Icon", &FieldProbe::Icon)
        .field("Sound", &FieldProbe::Sound)
        .field("Spawn", &FieldProbe::Spawn)
        .field("Targets", &FieldProbe::Targets)
        .field("Numbers", &FieldProbe::Numbers)
        .field("First", &FieldProbe::First)
        .field("Steps", &FieldProbe::Steps);
    r.op("Say", &FieldProbe::Say)
        .op("Add", &FieldProbe::Add)
        .op("Value", &FieldProbe::Value)
        .op("Hit", &FieldProbe::Hit)
        .op("Show", &FieldProbe::Show);
  }
};

inline void register_probes() {
  register_type<Probe>("Probe");
  register_type<FieldProbe>("FieldProbe");
}

// A driver on the engine's test content, with the probes registered and their record cleared.
struct EngineHarness : EngineDriver {
  static EngineDriverOptions options(std::string data_dir) {
    register_probes();
    Probe::clear();
    EngineDriverOptions o;
    o.data_dir = std::move(data_dir);
    return o;
  }
  explicit EngineHarness(std::string data_dir = ":memory:") : EngineDriver(options(std::move(data_dir))) {}
};

}  // namespace hh::test
