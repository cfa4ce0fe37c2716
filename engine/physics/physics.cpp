#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace hh {
namespace {

// Slab test of a ray against an axis-aligned box; the entry distance (0 if it starts inside).
std::optional<float> ray_box(Vec3 o, Vec3 d, Vec3 mn, Vec3 mx) {
  float t0 = 0.0f, t1 = std::numeric_limits<float>::max();
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(d[a]) < 1e-9f) {
      if (o[a] < mn[a] || o[a] > mx[a]) return std::nullopt;
    } else {
      float inv = 1.0f / d[a];
      float n = (mn[a] - o[a]) * inv, f = (mx[a] - o[a]) * inv;
      if (n > f) std::swap(n, f);
      t0 = std::max(t0, n);
      t1 = std::min(t1, f);
      if (t0 > t1) return std::nullopt;
    }
  }
  return t0;
}

void corners_bounds(const Transform& t, Vec3 mn, Vec3 mx, Vec3& out_min, Vec3& out_max) {
  out_min = Vec3(std::numeric_limits<float>::max());
  out_max = Vec3(-std::numeric_limits<float>::max());
  for (int i = 0; i < 8; ++i) {
    Vec3 c{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
    Vec3 w = t.transform_point(c);
    out_min = glm::min(out_min, w);
    out_max = glm::max(out_max, w);
  }
}

bool usable(const Collider* c) { return c && c->active_and_enabled(); }

}  // namespace

void BoxCollider::reflect(Reflect<BoxCollider>& r) {
  r.field("center", &BoxCollider::center).field("size", &BoxCollider::size).field("is_trigger", &BoxCollider::is_trigger);
}

void BoxCollider2D::reflect(Reflect<BoxCollider2D>& r) {
  r.field("offset", &BoxCollider2D::offset)
      .field("size", &BoxCollider2D::size)
      .field("is_trigger", &BoxCollider2D::is_trigger);
}

std::optional<float> BoxCollider::intersect(const Ray& r) const {
  Mat4 inv = transform().world_to_local();
  Vec3 o = Vec3(inv * Vec4(r.origin, 1));
  Vec3 d = Vec3(inv * Vec4(r.direction, 0));
  auto t = ray_box(o, d, center - size * 0.5f, center + size * 0.5f);
  return t;  // the parameter is the same in both spaces; direction is unit length in world space
}

void BoxCollider::world_bounds(Vec3& mn, Vec3& mx) const {
  corners_bounds(transform(), center - size * 0.5f, center + size * 0.5f, mn, mx);
}

std::optional<float> BoxCollider2D::intersect(const Ray& r) const {
  // A 2D box is a flat rectangle in the object's plane.
  Vec3 mn{offset - size * 0.5f, -1e-3f}, mx{offset + size * 0.5f, 1e-3f};
  Mat4 inv = transform().world_to_local();
  Vec3 o = Vec3(inv * Vec4(r.origin, 1));
  Vec3 d = Vec3(inv * Vec4(r.direction, 0));
  return ray_box(o, d, mn, mx);
}

void BoxCollider2D::world_bounds(Vec3& mn, Vec3& mx) const {
  corners_bounds(transform(), Vec3(offset - size * 0.5f, 0), Vec3(offset + size * 0.5f, 0), mn, mx);
}

