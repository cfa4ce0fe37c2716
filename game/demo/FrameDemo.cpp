#include "game/demo/FrameDemo.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/loop/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/build/BuildHouseManager.h"

namespace game::autoplay {

namespace {

constexpr float kPartSpeed = 5.0f;    // units per second: a calm hand
constexpr float kHammerSpeed = 3.5f;  // slower, so the hammer keeps up at the corners of its way
constexpr float kCaughtUp = 0.05f;    // the dragged object is this close to the finger

struct Rect {
  // Starts inside out, so the first add() sets both corners and a Rect with nothing added contains
  // no point.
  hh::Vec2 mn{1e9f}, mx{-1e9f};
  void add(hh::Vec3 a, hh::Vec3 b) {
    mn = glm::min(mn, hh::Vec2(a));
    mx = glm::max(mx, hh::Vec2(b));
  }
  Rect grown(float by) const { return {mn - by, mx + by}; }
  bool contains(hh::Vec2 p) const { return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y; }
};

// Tests points along the segment, both ends included, so a start inside an obstacle already fails.
// A length of 0.52 gives 10 intervals and 11 points; the minimum of one interval avoids dividing
// by zero when a equals b.
bool Clear(const std::vector<Rect>& obstacles, hh::Vec2 a, hh::Vec2 b) {
  float len = glm::length(b - a);
  int n = std::max(1, static_cast<int>(len / 0.05f));
  for (int i = 0; i <= n; ++i) {
    hh::Vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(n));
    for (const Rect& r : obstacles)
      if (r.contains(p)) return false;
  }
  return true;
}

// Position along the ring's edge, counter-clockwise from its bottom-left corner.
float Perimeter(const Rect& r, hh::Vec2 p) {
  // With a width of 4 and a height of 3, the bottom-right corner is at 4, the top-right at 7 and
  // the top-left at 11. A point on none of the first three sides is taken to be on the left one.
  float w = r.mx.x - r.mn.x, h = r.mx.y - r.mn.y;
  const float eps = 1e-3f;
  if (std::fabs(p.y - r.mn.y) < eps) return p.x - r.mn.x;
  if (std::fabs(p.x - r.mx.x) < eps) return w + (p.y - r.mn.y);
  if (std::fabs(p.y - r.mx.y) < eps) return w + h + (r.mx.x - p.x);
  return 2 * w + h + (r.mx.y - p.y);
}

// From p (outside or on the ring) onto the ring and along it to a, which lies on it.
std::vector<hh::Vec2> AroundTo(const Rect& r, hh::Vec2 p, hh::Vec2 a) {
  // For a point outside, clamping already gives the nearest point of the ring. A point inside
  // would be left where it is, hence the search for the nearest side below.
  hh::Vec2 q = glm::clamp(p, r.mn, r.mx);
  if (r.contains(p)) {  // inside: out by the nearest side
    float dl = p.x - r.mn.x, dr = r.mx.x - p.x, db = p.y - r.mn.y, dt = r.mx.y - p.y;
    float m = std::min({dl, dr, db, dt});
    q = m == dl   ? hh::Vec2(r.mn.x, p.y)
        : m == dr ? hh::Vec2(r.mx.x, p.y)
        : m == db ? hh::Vec2(p.x, r.mn.y)
                  : hh::Vec2(p.x, r.mx.y);
  }
  float w = r.mx.x - r.mn.x, h = r.mx.y - r.mn.y, total = 2 * (w + h);
  const float corner_at[4] = {0, w, w + h, 2 * w + h};
  const hh::Vec2 corner[4] = {r.mn, {r.mx.x, r.mn.y}, r.mx, {r.mn.x, r.mx.y}};
  float sq = Perimeter(r, q), sa = Perimeter(r, a);
  // Adding total keeps the value from going negative before the fmod. With a total of 14, going
  // from 12 to 2 gives 4 forward against 10 back, so the way runs counter-clockwise and passes the
  // corner at 0 after 2.
  float forward = std::fmod(sa - sq + total, total);
  bool ccw = forward <= total - forward;
  float dist = ccw ? forward : total - forward;
  std::vector<std::pair<float, hh::Vec2>> passed;
  for (int i = 0; i < 4; ++i) {
    float d = ccw ? std::fmod(corner_at[i] - sq + total, total) : std::fmod(sq - corner_at[i] + total, total);
    // The tolerance leaves out a corner that coincides with the start or the end, which would
    // otherwise appear twice in the way.
    if (d > 1e-4f && d < dist - 1e-4f) passed.push_back({d, corner[i]});
  }
  // The corners were gathered by index, so they need sorting into the order in which the way meets
  // them.
  std::sort(passed.begin(), passed.end(), [](auto& x, auto& y) { return x.first < y.first; });
  std::vector<hh::Vec2> out{q};
  for (auto& c : passed) out.push_back(c.second);
  out.push_back(a);
  return out;
}

hh::Vec3 At(hh::Vec2 p) { return {p.x, p.y, 0}; }

game::BuildHouseManager* Manager(hh::Engine& e) {
  hh::Object* m = e.find_with_tag(kManagerTag);
  return m ? m->get_component<game::BuildHouseManager>() : nullptr;
}

// The first place on the frame that shows the part's picture and does not hold a part yet.
hh::Object* FreePlace(const hh::Object* house, const hh::Object* part) {
  auto* img = part->get_component<hh::Image>();
  if (!house || !img) return nullptr;
  // An alpha below 1 marks a place as still free. Parts that share a picture therefore get
  // different places, provided the earlier one has been taken before the next asks.
  for (hh::Object* c : house->children())
    if (game::BuildHouseManager::SameSprite(c, img->sprite) && c->get_component<hh::SpriteRenderer>()->color.a < 1.0f)
      return c;
  return nullptr;
}

// Moves the finger along the route at `speed`; true once it is at the end. With `wait_for`, it
// stops at every corner until that object has caught up with it.
bool Follow(hh::Engine& e, Finger& f, const std::vector<hh::Vec3>& route, size_t& next, float speed,
            const hh::Object* wait_for, double& waiting_since) {
  if (next >= route.size()) return true;
  hh::Vec3 at = f.at();
  if (wait_for && !Hurried() && glm::length(hh::Vec2(at) - hh::Vec2(wait_for->transform().position())) > kCaughtUp &&
      e.time() - waiting_since < 1.0) {
    f.move(e, at);
    return false;
  }
  hh::Vec3 to = route[next];
  hh::Vec3 d = to - at;
  float len = glm::length(d), stepped = speed * CurrentPace().speed * std::max(e.delta_time(), 1.0f / 60.0f);
  if (len <= stepped) {
    f.move(e, to);
    ++next;
    waiting_since = e.time();
  } else {
    f.move(e, at + d * (stepped / len));
  }
  return next >= route.size();
}

Step DragPart(Finger& f, hh::Ref<hh::Object> part_ref) {
  struct State {
    int phase = 0;
    std::vector<hh::Vec3> route;
    size_t next = 1;
    double since = 0;
    int tries = 0;
  };
  auto st = std::make_shared<State>();
  return [&f, part_ref, st](hh::Engine& e) {
    hh::Object* part = part_ref.get();
    game::BuildHouseManager* m = Manager(e);
    switch (st->phase) {
      case 0: {  // wait until the part has popped in, then put the finger on it
        if (!part || !m || !part->active_in_hierarchy()) return true;
        if (part->transform().local_scale().x < 0.99f) return false;
        hh::Object* place = FreePlace(m->House.get(), part);
        if (!place) return true;
        st->route = PartRoute(CentreOf(part), RoughDrop(place, place->transform().position()));
        f.down(e, st->route.front());
        st->phase = 1;
        st->next = 1;
        return false;
      }
      case 1:  // along the arc until the frame takes the part
        if (!part || !part->active_self()) {
          st->phase = 3;
          return false;
        }
        if (Follow(e, f, st->route, st->next, kPartSpeed, nullptr, st->since)) {
          st->since = e.time();
          st->phase = 2;
        }
        return false;
      case 2:  // at the place: the part catches up with the finger (the hurried child lets go)
        if (part && part->active_self() && e.time() - st->since < 2.0 && !Hurried()) {
          f.move(e, f.at());
          return false;
        }
        st->phase = 3;
        return false;
      default:
        f.up(e);
        // Dropped beside it and put back: the hurried child tries again.
        if (Hurried() && part && part->active_self() && ++st->tries < 4) {
          st->phase = 0;
          return false;
        }
        return true;
    }
  };
}

Step StrikeNail(Finger& f, hh::Ref<hh::Object> nail_ref) {
  struct State {
    int phase = 0;
    int frames = 0;
    int count = 0;
    hh::Vec3 last{0};
    std::vector<hh::Vec3> route;
    size_t next = 0;
    double since = 0;
  };
  auto st = std::make_shared<State>();
  return [&f, nail_ref, st](hh::Engine& e) {
    game::BuildHouseManager* m = Manager(e);
    hh::Object* nail = nail_ref.get();
    hh::Object* hammer = m ? m->Hammer.get() : nullptr;
    if (!m || !nail || !hammer) return true;
    auto* box = nail->get_component<hh::BoxCollider>();
    switch (st->phase) {
      case 0: {                                    // the hammer is back and still: pick it up
        if (!box || !box->enabled()) return true;  // already struck
        auto* button = hammer->get_component<hh::Button>();
        hh::Vec3 p = hammer->transform().position();
        bool still = glm::length(p - st->last) < 1e-4f;
        st->last = p;
        st->frames = still ? st->frames + 1 : 0;
        if (!button || !button->interactable || st->frames < 5 || !Reachable(e, hammer)) return false;
        st->count = game::BuildHouseManager::HouseNailsCounter;
        f.down(e, CentreOf(hammer));
        st->phase = 1;
        st->frames = 0;
        return false;
      }
      case 1: {  // held: plan the head's way to the nail
        if (m->SelectedReference.get() != hammer) {
          if (++st->frames > 5) {  // the press did not take the hammer: let go and try again
            f.up(e);
            st->phase = 0;
          }
          return false;
        }
        // The hammer is held by its striking face: the finger goes where the face should.
        st->route = HammerHeadRoute(m->House.get(), f.at(), nail);
        st->next = 0;
        st->since = e.time();
        st->phase = 2;
        return false;
      }
      case 2:  // along the way; the strike takes the hammer out of the finger
        if (game::BuildHouseManager::HouseNailsCounter != st->count) {
          st->phase = 4;
          return false;
        }
        if (Follow(e, f, st->route, st->next, kHammerSpeed, hammer->child(0), st->since)) {
          st->since = e.time();
          st->phase = 3;
        }
        return false;
      case 3:
        if (game::BuildHouseManager::HouseNailsCounter == st->count && e.time() - st->since < 1.5 && !Hurried()) {
          f.move(e, f.at());
          return false;
        }
        st->phase = 4;
        return false;
      default: f.up(e); return true;
    }
  };
}

}  // namespace

