// Tweens: positions, rotations, local scales, a UI rect's anchored position per axis, plain values.
//
//   engine_of(*this).tweens().scale(obj, {1.2f, 1.2f, 1.2f}, 0.3f).ping_pong();
//   engine_of(*this).tweens().value(obj, 0, 1, 3).on_update("tweenOnUpdateCallBack").on_complete("LoadNextScene");
//
// Callbacks are addressed by operation name on the tween's object (the first component that has it).
// A tween created during a frame first advances in the next one.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/time/easing.h"

namespace hh {

enum class TweenProp : uint8_t {
  Position,
  LocalPosition,
  Rotation,
  LocalScale,
  AnchoredX,
  AnchoredY,
  AnchoredZ,
  Value
};

struct TweenId {
  uint32_t slot = 0;
  uint32_t serial = 0;
  explicit operator bool() const { return serial != 0; }
};

class Tweens;

// Returned by the starters to set the optional parts; valid until the next tween is started.
class TweenBuilder {
 public:
  TweenBuilder(Tweens& t, TweenId id) : tweens_(t), id_(id) {}
  TweenBuilder& ease(Ease e);
  TweenBuilder& delay(float seconds);
  TweenBuilder& ping_pong(int legs = -1);          // -1 = forever; otherwise the number of legs
  TweenBuilder& on_update(std::string_view op);    // op(float) with the current value (value tweens)
  TweenBuilder& on_complete(std::string_view op);  // op() once, at the end
  TweenId id() const { return id_; }
  operator TweenId() const { return id_; }

 private:
  Tweens& tweens_;
  TweenId id_;
};

class Tweens {
 public:
  explicit Tweens(World& w);
  TweenBuilder move(Object* o, Vec3 world_to, float seconds);  // world position
  TweenBuilder move_local(Object* o, Vec3 local_to, float seconds);
  TweenBuilder rotate(Object* o, Vec3 world_euler_to, float seconds);        // world Euler angles
  TweenBuilder scale(Object* o, Vec3 to, float seconds);                     // local scale
  TweenBuilder move_anchored(Object* o, int axis, float to, float seconds);  // UI rect, axis 0..2
  TweenBuilder value(Object* o, float from, float to, float seconds);        // plain value

  void cancel(TweenId id);
  void cancel_all(Object* o);  // every tween whose object is o
  bool running(TweenId id) const;
  bool any_on(const Object* o) const;
  size_t count() const { return live_; }
  // Frame step 7: tweens of local values first, then those of world values, parents before
  // children, so that a tweened child of a tweened parent ends exactly on its target.
  void step(float dt);

  // How a UI rect's anchored position is read and written, installed by the UI: false when the
  // object has no rect. Without it (or for an object with no rect) the anchored kinds move the
  // object's local position.
  struct AnchoredAccess {
    bool (*get)(const Object& o, Vec3& out) = nullptr;
    bool (*set)(Object& o, Vec3 anchored) = nullptr;
  };
  void set_anchored_access(AnchoredAccess a) { anchored_ = a; }

  // Builder access.
  struct Tween;
  Tween* get(TweenId id);

  struct Tween {
    uint32_t serial = 0;  // 0 = free slot
    TweenProp prop = TweenProp::Value;
    Ease ease = Ease::Linear;
    bool started = false;  // start value captured
    Ref<Object> target;
    Vec3 from{0}, to{0};
    float duration = 1, elapsed = 0, delay = 0;
    int legs_left = 1;  // -1 = forever
    bool forward = true;
    uint64_t born_frame = 0;
    Ref<Component> update_target;
    const OpInfo* update_op = nullptr;
    Ref<Component> complete_target;
    const OpInfo* complete_op = nullptr;
  };

 private:
  TweenBuilder make(Object* o, TweenProp p, Vec3 to, float seconds);
  void advance(uint32_t slot, float dt);  // one frame of one tween, its callbacks included
  void apply(Tween& t, Vec3 v);
  Vec3 current(const Tween& t) const;
  bool resolve(Tween& t, std::string_view op, Ref<Component>& target, const OpInfo*& info, bool update);

  friend class TweenBuilder;
  World& world_;
  AnchoredAccess anchored_;
  std::vector<Tween> slots_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
  struct WorldStep {
    uint32_t order, slot, serial;
  };
  std::vector<WorldStep> world_steps_;  // this frame's world-value tweens (kept: a steady frame allocates nothing)
  uint32_t serial_ = 0;
};

}  // namespace hh
