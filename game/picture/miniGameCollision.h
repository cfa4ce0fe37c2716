// Path tracing, on every checkpoint of the outline: the handle reaching the checkpoint that is next
// plays the congratulation and the small stars, extends the drawn outline to it, moves the handle's
// return point there and opens the next checkpoint. The sixteenth closes the outline and ends the
// drawing.
#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"

namespace game {

class ShapeMakerManager;

inline constexpr const char* kHandleName = "tapDrag";
inline constexpr const char* kPathName = "Path";
inline constexpr const char* kFirstCheckpoint = "1";
inline constexpr const char* kLastCheckpoint = "16";

class miniGameCollision : public hh::Component {
 public:
  hh::Ref<ShapeMakerManager> Manager;

  void start() override;
  void on_trigger_enter(hh::Collider& other) override;
  static void reflect(hh::Reflect<miniGameCollision>& r);

  // The handle went from `from` to where it is now within one frame: every checkpoint it passed
  // over on the way, in order, is reached as if it had stopped there (a quick stroke draws as much
  // as a slow one).
  static void SweepHandle(hh::Object& handle, hh::Vec3 from);

 private:
  void Reached(hh::Object& handle);
  void Complete();
};

}  // namespace game
