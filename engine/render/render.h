// The things that draw: sprites, lines, trails, particle bursts and keyframe animators.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/types.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace hh {

enum class DrawMode : int { Simple = 0, Sliced = 1, Tiled = 2 };
template <>
struct EnumNames<DrawMode> {
  static const std::vector<std::pair<std::string, int>>& get();
};

class SpriteRenderer : public Component {
 public:
  SpriteRef sprite = nullptr;
  Color color{1, 1, 1, 1};
  int sorting_order = 0;
  DrawMode draw_mode = DrawMode::Simple;
  Vec2 size{1, 1};  // world size in Sliced/Tiled mode (Simple: the sprite's own size)
  bool flip_x = false;
  // The point of the sprite that sits on the object's position, as a fraction of its size from
  // the bottom left: the centre by default, (0, 0.5) for a bar that grows from its left end.
  Vec2 pivot{0.5f, 0.5f};
  Vec2 drawn_size() const;                        // size before the transform's scale
  void local_rect(Vec2& min, Vec2& size) const;   // the drawn rectangle in the object's space
  void world_bounds(Vec3& min, Vec3& max) const;  // its world box (z: the object's)
  static void reflect(Reflect<SpriteRenderer>& r);
};

enum class LineCap : int { Flat = 0, Round = 1 };
template <>
struct EnumNames<LineCap> {
  static const std::vector<std::pair<std::string, int>>& get();
};

class LineRenderer : public Component {
 public:
  std::vector<Vec3> points;
  float width = 0.1f;
  Color color{0.231f, 0.165f, 0.102f, 1};
  LineCap cap = LineCap::Round;
  int sorting_order = 0;
  bool use_world_space = true;
  void set_position_count(int n) { points.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
  int position_count() const { return static_cast<int>(points.size()); }
  void set_position(int i, Vec3 p) {
    if (i >= 0 && i < position_count()) points[static_cast<size_t>(i)] = p;
  }
  static void reflect(Reflect<LineRenderer>& r);
};

class TrailRenderer : public Component {
 public:
  float time = 1.0f;  // seconds a point lives
  float width = 0.2f;
  Color color{1, 0.824f, 0.247f, 1};
  int sorting_order = 0;
  bool emitting = true;
  float min_vertex_distance = 0.05f;
  void clear() { points_.clear(); }
  struct Point {
    Vec3 pos;
    double born;
  };
  const std::vector<Point>& trail() const { return points_; }
  void update() override;
  static void reflect(Reflect<TrailRenderer>& r);

 private:
  std::vector<Point> points_;
};

// A burst of small sprites that fly out, fall and fade. play() starts a new burst where it stands.
class ParticleSystem : public Component {
 public:
  SpriteRef sprite = nullptr;
  int burst_count = 16;
  float lifetime = 0.8f;
  float speed = 3.0f;
  float size = 0.3f;
  float gravity = -4.0f;
  float spin = 180.0f;  // degrees per second, random sign
  Color color_start{1, 1, 1, 1};
  Color color_end{1, 1, 1, 0};
  int sorting_order = 100;
  bool play_on_awake = false;
  void play();
  void stop();
  bool is_playing() const { return !particles_.empty(); }
  int play_count() const { return plays_; }  // bursts started since creation
  struct Particle {
    Vec3 pos, vel;
    float age, life, rot, spin, size;
  };
  const std::vector<Particle>& particles() const { return particles_; }
  void awake() override;
  void update() override;
  static void reflect(Reflect<ParticleSystem>& r);

 private:
  std::vector<Particle> particles_;
  int plays_ = 0;
};

// One keyframe of an animation clip; channels that are not used are left out of the file.
struct Keyframe {
  float time = 0;
  Vec3 position{0};
  Vec3 rotation{0};
  Vec3 scale{1, 1, 1};
  Color color{1, 1, 1, 1};
  static void reflect(RecordReflect<Keyframe>& r);
};

struct AnimationClip {
  std::string name;
  std::vector<Keyframe> keys;
  bool animate_position = false;
  bool animate_rotation = false;
  bool animate_scale = false;
  bool animate_color = false;  // tints the SpriteRenderer or Image on the object
  bool loop = true;
  float length() const { return keys.empty() ? 0.0f : keys.back().time; }
  static void reflect(RecordReflect<AnimationClip>& r);
};

// Plays its clip while enabled, from the start at every enable.
class Animator : public Component {
 public:
  AnimationClip clip;
  float speed = 1.0f;
  float time() const { return t_; }
  bool finished() const { return !clip.loop && t_ >= clip.length(); }
  void on_enable() override { t_ = 0; }
  void update() override;
  void sample(float t);  // applies the clip at time t
  static void reflect(Reflect<Animator>& r);

 private:
  float t_ = 0;
};

// Builds the frame's draw list and hands it to a drawing backend.
struct DrawItem;
class Renderer {
 public:
  Renderer(World& w, Assets& assets) : world_(w), assets_(assets) {}
  // The current scene as a draw list for a target of width x height pixels (renderer.h).
  const DrawList& build(int width, int height);
  const DrawList& last() const { return list_; }  // what the last build produced
  // Everything the scene holds, shown now or not (inactive, switched off, clear, off screen), as
  // it stands: what a backend rasterises ahead while a new scene starts. Kept apart from last().
  const DrawList& build_everything(int width, int height);
  // The current scene as build() sees it, without the objects in left_out and everything under
  // them, into a list of the caller's (last() is left alone).
  void build_without(DrawList& out, int width, int height, const std::vector<const Object*>& left_out);

  // What draws pictures offscreen and reads and writes PNG (picture.h); null until a backend is set.
  void set_pictures(std::shared_ptr<PictureBackend> p) { pictures_ = std::move(p); }
  PictureBackend* pictures() const { return pictures_.get(); }
  std::shared_ptr<PictureBackend> shared_pictures() const { return pictures_; }  // for work off the main thread
  // The scene without left_out drawn into a picture of width x height; false when there is no
  // backend or it cannot draw.
  bool picture(int width, int height, const std::vector<const Object*>& left_out, Picture& out);

 private:
  const DrawList& build_into(DrawList& L, int width, int height, bool everything,
                             const std::vector<const Object*>* left_out = nullptr);
  World& world_;
  Assets& assets_;
  DrawList list_;
  DrawList all_;
  std::shared_ptr<PictureBackend> pictures_;
};

}  // namespace hh
