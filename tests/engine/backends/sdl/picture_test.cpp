// Pictures: the scene drawn into one without some of its objects, a sprite made of a picture's
// pixels drawn at any size, and PNG in memory both ways.
#include <gtest/gtest.h>

#include "engine/backends/sdl/sdl_platform.h"
#include "engine/core/assets.h"
#include "engine/render/render.h"
#include "tests/engine/render/render_fixture.h"

using namespace hh;
using hh::test::add_camera;
using hh::test::RenderWorld;

namespace {

uint32_t rgb(uint32_t argb) { return argb & 0xffffffu; }

// A picture of w x h: its left half red, its right half blue.
std::shared_ptr<Picture> Halves(int w, int h) {
  auto p = std::make_shared<Picture>();
  p->width = w;
  p->height = h;
  p->argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p->argb[static_cast<size_t>(y * w + x)] = x < w / 2 ? 0xffe0664au : 0xff3d8bffu;
  return p;
}

}  // namespace

TEST(Pictures, ASpriteOfPixelsDrawsThemAtItsSizeAndLeftOutObjectsAreNotDrawn) {
  RenderWorld w;
  Engine& e = *w.e;
  e.renderer().set_pictures(sdl::make_picture_backend());
  add_camera(e)->background = {0, 0, 0, 1};
  SpriteRef s = e.assets().picture_sprite("photo:test", Halves(64, 36));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(e.assets().picture_sprite("photo:test", Halves(8, 8)), s) << "a name keeps its first picture";
  Object* big = e.create_object("Big");
  auto* sr = big->add_component<SpriteRenderer>();
  sr->sprite = s;
  big->transform().set_local_scale({10, 10, 1});  // 6.4 x 3.6 units: drawn far larger than its pixels
  Object* cover = e.create_object("Cover");
  cover->transform().set_local_position({0, 0, -1});
  auto* csr = cover->add_component<SpriteRenderer>();
  csr->sprite = e.assets().picture_sprite("photo:white", Halves(2, 2));
  csr->sorting_order = 10;
  cover->transform().set_local_scale({1000, 1000, 1});  // 20 units across: over everything
  w.frames(1);

  Picture all, without;
  ASSERT_TRUE(e.renderer().picture(320, 180, {}, all));
  ASSERT_TRUE(e.renderer().picture(320, 180, {cover}, without));
  ViewMapping v = ViewMapping::of(e.main_camera(), 320, 180);
  Vec2 left = v.to_pixels({-1.6f, 0, 0}), right = v.to_pixels({1.6f, 0, 0}), outside = v.to_pixels({5, 0, 0});
  EXPECT_EQ(rgb(without.at(static_cast<int>(left.x), static_cast<int>(left.y))), 0xe0664au);
  EXPECT_EQ(rgb(without.at(static_cast<int>(right.x), static_cast<int>(right.y))), 0x3d8bffu);
  EXPECT_EQ(rgb(without.at(static_cast<int>(outside.x), static_cast<int>(outside.y))), 0u);
  EXPECT_NE(rgb(all.at(static_cast<int>(outside.x), static_cast<int>(outside.y))), 0u) << "the cover is drawn";
  EXPECT_EQ(e.renderer().last().items.size(), 0u) << "a picture leaves the frame's own list alone";

  // PNG in memory and back, whole; a cut-short PNG is refused.
  PictureBackend& b = *e.renderer().pictures();
  std::vector<uint8_t> png;
  ASSERT_TRUE(b.encode_png(without, png));
  Picture back;
  ASSERT_TRUE(b.decode_png(png, back));
  EXPECT_EQ(back.width, 320);
  EXPECT_EQ(back.argb, without.argb);
  png.resize(png.size() / 2);
  EXPECT_FALSE(b.decode_png(png, back));
  EXPECT_FALSE(b.decode_png({}, back));
}
