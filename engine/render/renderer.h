// The frame's draw list: what the scene shows, in drawing order, in pixels of a target of a given
// size. It is built from the scene by Renderer::build() and handed to a drawing backend (the SDL
// window, the offscreen screenshot); it holds no backend state, so tests can read it directly.
//
// Drawing order:
//   1. the camera's background fills the letterboxed view, the bars around it get bar_color;
//   2. the world: SpriteRenderers, LineRenderers, TrailRenderers and ParticleSystems that are not
//      under a Canvas, by sorting_order (stable: hierarchy order breaks ties);
//   3. every active Canvas by sort_order (hierarchy order breaks ties), and inside it Images, Texts
//      and any renderer under it, in hierarchy order (so stars under a canvas fly over its panels).
// Images and Texts that are not under a Canvas are not drawn (the event system ignores them too).
// A renderer or image without a sprite draws nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/types.h"
#include "engine/render/picture.h"

namespace hh {

class Camera;

struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect&) const = default;
};

// The mapping from world units to target pixels (origin top left, y down) of one frame.
struct ViewMapping {
  PixelRect viewport;          // the letterboxed view inside the target
  Vec2 camera{0, 0};           // the camera's world position (x, y)
  float view_w = 17.7777778f;  // world units across the view
  float view_h = 10.0f;
  float ppu() const { return viewport.h / view_h; }  // pixels per world unit
  Vec2 to_pixels(Vec3 world) const {
    return {viewport.x + ((world.x - camera.x) / view_w + 0.5f) * viewport.w,
            viewport.y + (0.5f - (world.y - camera.y) / view_h) * viewport.h};
  }
  // From the camera (or the default 16:9 view of 10 units at the origin when there is none).
  static ViewMapping of(const Camera* cam, int width, int height);
  bool operator==(const ViewMapping&) const = default;
};

struct DrawVertex {
  Vec2 pos;  // target pixels
  Color color;
  Vec2 uv;  // 0..1 inside the sprite's region (textured meshes)
  bool operator==(const DrawVertex&) const = default;
};

enum class DrawKind : uint8_t {
  Sprite,  // a textured quad: centre, size, angle, flip, a sub-rectangle of the sprite's region
  Mesh,    // triangles (lines, trails, radial fills); textured when sprite is set
  Text,    // a text block laid out by the backend inside its rect
};

enum class TextAlignment : uint8_t { Left, Center, Right };

struct DrawItem {
  DrawKind kind = DrawKind::Sprite;
  SpriteRef sprite = nullptr;
  Color color{1, 1, 1, 1};
  // Sprite and Text: the quad in pixels. angle is clockwise in degrees (SDL's sense); flip_v mirrors
  // the quad about its horizontal axis before it turns (a mirrored transform).
  Vec2 center{0, 0};
  Vec2 size{0, 0};
  float angle = 0;
  bool flip_v = false;
  // Sprite: the part of the sprite's region shown (fills and tiles cut it), 0..1, v down.
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  // Sprite and textured Mesh: the pixel size at which the sprite's whole region is drawn; the
  // backend rasterises the SVG for it.
  Vec2 raster{0, 0};
  // Mesh: ranges of DrawList::vertices and DrawList::indices.
  uint32_t first_vertex = 0, vertex_count = 0, first_index = 0, index_count = 0;
  // Text: DrawList::texts[text], its line height in pixels and the alignment of its lines.
  uint32_t text = 0;
  float line_px = 0;
  TextAlignment align = TextAlignment::Center;
  bool operator==(const DrawItem&) const = default;
};

struct DrawList {
  int width = 0, height = 0;  // the target in pixels
  ViewMapping view;
  Color background{0, 0, 0, 1};
  Color bar_color{0.231f, 0.165f, 0.102f, 1};  // the letterbox bars (#3B2A1A)
  std::vector<DrawItem> items;                 // in drawing order
  std::vector<DrawVertex> vertices;
  std::vector<int> indices;
  std::vector<std::string> texts;  // kept from frame to frame and overwritten: no copies in a steady frame
  void clear();
  // The same picture: equal items, geometry, texts, view and colours (a frame that need not be drawn
  // again).
  bool operator==(const DrawList& o) const;
};

// Thick polylines as triangles: per-point half width and colour, mitred joins, optional round caps.
// Appends to the list's vertices and indices and returns the mesh item (vertex_count 0 if nothing).
DrawItem append_polyline(DrawList& list, const std::vector<Vec2>& pts, const std::vector<float>& half_widths,
                         const std::vector<Color>& colors, bool round_caps);

}  // namespace hh
