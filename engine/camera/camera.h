// The camera that looks at the world, and the conversions between screen pixels and world units
// that the UI, the pointer's ray casts and the drawing all agree on.
#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/types.h"
#include "engine/core/world.h"

namespace hh {

// The orthographic main camera (tag it "MainCamera"). It shows 2 * ortho_size units of height and
// keeps its aspect: other window shapes are letterboxed.
class Camera : public Component {
 public:
  float ortho_size = 5.0f;
  float aspect = 16.0f / 9.0f;
  Color background{0.561f, 0.827f, 1.0f, 1};
  // The pixel rectangle of the screen the view fills (letterboxed into the screen).
  void viewport(int screen_w, int screen_h, float& x, float& y, float& w, float& h) const;
  Vec3 world_to_screen(Vec3 world) const;   // pixels (origin top left), z = depth from the camera
  Vec3 screen_to_world(Vec2 screen) const;  // on the z = 0 plane
  Ray screen_point_to_ray(Vec2 screen) const;
  float pixels_per_unit() const;  // at the current screen size
  static void reflect(Reflect<Camera>& r);
};

// The active camera tagged "MainCamera" of the world, or null. Asked several times a frame, the
// answer is kept until objects, activation or tags change.
Camera* main_camera(World& w);

}  // namespace hh
