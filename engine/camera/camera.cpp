/*
 * Maps between screen pixels and world units for an orthographic view, and finds the world's main
 * camera. Every conversion first asks viewport() for the letterboxed rectangle, then scales by the
 * visible height and width around the camera's position, so they all agree. main_camera() keeps
 * its answer in the world's context.
 */
#include "engine/camera/camera.h"

namespace hh {

void Camera::reflect(Reflect<Camera>& r) {
  r.field("ortho_size", &Camera::ortho_size).field("aspect", &Camera::aspect).field("background", &Camera::background);
}

void Camera::viewport(int sw, int sh, float& x, float& y, float& w, float& h) const {
  float W = static_cast<float>(sw), H = static_cast<float>(sh);
  // An empty screen yields a 1 x 1 rectangle, so the divisions by w and h elsewhere stay defined.
  if (W <= 0 || H <= 0) {
    x = y = 0;
    w = h = 1;
    return;
  }
  // Too wide: bars left and right. At aspect 16:9, a 2000 x 900 screen gives w = 1600 and x = 200.
  if (W / H > aspect) {
    h = H;
    w = H * aspect;
    x = (W - w) * 0.5f;
    y = 0;
  } else {
    w = W;
    h = W / aspect;
    x = 0;
    y = (H - h) * 0.5f;
  }
}

float Camera::pixels_per_unit() const {
  float x, y, w, h;
  viewport(world().screen_width(), world().screen_height(), x, y, w, h);
  return h / (2.0f * ortho_size);
}

Vec3 Camera::world_to_screen(Vec3 p) const {
  float x, y, w, h;
  viewport(world().screen_width(), world().screen_height(), x, y, w, h);
  Vec3 c = transform().position();
  float vh = 2.0f * ortho_size, vw = vh * aspect;
  return {x + ((p.x - c.x) / vw + 0.5f) * w, y + (0.5f - (p.y - c.y) / vh) * h, p.z - c.z};
}

Vec3 Camera::screen_to_world(Vec2 s) const {
  float x, y, w, h;
  viewport(world().screen_width(), world().screen_height(), x, y, w, h);
  Vec3 c = transform().position();
  float vh = 2.0f * ortho_size, vw = vh * aspect;
  return {c.x + ((s.x - x) / w - 0.5f) * vw, c.y + (0.5f - (s.y - y) / h) * vh, 0.0f};
}

Ray Camera::screen_point_to_ray(Vec2 s) const {
  Vec3 w = screen_to_world(s);
  return {{w.x, w.y, transform().position().z}, {0, 0, 1}};
}

namespace {
struct MainCameraCache {
  uint64_t generation = 0;  // the world's generation when the camera was looked up
  Ref<Component> camera;
};
}  // namespace

Camera* main_camera(World& w) {
  MainCameraCache& cache = w.context<MainCameraCache>();
  // A failed lookup is cached too, until the generation changes.
  if (cache.generation != w.generation()) {
    Object* o = w.find_with_tag("MainCamera");
    Camera* cam = o ? o->get_component<Camera>() : nullptr;
    cache.camera = cam ? Ref<Component>(cam) : Ref<Component>();
    cache.generation = w.generation();
  }
  return static_cast<Camera*>(cache.camera.get());
}

}  // namespace hh
