// The draw list built from the scene: the view mapping, drawing order, what is left out, and how
// transforms, fills, texts, lines, trails and particles become items.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "tests/engine/render/render_fixture.h"

using namespace hh;
using hh::test::add_camera;
using hh::test::add_sprite;
using hh::test::RenderWorld;

namespace {

Object* add_canvas(Engine& e, const char* name, int sort) {
  Object* o = e.create_object(name);
  o->add_component<Canvas>()->sort_order = sort;
  return o;
}

// A null parent puts the image outside any canvas, which the order test uses to show that it is
// not drawn. Size is in world units, before any transform scale.
Image* add_image(Engine& e, Object* parent, const char* sprite, Vec2 size, Vec3 at = {0, 0, 0}) {
  Object* o = e.create_object("Image", parent);
  o->transform().set_local_position(at);
  o->add_component<RectTransform>()->size_delta = size;
  auto* im = o->add_component<Image>();
  im->sprite = e.assets().sprite(sprite);
  return im;
}

// Brings an angle into [0, 360): fmod keeps the sign, so -90 stays -90 and needs a full turn added
// to become 270.
float wrap_angle(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

}  // namespace

TEST(DrawList, LetterboxAgreesWithTheCamera) {
  struct Case {
    int w, h;
    PixelRect view;
  };
  // Each view is the largest 16:9 rectangle that fits, centred. For 1000x1000 the height is 1000 *
  // 9 / 16 = 562.5 and the bar (1000 - 562.5) / 2 = 218.75; for 2560x1080 the width is 1080 * 16 /
  // 9 = 1920 and the bar 320.
  const Case cases[] = {
      {1920, 1080, {0, 0, 1920, 1080}},          // the design shape
      {1000, 1000, {0, 218.75f, 1000, 562.5f}},  // square: bars above and below
      {2560, 1080, {320, 0, 1920, 1080}},        // wider: bars left and right
      {1080, 1920, {0, 656.25f, 1080, 607.5f}},  // portrait
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    RenderWorld w(nullptr, c.w, c.h);
    // The camera stands off the origin so that a mapping that ignored its position would fail.
    Camera* cam = add_camera(*w.e, {1, -2, -10});
    ViewMapping m = ViewMapping::of(cam, c.w, c.h);
    EXPECT_NEAR(m.viewport.x, c.view.x, 0.01f);
    EXPECT_NEAR(m.viewport.y, c.view.y, 0.01f);
    EXPECT_NEAR(m.viewport.w, c.view.w, 0.01f);
    EXPECT_NEAR(m.viewport.h, c.view.h, 0.01f);
    float x, y, vw, vh;
    cam->viewport(c.w, c.h, x, y, vw, vh);
    EXPECT_NEAR(x, m.viewport.x, 0.01f);
    EXPECT_NEAR(vh, m.viewport.h, 0.01f);
    // The view's top left corner is the viewport's; drawing, hit tests and rays agree everywhere.
    Vec2 tl = m.to_pixels({1 - m.view_w / 2, -2 + m.view_h / 2, 0});
    EXPECT_NEAR(tl.x, c.view.x, 0.01f);
    EXPECT_NEAR(tl.y, c.view.y, 0.01f);
    // The last point lies just inside the top left corner: the view is 10 units high and about
    // 17.8 wide, so it starts at x -7.89 and ends at y 3. Each point goes to pixels by both routes
    // and back again.
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(3, -1.5f, 0), Vec3(-7.8f, 2.9f, 0)}) {
      Vec2 px = m.to_pixels(p);
      Vec3 s = cam->world_to_screen(p);
      EXPECT_NEAR(px.x, s.x, 0.01f);
      EXPECT_NEAR(px.y, s.y, 0.01f);
      Vec3 back = cam->screen_to_world(px);
      EXPECT_NEAR(back.x, p.x, 1e-3f);
      EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
  }
}

TEST(DrawList, NoCameraDrawsTheDefaultViewOnBlack) {
  RenderWorld w;
  add_sprite(*w.e, "S", "t_square");
  const DrawList& L = w->renderer().build(1280, 720);
  EXPECT_EQ(L.background, Color(0, 0, 0, 1));
  ASSERT_EQ(L.items.size(), 1u);
  EXPECT_NEAR(L.items[0].center.x, 640, 0.01f);
  EXPECT_NEAR(L.items[0].size.x, 72, 0.01f);  // 1 unit at 72 px a unit
}