std::vector<hh::Vec3> PartRoute(hh::Vec3 from, hh::Vec3 to, int points) {
  // A quadratic curve with its control point 1.5 above the midpoint, capped at a height of 4.2. It
  // rises half that far: from y = 0 to y = 2 the control is at 2.5 and the middle of the curve at
  // 1.75. The result has points + 1 entries, and points must be at least 1 because it is a
  // divisor.
  from.z = to.z = 0;
  hh::Vec3 bend = (from + to) * 0.5f + hh::Vec3(0, 1.5f, 0);
  bend.y = std::min(bend.y, 4.2f);
  std::vector<hh::Vec3> out;
  for (int i = 0; i <= points; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(points);
    out.push_back(from * (1 - t) * (1 - t) + bend * 2.0f * t * (1 - t) + to * t * t);
  }
  return out;
}

std::vector<hh::Vec3> NextPartRoute(hh::Engine& e, size_t& left) {
  left = 0;
  game::BuildHouseManager* m = Manager(e);
  if (!m) return {};
  for (hh::Object* tray : {m->HouseParts1.get(), m->HouseParts2.get(), m->HouseParts3.get()}) {
    if (!tray || !tray->active_in_hierarchy()) continue;
    hh::Object* first = nullptr;
    for (hh::Object* c : tray->children())
      if (c->name() == "Part" && c->active_self()) {
        if (!first) first = c;
        ++left;
      }
    if (!first) continue;
    hh::Object* place = FreePlace(m->House.get(), first);
    if (!place || first->transform().local_scale().x < 0.99f) return {};
    return PartRoute(CentreOf(first), place->transform().position());
  }
  return {};
}

