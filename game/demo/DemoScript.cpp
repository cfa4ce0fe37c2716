/*
 * Turns a script into pointer and back-key input, one frame at a time. Script runs the step at the
 * front of its queue; each step is a closure that returns false to be called again next frame and
 * keeps its progress in shared state. Copies of a step share that progress, so every use needs a
 * newly made one. Steps hold the Finger by reference, so it must outlive the script. Speeds and
 * rough drops read one pace shared by the whole program.
 */
#include "game/demo/DemoScript.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/app/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace game::autoplay {

hh::Vec2 Finger::to_screen(hh::Engine& e, hh::Vec3 world) {
  hh::Camera* cam = e.main_camera();
  if (!cam) return {0, 0};
  hh::Vec3 s = cam->world_to_screen(world);
  return {s.x, s.y};
}

void Finger::down(hh::Engine& e, hh::Vec3 world) {
  at_ = world;
  down_ = true;
  e.input().set_pointer(to_screen(e, world), true);
}

void Finger::move(hh::Engine& e, hh::Vec3 world) {
  at_ = world;
  e.input().set_pointer(to_screen(e, world), down_);
}

// The release point is worked out again from the world position, so if the camera has moved since
// the press, the pixel differs.
void Finger::up(hh::Engine& e) {
  down_ = false;
  e.input().set_pointer(to_screen(e, at_), false);
}

// Pushed from last to first to keep the order: A and B given while C waits run as A, B, C.
void Script::first(std::vector<Step> s) {
  for (auto it = s.rbegin(); it != s.rend(); ++it) steps_.push_front(std::move(*it));
}

bool Script::step(hh::Engine& e) {
  if (steps_.empty()) return false;
  // A step may plan more steps (first()), so it is taken off the queue while it runs.
  Step s = std::move(steps_.front());
  steps_.pop_front();
  // An unfinished step goes back in front of anything it has just planned with first(), so those
  // steps wait until it returns true.
  if (!s(e)) steps_.push_front(std::move(s));
  return !steps_.empty();
}

Step Wait(float seconds) {
  auto until = std::make_shared<double>(-1);
  return [until, seconds](hh::Engine& e) {
    if (*until < 0) *until = e.time() + seconds;
    return e.time() >= *until;
  };
}

// Asks ready only when the back key and finger are up and no ad shows. A tap on the ad's close
// button is lifted by the is_down branch in the next frame, and tapped starts at -10 so the first
// try need not wait out the second.
Step WaitForTheWayOn(Finger& f, std::function<bool(hh::Engine&)> ready) {
  struct State {
    double tapped = -10;
    bool back_down = false;
    std::string scene;
  };
  auto st = std::make_shared<State>();
  return [&f, st, ready = std::move(ready)](hh::Engine& e) {
    if (st->scene.empty()) st->scene = e.scene_name();
    if (Hurried() && e.scene_name() != st->scene) {
      hh::log::error("demo: " + st->scene + " was left before its way on was there");
      return true;
    }
    if (st->back_down) {  // a quick press: let go in the next frame
      e.input().set_back(false);
      st->back_down = false;
      return false;
    }
    if (f.is_down()) {
      f.up(e);
      return false;
    }
    if (hh::Object* ad = FindActive(e, "FullScreenAd")) {
      if (e.time() - st->tapped <= 1.0) return false;
      if (Hurried()) {
        // The hurried child presses the back key: the ad takes it and closes; the scene stays.
        e.input().set_back(true);
        st->back_down = true;
        st->tapped = e.time();
        return false;
      }
      hh::Object* close = FindActiveUnder(ad, "Close");
      if (close && Reachable(e, close)) {
        f.down(e, CentreOf(close));
        st->tapped = e.time();
      }
      return false;
    }
    return ready(e);
  };
}

Pace& CurrentPace() {
  static Pace pace;
  return pace;
}

void SetPace(bool hurried, uint32_t seed) {
  Pace& p = CurrentPace();
  p.hurried = hurried;
  p.speed = hurried ? kHurriedSpeed : 1.0f;
  p.rng.seed(seed ? seed : 1);
}

// Draws a direction and then a distance of up to half the shorter side: a 4 by 1 target gives at
// most 0.5. A target with neither collider nor rectangle has size 0, so the drop lands on `at`.
// The calm child draws no numbers.
hh::Vec3 RoughDrop(const hh::Object* target, hh::Vec3 at) {
  Pace& p = CurrentPace();
  if (!p.hurried || !target) return at;
  hh::Vec2 size{0, 0};
  if (auto* box = target->get_component<hh::BoxCollider>()) {
    hh::Vec3 mn, mx;
    box->world_bounds(mn, mx);
    size = hh::Vec2(mx - mn);
  } else if (auto* rt = target->get_component<hh::RectTransform>()) {
    hh::Vec3 k = target->transform().lossy_scale();
    size = rt->rect_size() * hh::Vec2(k);
  }
  float a = p.rng.value01() * 6.2831853f;
  float r = p.rng.value01() * 0.5f * std::min(size.x, size.y);
  return at + hh::Vec3(std::cos(a), std::sin(a), 0) * r;
}

bool HintShowing(hh::Engine& e) {
  bool shown = false;
  e.for_each_object([&](hh::Object* o) {
    if (!shown && (o->name() == "Hand" || o->name() == "DrawingHand") && o->active_in_hierarchy() && !o->destroyed())
      shown = true;
  });
  return shown;
}

