/*
 * Gives the drawing components their reflected fields, sizes and bounds, and moves the animated
 * ones on by a frame. Trails and particle bursts each keep a list that update() ages and compacts
 * in place: survivors slide to the front in their old order and resize() drops the rest. Particle
 * systems share one random stream, so a burst in one shifts the numbers the next one draws. The
 * animator keeps a play position instead, and writes the blended keys straight into the transform
 * and the colour of a sprite or image beside it.
 */
#include <cmath>
#include <random>

#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace hh {

// The numbers must match the DrawMode enumerators. The table is built on the first call and lives
// on, so the returned reference stays valid.
const std::vector<std::pair<std::string, int>>& EnumNames<DrawMode>::get() {
  static const std::vector<std::pair<std::string, int>> v{{"simple", 0}, {"sliced", 1}, {"tiled", 2}};
  return v;
}
const std::vector<std::pair<std::string, int>>& EnumNames<LineCap>::get() {
  static const std::vector<std::pair<std::string, int>> v{{"flat", 0}, {"round", 1}};
  return v;
}

// ---- SpriteRenderer, LineRenderer -------------------------------------------------------------

void SpriteRenderer::reflect(Reflect<SpriteRenderer>& r) {
  r.field("sprite", &SpriteRenderer::sprite)
      .field("color", &SpriteRenderer::color)
      .field("sorting_order", &SpriteRenderer::sorting_order)
      .field("draw_mode", &SpriteRenderer::draw_mode)
      .field("size", &SpriteRenderer::size)
      .field("flip_x", &SpriteRenderer::flip_x)
      .field("pivot", &SpriteRenderer::pivot);
}

// Only the sliced and tiled modes read the size field; a simple renderer without a sprite counts
// as 1 x 1.
Vec2 SpriteRenderer::drawn_size() const {
  if (draw_mode != DrawMode::Simple) return size;
  return sprite ? sprite->size_units() : Vec2(1, 1);
}

void SpriteRenderer::local_rect(Vec2& min, Vec2& sz) const {
  sz = drawn_size();
  // With size 2 x 1 and pivot (0, 0.5) min is (0, -0.5); flipped, min.x becomes -2, so the bar
  // spans -2 to 0. A centred pivot gives the same rectangle either way.
  min = -sz * pivot;
  if (flip_x) min.x = -sz.x - min.x;  // mirrored about the object's position, pivot and all
}

// Transforms the four corners, because under a rotation any of them can be the extreme one.
void SpriteRenderer::world_bounds(Vec3& mn, Vec3& mx) const {
  Vec2 lo, sz;
  local_rect(lo, sz);
  const Vec2 corners[4] = {lo, lo + Vec2(sz.x, 0), lo + sz, lo + Vec2(0, sz.y)};
  mn = mx = transform().transform_point(Vec3(corners[0], 0));
  for (const Vec2& c : corners) {
    Vec3 p = transform().transform_point(Vec3(c, 0));
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
  }
}

void LineRenderer::reflect(Reflect<LineRenderer>& r) {
  r.field("points", &LineRenderer::points)
      .field("width", &LineRenderer::width)
      .field("color", &LineRenderer::color)
      .field("cap", &LineRenderer::cap)
      .field("sorting_order", &LineRenderer::sorting_order)
      .field("use_world_space", &LineRenderer::use_world_space);
}

// ---- TrailRenderer ------------------------------------------------------------------------------

void TrailRenderer::reflect(Reflect<TrailRenderer>& r) {
  r.field("time", &TrailRenderer::time)
      .field("width", &TrailRenderer::width)
      .field("color", &TrailRenderer::color)
      .field("sorting_order", &TrailRenderer::sorting_order)
      .field("emitting", &TrailRenderer::emitting)
      .field("min_vertex_distance", &TrailRenderer::min_vertex_distance);
}

void TrailRenderer::update() {
  double now = world().time();
  size_t keep = 0;
  for (auto& p : points_)
    if (now - p.born <= static_cast<double>(time)) points_[keep++] = p;
  points_.resize(keep);
  // Checked after the ageing, so a trail that stops emitting still shrinks away point by point.
  if (!emitting) return;
  Vec3 pos = transform().position();
  // An object at rest adds nothing until its last point expires; the empty list then takes a new
  // one.
  if (points_.empty() || glm::length(pos - points_.back().pos) >= min_vertex_distance) points_.push_back({pos, now});
}

// ---- ParticleSystem -----------------------------------------------------------------------------

void ParticleSystem::reflect(Reflect<ParticleSystem>& r) {
  r.field("sprite", &ParticleSystem::sprite)
      .field("burst_count", &ParticleSystem::burst_count)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("speed", &ParticleSystem::speed)
      .field("size", &ParticleSystem::size)
      .field("gravity", &ParticleSystem::gravity)
      .field("spin", &ParticleSystem::spin)
      .field("color_start", &ParticleSystem::color_start)
      .field("color_end", &ParticleSystem::color_end)
      .field("sorting_order", &ParticleSystem::sorting_order)
      .field("play_on_awake", &ParticleSystem::play_on_awake);
  r.op("Play", &ParticleSystem::play).op("Stop", &ParticleSystem::stop);
}

