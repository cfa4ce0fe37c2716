#include "game/monkey/Monkey.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/backends/null/null_platform.h"
#include "engine/core/assets.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/game.h"

namespace game {

namespace {
constexpr const char* kLoadingTag = "Loading";
constexpr const char* kSelectableTag = "SelectAble";
}  // namespace

std::string MonkeyResult::summary() const {
  std::string names;
  for (const std::string& s : scenes) names += (names.empty() ? "" : " ") + s;
  char head[200];
  std::snprintf(head, sizeof head, "monkey: %llu events (%llu frames, %llu restarts), %zu of %zu scenes reached (",
                static_cast<unsigned long long>(events), static_cast<unsigned long long>(frames),
                static_cast<unsigned long long>(restarts), scenes.size(), shipped_scenes);
  std::string line = head + names + "), " + std::to_string(errors) + " error lines";
  line += stuck.empty() ? ", no stuck state" : ", STUCK: " + stuck;
  return line;
}

Monkey::Monkey(hh::EngineConfig cfg, LaunchOptions launch)
    : cfg_(std::move(cfg)), launch_(std::move(launch)), rng_(launch_.seed) {
  launch_.headless = true;
  launch_.start_scene.clear();
  launch_.demo = false;
}

Monkey::~Monkey() = default;

int Monkey::pick(int lo, int hi_inclusive) { return std::uniform_int_distribution<int>(lo, hi_inclusive)(rng_); }

bool Monkey::chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }

void Monkey::mix(uint64_t v) {
  // FNV-1a over the run's course.
  uint64_t& h = result_.fingerprint;
  for (int i = 0; i < 8; ++i) {
    h ^= (v >> (i * 8)) & 0xffu;
    h *= 1099511628211ull;
  }
}

void Monkey::start_game() {
  engine_.reset();  // the old game is gone before the new one starts, as on a device
  // The game's own random numbers follow the monkey's seed too (0 would mean "from the clock").
  cfg_.seed = static_cast<uint32_t>(rng_() | 1u);
  engine_ = std::make_unique<hh::Engine>(cfg_, hh::null::create_platform(cfg_.screen_width, cfg_.screen_height));
  launch(*engine_, launch_);
  scene_names_ = engine_->assets().scene_names();
  result_.shipped_scenes = std::max(result_.shipped_scenes, scene_names_.size());
  overlay_since_ = camera_missing_since_ = -1;
  last_scene_.clear();
  if (!engine_->load_scene_now(kBootScene)) result_.stuck = "the boot scene cannot be loaded";
}

bool Monkey::frame(float dt) {
  engine_->step(dt);
  ++result_.frames;
  const std::string& scene = engine_->scene_name();
  if (scene != last_scene_) {
    last_scene_ = scene;
    result_.scenes.insert(scene);
    mix(std::hash<std::string>{}(scene));
    mix(result_.frames);
  }
  const double now = engine_->time();
  auto stuck = [&](const std::string& why) {
    char at[96];
    std::snprintf(at, sizeof at, " (scene '%s', event %llu, %.1f s into this game)", scene.c_str(),
                  static_cast<unsigned long long>(result_.events), now);
    result_.stuck = why + at;
    return false;
  };
  bool any_active = false;
  for (hh::Object* r : engine_->roots())
    if (r->active_in_hierarchy()) any_active = true;
  if (scene.empty() || !any_active) return stuck("no active scene");
  if (session(*engine_).exit_code != 0) return stuck("the game stopped itself on a failure");
  if (engine_->main_camera()) {
    camera_missing_since_ = -1;
  } else {
    if (camera_missing_since_ < 0) camera_missing_since_ = now;
    if (now - camera_missing_since_ > kNoCameraSeconds) return stuck("no main camera");
  }
  if (engine_->find_with_tag(kLoadingTag)) {
    if (overlay_since_ < 0) overlay_since_ = now;
    if (now - overlay_since_ > kOverlayStuckSeconds) return stuck("the loading overlay has been shown for 10 s");
  } else {
    overlay_since_ = -1;
  }
  return true;
}

void Monkey::collect_targets() {
  targets_.clear();
  hh::Camera* cam = engine_->main_camera();
  if (!cam) return;
  const float w = static_cast<float>(engine_->screen_width()), h = static_cast<float>(engine_->screen_height());
  auto add = [&](hh::Vec3 world, bool selectable) {
    hh::Vec3 s = cam->world_to_screen(world);
    if (s.x >= 0 && s.y >= 0 && s.x <= w && s.y <= h) targets_.push_back({{s.x, s.y}, selectable});
  };
  engine_->for_each_object([&](hh::Object* o) {
    if (!o->active_in_hierarchy()) return;
    auto* b = o->get_component<hh::Button>();
    if (!b || !b->enabled() || !b->interactable) return;
    hh::Vec3 c = o->transform().position();
    if (auto* rt = o->get_component<hh::RectTransform>()) {
      hh::Vec2 mn, sz;
      rt->local_rect(mn, sz);
      c = o->transform().transform_point(hh::Vec3(mn + sz * 0.5f, 0));
    }
    add(c, o->tag() == kSelectableTag);
  });
  for (hh::Collider* c : engine_->physics().colliders())
    if (c->active_and_enabled()) add(c->object().transform().position(), false);
  mix(targets_.size());
}

