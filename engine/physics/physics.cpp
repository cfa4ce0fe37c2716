#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/camera/camera.h"
#include "engine/core/check.h"
#include "engine/input/input.h"

namespace hh {

namespace {
// A ray needs a way to go: one of no length (or of NaN) meets nothing.
bool ray_has_direction(float len) {
  return HH_CHECK(len > 0 && std::isfinite(len),
                  "physics: a ray cast with a direction of no length (or not a number); give it a direction, "
                  "such as the camera's forward. It hits nothing");
}
}  // namespace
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

// World bounds of a local box: the centre moved, the half extents through the absolute matrix.
void corners_bounds(const Transform& t, Vec3 mn, Vec3 mx, Vec3& out_min, Vec3& out_max) {
  const Mat4& m = t.world_matrix();
  Vec3 c = Vec3(m * Vec4((mn + mx) * 0.5f, 1));
  Vec3 h = (mx - mn) * 0.5f;
  Vec3 e{std::fabs(m[0][0]) * h.x + std::fabs(m[1][0]) * h.y + std::fabs(m[2][0]) * h.z,
         std::fabs(m[0][1]) * h.x + std::fabs(m[1][1]) * h.y + std::fabs(m[2][1]) * h.z,
         std::fabs(m[0][2]) * h.x + std::fabs(m[1][2]) * h.y + std::fabs(m[2][2]) * h.z};
  out_min = c - e;
  out_max = c + e;
}

bool usable(const Collider* c) { return c && c->active_and_enabled() && !c->object().destroyed(); }

// Separating axes of two convex quads in the plane: they overlap unless some edge normal parts them.
bool quads_overlap(const Vec2 (&a)[4], const Vec2 (&b)[4]) {
  auto separated_by_edges_of = [](const Vec2(&p)[4], const Vec2(&q)[4]) {
    for (int i = 0; i < 4; ++i) {
      Vec2 e = p[(i + 1) % 4] - p[i];
      Vec2 n{-e.y, e.x};
      if (n.x == 0 && n.y == 0) continue;  // a collapsed edge parts nothing
      float pmin = std::numeric_limits<float>::max(), pmax = -pmin, qmin = pmin, qmax = -pmin;
      for (int k = 0; k < 4; ++k) {
        float dp = glm::dot(n, p[k]), dq = glm::dot(n, q[k]);
        pmin = std::min(pmin, dp);
        pmax = std::max(pmax, dp);
        qmin = std::min(qmin, dq);
        qmax = std::max(qmax, dq);
      }
      if (pmax < qmin || qmax < pmin) return true;
    }
    return false;
  };
  return !separated_by_edges_of(a, b) && !separated_by_edges_of(b, a);
}

}  // namespace

void BoxCollider::reflect(Reflect<BoxCollider>& r) {
  r.field("center", &BoxCollider::center)
      .field("size", &BoxCollider::size)
      .field("is_trigger", &BoxCollider::is_trigger);
}

void BoxCollider2D::reflect(Reflect<BoxCollider2D>& r) {
  r.field("offset", &BoxCollider2D::offset)
      .field("size", &BoxCollider2D::size)
      .field("is_trigger", &BoxCollider2D::is_trigger);
}

std::optional<float> BoxCollider::intersect(const Ray& r) const {
  const Mat4& m = transform().world_matrix();
  // An object scaled to nothing (say, at the start of a pop-in tween) has no volume to hit.
  if (std::fabs(glm::determinant(glm::mat3(m))) < 1e-12f) return std::nullopt;
  Mat4 inv = glm::inverse(m);
  Vec3 o = Vec3(inv * Vec4(r.origin, 1));
  Vec3 d = Vec3(inv * Vec4(r.direction, 0));
  // The ray parameter is the same in both spaces (the map is affine), so t is a world distance.
  return ray_box(o, d, center - size * 0.5f, center + size * 0.5f);
}

void BoxCollider::world_bounds(Vec3& mn, Vec3& mx) const {
  corners_bounds(transform(), center - size * 0.5f, center + size * 0.5f, mn, mx);
}