TEST(DrawList, OrderIsWorldBySortingOrderThenCanvasesAndHiddenThingsAreLeftOut) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  // Hides an id in the red channel, 3 becoming 0.03, so that items in the list can be traced back
  // to what produced them.
  auto tag = [](Color& c, int id) { c = {static_cast<float>(id) / 100.0f, 1, 1, 1}; };
  SpriteRenderer* a = add_sprite(e, "A", "t_square");
  tag(a->color, 1);
  a->sorting_order = 3;
  SpriteRenderer* b = add_sprite(e, "B", "t_square");
  tag(b->color, 2);
  b->sorting_order = 1;
  Object* c1 = add_canvas(e, "C1", 2);
  tag(add_image(e, c1, "t_white", {1, 1})->color, 3);
  SpriteRenderer* under_canvas = add_sprite(e, "Star", "t_square", {0, 0, 0}, c1);
  tag(under_canvas->color, 4);
  under_canvas->sorting_order = -100;  // under a canvas, hierarchy order rules
  SpriteRenderer* d = add_sprite(e, "D", "t_square");
  tag(d->color, 5);
  d->sorting_order = 1;  // ties with B: hierarchy order
  Object* c0 = add_canvas(e, "C0", 0);
  tag(add_image(e, c0, "t_white", {1, 1})->color, 6);

  // None of the things from here on may reach the list. The last two have no id of their own, but
  // would add an entry and break the comparison just the same.
  SpriteRenderer* inactive = add_sprite(e, "Inactive", "t_square");
  tag(inactive->color, 7);
  inactive->object().set_active(false);
  SpriteRenderer* disabled = add_sprite(e, "Disabled", "t_square");
  tag(disabled->color, 8);
  disabled->set_enabled(false);
  Image* loose = add_image(e, nullptr, "t_white", {1, 1});
  tag(loose->color, 9);
  Object* off = add_canvas(e, "Off", 9);
  off->get_component<Canvas>()->set_enabled(false);
  tag(add_image(e, off, "t_white", {1, 1})->color, 10);
  add_sprite(e, "Clear", "t_square")->color = {1, 1, 1, 0};
  add_sprite(e, "NoSprite", "no_such_sprite");

  const DrawList& L = e.renderer().build(1920, 1080);
  std::vector<int> ids;
  for (const DrawItem& it : L.items) ids.push_back(static_cast<int>(std::lround(it.color.r * 100)));
  // World sprites come first: B and D at order 1 in hierarchy order, then A at 3. Then C0's image,
  // and C1's image followed by its star, whose -100 is ignored.
  EXPECT_EQ(ids, (std::vector<int>{2, 5, 1, 6, 3, 4}));
}

