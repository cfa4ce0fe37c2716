// Dot drawing, on every dot's marker: the contact between the moving marker of the drawing dot and
// the marker of the next dot. It fixes the line, starts the next one from the dot reached and moves
// on the colliders, so that only the next dot can be reached and no dot reached can be pressed again.
#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics.h"

namespace game {

class GameCol : public hh::Component {
 public:
  void on_trigger_enter_2d(hh::Collider& other) override;
  void on_trigger_exit_2d(hh::Collider& other) override;
  static void reflect(hh::Reflect<GameCol>& r);
};

}  // namespace game