std::optional<float> BoxCollider2D::intersect(const Ray& r) const {
  // A 2D box is a flat rectangle in the object's plane: solve origin + t d = p0 + u U + v V.
  const Mat4& m = transform().world_matrix();
  Vec3 p0(m[3]), U(m[0]), V(m[1]);
  glm::mat3 a(U, V, -r.direction);
  float det = glm::determinant(a);
  if (std::fabs(det) < 1e-12f) return std::nullopt;  // edge-on, or scaled to nothing
  Vec3 uvt = glm::inverse(a) * (r.origin - p0);
  if (uvt.z < 0) return std::nullopt;
  Vec2 mn = offset - size * 0.5f, mx = offset + size * 0.5f;
  if (uvt.x < mn.x || uvt.x > mx.x || uvt.y < mn.y || uvt.y > mx.y) return std::nullopt;
  return uvt.z;
}

void BoxCollider2D::world_bounds(Vec3& mn, Vec3& mx) const {
  corners_bounds(transform(), Vec3(offset - size * 0.5f, 0), Vec3(offset + size * 0.5f, 0), mn, mx);
}

bool BoxCollider2D::world_corners_2d(Vec2 (&out)[4]) const {
  Vec2 mn = offset - size * 0.5f, mx = offset + size * 0.5f;
  const Vec2 local[4] = {{mn.x, mn.y}, {mx.x, mn.y}, {mx.x, mx.y}, {mn.x, mx.y}};
  for (int i = 0; i < 4; ++i) out[i] = Vec2(transform().transform_point(Vec3(local[i], 0)));
  return true;
}

void Physics::add_collider(Collider* c) {
  if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
}

void Physics::remove_collider(Collider* c) {
  auto it = std::find(colliders_.begin(), colliders_.end(), c);
  if (it != colliders_.end()) colliders_.erase(it);
}

std::vector<RaycastHit> Physics::raycast_all(const Ray& ray, float max_distance, LayerMask mask) const {
  std::vector<RaycastHit> hits;
  Ray r = ray;
  float len = glm::length(r.direction);
  if (!ray_has_direction(len)) return hits;
  r.direction /= len;
  world_.hierarchy_order();  // fresh order indices for the ties
  std::vector<std::pair<uint32_t, RaycastHit>> found;
  for (Collider* col : colliders_) {
    Object& o = col->object();
    if (!mask.contains(o.layer()) || !usable(col)) continue;
    if (auto t = col->intersect(r); t && *t <= max_distance)
      found.push_back({o.order_index(), {Ref<Collider>(col), o.ref(), r.origin + r.direction * *t, *t}});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.second.distance != b.second.distance ? a.second.distance < b.second.distance : a.first < b.first;
  });
  hits.reserve(found.size());
  for (auto& f : found) hits.push_back(f.second);
  return hits;
}

std::optional<RaycastHit> Physics::raycast(const Ray& ray, float max_distance, LayerMask mask,
                                           bool hit_triggers) const {
  std::optional<RaycastHit> best;
  Ray r = ray;
  float len = glm::length(r.direction);
  if (!ray_has_direction(len)) return best;
  r.direction /= len;
  world_.hierarchy_order();
  uint32_t best_order = 0;
  for (Collider* col : colliders_) {
    Object& o = col->object();
    if (!mask.contains(o.layer()) || !usable(col) || (!hit_triggers && col->is_trigger)) continue;
    auto t = col->intersect(r);
    if (!t || *t > max_distance) continue;
    if (!best || *t < best->distance || (*t == best->distance && o.order_index() < best_order)) {
      best = RaycastHit{Ref<Collider>(col), o.ref(), r.origin + r.direction * *t, *t};
      best_order = o.order_index();
    }
  }
  return best;
}

std::optional<RaycastHit> Physics::raycast_screen(Vec2 screen, LayerMask mask, bool hit_triggers) const {
  Camera* cam = main_camera(world_);
  if (!cam) return std::nullopt;
  return raycast(cam->screen_point_to_ray(screen), std::numeric_limits<float>::infinity(), mask, hit_triggers);
}