hh::Vec2 Monkey::random_point() {
  // Now and then just off the screen's edge, as a finger that slides off.
  const int w = engine_->screen_width(), h = engine_->screen_height(), m = chance(0.05) ? 40 : 0;
  return {static_cast<float>(pick(-m, w + m)), static_cast<float>(pick(-m, h + m))};
}

hh::Vec2 Monkey::aimed_point() {
  if (!targets_.empty() && chance(0.5)) {
    hh::Vec2 p = targets_[static_cast<size_t>(pick(0, static_cast<int>(targets_.size()) - 1))].at;
    // One draw a statement: the arguments of a call are evaluated in whatever order the compiler
    // picks, and a seed must replay the same run whichever compiler built the game (this order keeps
    // the runs that the seeds have always given with gcc).
    const int dy = pick(-6, 6), dx = pick(-6, 6);
    return p + hh::Vec2(static_cast<float>(dx), static_cast<float>(dy));
  }
  return random_point();
}

void Monkey::tap(hh::Vec2 at) {
  engine_->input().set_pointer(at, true);
  if (!frame()) return;
  engine_->input().set_pointer(at, false);
  frame();
}

void Monkey::drag(hh::Vec2 from, hh::Vec2 to, int steps, int hold_frames) {
  hh::Input& in = engine_->input();
  in.set_pointer(from, true);
  if (!frame()) return;
  for (int i = 1; i <= steps; ++i) {
    in.set_pointer(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)), true);
    if (!frame()) return;
  }
  for (int i = 0; i < hold_frames; ++i)
    if (!frame()) return;
  in.set_pointer(to, false);
  frame();
}

void Monkey::burst() {
  // More changes than one frame's queue holds, at once: fingers drumming on the glass.
  const int n = pick(3, 14);
  bool down = false;
  for (int i = 0; i < n; ++i) {
    down = !down;
    engine_->input().set_pointer(aimed_point(), down);
  }
  if (down) engine_->input().set_pointer(engine_->input().pointer_position(), false);
  for (int i = 0; i <= n + 1; ++i)
    if (!frame()) return;
}

void Monkey::back() {
  engine_->input().set_back(true);
  for (int i = pick(1, 3); i > 0; --i)
    if (!frame()) return;
  engine_->input().set_back(false);
  frame();
}

void Monkey::force_scene() {
  if (scene_names_.empty()) return;
  const std::string& name = scene_names_[static_cast<size_t>(pick(0, static_cast<int>(scene_names_.size()) - 1))];
  engine_->load_scene(name, chance(0.3));
  frame();
}

void Monkey::event() {
  ++result_.events;
  const int kind = pick(0, 999);
  mix(static_cast<uint64_t>(kind));
  if (kind < 670) collect_targets();  // the touches aim at what is live right now
  if (kind < 300) {
    tap(aimed_point());
  } else if (kind < 520) {
    // From something the child can drag, half of the time, to anywhere or onto a target.
    hh::Vec2 from = aimed_point();
    std::vector<hh::Vec2> grabbable;
    for (const Target& t : targets_)
      if (t.selectable) grabbable.push_back(t.at);
    if (!grabbable.empty() && chance(0.5))
      from = grabbable[static_cast<size_t>(pick(0, static_cast<int>(grabbable.size()) - 1))];
    hh::Vec2 to = aimed_point();
    const int hold = chance(0.3) ? pick(1, 30) : 0;
    const int steps = pick(2, 40);
    drag(from, to, steps, hold);
  } else if (kind < 600) {
    // A long hold, barely moving.
    hh::Vec2 at = aimed_point();
    const int hold = pick(60, 240), steps = pick(1, 3);
    const int dy = pick(-3, 3), dx = pick(-3, 3);
    drag(at, at + hh::Vec2(static_cast<float>(dx), static_cast<float>(dy)), steps, hold);
  } else if (kind < 670) {
    burst();
  } else if (kind < 740) {
    back();
  } else if (kind < 810) {
    // Frame gaps: a slow device, a stall, the app coming back; above the engine's cap too.
    for (int i = pick(1, 5); i > 0; --i)
      if (!frame(static_cast<float>(pick(5, 100)) / 100.0f)) return;
    if (chance(0.2)) frame(0.0f);
  } else if (kind < 988) {
    for (int i = pick(1, 240); i > 0; --i)
      if (!frame()) return;
  } else if (kind < 998) {
    force_scene();
  } else {
    ++result_.restarts;
    start_game();
    frame();
  }
}

MonkeyResult Monkey::run(uint64_t events) {
  const size_t errors_before = hh::log::error_count();
  start_game();
  if (result_.stuck.empty()) frame();
  while (result_.stuck.empty() && result_.events < events) {
    if (before_event) before_event(*engine_);
    event();
    if (result_.stuck.empty() && engine_->app().quit_requested()) {
      // The child left through the exit dialog: the game is opened again.
      ++result_.restarts;
      start_game();
      if (result_.stuck.empty()) frame();
    }
  }
  result_.errors = hh::log::error_count() - errors_before;
  mix(result_.frames);
  return result_;
}

}  // namespace game
