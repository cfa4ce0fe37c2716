// Drag and drop of "SelectAble" objects, as the house frame, the exterior and the puzzle play it.
//
// The scene's manager derives from DragAndDropManager and calls PointerStep() in its update. A press
// on a selected UI object tagged "SelectAble" makes it SelectedReference (its world position is
// initialPos), stops its tweens (a come-in or a pulse gives way to the finger) and switches on its
// tool controller; while the pointer is held the object follows the finger at depth 10, closing the
// share min(dt x 10, 1) of the gap each frame; on release the controller goes off, the previews shown
// at the press are withdrawn and the object glides back. A controller that accepts the drop in
// mid-drag clears SelectedReference, so the release then changes nothing.
//
// Tool controllers derive from ToolController<TheManager>: they find the manager by its tag and
// probe (a ray from the main camera through the screen point of the dragged object) only while their
// own object is the one the finger holds, so no other controller left switched on can take a drop.
//
// A hurried hand moves further in one frame than a target is wide, and the held object trails behind
// the finger: the probe is swept, along the way the object went since the last frame and along the
// way the finger went (where the tool would be if it were right under the finger), so whatever the
// tool or the finger passed over between two frames counts as passed over. A tool that must act on
// what it is dropped on (TakesOnRelease) does not take anything in mid-drag; at the release it looks
// under the finger, and a little around it (kDropSlack), as does every tool whose target the finger
// let go of just beside it.
#pragma once
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/loop/engine.h"
#include "engine/physics/physics.h"
#include "engine/time/tween.h"
#include "game/shell/SceneFlow.h"

namespace game {

inline constexpr const char* kManagerTag = "Manager";
inline constexpr const char* kSelectableTag = "SelectAble";
inline constexpr float kDragDepth = 10.0f;   // the held object's z
inline constexpr float kFollowRate = 10.0f;  // the share of the gap closed per second of frame
inline constexpr float kGlideBackSeconds = 0.25f;
inline constexpr float kSweepStep = 0.1f;  // world units between two rays of a swept probe
inline constexpr float kDropSlack = 0.3f;  // how far beside a target a let-go finger still drops on it

class DragAndDropManager;

// What every tool controller has: its layers, its switch and its last hit.
class ToolControllerBase : public hh::Component {
 public:
  hh::LayerMask CurrentlySelectedLayer;  // the layers its ray is cast against
  bool StartWorking = false;             // its object is being dragged

 protected:
  template <class T>
  static void reflect_tool(hh::Reflect<T>& r) {
    r.field("CurrentlySelectedLayer", &T::CurrentlySelectedLayer).field("StartWorking", &T::StartWorking);
  }
  // Whether `dragged` is this controller's to probe (default: it is this controller's own object).
  virtual bool Holds(const hh::Object* dragged) const { return dragged == &object(); }
  // The point under which it looks (default: the dragged object's world position).
  virtual std::optional<hh::Vec3> ProbePoint(hh::Object* dragged) const { return dragged->transform().position(); }
  // Called each frame while it probes, before the ray (a scene's log line).
  virtual void Probing(hh::Object*) {}
  // A hit on its layers: the rule of its scene.
  virtual void OnHit(hh::Object* dragged, const hh::RaycastHit& h) = 0;

  // Whether `dragged` is taken only where it is let go, not on the way (default: on the way).
  virtual bool TakesOnRelease(const hh::Object*) const { return false; }

  // The probe of one frame, for the manager's current selection: swept from the last frame's points.
  void ProbeFor(DragAndDropManager* m);

  std::optional<hh::RaycastHit> hit;

 private:
  friend class DragAndDropManager;
  // The probe at the release, under the finger and around it; true if the drop was taken.
  bool ProbeAtRelease(DragAndDropManager* m);
  // One ray under `at`; true if OnHit took the drop (the selection changed).
  bool RayAt(DragAndDropManager* m, hh::Object* dragged, hh::Vec3 at);
  // Rays along a to b, first to last; true as soon as one takes the drop.
  bool SweepAlong(DragAndDropManager* m, hh::Object* dragged, hh::Vec3 a, hh::Vec3 b);