// Mirroring left to right equals flipping top to bottom and then turning by 180, which is how the
// list expresses it; two negative axes cancel into a plain half turn. Angles run clockwise on
// screen as pixel y points down, so 90 to the left reads 270.
TEST(DrawList, TransformsBecomeCentreSizeAngleAndMirror) {
  struct Case {
    const char* what;
    float rot;
    Vec3 scale;
    bool flip_x;
    float angle;
    bool mirrored;
    Vec2 size;
  };
  // t_arrow is 1.2 x 0.6 units; 108 px a unit at 1920x1080.
  const Case cases[] = {
      {"plain", 0, {1, 1, 1}, false, 0, false, {129.6f, 64.8f}},
      {"a quarter turn to the left", 90, {1, 1, 1}, false, 270, false, {129.6f, 64.8f}},
      {"mirrored by scale", 0, {-1, 1, 1}, false, 180, true, {129.6f, 64.8f}},
      {"mirrored by flip_x", 0, {1, 1, 1}, true, 180, true, {129.6f, 64.8f}},
      {"both axes negative is a half turn", 0, {-1, -1, 1}, false, 180, false, {129.6f, 64.8f}},
      {"stretched", 0, {2, 0.5f, 1}, false, 0, false, {259.2f, 32.4f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderWorld w;
    add_camera(*w.e);
    SpriteRenderer* sr = add_sprite(*w.e, "Arrow", "t_arrow", {2, 1, 0});
    sr->transform().set_local_euler({0, 0, c.rot});
    sr->transform().set_local_scale(c.scale);
    sr->flip_x = c.flip_x;
    const DrawList& L = w->renderer().build(1920, 1080);
    ASSERT_EQ(L.items.size(), 1u);
    const DrawItem& it = L.items[0];
    EXPECT_NEAR(it.center.x, 960 + 2 * 108, 0.01f);
    EXPECT_NEAR(it.center.y, 540 - 108, 0.01f);
    // The nudge of 0.001 keeps an angle a hair below 0 from wrapping to almost 360; the tolerance
    // of 0.01 absorbs it.
    EXPECT_NEAR(wrap_angle(it.angle + 0.001f), c.angle, 0.01f);
    EXPECT_EQ(it.flip_v, c.mirrored);
    EXPECT_NEAR(it.size.x, c.size.x, 0.01f);
    EXPECT_NEAR(it.size.y, c.size.y, 0.01f);
    EXPECT_NEAR(it.raster.x, c.size.x, 0.01f);
  }
}

// Bounds are worked from position (2, 1). Scaled by 3 with its pivot on the left end, the arrow
// runs from x 2 to 2 + 1.2 * 3 = 5.6; turned upright at scale 2 it runs from y 1 to 1 + 2.4 = 3.4,
// with 0.3 either side of x 2. flip_x mirrors about the pivot, not the sprite's middle: 2 - 2.4 =
// -0.4.
TEST(DrawList, APivotIsThePointOnThePositionSoAOneAxisScaleGrowsFromIt) {
  struct Case {
    const char* what;
    Vec2 pivot;
    Vec3 scale;
    float rot;
    bool flip_x;
    Vec2 min, max;  // world bounds
  };
  // t_arrow is 1.2 x 0.6 units, placed at (2, 1).
  const Case cases[] = {
      {"the centre by default", {0.5f, 0.5f}, {1, 1, 1}, 0, false, {1.4f, 0.7f}, {2.6f, 1.3f}},
      {"an edge line grows from its left end", {0, 0.5f}, {3, 1, 1}, 0, false, {2, 0.7f}, {5.6f, 1.3f}},
      {"grown from the top right corner", {1, 1}, {2, 2, 1}, 0, false, {-0.4f, -0.2f}, {2, 1}},
      {"a left end turned upright grows upwards", {0, 0.5f}, {2, 1, 1}, 90, false, {1.7f, 1}, {2.3f, 3.4f}},
      {"mirrored, it grows the other way", {0, 0.5f}, {2, 1, 1}, 0, true, {-0.4f, 0.7f}, {2, 1.3f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RenderWorld w;
    add_camera(*w.e);
    SpriteRenderer* sr = add_sprite(*w.e, "Edge", "t_arrow", {2, 1, 0});
    sr->pivot = c.pivot;
    sr->flip_x = c.flip_x;
    sr->transform().set_local_scale(c.scale);
    sr->transform().set_local_euler({0, 0, c.rot});
    Vec3 mn, mx;
    sr->world_bounds(mn, mx);
    EXPECT_NEAR(mn.x, c.min.x, 1e-4f);
    EXPECT_NEAR(mn.y, c.min.y, 1e-4f);
    EXPECT_NEAR(mx.x, c.max.x, 1e-4f);
    EXPECT_NEAR(mx.y, c.max.y, 1e-4f);
    // What is drawn covers exactly those bounds: its centre is theirs (108 px a unit at 1920x1080).
    const DrawList& L = w->renderer().build(1920, 1080);
    ASSERT_EQ(L.items.size(), 1u);
    EXPECT_NEAR(L.items[0].center.x, 960 + (mn.x + mx.x) * 0.5f * 108, 0.01f);
    EXPECT_NEAR(L.items[0].center.y, 540 - (mn.y + mx.y) * 0.5f * 108, 0.01f);
  }
}

TEST(DrawList, ParentsComposeAndOffscreenSpritesAreCulled) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  Object* parent = e.create_object("Parent");
  parent->transform().set_local_position({2, 1, 0});
  parent->transform().set_local_scale({2, 2, 1});
  // The parent's scale applies to the child's offset and its size: x is 2 + 1 * 2 = 4, and the
  // side 1 * 2 * 108 = 216 px.
  add_sprite(e, "Child", "t_square", {1, 0, 0}, parent);
  add_sprite(e, "FarAway", "t_square", {30, 0, 0});
  const DrawList& L = e.renderer().build(1920, 1080);
  ASSERT_EQ(L.items.size(), 1u);
  EXPECT_NEAR(L.items[0].center.x, 960 + 4 * 108, 0.01f);
  EXPECT_NEAR(L.items[0].size.x, 216, 0.01f);
}

TEST(DrawList, ImageFillsCutTheRectAndTheSprite) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  Object* canvas = add_canvas(e, "Canvas", 0);
  Image* im = add_image(e, canvas, "t_white", {4, 2});
  // Builds afresh and points into the list that build() returns by reference, so it is called
  // again after each change to the image. Null means the count was not one, which the ASSERT_NE
  // around it turns into a stop before the dereference.
  auto only = [&]() -> const DrawItem* {
    const DrawList& L = e.renderer().build(1920, 1080);
    return L.items.size() == 1 ? &L.items[0] : nullptr;
  };

  const DrawItem* it = only();
  ASSERT_NE(it, nullptr);
  EXPECT_NEAR(it->size.x, 432, 0.01f);
  EXPECT_NEAR(it->size.y, 216, 0.01f);

  im->fill_method = FillMethod::Horizontal;  // from the left
  im->fill_amount = 0.25f;
  ASSERT_NE(it = only(), nullptr);
  // The rect's left edge is at 960 - 216 = 744; a quarter of 432 is 108, whose middle is 744 + 54
  // = 798.
  EXPECT_NEAR(it->size.x, 108, 0.01f);
  EXPECT_NEAR(it->center.x, 960 - 1.5f * 108, 0.01f);
  EXPECT_NEAR(it->u1, 0.25f, 1e-5f);
  EXPECT_NEAR(it->raster.x, 432, 0.01f);  // rasterised for the whole rect, so it does not shift

  im->fill_method = FillMethod::Vertical;  // from the bottom
  im->fill_amount = 0.5f;
  ASSERT_NE(it = only(), nullptr);
  // Half of 216 px is kept at the bottom, hence a centre 54 below the middle; v counts from the
  // top, so the lower half starts at 0.5.
  EXPECT_NEAR(it->size.y, 108, 0.01f);
  EXPECT_NEAR(it->center.y, 540 + 54, 0.01f);
  EXPECT_NEAR(it->v0, 0.5f, 1e-5f);

  for (float nothing : {0.0f, -1.0f, std::nanf("")}) {
    im->fill_amount = nothing;
    const DrawList& L = e.renderer().build(1920, 1080);
    if (std::isnan(nothing)) EXPECT_EQ(L.items.size(), 1u);  // a broken amount shows it whole
    else EXPECT_TRUE(L.items.empty());
  }

  // Radial: a quarter is the top right quadrant, swept clockwise from twelve o'clock.
  im->fill_method = FillMethod::Radial;
  im->fill_amount = 0.25f;
  const DrawList& L = e.renderer().build(1920, 1080);
  ASSERT_EQ(L.items.size(), 1u);
  const DrawItem& mesh = L.items[0];
  EXPECT_EQ(mesh.kind, DrawKind::Mesh);
  EXPECT_GE(mesh.index_count, 3u);
  for (uint32_t i = 0; i < mesh.vertex_count; ++i) {
    const DrawVertex& v = L.vertices[mesh.first_vertex + i];
    EXPECT_GE(v.pos.x, 960 - 0.01f);
    EXPECT_LE(v.pos.x, 960 + 216 + 0.01f);
    EXPECT_LE(v.pos.y, 540 + 0.01f);
    EXPECT_GE(v.pos.y, 540 - 108 - 0.01f);
    // Texture coordinates span the whole rect, not the visible wedge: x 960 maps to 216 / 432 =
    // 0.5 and x 1176 to 1.
    EXPECT_NEAR(v.uv.x, (v.pos.x - (960 - 216)) / 432, 1e-3f);
  }

  // preserve_aspect fits a 2:1 sprite into a square rect.
  im->fill_method = FillMethod::None;
  im->sprite = e.assets().sprite("t_arrow");
  im->object().get_component<RectTransform>()->size_delta = {4, 4};
  im->preserve_aspect = true;
  ASSERT_NE(it = only(), nullptr);
  EXPECT_NEAR(it->size.x, 432, 0.01f);
  EXPECT_NEAR(it->size.y, 216, 0.01f);
}

TEST(DrawList, AHeldButtonIsDrawnWithItsPressedTint) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  Object* canvas = add_canvas(e, "Canvas", 0);
  Image* im = add_image(e, canvas, "t_white", {2, 2});
  im->color = {1, 0.5f, 1, 1};
  auto* b = im->object().add_component<Button>();
  b->pressed_tint = {0.5f, 0.5f, 0.5f, 1};
  w.frames(1);
  e.input().set_pointer({960, 540}, true);
  w.frames(1);
  ASSERT_TRUE(b->held());
  const DrawList& held = e.renderer().build(1920, 1080);
  ASSERT_EQ(held.items.size(), 1u);
  // The tint multiplies channel by channel: green is 0.5 * 0.5 = 0.25. The image's own colour is
  // not overwritten, as the check after the release shows.
  EXPECT_EQ(held.items[0].color, Color(0.5f, 0.25f, 0.5f, 1));
  e.input().set_pointer({960, 540}, false);
  w.frames(1);
  EXPECT_EQ(e.renderer().build(1920, 1080).items[0].color, Color(1, 0.5f, 1, 1));
}

TEST(DrawList, TextsCarryTheirLineHeightAlignmentAndRect) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  Object* canvas = add_canvas(e, "Canvas", 0);
  Object* o = e.create_object("Label", canvas);
  o->transform().set_local_position({-1, 2, 0});
  o->add_component<RectTransform>()->size_delta = {5, 1};
  auto* t = o->add_component<Text>();
  t->text = "Hello";
  t->font_size = 0.5f;
  t->align = TextAlign::Right;
  const DrawList& L = e.renderer().build(1920, 1080);
  ASSERT_EQ(L.items.size(), 1u);
  const DrawItem& it = L.items[0];
  EXPECT_EQ(it.kind, DrawKind::Text);
  EXPECT_EQ(L.texts[it.text], "Hello");
  // The font size is in world units: 0.5 * 108 = 54 px a line. The item's centre and width are the
  // rect's; right alignment does not move them.
  EXPECT_NEAR(it.line_px, 54, 0.01f);
  EXPECT_EQ(it.align, TextAlignment::Right);
  EXPECT_NEAR(it.size.x, 540, 0.01f);
  EXPECT_NEAR(it.center.x, 960 - 108, 0.01f);
  t->text.clear();
  EXPECT_TRUE(e.renderer().build(1920, 1080).items.empty());
}