std::vector<hh::Vec3> HammerHeadRoute(const hh::Object* house, hh::Vec3 head, const hh::Object* nail) {
  auto* nail_box = nail ? nail->get_component<hh::BoxCollider>() : nullptr;
  // With no house, or a nail without a collider, the route is just the head's present place.
  if (!house || !nail_box) return {head};
  hh::Vec2 target(nail->transform().transform_point(nail_box->center));
  std::vector<Rect> obstacles;
  Rect frame;
  for (size_t i = 0; i < house->child_count(); ++i) {
    hh::Object* c = house->child(i);
    auto* box = c->get_component<hh::BoxCollider>();
    if (!box) continue;
    hh::Vec3 mn, mx;
    box->world_bounds(mn, mx);
    // The frame's bounds take in every child with a collider, whereas only the other nails still
    // enabled become obstacles. The nail aimed at is left out, since its own box would block every
    // way to it.
    frame.add(mn, mx);
    bool other_nail = i >= kFirstNailChild && i < kFirstNailChild + kNailCount && c != nail;
    if (other_nail && box->active_and_enabled()) {
      Rect r;
      r.add(mn, mx);
      obstacles.push_back(r.grown(0.3f));
    }
  }
  hh::Vec2 h(head);
  if (Clear(obstacles, h, target)) return {At(target)};
  // The ring lies 0.6 outside the frame, beyond the 0.3 margin around the nails, so a walk along
  // it stays clear of them.
  Rect ring = frame.grown(0.6f);
  // Level with the nail on the right and left, then in line with it below and above. The first
  // side with a clear way wins, even if a later one would be shorter.
  const hh::Vec2 sides[4] = {
      {ring.mx.x, target.y}, {ring.mn.x, target.y}, {target.x, ring.mn.y}, {target.x, ring.mx.y}};
  for (hh::Vec2 a : sides) {
    if (!Clear(obstacles, a, target)) continue;
    std::vector<hh::Vec2> way = AroundTo(ring, h, a);
    way.push_back(target);
    // The leg from the head out to the ring is not part of the way itself, so it is checked
    // separately.
    bool ok = Clear(obstacles, h, way.front());
    for (size_t i = 1; ok && i < way.size(); ++i) ok = Clear(obstacles, way[i - 1], way[i]);
    if (!ok) continue;
    std::vector<hh::Vec3> out;
    for (hh::Vec2 p : way) out.push_back(At(p));
    return out;
  }
  // With no clear way round, the straight line is returned after all, so the route still ends at
  // the nail.
  return {At(target)};
}

