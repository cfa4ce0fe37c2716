/*
 * Turns the live scene into a flat draw list in target pixels, so that a backend needs no
 * knowledge of objects or components. A build first fixes the camera mapping, then a Builder walks
 * the hierarchy depth first, collecting items with sort keys, and finish() sorts them into the
 * list. Meshes write their vertices and indices straight into the list during the walk, and the
 * items refer to them by range, so only the items are reordered. The mapping must be set before
 * the Builder exists, and walk() must run before finish(). Working buffers are kept per thread and
 * reused by later builds.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace hh {

// Empties the contents but leaves the size, view and colours as they were. build_into() doesn't
// use it, because it wants to keep the strings in texts for reuse.
void DrawList::clear() {
  items.clear();
  vertices.clear();
  indices.clear();
  texts.clear();
}

// Floats are compared exactly, so the slightest movement makes two lists differ, and a NaN
// anywhere makes a list unequal even to its own copy. The short scalar tests come first and spare
// the vector comparisons when they fail.
bool DrawList::operator==(const DrawList& o) const {
  return width == o.width && height == o.height && view == o.view && background == o.background &&
         bar_color == o.bar_color && items == o.items && vertices == o.vertices && indices == o.indices &&
         texts == o.texts;
}

// A missing camera, or an aspect or ortho_size that is not positive, falls back to 16:9 and 5.
// With 16:9, a 2000x900 target gets a 1600x900 view with 200 px bars left and right; an 800x800
// target gets an 800x450 view with 175 px bars above and below.
ViewMapping ViewMapping::of(const Camera* cam, int width, int height) {
  ViewMapping m;
  float aspect = cam && cam->aspect > 0 ? cam->aspect : 16.0f / 9.0f;
  float ortho = cam && cam->ortho_size > 0 ? cam->ortho_size : 5.0f;
  float W = static_cast<float>(width), H = static_cast<float>(height);
  // The same letterbox as Camera::viewport, so that drawing and hit tests agree.
  if (W <= 0 || H <= 0) {
    // An empty target gets a one-pixel view, which keeps ppu() above zero and avoids dividing by a
    // zero height in the next test.
    m.viewport = {0, 0, 1, 1};
  } else if (W / H > aspect) {
    m.viewport = {(W - H * aspect) * 0.5f, 0, H * aspect, H};
  } else {
    m.viewport = {0, (H - W / aspect) * 0.5f, W, W / aspect};
  }
  // ortho_size is half the height of the view: 5 gives 10 units down and, at 16:9, about 17.78
  // across.
  m.view_h = 2.0f * ortho;
  m.view_w = m.view_h * aspect;
  if (cam) {
    Vec3 p = cam->transform().position();
    m.camera = {p.x, p.y};
  }
  return m;
}

// ---- polylines ----------------------------------------------------------------------------------

namespace {
// A quarter turn from the x axis towards the y axis: (1, 0) becomes (0, 1), which in pixels points
// down the screen.
Vec2 perp(Vec2 d) { return {-d.y, d.x}; }
}  // namespace

// Builds a strip with two vertices per kept point, then adds the caps. Indices are relative to the
// item's first_vertex, not to the whole list. When nothing can be drawn, no vertices are appended
// and both counts stay 0, so callers can test index_count alone.
DrawItem append_polyline(DrawList& L, const std::vector<Vec2>& pts, const std::vector<float>& hw,
                         const std::vector<Color>& cols, bool round_caps) {
  DrawItem it;
  it.kind = DrawKind::Mesh;
  it.first_vertex = static_cast<uint32_t>(L.vertices.size());
  it.first_index = static_cast<uint32_t>(L.indices.size());
  // Holds the positions of the usable points in pts. It keeps its memory between calls, so it has
  // to be emptied here.
  static thread_local std::vector<size_t> keep;
  keep.clear();
  // Arrays of unequal length are cut to the shortest, so each point used has a width and a colour.
  size_t count = std::min({pts.size(), hw.size(), cols.size()});
  for (size_t i = 0; i < count; ++i) {
    if (!std::isfinite(pts[i].x) || !std::isfinite(pts[i].y)) continue;
    // Points within 0.01 px of the last kept one are dropped. Neighbours in keep are therefore
    // never coincident, which the normalize() calls below rely on: a zero-length direction would
    // give NaN normals.
    if (keep.empty() || glm::length(pts[i] - pts[keep.back()]) > 0.01f) keep.push_back(i);
  }
  if (keep.empty()) return it;
  const int base = static_cast<int>(L.vertices.size());
  auto vertex = [&](Vec2 p, Color c) {
    L.vertices.push_back({p, c, {0, 0}});
    return static_cast<int>(L.vertices.size()) - 1 - base;
  };
  auto tri = [&](int a, int b, int c) {
    L.indices.push_back(a);
    L.indices.push_back(b);
    L.indices.push_back(c);
  };
  // Larger caps get more segments, between 4 and 16: a radius of 10 px gives 9, and 24 px or more
  // gives 16.
  auto segments_for = [](float r) { return std::clamp(static_cast<int>(r * 0.5f) + 4, 4, 16); };
  // A half disc around c from the vertex `from` to the vertex `to`, turning by pi from angle a0
  // (sign s). It fans out from `from` rather than from c, so that the edge it shares with the strip
  // is whole on both sides (a vertex in the middle of an edge leaves cracks in some rasterisers).
  auto half_disc = [&](Vec2 c, float r, Color col, float a0, float s, int from, int to) {
    int segs = segments_for(r);
    int prev = -1;
    // Only the rim points strictly between the two ends are new, since `from` and `to` already
    // exist. With 4 segments that makes 3 new vertices and 3 triangles. The minimum of 4 also
    // ensures that prev is set before the closing triangle.
    for (int k = 1; k < segs; ++k) {
      float a = a0 + s * 3.14159265f * static_cast<float>(k) / static_cast<float>(segs);
      int v = vertex(c + Vec2(std::cos(a), std::sin(a)) * r, col);
      if (prev >= 0) tri(from, prev, v);
      prev = v;
    }
    tri(from, prev, to);
  };

  const size_t n = keep.size();
  // A single point has no direction to build a strip from. With round caps it becomes a full disc
  // of two halves that share the diameter a-b; otherwise it draws nothing.
  if (n == 1) {
    if (!round_caps) return it;
    Vec2 c = pts[keep[0]];
    float r = hw[keep[0]];
    Color col = cols[keep[0]];
    int a = vertex(c + Vec2(r, 0), col);
    int b = vertex(c - Vec2(r, 0), col);
    half_disc(c, r, col, 0.0f, 1.0f, a, b);
    half_disc(c, r, col, 3.14159265f, 1.0f, b, a);
  } else {
    for (size_t k = 0; k < n; ++k) {
      Vec2 p = pts[keep[k]];
      Vec2 nrm;
      float len = 1.0f;
      if (k == 0) {
        nrm = perp(glm::normalize(pts[keep[1]] - p));
      } else if (k == n - 1) {
        nrm = perp(glm::normalize(p - pts[keep[k - 1]]));
      } else {
        // The joint uses the direction halfway between the normals of the two segments, so both
        // share one pair of vertices and no gap opens between them.
        Vec2 n1 = perp(glm::normalize(p - pts[keep[k - 1]]));
        Vec2 n2 = perp(glm::normalize(pts[keep[k + 1]] - p));
        Vec2 m = n1 + n2;
        // Opposite normals cancel out, and normalising their sum would divide by almost zero.
        if (glm::length(m) < 1e-4f) {
          nrm = n1;  // the line turns straight back
        } else {
          nrm = glm::normalize(m);
          // Dividing by the cosine of half the turn keeps the strip's width constant along both
          // segments. A right-angle turn has a dot of 0.707 and a factor of 1.414; from a 120
          // degree turn on, the factor stays at 2.
          len = 1.0f / std::max(glm::dot(nrm, n2), 0.5f);  // mitre, limited to twice the width
        }
      }
      float r = hw[keep[k]] * len;
      vertex(p + nrm * r, cols[keep[k]]);  // 2k: left
      vertex(p - nrm * r, cols[keep[k]]);  // 2k + 1: right
    }
    // Two triangles per segment. The numbering holds because the pairs were the first vertices
    // added, so point k owns 2k and 2k + 1; caps must come after them.
    for (int k = 0; k + 1 < static_cast<int>(n); ++k) {
      tri(2 * k, 2 * k + 1, 2 * k + 2);
      tri(2 * k + 1, 2 * k + 3, 2 * k + 2);
    }
    if (round_caps) {
      Vec2 p0 = pts[keep[0]];
      Vec2 n0 = perp(glm::normalize(pts[keep[1]] - p0));
      // Starting at the normal's angle, +pi sweeps behind the first point and -pi, further down,
      // sweeps ahead of the last. End points have a factor of 1, so vertices 0 and 1 lie exactly
      // on the cap's circle.
      half_disc(p0, hw[keep[0]], cols[keep[0]], std::atan2(n0.y, n0.x), 1.0f, 0, 1);
      Vec2 pn = pts[keep[n - 1]];
      Vec2 nn = perp(glm::normalize(pn - pts[keep[n - 2]]));
      int last = 2 * static_cast<int>(n - 1);
      half_disc(pn, hw[keep[n - 1]], cols[keep[n - 1]], std::atan2(nn.y, nn.x), -1.0f, last, last + 1);
    }
  }
  it.vertex_count = static_cast<uint32_t>(L.vertices.size()) - it.first_vertex;
  it.index_count = static_cast<uint32_t>(L.indices.size()) - it.first_index;
  return it;
}

// ---- the scene walk -----------------------------------------------------------------------------

namespace {

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Color lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The sort key of one collected item. Sorting these small records and copying each DrawItem once
// afterwards avoids moving the large items about during the sort.
struct Entry {
  // During the walk this is the canvas's index in hierarchy order; finish() replaces it with the
  // canvas's rank in drawing order.
  int group;     // -1 = the world, else the canvas
  int order;     // sorting order inside the world; 0 in a canvas (hierarchy order rules there)
  uint32_t seq;  // hierarchy order
  // Index into Scratch::items, where the item waits in the order it was collected.
  uint32_t item;
};

// Kept between frames so that building allocates nothing once the scene has settled.
struct Scratch {
  std::vector<int> canvases;  // sort order of each canvas met, in hierarchy order
  // Maps a canvas index to its place in drawing order; byorder is the inverse.
  std::vector<int> rank;
  std::vector<size_t> byorder;
  std::vector<Entry> entries;
  std::vector<DrawItem> items;
  std::vector<Vec2> pts;
  std::vector<float> hw;
  std::vector<Color> cols;
};

// Serves one build: walk(), then finish(). It owns neither the list nor the scratch buffers, so
// both must outlive it.
class Builder {
 public:
  // L.view must already be final, because ppu_ is copied from it here while V_ stays a reference
  // into the list.
  Builder(DrawList& L, Scratch& s, bool everything, const std::vector<const Object*>* left_out)
      : all_(everything),
        left_out_(left_out),
        L_(L),
        V_(L.view),
        ppu_(L.view.ppu()),
        canvases_(s.canvases),
        rank_(s.rank),
        byorder_(s.byorder),
        entries_(s.entries),
        items_(s.items),
        pts_(s.pts),
        hw_(s.hw),
        cols_(s.cols) {
    // Only the buffers that grow during the walk are emptied here. finish() fills the ranking
    // ones, and each line or trail resets the point buffers itself.
    canvases_.clear();
    entries_.clear();
    items_.clear();
  }

  void walk(const std::vector<Object*>& roots) {
    for (Object* r : roots) visit(r, -1);
  }

  // Puts the collected items into drawing order: the world by sorting order, then each canvas.
  void finish() {
    rank_.resize(canvases_.size());
    byorder_.resize(canvases_.size());
    for (size_t i = 0; i < byorder_.size(); ++i) byorder_[i] = i;
    // Hierarchy order breaks ties: a stable order without stable_sort's temporary buffer.
    std::sort(byorder_.begin(), byorder_.end(),
              [&](size_t a, size_t b) { return canvases_[a] != canvases_[b] ? canvases_[a] < canvases_[b] : a < b; });
    // For sort orders {5, 9, 0}, byorder is {2, 0, 1} and rank becomes {1, 2, 0}: the third canvas
    // is drawn first and the second last.
    for (size_t i = 0; i < byorder_.size(); ++i) rank_[byorder_[i]] = static_cast<int>(i);
    for (auto& e : entries_) e.group = e.group < 0 ? -1 : rank_[static_cast<size_t>(e.group)];
    // seq is unique, so no two entries compare equal and the result is the same on each run,
    // although std::sort is not stable.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      if (a.group != b.group) return a.group < b.group;
      if (a.order != b.order) return a.order < b.order;
      return a.seq < b.seq;
    });
    L_.items.reserve(entries_.size());
    for (auto& e : entries_) L_.items.push_back(items_[e.item]);
    // Drops strings left over from an earlier build that had more texts; otherwise two lists
    // showing the same picture could compare unequal.
    L_.texts.resize(texts_used_);
  }

 private:
  // Returning early skips the object's whole subtree, not just the object. A canvas starts a new
  // group for itself and its descendants, so a nested canvas is ranked by its own sort_order among
  // all the canvases and not inside its parent.
  void visit(Object* o, int group) {
    if (o->destroyed() || (!all_ && !o->active_in_hierarchy())) return;
    if (left_out_ && std::find(left_out_->begin(), left_out_->end(), o) != left_out_->end()) return;
    if (auto* cv = o->get_component<Canvas>()) {
      if (!cv->enabled() && !all_) return;  // a switched-off canvas shows nothing of its tree
      group = static_cast<int>(canvases_.size());
      canvases_.push_back(cv->sort_order);
    }
    for (auto& up : o->components()) {
      Component* c = up.get();
      // A disabled component hides only itself; the object's other components and its children are
      // still visited.
      if (c->destroyed() || (!c->enabled() && !all_)) continue;
      if (auto* sr = dynamic_cast<SpriteRenderer*>(c)) add_sprite(*sr, group);
      else if (auto* im = dynamic_cast<Image*>(c)) {
        if (group >= 0) add_image(*im, group);
      } else if (auto* tx = dynamic_cast<Text*>(c)) {
        if (group >= 0) add_text(*tx, group);
      } else if (auto* ln = dynamic_cast<LineRenderer*>(c)) add_line(*ln, group);
      else if (auto* tr = dynamic_cast<TrailRenderer*>(c)) add_trail(*tr, group);
      else if (auto* ps = dynamic_cast<ParticleSystem*>(c)) add_particles(*ps, group);
    }
    for (Object* ch : o->children()) visit(ch, group);
  }

  // Under a canvas the component's own sorting order is replaced by 0, which leaves seq to decide.
  // The item's index is taken before the item is appended.
  void push(const DrawItem& it, int group, int order) {
    entries_.push_back({group, group < 0 ? order : 0, seq_++, static_cast<uint32_t>(items_.size())});
    items_.push_back(it);
  }

  Vec2 to_px(const Mat4& M, Vec2 local) const { return V_.to_pixels(Vec3(M * Vec4(local, 0, 1))); }

  // The local rectangle [mn, mn + sz] under M as a centre, size, angle and mirror flag in pixels.
  bool quad(const Mat4& M, Vec2 mn, Vec2 sz, DrawItem& it, bool cull = true) const {
    // ax and ay are the rectangle's half sides in pixels, with y negated because the screen's y
    // runs down. A unit square at 100 pixels per unit gives (50, 0) and (0, -50): 100x100, angle
    // 0, and a cross product of -2500, so no mirroring.
    Vec2 ax = Vec2(M[0]) * (sz.x * 0.5f) * Vec2(ppu_, -ppu_);
    Vec2 ay = Vec2(M[1]) * (sz.y * 0.5f) * Vec2(ppu_, -ppu_);
    float w = 2.0f * glm::length(ax), h = 2.0f * glm::length(ay);
    // Written as a negated comparison so that NaN sizes are rejected along with flat ones.
    if (!(w > 1e-3f) || !(h > 1e-3f)) return false;
    it.center = to_px(M, mn + sz * 0.5f);
    if (!std::isfinite(it.center.x) || !std::isfinite(it.center.y)) return false;
    it.size = {w, h};
    it.angle = std::atan2(ax.y, ax.x) * 57.2957795f;
    it.flip_v = ax.x * ay.y - ax.y * ay.x > 0;  // y is down on the screen: a plain quad is negative
    if (cull && !all_) {
      // The circle around the quad covers it at any angle, so the test may keep a quad just
      // outside the view but won't drop a visible one. A 300x400 quad has a radius of 250.
      float r = 0.5f * std::sqrt(w * w + h * h);
      const PixelRect& vp = V_.viewport;
      if (it.center.x + r < vp.x || it.center.x - r > vp.x + vp.w || it.center.y + r < vp.y ||
          it.center.y - r > vp.y + vp.h)
        return false;
    }
    return true;
  }

  // A sprite shown over the local rectangle, cut to [u0,u1]x[v0,v1] of its region.
  void add_quad(SpriteRef s, const Mat4& M, Vec2 mn, Vec2 sz, Color col, float u0, float v0, float u1, float v1,
                int group, int order) {
    DrawItem it;
    it.kind = DrawKind::Sprite;
    it.sprite = s;
    it.color = col;
    it.u0 = u0;
    it.v0 = v0;
    it.u1 = u1;
    it.v1 = v1;
    if (!quad(M, mn, sz, it)) return;
    // Scales the cut piece back up to the size of the whole region: 50 px showing u from 0 to 0.5
    // gives 100 px. Pieces cut differently from one sprite thus ask for the same raster size.
    it.raster = {it.size.x / std::max(u1 - u0, 1e-4f), it.size.y / std::max(v1 - v0, 1e-4f)};
    push(it, group, order);
  }

  void add_sprite(const SpriteRenderer& sr, int group) {
    if (!sr.sprite || !shows(sr.color)) return;
    Mat4 M = sr.transform().world_matrix();
    // Multiplied on the right, the mirroring happens in local space about the object's origin,
    // before its rotation and position apply.
    if (sr.flip_x) M = M * glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
    Vec2 size = sr.drawn_size();
    Vec2 mn = -size * sr.pivot;  // in the mirrored space a flipped sprite keeps its pivot's side
    if (sr.draw_mode != DrawMode::Tiled) {
      add_quad(sr.sprite, M, mn, size, sr.color, 0, 0, 1, 1, group, sr.sorting_order);
      return;
    }
    // Tiles of the sprite's own size from the bottom left; the last row and column are cut.
    Vec2 tile = sr.sprite->size_units();
    if (!(tile.x > 0) || !(tile.y > 0) || !(size.x > 0) || !(size.y > 0)) return;
    // The small tolerance keeps rounding noise from adding a sliver: 3.00001 tiles count as 3,
    // while 2.5 still become 3.
    int nx = static_cast<int>(std::ceil(size.x / tile.x - 1e-4f)),
        ny = static_cast<int>(std::ceil(size.y / tile.y - 1e-4f));
    if (static_cast<long>(nx) * ny > 4096) {  // a runaway size: draw it stretched instead
      add_quad(sr.sprite, M, mn, size, sr.color, 0, 0, 1, 1, group, sr.sorting_order);
      return;
    }
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        Vec2 at = mn + Vec2(static_cast<float>(i) * tile.x, static_cast<float>(j) * tile.y);
        // The last tile takes what is left. With 2.5 tiles across, it is half a tile wide and
        // shows u from 0 to 0.5. A cut top row raises v0 instead, as v runs downwards and the
        // sprite's bottom part must stay in place.
        Vec2 sz = glm::min(tile, mn + size - at);
        add_quad(sr.sprite, M, at, sz, sr.color, 0, 1.0f - sz.y / tile.y, sz.x / tile.x, 1, group, sr.sorting_order);
      }
  }

  void add_image(const Image& im, int group) {
    if (!im.sprite) return;
    Color col = im.color;
    // The tint is applied before the visibility test, so a pressed tint with zero alpha hides the
    // image.
    if (auto* b = im.get_component<Button>(); b && b->held() && b->interactable) col = mul(col, b->pressed_tint);
    if (!shows(col)) return;
    const Mat4& M = im.transform().world_matrix();
    Vec2 mn, sz;
    if (auto* rt = im.get_component<RectTransform>()) {
      rt->local_rect(mn, sz);
    } else {
      sz = im.sprite->size_units();
      mn = -sz * 0.5f;
    }
    // Shrinks the rectangle to the sprite's proportions and centres it: a square sprite in a 4x2
    // rectangle becomes 2x2, moved in by 1 on the left.
    if (im.preserve_aspect && im.sprite->rw > 0 && im.sprite->rh > 0 && sz.x > 0 && sz.y > 0) {
      float a = im.sprite->rw / im.sprite->rh;
      Vec2 fit = sz.x / sz.y > a ? Vec2(sz.y * a, sz.y) : Vec2(sz.x, sz.x / a);
      mn += (sz - fit) * 0.5f;
      sz = fit;
    }
    // A fill amount that is not finite counts as full, since clamp would let a NaN through.
    float f = std::isfinite(im.fill_amount) ? std::clamp(im.fill_amount, 0.0f, 1.0f) : 1.0f;
    switch (im.fill_method) {
      case FillMethod::None: add_quad(im.sprite, M, mn, sz, col, 0, 0, 1, 1, group, 0); break;
      case FillMethod::Horizontal:  // from the left
        if (f > 0) add_quad(im.sprite, M, mn, {sz.x * f, sz.y}, col, 0, 0, f, 1, group, 0);
        break;
      case FillMethod::Vertical:  // from the bottom
        // The rectangle and v are cut by the same share, so the picture is uncovered rather than
        // squashed: 0.25 shows the bottom quarter, v from 0.75 to 1.
        if (f > 0) add_quad(im.sprite, M, mn, {sz.x, sz.y * f}, col, 0, 1.0f - f, 1, 1, group, 0);
        break;
      case FillMethod::Radial:
        if (f > 0) add_radial(im.sprite, M, mn, sz, col, f, group);
        break;
    }
  }

  // A clock hand sweeping clockwise from twelve o'clock uncovers the image.
  void add_radial(SpriteRef s, const Mat4& M, Vec2 mn, Vec2 sz, Color col, float f, int group) {
    // Used only to reject flat or off-screen images and to get the full pixel size for the raster.
    // The mesh vertices go through M themselves and need no angle or flip.
    DrawItem probe;
    if (!quad(M, mn, sz, probe)) return;
    DrawItem it;
    it.kind = DrawKind::Mesh;
    it.sprite = s;
    it.raster = probe.size;
    it.first_vertex = static_cast<uint32_t>(L_.vertices.size());
    it.first_index = static_cast<uint32_t>(L_.indices.size());
    Vec2 c = mn + sz * 0.5f, h = sz * 0.5f;
    auto vtx = [&](Vec2 local) {
      Vec2 uv{(local.x - mn.x) / sz.x, 1.0f - (local.y - mn.y) / sz.y};
      L_.vertices.push_back({to_px(M, local), col, uv});
      return static_cast<int>(L_.vertices.size() - it.first_vertex) - 1;
    };
    // Sweep angles (degrees clockwise from the top) at which the hand meets a corner.
    float corner = std::atan2(h.x, h.y) * 57.2957795f;
    // In ascending order, so that the fan is built clockwise without crossing itself. A square has
    // 45, 135, 225 and 315; a rectangle twice as wide as high starts at about 63.4.
    float stops[] = {corner, 180.0f - corner, 180.0f + corner, 360.0f - corner};
    float sweep = 360.0f * f;
    auto edge_point = [&](float deg) {
      float a = (90.0f - deg) / 57.2957795f;
      Vec2 d{std::cos(a), std::sin(a)};
      // The hand ends at whichever side it reaches first. A direction almost parallel to an axis
      // never meets the sides across it, so that distance is made huge instead of dividing by
      // nearly zero.
      float t = std::min(std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : 1e30f,
                         std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : 1e30f);
      return c + d * t;
    };
    int centre = vtx(c);
    int prev = vtx(edge_point(0));
    // Each corner already passed becomes a rim vertex, so the outline follows the rectangle
    // instead of cutting across it. Half of a square passes 45 and 135 and gives three triangles.
    // A corner exactly at the sweep is left to the last point, avoiding an empty triangle.
    for (float s_deg : stops)
      if (s_deg < sweep) {
        int v = vtx(edge_point(s_deg));
        L_.indices.insert(L_.indices.end(), {centre, prev, v});
        prev = v;
      }
    int last = vtx(edge_point(sweep));
    L_.indices.insert(L_.indices.end(), {centre, prev, last});
    it.vertex_count = static_cast<uint32_t>(L_.vertices.size()) - it.first_vertex;
    it.index_count = static_cast<uint32_t>(L_.indices.size()) - it.first_index;
    push(it, group, 0);
  }

  void add_text(const Text& tx, int group) {
    if (tx.text.empty() || !shows(tx.color) || !(tx.font_size > 0)) return;
    const Mat4& M = tx.transform().world_matrix();
    Vec2 mn, sz;
    auto* rt = tx.get_component<RectTransform>();
    if (rt) rt->local_rect(mn, sz);
    // font_size is in local units, so the line height follows the object's vertical scale: 0.5 at
    // scale 1 and 100 pixels per unit gives 50 px.
    float per_unit_y = glm::length(Vec2(M[1])) * ppu_;
    DrawItem it;
    it.kind = DrawKind::Text;
    it.color = tx.color;
    it.line_px = tx.font_size * per_unit_y;
    if (!(it.line_px >= 1.0f)) return;
    // rt must be tested first, because sz is filled in only when there is one. In the other branch
    // quad() runs without its view test, so text outside the view is kept.
    if (!rt || !(sz.x > 0) || !(sz.y > 0)) {
      // No rect: one unbounded line centred on the object.
      it.center = to_px(M, {0, 0});
      it.size = {0, it.line_px};
      Vec2 ax = Vec2(M[0]) * Vec2(ppu_, -ppu_);
      it.angle = std::atan2(ax.y, ax.x) * 57.2957795f;
    } else if (!quad(M, mn, sz, it, false)) {
      return;
    }
    it.align = tx.align == TextAlign::Left    ? TextAlignment::Left
               : tx.align == TextAlign::Right ? TextAlignment::Right
                                              : TextAlignment::Center;
    // The list's strings are overwritten in place, so a steady frame copies no text onto the heap.
    it.text = static_cast<uint32_t>(texts_used_);
    if (texts_used_ < L_.texts.size()) L_.texts[texts_used_].assign(tx.text);
    else L_.texts.push_back(tx.text);
    ++texts_used_;
    push(it, group, 0);
  }

  void add_line(const LineRenderer& ln, int group) {
    if (ln.points.empty() || !(ln.color.a > 0) || !(ln.width > 0)) return;
    const Mat4& M = ln.transform().world_matrix();
    pts_.clear();
    // World-space points skip the object's matrix. The width is never scaled by that matrix, only
    // by pixels per unit.
    for (const Vec3& p : ln.points) pts_.push_back(V_.to_pixels(ln.use_world_space ? p : Vec3(M * Vec4(p, 1))));
    hw_.assign(pts_.size(), ln.width * 0.5f * ppu_);
    cols_.assign(pts_.size(), ln.color);
    DrawItem it = append_polyline(L_, pts_, hw_, cols_, ln.cap == LineCap::Round);
    if (it.index_count) push(it, group, ln.sorting_order);
  }

  // A trail narrows to a third and fades out towards its oldest point.
  void add_trail(const TrailRenderer& tr, int group) {
    if (!(tr.color.a > 0) || !(tr.width > 0) || !(tr.time > 0)) return;
    const auto& trail = tr.trail();
    if (trail.empty()) return;
    double now = tr.world().time();
    pts_.clear();
    hw_.clear();
    cols_.clear();
    auto add = [&](Vec3 p, double age) {
      // Age as a share of the trail's lifetime, 0 when new and 1 when expired. At 0.5 the width is
      // 67.5 percent of full and the alpha half.
      float t = std::clamp(static_cast<float>(age / static_cast<double>(tr.time)), 0.0f, 1.0f);
      pts_.push_back(V_.to_pixels(p));
      hw_.push_back(tr.width * 0.5f * ppu_ * (1.0f - 0.65f * t));
      Color c = tr.color;
      c.a *= 1.0f - t;
      cols_.push_back(c);
    };
    for (const auto& p : trail) add(p.pos, now - p.born);
    // Added after the stored points with age 0, so it has full width and alpha. append_polyline()
    // drops it while it is within 0.01 px of the last kept point.
    if (tr.emitting) add(tr.transform().position(), 0.0);  // the head stays on the object
    DrawItem it = append_polyline(L_, pts_, hw_, cols_, true);
    if (it.index_count) push(it, group, tr.sorting_order);
  }

  void add_particles(const ParticleSystem& ps, int group) {
    if (!ps.sprite) return;
    Vec2 su = ps.sprite->size_units();
    if (!(su.x > 0) || !(su.y > 0)) return;
    // Scales the longer side to 1, so a particle's size is that side's length in world units: a
    // 2x1 sprite gives (1, 0.5).
    Vec2 shape = su / std::max(su.x, su.y);
    for (const auto& p : ps.particles()) {
      // A particle without a positive lifetime takes the end colour, which also avoids dividing by
      // zero.
      float k = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
      Color col = lerp(ps.color_start, ps.color_end, k);
      if (!shows(col) || !(p.size > 0)) continue;
      DrawItem it;
      it.kind = DrawKind::Sprite;
      it.sprite = ps.sprite;
      it.color = col;
      it.center = V_.to_pixels(p.pos);
      it.size = shape * (p.size * ppu_);
      // One raster for the whole burst, at its largest star's size: each star is scaled from it.
      it.raster = shape * (ps.size * ppu_);
      // Negated because y points up in the world and down on the screen, which reverses the sense
      // of rotation.
      it.angle = -p.rot;
      if (!std::isfinite(it.center.x) || !std::isfinite(it.center.y)) continue;
      push(it, group, ps.sorting_order);
    }
  }

  // Everything the scene holds, shown or not (to rasterise ahead): inactive, switched off, clear
  // and off-screen things too.
  bool shows(const Color& c) const { return all_ || c.a > 0; }

  // Set for a build of everything: it lifts the active, enabled, alpha and off-screen tests.
  // Destroyed objects and components are still skipped.
  bool all_;
  const std::vector<const Object*>* left_out_;
  // Strings written in this build. Slots from here on in the list's texts still hold old strings
  // until finish() cuts them off.
  size_t texts_used_ = 0;
  DrawList& L_;
  const ViewMapping& V_;
  float ppu_;
  std::vector<int>& canvases_;
  std::vector<int>& rank_;
  std::vector<size_t>& byorder_;
  std::vector<Entry>& entries_;
  std::vector<DrawItem>& items_;
  std::vector<Vec2>& pts_;
  std::vector<float>& hw_;
  std::vector<Color>& cols_;
  uint32_t seq_ = 0;
};

}  // namespace

// The returned reference is to a member list that the next build() overwrites, so a caller who
// wants to compare frames needs a copy.
const DrawList& Renderer::build(int width, int height) { return build_into(list_, width, height, false); }

// Uses a list of its own, so the one last returned by build() stays intact.
const DrawList& Renderer::build_everything(int width, int height) { return build_into(all_, width, height, true); }

void Renderer::build_without(DrawList& out, int width, int height, const std::vector<const Object*>& left_out) {
  build_into(out, width, height, false, &left_out);
}

// Draws from a temporary list, leaving both member lists untouched. Returns false when there is no
// picture backend, when drawing fails or when the result is not valid.
bool Renderer::picture(int width, int height, const std::vector<const Object*>& left_out, Picture& out) {
  if (!pictures_) return false;
  DrawList list;
  build_without(list, width, height, left_out);
  return pictures_->draw(list, assets_.font_file(), out) && out.valid();
}

const DrawList& Renderer::build_into(DrawList& L, int width, int height, bool everything,
                                     const std::vector<const Object*>* left_out) {
  // texts is deliberately not emptied here: add_text() overwrites its strings in place and
  // finish() trims the rest.
  L.items.clear();
  L.vertices.clear();
  L.indices.clear();
  L.width = width;
  L.height = height;
  Camera* cam = main_camera(world_);
  L.view = ViewMapping::of(cam, width, height);
  L.background = cam ? cam->background : Color(0, 0, 0, 1);
  // Shared by all builds on the same thread, so one build must finish before another starts there.
  static thread_local Scratch scratch;
  Builder b(L, scratch, everything, left_out);
  b.walk(world_.roots());
  b.finish();
  return L;
}

}  // namespace hh
