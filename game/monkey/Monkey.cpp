#include "game/monkey/Monkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/audio/audio.h"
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
constexpr const char* kCompletionClip = "completion";  // an activity's cheer at its end
constexpr const char* kCheerClip = "congrats";         // a drop taken, a step done
constexpr int kSettleFrames = 30;                      // a drop not taken has glided back by then
}  // namespace

std::string MonkeyResult::summary() const {
  std::string names;
  for (const std::string& s : scenes) names += (names.empty() ? "" : " ") + s;
  char head[200];
  std::snprintf(head, sizeof head, "monkey: %llu events (%llu frames, %llu restarts), %zu of %zu scenes reached (",
                static_cast<unsigned long long>(events), static_cast<unsigned long long>(frames),
                static_cast<unsigned long long>(restarts), scenes.size(), shipped_scenes);
  std::string done;
  for (const std::string& s : finished) done += (done.empty() ? "" : " ") + s;
  std::string line = head + names + "), " + std::to_string(finished.size()) + " activities finished (" + done + "), " +
                     std::to_string(errors) + " error lines";
  line += stuck.empty() ? ", no stuck state" : ", STUCK: " + stuck;
  return line;
}

// rng_ is seeded from launch_, since the parameter has been moved from by then; launch_ must
// therefore stay declared before rng_.
Monkey::Monkey(hh::EngineConfig cfg, LaunchOptions launch)
    : cfg_(std::move(cfg)), launch_(std::move(launch)), rng_(launch_.seed) {
  launch_.headless = true;
  launch_.start_scene.clear();
  launch_.demo = false;
}

Monkey::~Monkey() = default;

int Monkey::pick(int lo, int hi_inclusive) { return std::uniform_int_distribution<int>(lo, hi_inclusive)(rng_); }

bool Monkey::chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }

// Takes v from its lowest byte up, whatever the machine's byte order: 0x0102 feeds 02, 01 and then
// six zeros.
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
  completions_ = 0;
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
  if (const size_t heard = engine_->audio().count(kCompletionClip); heard > completions_) {
    completions_ = heard;
    result_.finished.insert(scene);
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
  auto add = [&](hh::Vec3 world, bool selectable, hh::Object* o, bool button, bool leaves) {
    hh::Vec3 s = cam->world_to_screen(world);
    if (s.x >= 0 && s.y >= 0 && s.x <= w && s.y <= h)
      targets_.push_back({{s.x, s.y}, selectable, button, leaves, o->ref()});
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
    bool leaves = false;
    for (const hh::ClickBinding& cb : b->on_click) leaves = leaves || cb.op.rfind("Load", 0) == 0;
    add(c, o->tag() == kSelectableTag, o, true, leaves);
  });
  for (hh::Collider* c : engine_->physics().colliders())
    if (c->active_and_enabled()) add(c->object().transform().position(), false, &c->object(), false, false);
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

// Press and release fall in separate frames, so the game sees the pointer down for one whole
// frame.
void Monkey::tap(hh::Vec2 at) {
  engine_->input().set_pointer(at, true);
  if (!frame()) return;
  engine_->input().set_pointer(at, false);
  frame();
}

// Moves in equal parts, one per frame: 4 steps from x = 100 to 300 visit 150, 200, 250 and 300.
// The hold keeps the pointer down at the end point before the release.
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
  // An odd n ends with the pointer down; it is lifted here so that the next event starts with no
  // touch.
  if (down) engine_->input().set_pointer(engine_->input().pointer_position(), false);
  // These n + 2 frames outnumber the changes, at most n + 1, so the queue drains even at one
  // change per frame: n = 5 makes 6 changes and runs 7 frames.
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

uint64_t Monkey::state_mark() {
  uint64_t open = 0;
  for (hh::Collider* c : engine_->physics().colliders()) open += c->active_and_enabled() ? 1 : 0;
  const uint64_t cheers = engine_->audio().count(kCheerClip) + engine_->audio().count(kCompletionClip);
  return cheers * 1000003ull + open;
}