std::vector<RaycastHit> Physics::raycast_all(const Ray& ray, float max_distance, LayerMask mask) const {
  std::vector<RaycastHit> hits;
  Ray r = ray;
  float len = glm::length(r.direction);
  if (len <= 0) return hits;
  r.direction /= len;
  for (Object* o : engine_.hierarchy_order()) {
    if (!o->active_in_hierarchy() || o->destroyed() || !mask.contains(o->layer())) continue;
    for (auto& c : o->components()) {
      auto* col = dynamic_cast<Collider*>(c.get());
      if (!usable(col)) continue;
      if (auto t = col->intersect(r); t && *t <= max_distance)
        hits.push_back({Ref<Collider>(col), o->ref(), r.origin + r.direction * *t, *t});
    }
  }
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

std::optional<RaycastHit> Physics::raycast(const Ray& ray, float max_distance, LayerMask mask) const {
  std::optional<RaycastHit> best;
  Ray r = ray;
  float len = glm::length(r.direction);
  if (len <= 0) return best;
  r.direction /= len;
  for (Object* o : engine_.hierarchy_order()) {
    if (!o->active_in_hierarchy() || o->destroyed() || !mask.contains(o->layer())) continue;
    for (auto& c : o->components()) {
      auto* col = dynamic_cast<Collider*>(c.get());
      if (!usable(col)) continue;
      if (auto t = col->intersect(r); t && *t <= max_distance && (!best || *t < best->distance))
        best = RaycastHit{Ref<Collider>(col), o->ref(), r.origin + r.direction * *t, *t};
    }
  }
  return best;
}

std::optional<RaycastHit> Physics::raycast_screen(Vec2 screen, LayerMask mask) const {
  Camera* cam = engine_.main_camera();
  if (!cam) return std::nullopt;
  return raycast(cam->screen_point_to_ray(screen), std::numeric_limits<float>::infinity(), mask);
}

void Physics::pointer_events() {
  Input& in = engine_.input();
  Camera* cam = engine_.main_camera();
  if (!cam) return;
  PointerEvent ev{in.pointer_position(), cam->screen_to_world(in.pointer_position())};
  auto send = [&](Object* o, int kind) {
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      if (!c->active_and_enabled()) continue;
      if (kind == 0) c->on_pointer_down(ev);
      else if (kind == 1) c->on_pointer_drag(ev);
      else c->on_pointer_up(ev);
    }
  };
  if (in.pointer_pressed()) {
    pressed_.reset();
    // UI in front takes the press.
    if (!engine_.events().pointer_over_ui()) {
      if (auto hit = raycast_screen(ev.screen, LayerMask{})) {
        pressed_ = hit->object;
        send(hit->object.get(), 0);
      }
    }
  } else if (in.pointer_held()) {
    if (Object* o = pressed_.get(); o && o->active_in_hierarchy()) send(o, 1);
  }
  if (in.pointer_released()) {
    if (Object* o = pressed_.get(); o && o->active_in_hierarchy()) send(o, 2);
    pressed_.reset();
  }
}

void Physics::triggers() {
  scratch_.clear();
  bool any_trigger = false;
  for (Object* o : engine_.hierarchy_order()) {
    if (!o->active_in_hierarchy() || o->destroyed()) continue;
    for (auto& c : o->components())
      if (auto* col = dynamic_cast<Collider*>(c.get()); usable(col)) {
        scratch_.push_back(col);
        any_trigger |= col->is_trigger;
      }
  }
  for (auto& p : contacts_) p.seen = false;
  auto notify = [](Collider* self, Collider* other, bool enter, bool is2d) {
    Object& o = self->object();
    for (size_t i = 0; i < o.components().size(); ++i) {
      Component* c = o.components()[i].get();
      if (!c->active_and_enabled()) continue;
      if (is2d) enter ? c->on_trigger_enter_2d(*other) : c->on_trigger_exit_2d(*other);
      else enter ? c->on_trigger_enter(*other) : c->on_trigger_exit(*other);
    }
  };
  if (any_trigger) {
    for (size_t i = 0; i < scratch_.size(); ++i)
      for (size_t k = i + 1; k < scratch_.size(); ++k) {
        Collider* a = scratch_[i];
        Collider* b = scratch_[k];
        if (!(a->is_trigger || b->is_trigger) || a->is_2d() != b->is_2d() || &a->object() == &b->object()) continue;
        Vec3 amin, amax, bmin, bmax;
        a->world_bounds(amin, amax);
        b->world_bounds(bmin, bmax);
        bool overlap = amin.x <= bmax.x && bmin.x <= amax.x && amin.y <= bmax.y && bmin.y <= amax.y &&
                       (a->is_2d() || (amin.z <= bmax.z && bmin.z <= amax.z));
        if (!overlap) continue;
        Ref<Collider> ra(a), rb(b);
        auto it = std::find_if(contacts_.begin(), contacts_.end(),
                               [&](const Pair& p) { return (p.a == ra && p.b == rb) || (p.a == rb && p.b == ra); });
        if (it != contacts_.end()) {
          it->seen = true;
          continue;
        }
        contacts_.push_back({ra, rb, a->is_2d(), true});
        notify(a, b, true, a->is_2d());
        if (b->active_and_enabled() && a->active_and_enabled()) notify(b, a, true, a->is_2d());
      }
  }
  // Pairs that no longer touch (or whose collider went away) exit.
  for (size_t i = 0; i < contacts_.size();) {
    if (contacts_[i].seen) {
      ++i;
      continue;
    }
    Pair p = contacts_[i];
    contacts_.erase(contacts_.begin() + static_cast<long>(i));
    Collider* a = p.a.get();
    Collider* b = p.b.get();
    if (a && b) {
      notify(a, b, false, p.is_2d);
      notify(b, a, false, p.is_2d);
    }
  }
}

}  // namespace hh
