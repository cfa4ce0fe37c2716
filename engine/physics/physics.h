// Box colliders (3D, and 2D triggers), ray casts from the main camera, trigger contacts and
// pointer events on colliders.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/types.h"
#include "engine/core/world.h"

namespace hh {

class Input;

struct PointerEvent {
  Vec2 screen{0};  // pixels
  Vec3 world{0};   // the screen point on the camera's z = 0 plane
};

class Collider : public Component {
 public:
  bool is_trigger = false;
  Collider* as_collider() override { return this; }
  virtual bool is_2d() const = 0;
  // Nearest entry distance of the ray into this collider, if it enters.
  virtual std::optional<float> intersect(const Ray& r) const = 0;
  // World-space axis-aligned bounds (2D colliders: z ignored).
  virtual void world_bounds(Vec3& min, Vec3& max) const = 0;
  // The four corners of a 2D collider in world x/y (false for 3D colliders).
  virtual bool world_corners_2d(Vec2 (&)[4]) const { return false; }
};

class BoxCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  bool is_2d() const override { return false; }
  std::optional<float> intersect(const Ray& r) const override;
  void world_bounds(Vec3& min, Vec3& max) const override;
  static void reflect(Reflect<BoxCollider>& r);
};

class BoxCollider2D : public Collider {
 public:
  Vec2 offset{0, 0};
  Vec2 size{1, 1};
  bool is_2d() const override { return true; }
  std::optional<float> intersect(const Ray& r) const override;
  void world_bounds(Vec3& min, Vec3& max) const override;
  bool world_corners_2d(Vec2 (&out)[4]) const override;
  static void reflect(Reflect<BoxCollider2D>& r);
};

struct RaycastHit {
  Ref<Collider> collider;
  Ref<Object> object;
  Vec3 point{0};
  float distance = 0;
  Transform* transform() const { return object ? &object->transform() : nullptr; }
};

// Ray casts see 3D and 2D colliders alike (a 2D box is a flat rectangle in its object's plane),
// triggers included. Equal distances (common: flat scenes) go to the first in hierarchy order.
class Physics {
 public:
  Physics(World& w, Input& in) : world_(w), input_(in) {}
  // Nearest hit of the ray among enabled colliders active in hierarchy on the masked layers;
  // with hit_triggers false, trigger colliders are looked through.
  std::optional<RaycastHit> raycast(const Ray& ray, float max_distance, LayerMask mask, bool hit_triggers = true) const;
  std::vector<RaycastHit> raycast_all(const Ray& ray, float max_distance, LayerMask mask) const;  // nearest first
  // Convenience: the ray of the main camera through a screen point.
  std::optional<RaycastHit> raycast_screen(Vec2 screen, LayerMask mask, bool hit_triggers = true) const;

  // Frame step 4. A press goes to the nearest collider that is not a trigger: a trigger marker in
  // front of a handle does not take the press meant for the handle.
  void pointer_events();
  void triggers();                                           // frame step 8
  Object* pointer_target() const { return pressed_.get(); }  // the object whose collider took the press

  // Whether the UI in front takes this frame's press (the loop asks the UI's event system); with
  // nothing installed every press reaches the colliders.
  void set_pointer_over_ui(std::function<bool()> f) { pointer_over_ui_ = std::move(f); }

  // The engine keeps this list: every enabled collider on an active object.
  void add_collider(Collider* c);
  void remove_collider(Collider* c);
  const std::vector<Collider*>& colliders() const { return colliders_; }

 private:
  World& world_;
  Input& input_;
  std::function<bool()> pointer_over_ui_;
  std::vector<Collider*> colliders_;
  Ref<Object> pressed_;  // the object whose collider took the press
  struct Pair {
    uint64_t key;  // the two colliders' slots, lower first: contacts_ is sorted by it
    Ref<Collider> a, b;
    bool is_2d;
    bool seen;
  };
  std::vector<Pair> contacts_;
  // This frame's world shapes of the colliders that take part in trigger tests (scratch).
  struct Shape {
    Collider* collider;
    Vec3 min, max;    // world bounds
    Vec2 corners[4];  // 2D colliders: the turned rectangle
    bool is_2d, trigger;
  };
  std::vector<Shape> shapes_;
};

}  // namespace hh