void PlanFrame(Script& s, Finger& f) {
  s.then(WaitUntil([](hh::Engine& e) {
    game::BuildHouseManager* m = Manager(e);
    return m && m->HouseParts1 && m->HouseParts1->active_in_hierarchy();
  }));
  for (int panel = 0; panel < 3; ++panel) {
    auto tray = [panel](hh::Engine& e) -> hh::Object* {
      game::BuildHouseManager* m = Manager(e);
      if (!m) return nullptr;
      return (panel == 0 ? m->HouseParts1 : panel == 1 ? m->HouseParts2 : m->HouseParts3).get();
    };
    s.then(WaitUntil([tray](hh::Engine& e) {
      hh::Object* t = tray(e);
      return t && t->active_in_hierarchy();
    }));
    s.then(Wait(0.6f));
    if (panel == 1 && Hurried()) s.then(IdlePause("BuildHouse"));  // between two trays, the hand shows the next part
    s.then([&s, &f, tray](hh::Engine& e) {
      std::vector<Step> steps;
      if (hh::Object* t = tray(e))
        for (hh::Object* c : t->children())
          if (c->name() == "Part") {
            steps.push_back(DragPart(f, c->ref()));
            steps.push_back(Wait(0.35f));
          }
      s.first(std::move(steps));
      return true;
    });
  }
  s.then([&s, &f](hh::Engine& e) {
    std::vector<Step> steps;
    game::BuildHouseManager* m = Manager(e);
    hh::Object* house = m ? m->House.get() : nullptr;
    // The hurried hammer may strike another nail than the one it went for: a second round takes
    // those still standing (a struck nail's step is over at once).
    for (int round = 0; round < (Hurried() ? 2 : 1); ++round)
      for (size_t i = 0; house && i < kNailCount; ++i)
        if (hh::Object* nail = house->child(kFirstNailChild + i)) {
          steps.push_back(StrikeNail(f, nail->ref()));
          steps.push_back(Wait(0.3f));
          if (round == 0 && i == 2 && Hurried()) steps.push_back(IdlePause("BuildHouse"));
        }
    s.first(std::move(steps));
    return true;
  });
  // The bar fills; a grown-up closes the ad if one shows; Next is there to be pressed.
  s.then(WaitForTheWayOn(f, [](hh::Engine& e) {
    game::BuildHouseManager* m = Manager(e);
    if (!m) return true;
    hh::Object* next = m->Next.get();
    return game::BuildHouseManager::HouseNailsCounter == static_cast<int>(kNailCount) && next &&
           !(m->LoadingAd && m->LoadingAd->active_self()) && !e.tweens().any_on(next) && Reachable(e, next);
  }));
}

}  // namespace game::autoplay