void Physics::pointer_events() {
  Input& in = input_;
  if (!in.pointer_pressed() && !in.pointer_held() && !in.pointer_released()) return;
  Camera* cam = main_camera(world_);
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
    if (!pointer_over_ui_ || !pointer_over_ui_()) {
      if (auto hit = raycast_screen(ev.screen, LayerMask{}, /*hit_triggers=*/false)) {
        pressed_ = hit->object;
        send(hit->object.get(), 0);
      }
    }
  } else if (in.pointer_held()) {
    // Drags go to the pressed object every frame while held, wherever the pointer is.
    if (Object* o = pressed_.get(); o && o->active_in_hierarchy() && !o->destroyed()) send(o, 1);
  }
  if (in.pointer_released()) {
    if (Object* o = pressed_.get(); o && o->active_in_hierarchy() && !o->destroyed()) send(o, 2);
    pressed_.reset();
  }
}

void Physics::triggers() {
  // Only the kinds (2D, 3D) that hold a trigger can meet one.
  bool trigger_2d = false, trigger_3d = false;
  for (Collider* c : colliders_)
    if (c->is_trigger && usable(c)) (c->is_2d() ? trigger_2d : trigger_3d) = true;
  if (contacts_.empty() && !trigger_2d && !trigger_3d) return;  // nothing can enter or leave
  // Each collider's world shape once per frame, then the pairs with a trigger in them.
  shapes_.clear();
  for (Collider* c : colliders_) {
    if (!usable(c) || !(c->is_2d() ? trigger_2d : trigger_3d)) continue;
    Shape s{c, {}, {}, {}, c->is_2d(), c->is_trigger};
    if (s.is_2d) {
      c->world_corners_2d(s.corners);
      Vec2 mn = s.corners[0], mx = s.corners[0];
      for (const Vec2& p : s.corners) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
      }
      s.min = Vec3(mn, 0);
      s.max = Vec3(mx, 0);
    } else {
      c->world_bounds(s.min, s.max);
    }
    shapes_.push_back(s);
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
  auto consider = [&](const Shape& sa, const Shape& sb) {
    Collider* a = sa.collider;
    Collider* b = sb.collider;
    if (sa.is_2d != sb.is_2d || &a->object() == &b->object()) return;
    // Bounds first; turned flat boxes then by their shape (3D boxes meet by their bounds: the game's
    // boxes are not turned out of the screen plane).
    if (sa.min.x > sb.max.x || sb.min.x > sa.max.x || sa.min.y > sb.max.y || sb.min.y > sa.max.y) return;
    if (sa.is_2d ? !quads_overlap(sa.corners, sb.corners) : (sa.min.z > sb.max.z || sb.min.z > sa.max.z)) return;
    // Hooks run in between: either side may have gone quiet since the shapes were taken.
    if (!usable(a) || !usable(b)) return;
    Ref<Collider> ra(a), rb(b);
    const uint64_t lo = std::min(ra.id().slot, rb.id().slot), hi = std::max(ra.id().slot, rb.id().slot);
    const uint64_t key = lo << 32 | hi;
    auto it =
        std::lower_bound(contacts_.begin(), contacts_.end(), key, [](const Pair& p, uint64_t k) { return p.key < k; });
    for (auto at = it; at != contacts_.end() && at->key == key; ++at)
      if ((at->a == ra && at->b == rb) || (at->a == rb && at->b == ra)) {
        at->seen = true;
        return;
      }
    contacts_.insert(it, {key, ra, rb, sa.is_2d, true});
    notify(a, b, true, sa.is_2d);
    if (usable(a) && usable(b)) notify(b, a, true, sa.is_2d);
  };
  for (size_t i = 0; i < shapes_.size(); ++i) {
    if (!shapes_[i].trigger) continue;
    for (size_t k = 0; k < shapes_.size(); ++k)
      if (k != i && (!shapes_[k].trigger || k > i)) consider(shapes_[i], shapes_[k]);  // trigger pairs once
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