namespace {
// Projects p onto each segment and clamps t to [0, 1] so that the ends count as nearest points. A
// repeated point makes t 0 / 0, a NaN; std::min(best, NaN) then keeps best, so that segment drops
// out, which depends on the order of the arguments. With fewer than two points the result stays
// 1e30.
float distance_to_polyline(Vec2 p, const std::vector<Vec2>& line) {
  float best = 1e30f;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    Vec2 a = line[i], ab = line[i + 1] - a;
    float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    best = std::min(best, glm::length(p - (a + ab * t)));
  }
  return best;
}
}  // namespace

TEST(DrawList, LinesAreThickStripsWithRoundOrFlatCaps) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  Object* o = e.create_object("Line");
  auto* ln = o->add_component<LineRenderer>();
  ln->points = {{-2, 0, 0}, {2, 0, 0}};
  ln->width = 0.5f;  // 27 px either side
  // Measures the strip through its vertices: the leftmost x and the greatest distance from the
  // line y 540. It returns nothing, as ASSERT_EQ needs a void function, so the results go out by
  // reference.
  auto extent = [&](float& min_x, float& max_abs_dy) {
    const DrawList& L = e.renderer().build(1920, 1080);
    ASSERT_EQ(L.items.size(), 1u);
    min_x = 1e9f;
    max_abs_dy = 0;
    for (uint32_t i = 0; i < L.items[0].vertex_count; ++i) {
      Vec2 p = L.vertices[L.items[0].first_vertex + i].pos;
      min_x = std::min(min_x, p.x);
      max_abs_dy = std::max(max_abs_dy, std::abs(p.y - 540));
    }
  };
  float min_x, dy;
  extent(min_x, dy);
  EXPECT_NEAR(min_x, 960 - 216 - 27, 0.5f);  // the round cap reaches past the end
  EXPECT_NEAR(dy, 27, 0.01f);
  ln->cap = LineCap::Flat;
  extent(min_x, dy);
  EXPECT_NEAR(min_x, 960 - 216, 0.01f);

  // In local space the line follows its object.
  ln->use_world_space = false;
  o->transform().set_local_position({1, 1, 0});
  extent(min_x, dy);
  EXPECT_NEAR(min_x, 960 - 108, 0.01f);

  // A sharp zigzag stays within the mitre limit of twice the half width; bad points are skipped.
  ln->use_world_space = true;
  ln->cap = LineCap::Round;
  // Holds two awkward entries: a repeated point, whose segment has no direction, and a NaN between
  // two good points, across which the line must still join as one item.
  ln->points = {{-3, 0, 0}, {-2, 2, 0}, {-1, 0, 0}, {-1, 0, 0}, {0, 2, 0}, {std::nanf(""), 0, 0}, {1, 0, 0}};
  const DrawList& L = e.renderer().build(1920, 1080);
  ASSERT_EQ(L.items.size(), 1u);
  // The reference line leaves out the NaN point, as the renderer does, so its last segment runs
  // from (0, 2) to (1, 0).
  std::vector<Vec2> px;
  for (Vec3 p : ln->points)
    if (!std::isnan(p.x)) px.push_back(L.view.to_pixels(p));
  for (uint32_t i = 0; i < L.items[0].vertex_count; ++i)
    EXPECT_LE(distance_to_polyline(L.vertices[L.items[0].first_vertex + i].pos, px), 2 * 27 + 0.01f);
  // Indices count from the item's first vertex, not from the start of the array.
  for (uint32_t i = 0; i < L.items[0].index_count; ++i)
    EXPECT_LT(static_cast<uint32_t>(L.indices[L.items[0].first_index + i]), L.items[0].vertex_count);

  // One point is a dot with round caps, nothing with flat ones.
  ln->points = {{0, 0, 0}};
  EXPECT_EQ(e.renderer().build(1920, 1080).items.size(), 1u);
  ln->cap = LineCap::Flat;
  EXPECT_TRUE(e.renderer().build(1920, 1080).items.empty());
}