void Monkey::guided_drag() {
  collect_targets();
  const std::string scene = engine_->scene_name();
  auto live = [&](const std::string& name, bool want_grip) -> const Target* {
    std::vector<const Target*> found;
    for (const Target& t : targets_)
      if ((want_grip ? (t.selectable || !t.button) : !t.button) && t.object && t.object->name() == name)
        found.push_back(&t);
    return found.empty() ? nullptr : found[static_cast<size_t>(pick(0, static_cast<int>(found.size()) - 1))];
  };
  // Weighted by how often each worked when tried again; what was in the hand at the last success
  // first, as a child goes on with the tool just used.
  std::vector<std::pair<const Target*, Move*>> known;
  std::vector<double> weight;
  for (Move& m : learned_) {
    if (m.scene != scene) continue;
    if (const Target* from = live(m.from, true)) {
      known.push_back({from, &m});
      weight.push_back((m.wins + 1.0) / (m.tries + 2.0) * (m.from == last_win_ ? 4.0 : 1.0));
    }
  }
  Move move{scene, "", "", hh::Vec2(0)};
  Move* replay = nullptr;
  hh::Vec2 at{0};
  hh::Ref<hh::Object> dragged;
  if (!known.empty() && chance(0.7)) {
    const size_t k = std::discrete_distribution<size_t>(weight.begin(), weight.end())(rng_);
    replay = known[k].second;
    move = *replay;
    at = known[k].first->at;
    dragged = known[k].first->object;
  } else {
    std::vector<const Target*> grips;
    for (const Target& t : targets_)
      if (t.object && (t.selectable || !t.button)) grips.push_back(&t);
    if (grips.empty()) return;
    const Target* g = grips[static_cast<size_t>(pick(0, static_cast<int>(grips.size()) - 1))];
    at = g->at;
    dragged = g->object;
    move.from = g->object->name();
  }
  std::set<const hh::Collider*> open_before;
  for (hh::Collider* c : engine_->physics().colliders())
    if (c->active_and_enabled()) open_before.insert(c);
  // What a drag may change: a cheer, a target taken (its collider closed), or the object left where
  // it was pulled to (a drop not taken glides back).
  const uint64_t before = state_mark();
  const hh::Vec3 was = dragged->transform().position();
  hh::Input& in = engine_->input();
  in.set_pointer(at, true);
  if (!frame()) return;
  // Where it goes: a place that opened as it was picked up, most of all.
  hh::Vec2 to{0};
  bool onto = false;
  if (replay) {
    if (!replay->to.empty()) {
      collect_targets();
      const Target* t = live(replay->to, false);
      if (!t) {
        in.set_pointer(at, false);
        frame();
        return;
      }
      to = t->at;
      onto = true;
    } else {
      to = at + replay->delta;
    }
  } else {
    collect_targets();
    std::vector<const Target*> opened, drops;
    for (const Target& t : targets_) {
      if (t.button || !t.object || t.object.get() == dragged.get()) continue;
      drops.push_back(&t);
      for (hh::Collider* c : engine_->physics().colliders())
        if (&c->object() == t.object.get() && c->active_and_enabled() && !open_before.count(c)) {
          opened.push_back(&t);
          break;
        }
    }
    const std::vector<const Target*>& pool = !opened.empty() && chance(0.8) ? opened : drops;
    if (!pool.empty() && chance(0.6)) {
      const Target* d = pool[static_cast<size_t>(pick(0, static_cast<int>(pool.size()) - 1))];
      move.to = d->object->name();
      to = d->at;
      onto = true;
    } else {
      // Pulled along a way: one of eight directions, some distance.
      const float a = static_cast<float>(pick(0, 7)) * 0.785398f, len = static_cast<float>(pick(150, 700));
      move.delta = {std::round(std::cos(a) * len), std::round(std::sin(a) * len)};
      to = at + move.delta;
    }
  }
  std::vector<hh::Vec2> legs;
  if (onto && chance(0.6)) {
    // Onto a target from one side or another, as a finger that comes round what is in the way.
    const float a = static_cast<float>(pick(0, 15)) * 0.392699f, len = static_cast<float>(pick(80, 300));
    legs.push_back(to + hh::Vec2(std::cos(a) * len, std::sin(a) * len));
  }
  legs.push_back(to);
  const int steps = pick(10, 30);
  hh::Vec2 p = at;
  for (hh::Vec2 leg : legs) {
    for (int i = 1; i <= steps; ++i) {
      in.set_pointer(p + (leg - p) * (static_cast<float>(i) / static_cast<float>(steps)), true);
      if (!frame()) return;
    }
    p = leg;
  }
  for (int i = pick(20, 50); i > 0; --i)
    if (!frame()) return;
  in.set_pointer(to, false);
  for (int i = 0; i < kSettleFrames; ++i)
    if (!frame()) return;
  const bool moved = dragged && glm::length(dragged->transform().position() - was) > 0.05f;
  const bool changed = (state_mark() != before || moved) && engine_->scene_name() == scene;
  if (changed) last_win_ = move.from;
  if (replay) {
    ++replay->tries;
    replay->wins += changed ? 1 : 0;
  } else if (changed && std::none_of(learned_.begin(), learned_.end(), [&](const Move& m) { return m.same(move); })) {
    learned_.push_back(move);
    mix(learned_.size());
  }
}

void Monkey::focused_event() {
  const int kind = pick(0, 99);
  mix(static_cast<uint64_t>(kind) + 1000);
  if (kind < 55) {
    guided_drag();
  } else if (kind < 80) {
    collect_targets();
    std::vector<hh::Vec2> stays;
    for (const Target& t : targets_)
      if (t.button && !t.leaves) stays.push_back(t.at);
    if (!stays.empty()) tap(stays[static_cast<size_t>(pick(0, static_cast<int>(stays.size()) - 1))]);
  } else {
    for (int i = pick(1, 90); i > 0; --i)
      if (!frame()) return;
  }
}

void Monkey::event() {
  ++result_.events;
  // Coming into a scene: now and then, a stay to play it.
  if (engine_->scene_name() != event_scene_) {
    event_scene_ = engine_->scene_name();
    focus_ = chance(0.5) ? pick(300, 1500) : 0;
  }
  if (focus_ > 0) {
    --focus_;
    const size_t heard = completions_;
    focused_event();
    if (completions_ > heard) focus_ = 0;  // finished: the stay is over
    return;
  }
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

// The counts are not cleared on entry, so `events` is a total over the object's life and a fresh
// run takes a new Monkey.
MonkeyResult Monkey::run(uint64_t events) {
  const size_t errors_before = hh::log::error_count();
  start_game();
  // After a failed boot no frame is run, as its checks could replace the reason already noted.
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