// A hand seen at 0.4 s counts only if it still shows at 1.0 s. The step ends even when the hand
// fails to appear, so the script goes on. `where` is kept as a bare pointer and must outlive the
// step, as a literal does.
Step IdlePause(const char* where) {
  auto since = std::make_shared<double>(-1);
  return [where, since](hh::Engine& e) {
    if (!Hurried()) return true;
    if (*since < 0) {
      e.input().set_pointer(e.input().pointer_position(), false);
      *since = e.time();
      return false;
    }
    const double still = e.time() - *since;
    if (still >= 1.0 && HintShowing(e)) return true;
    if (still < 10.0) return false;
    hh::log::error(std::string("demo: the hint hand did not come back in ") + where + " after ten still seconds");
    return true;
  };
}

// Without the check the step ends in the frame that releases the key. With it, the scene is
// watched until 3.5 s after the press: pressed at 10.0, over at 13.5.
Step BackPress(bool expect_scene_stays) {
  struct State {
    int phase = 0;
    std::string scene;
    double at = 0;
  };
  auto st = std::make_shared<State>();
  return [expect_scene_stays, st](hh::Engine& e) {
    switch (st->phase) {
      case 0:
        st->scene = e.scene_name();
        st->at = e.time();
        e.input().set_back(true);
        st->phase = 1;
        return false;
      case 1:
        e.input().set_back(false);
        st->phase = 2;
        return !expect_scene_stays;
      default:
        if (e.scene_name() != st->scene) {
          hh::log::error("demo: the back key left " + st->scene + " under what covered it");
          return true;
        }
        return e.time() - st->at >= 3.5;  // longer than a scene change takes
    }
  };
}

// The last stretch lands exactly on `to` instead of passing it, and that test also keeps a zero
// distance out of the division. At speed 5 and 60 frames a second a frame covers about 0.08 units,
// or 0.29 when hurried.
bool Toward(hh::Engine& e, Finger& f, hh::Vec3 to, float speed) {
  speed *= CurrentPace().speed;
  hh::Vec3 d = to - f.at();
  float step = speed * e.delta_time();
  if (glm::length(d) <= step) {
    f.move(e, to);
    return true;
  }
  f.move(e, f.at() + d * (step / glm::length(d)));
  return false;
}

// Has no time limit of its own; a condition that never comes true is ended by the activity's
// limit.
Step WaitUntil(std::function<bool(hh::Engine&)> done) {
  return [done = std::move(done)](hh::Engine& e) { return done(e); };
}

// A target already gone at the start ends the step without a press. Once pressed, the finger is
// lifted even if the target has vanished.
Step Tap(Finger& f, hh::Ref<hh::Object> target) {
  auto phase = std::make_shared<int>(0);
  return [&f, target, phase](hh::Engine& e) {
    hh::Object* o = target.get();
    if (*phase == 0) {
      if (!o) return true;
      f.down(e, CentreOf(o));
      *phase = 1;
      return false;
    }
    f.up(e);
    return true;
  };
}

// Unlike Toward, it moves on even when the frame time is 0. At 120 frames a second the floor makes
// it twice as fast as `speed`.
bool SlideToward(hh::Engine& e, Finger& f, hh::Vec3 to, float speed) {
  speed *= CurrentPace().speed;
  hh::Vec3 at = f.at();
  float len = glm::length(to - at), step = speed * std::max(e.delta_time(), 1.0f / 60.0f);
  if (len <= step) {
    f.move(e, to);
    return true;
  }
  f.move(e, at + (to - at) * (step / len));
  return false;
}

// A rectangle's position is its pivot, which need not be its middle, so the middle comes from the
// local rectangle.
hh::Vec3 CentreOf(const hh::Object* o) {
  hh::Vec3 c = o->transform().position();
  if (auto* rt = o->get_component<hh::RectTransform>()) {
    hh::Vec2 mn, sz;
    rt->local_rect(mn, sz);
    c = o->transform().transform_point(hh::Vec3(mn + sz * 0.5f, 0));
  }
  return {c.x, c.y, 0};
}

bool Reachable(hh::Engine& e, hh::Object* o) {
  hh::Camera* cam = e.main_camera();
  if (!cam || !o || !o->active_in_hierarchy()) return false;
  hh::Vec3 s = cam->world_to_screen(CentreOf(o));
  float x, y, w, h;
  cam->viewport(e.screen_width(), e.screen_height(), x, y, w, h);
  if (s.x < x || s.y < y || s.x > x + w || s.y > y + h) return false;
  // The hit may be a child drawn on the object, such as a label, so its parents are searched too.
  for (hh::Object* hit = e.events().hit_test({s.x, s.y}); hit; hit = hit->parent())
    if (hit == o) return true;
  return false;
}

hh::Object* FindActiveUnder(hh::Object* o, const std::string& name) {
  for (hh::Object* c : o->children()) {
    if (!c->active_in_hierarchy()) continue;
    if (c->name() == name) return c;
    if (hh::Object* found = FindActiveUnder(c, name)) return found;
  }
  return nullptr;
}

hh::Object* FindActive(hh::Engine& e, const std::string& name) {
  hh::Object* found = nullptr;
  e.for_each_object([&](hh::Object* o) {
    if (!found && o->name() == name && o->active_in_hierarchy() && !o->destroyed()) found = o;
  });
  return found;
}

}  // namespace game::autoplay