TEST(DrawList, TrailsFadeTowardsTheirOldestPointAndEndOnTheObject) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  Object* o = e.create_object("Comet");
  auto* tr = o->add_component<TrailRenderer>();
  tr->time = 1.0f;
  tr->width = 0.4f;
  // The object moves only to the right, from -3 to -0.1, with a frame per step so that the trail
  // can pick up each position. Thus the leftmost vertex belongs to the oldest end and the
  // rightmost to the newest.
  for (int i = 0; i < 30; ++i) {
    o->transform().set_local_position({-3 + 0.1f * static_cast<float>(i), 0, 0});
    w.frames(1);
  }
  const DrawList& L = e.renderer().build(1920, 1080);
  ASSERT_EQ(L.items.size(), 1u);
  const DrawItem& it = L.items[0];
  const DrawVertex* tail = nullptr;
  const DrawVertex* head = nullptr;
  for (uint32_t i = 0; i < it.vertex_count; ++i) {
    const DrawVertex& v = L.vertices[it.first_vertex + i];
    if (!tail || v.pos.x < tail->pos.x) tail = &v;
    if (!head || v.pos.x > head->pos.x) head = &v;
  }
  Vec2 obj = L.view.to_pixels(o->transform().position());
  EXPECT_NEAR(head->pos.x, obj.x + 0.2f * 108, 1.0f);  // the round cap around the object
  EXPECT_NEAR(head->color.a, tr->color.a, 0.02f);
  EXPECT_LT(tail->color.a, 0.7f * head->color.a);
}

