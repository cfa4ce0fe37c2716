// Handles that the child drags by their own collider (pointer events on the object, not the UI).
//
// Drag: follows the finger in the plane z = 0, keeping the offset of the grab, and springs back to
// `pos` when let go. A press sets `pos` to where the handle is; other components may move `pos`
// while it is held (the tracing moves it to the last checkpoint reached), and may call Release
// themselves.
//
// Drag1: held to a path. Only one coordinate follows the finger (Axis: 0 = x, 1 = y), clamped
// between the two ends Min and Max of the path's current side; since the scene makes one end the
// handle itself, the handle only goes forwards and stops exactly on the far end. Without both ends
// it does not move. Its scene sets the ends and the axis for each side and reads the flags below;
// it can listen to the three events, raised at the end of each handler.
#pragma once
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"
#include "game/shell/DragAndDrop.h"

namespace game {

// A list of listeners without arguments.
class Action {
 public:
  void add(std::function<void()> f) { listeners_.push_back(std::move(f)); }
  void clear() { listeners_.clear(); }
  bool empty() const { return listeners_.empty(); }
  void operator()() const {
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]();  // by index: a listener may add
  }

 private:
  std::vector<std::function<void()>> listeners_;
};

class Drag : public hh::Component {
 public:
  Action ActionDownEvent, ActionMoveEvent, ActionUpEvent;
  hh::Vec3 pos{0, 0, 0};  // where it springs back to

  // Let go: the cursor shown again and the handle back at `pos`. Also called by other components.
  void Release();

  void on_pointer_down(const hh::PointerEvent& ev) override;
  void on_pointer_drag(const hh::PointerEvent& ev) override;
  void on_pointer_up(const hh::PointerEvent& ev) override;
  static void reflect(hh::Reflect<Drag>& r);

 private:
  hh::Vec3 screenPoint{0, 0, 0};  // its z is the depth at which the pointer meets the world
  hh::Vec3 offset{0, 0, 0};       // handle minus finger at the press
};

class Drag1 : public hh::Component {
 public:
  Action ActionDownEvent, ActionMoveEvent, ActionUpEvent;
  static hh::Ref<hh::Object> Min, Max;  // the two ends of the side in progress
  int Axis = 1;                         // the coordinate that follows the finger: 0 = x, 1 = y
  // Which sides of the path have ended, kept for the scene's rules; cleared by the scene when a path
  // is done, CuttingDone by MakeBoolfalse (scheduled by name).
  bool calledonce = false, pathCompleted = false, pathCompleted1 = false, CuttingDone = false;

  void MakeBoolfalse();  // clears CuttingDone
  // The handle's place for the finger's world point `p` (already with the grab offset): on the
  // current side, between its ends, at z = -1; where it is if there is no side to follow.
  hh::Vec3 Follow(hh::Vec3 p) const;

  void start() override;
  void on_pointer_down(const hh::PointerEvent& ev) override;
  void on_pointer_drag(const hh::PointerEvent& ev) override;
  void on_pointer_up(const hh::PointerEvent& ev) override;
  static void reflect(hh::Reflect<Drag1>& r);

 private:
  hh::Vec3 screenPoint{0, 0, 0};
  hh::Vec3 offset{0, 0, 0};
  hh::Ref<DragAndDropManager> Manager;  // its SelectedReference is cleared on every drag frame
};

}  // namespace game