  uint64_t swept_frame_ = 0;  // the frame of the last probe (a gap starts a new sweep)
  hh::Ref<hh::Object> swept_for_;
  hh::Vec3 last_at_{0}, last_finger_{0};
};

// A tool controller of one scene, with the scene's manager in `Manager`.
template <class M>
class ToolController : public ToolControllerBase {
 public:
  void start() override {
    if (hh::Object* o = engine_of(*this).find_with_tag(kManagerTag)) Manager = o->get_component<M>();
  }
  void update() override { ProbeFor(Manager.get()); }

 protected:
  hh::Ref<M> Manager;
};

class DragAndDropManager : public SceneFlow {
 public:
  hh::Ref<hh::Object> SelectedReference;  // what the finger drags; a controller clears it on acceptance
  hh::Vec3 initialPos{0, 0, 0};           // where it was when pressed

  // Shows a preview on `target` for the drag in progress: its sprite renderer takes `colour` and its
  // box collider is switched on (if `collider` is true). An unaccepted release withdraws them all.
  void Preview(hh::Object* target, hh::Color colour, bool collider = true);

  // Where the held object's probe point `at` would be if the object were where the finger holds it
  // now (the finger's own point for the tool), or nothing when no finger holds it.
  std::optional<hh::Vec3> UnderFinger(hh::Object* o, hh::Vec3 at) const;

 protected:
  // The manager's pointer step: exactly one of the press, the hold and the release.
  void PointerStep();

  // ---- what a scene adds --------------------------------------------------------------------
  // The controller that a pressed object switches on (default: the object's own tool controller).
  virtual ToolControllerBase* ControllerFor(hh::Object* o) const;
  // Whether a press plays the click.
  virtual bool ClickOnPress() const { return false; }
  // After the selection, the stopped tweens and the controller switched on: the scene's own steps.
  virtual void OnPress(hh::Object*) {}
  // Where the held object heads this frame (default: the finger at depth 10).
  virtual hh::Vec3 HoldTarget(hh::Object* o, hh::Vec3 finger) const;
  // An unaccepted release, after the controller is off and before the previews are withdrawn.
  virtual void OnRelease(hh::Object*) {}
  // The colour withdrawn previews take (default: black, transparent).
  virtual hh::Color WithdrawnColour(hh::Object*) const { return {0, 0, 0, 0}; }
  // The scale the object's pulse reaches, so that its way back leaves room for it (0: no pulse).
  virtual float PulseScaleOf(hh::Object*) const { return 0.0f; }
  // The scale the object has once it is back home (default: the one it has now). A part grown in the
  // hand shrinks on its way back: it must be kept on the screen at that size, not at the grown one.
  virtual float HomeScaleOf(hh::Object* o) const { return o->transform().local_scale().x; }

  // A press on an object that is still gliding home puts it there at once.
  void FinishGlide(hh::Object* o);
  // `to`, moved so that all of `o` (at the local scale `grows_to`, or its own if 0) is on the screen:
  // an object caught while it still flew in is let go where it can be seen and taken again.
  hh::Vec3 InView(hh::Object* o, hh::Vec3 to, float grows_to) const;

 private:
  void Press(hh::Object* sel);
  void Hold();
  void Release();

  struct Shown {
    hh::Ref<hh::Object> target;
    bool collider;
  };
  std::vector<Shown> previews_;
  struct Glide {
    hh::Ref<hh::Object> object;
    hh::Vec3 to;
    hh::TweenId tween;
  };
  std::vector<Glide> gliding_;
};

// Stops what moves an object by itself: its tweens and its UI animator's running descriptions.
void StopOwnMotion(hh::Object* o);

// Where on its way from `a` to `b` (0 at a, 1 at b) a box with half-size `half` centred on the moving
// point goes through the box mn..mx in the screen plane: the middle of the stretch it spends over it,
// so that a thing put there overlaps the box. Nothing if it never meets the box, or if it is over
// the box already at `a` (that is no passing over, and the box knows of it already).
std::optional<float> SweptOver(hh::Vec3 a, hh::Vec3 b, hh::Vec2 half, hh::Vec3 mn, hh::Vec3 mx);

}  // namespace game