TEST(DrawList, ParticlesAreSpritesWhoseColourMovesFromStartToEnd) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  Object* o = e.create_object("Stars");
  auto* ps = o->add_component<ParticleSystem>();
  ps->sprite = e.assets().sprite("t_square");
  ps->burst_count = 10;
  ps->lifetime = 1.0f;
  ps->color_start = {1, 1, 1, 1};
  ps->color_end = {1, 0, 0, 0};
  ps->sorting_order = 5;
  // Its order 4 is below the particles' 5, so it takes slot 0 and the loop starts at 1.
  add_sprite(e, "Behind", "t_white")->sorting_order = 4;
  w.frames(1);
  ps->play();
  w.frames(20);
  const DrawList& L = e.renderer().build(1920, 1080);
  ASSERT_EQ(L.items.size(), 11u);
  EXPECT_EQ(L.items[0].sprite, e.assets().sprite("t_white"));
  for (size_t i = 1; i < L.items.size(); ++i) {
    const DrawItem& it = L.items[i];
    EXPECT_EQ(it.kind, DrawKind::Sprite);
    // Green and alpha both go from 1 to 0, so at a quarter of the way both are 0.75.
    EXPECT_NEAR(it.color.g, it.color.a, 1e-4f);  // one lerp for every channel
    EXPECT_LT(it.color.a, 1.0f);
    EXPECT_GT(it.color.a, 0.0f);
  }
  // Eighty frames after play() the particles have outlived their lifetime; only the sprite behind
  // them is left and no second burst has come.
  w.frames(60);
  EXPECT_EQ(e.renderer().build(1920, 1080).items.size(), 1u);
}