namespace {
// The seed is fixed, so the stream starts with the same numbers in each run.
std::mt19937& particle_rng() {
  // Particles have their own stream so that they never change the game's random choices.
  static std::mt19937 g(12345u);
  return g;
}
}  // namespace

void ParticleSystem::awake() {
  // Leaves room for two overlapping bursts. The test keeps a negative count from turning into a
  // huge size_t.
  particles_.reserve(static_cast<size_t>(burst_count > 0 ? burst_count * 2 : 8));
  if (play_on_awake) play();
}

// Adds to the particles still in flight rather than replacing them. A count of zero or less emits
// nothing but still counts as a play.
void ParticleSystem::play() {
  ++plays_;
  auto& g = particle_rng();
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  Vec3 origin = transform().position();
  for (int i = 0; i < burst_count; ++i) {
    float a = u(g) * 6.2831853f;
    float s = speed * (0.5f + 0.5f * u(g));
    Particle p;
    p.pos = origin;
    // Directions cover the full circle, with a push upwards on top: at speed 3, s lies between 1.5
    // and 3 and 0.9 is added to y.
    p.vel = {std::cos(a) * s, std::sin(a) * s + speed * 0.3f, 0};
    p.age = 0;
    p.life = lifetime * (0.7f + 0.3f * u(g));
    p.rot = u(g) * 360.0f;
    p.spin = spin * (u(g) < 0.5f ? -1.0f : 1.0f);
    p.size = size * (0.6f + 0.4f * u(g));
    particles_.push_back(p);
  }
}

void ParticleSystem::stop() { particles_.clear(); }

void ParticleSystem::update() {
  float dt = world().delta_time();
  size_t keep = 0;
  for (auto& p : particles_) {
    p.age += dt;
    if (p.age >= p.life) continue;
    // Velocity changes before position, so gravity already acts on a particle's first step.
    p.vel.y += gravity * dt;
    p.pos += p.vel * dt;
    p.rot += p.spin * dt;
    particles_[keep++] = p;
  }
  particles_.resize(keep);
}

// ---- Animator -----------------------------------------------------------------------------------

void Keyframe::reflect(RecordReflect<Keyframe>& r) {
  r.field("time", &Keyframe::time)
      .field("position", &Keyframe::position)
      .field("rotation", &Keyframe::rotation)
      .field("scale", &Keyframe::scale)
      .field("color", &Keyframe::color);
}

void AnimationClip::reflect(RecordReflect<AnimationClip>& r) {
  r.field("name", &AnimationClip::name)
      .field("keys", &AnimationClip::keys)
      .field("animate_position", &AnimationClip::animate_position)
      .field("animate_rotation", &AnimationClip::animate_rotation)
      .field("animate_scale", &AnimationClip::animate_scale)
      .field("animate_color", &AnimationClip::animate_color)
      .field("loop", &AnimationClip::loop);
}

void Animator::reflect(Reflect<Animator>& r) { r.field("clip", &Animator::clip).field("speed", &Animator::speed); }

// Time moves on before sampling, so the first update after an enable already shows one step into
// the clip. Looping wraps the excess: in a 2 second clip, 2.3 becomes 0.3. Without looping the
// time stops at the length, which is what finished() tests for.
void Animator::update() {
  float len = clip.length();
  t_ += world().delta_time() * speed;
  if (clip.loop && len > 0) t_ = std::fmod(t_, len);
  else if (t_ > len) t_ = len;
  sample(t_);
}

// Expects keys in ascending time. The last key at or before t starts the segment: with keys at 0,
// 1 and 3, t = 1.5 blends the second and third at k = 0.25. Before the first key, that key is
// held.
void Animator::sample(float t) {
  if (clip.keys.empty()) return;
  const Keyframe* a = &clip.keys.front();
  const Keyframe* b = a;
  for (size_t i = 0; i + 1 < clip.keys.size(); ++i)
    if (t >= clip.keys[i].time) {
      a = &clip.keys[i];
      b = &clip.keys[i + 1];
    }
  // Matters when the last two keys share a time: the span is then 0, k is 0, and the earlier of
  // the two would show.
  if (t >= clip.keys.back().time) a = b = &clip.keys.back();
  float span = b->time - a->time;
  float k = span > 0 ? std::clamp((t - a->time) / span, 0.0f, 1.0f) : 0.0f;
  Transform& tr = transform();
  if (clip.animate_position) tr.set_local_position(glm::mix(a->position, b->position, k));
  // Each angle is blended as a plain number, not by the shorter way round: 350 to 10 passes 180 at
  // the midpoint.
  if (clip.animate_rotation) tr.set_local_euler(glm::mix(a->rotation, b->rotation, k));
  if (clip.animate_scale) tr.set_local_scale(glm::mix(a->scale, b->scale, k));
  if (clip.animate_color) {
    Color c{a->color.r + (b->color.r - a->color.r) * k, a->color.g + (b->color.g - a->color.g) * k,
            a->color.b + (b->color.b - a->color.b) * k, a->color.a + (b->color.a - a->color.a) * k};
    if (auto* sr = get_component<SpriteRenderer>()) sr->color = c;
    if (auto* im = get_component<Image>()) im->color = c;
  }
}

}  // namespace hh
