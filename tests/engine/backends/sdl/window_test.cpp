// The window's loop: an unchanged picture is drawn and presented once, a change draws again; and what
// the sprite cache holds of sprites larger than the screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/backends/sdl/sdl_draw.h"
#include "engine/backends/sdl/sdl_platform.h"
#include "engine/core/assets.h"
#include "engine/render/render.h"
#include "engine/time/tween.h"
#include "tests/engine/render/render_fixture.h"

using namespace hh;
using hh::test::add_camera;
using hh::test::RenderWorld;

namespace {

// A world drawn in a real window on SDL's windowless video driver, and that window's counts; no
// world when the window platform did not start.
struct WindowWorld {
  WindowWorld(int width, int height) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::unique_ptr<Platform> p = sdl::create_window_platform({"test", width, height});
    if (!p) return;
    stats = sdl::window_stats(p.get());
    world = std::make_unique<RenderWorld>(std::move(p));
  }
  std::unique_ptr<RenderWorld> world;
  const sdl::WindowStats* stats = nullptr;
};

// Takes in what the worker finishes until it has nothing left to make (a second at the most).
void take_all(sdl::SdlDraw& draw, const DrawList& list) {
  for (int i = 0; i < 500 && draw.busy(); ++i) {
    draw.needs_draw(list);
    SDL_Delay(2);
  }
}

}  // namespace

TEST(Window, AnUnchangedSceneIsPresentedOnceAndAChangeIsPresentedAgain) {
  WindowWorld win(320, 180);
  ASSERT_TRUE(win.world) << "the window platform did not start";
  RenderWorld& w = *win.world;
  Engine& e = *w.e;
  add_camera(e);
  Object* box = e.create_object("Box");
  box->add_component<SpriteRenderer>()->sprite = e.assets().sprite("t_square");
  const sdl::WindowStats* stats = win.stats;
  ASSERT_NE(stats, nullptr);

  w.frames(20);
  EXPECT_EQ(stats->steps, 20u);
  EXPECT_EQ(stats->presented, 1u) << "nothing changed after the first frame";

  box->transform().set_local_position({1, 0, 0});
  w.frames(10);
  EXPECT_EQ(stats->presented, 2u) << "a move draws one frame";

  box->get_component<SpriteRenderer>()->color = Color::hex(0x3D8BFF);
  w.frames(10);
  EXPECT_EQ(stats->presented, 3u) << "a new colour draws one frame";

  e.tweens().move(box, {-1, 0, 0}, 0.25f);
  w.frames(30);
  EXPECT_GE(stats->presented, 3u + 14u) << "a running tween draws every frame it moves";
  const uint64_t after = stats->presented;
  w.frames(10);
  EXPECT_EQ(stats->presented, after) << "and nothing once it has ended";
}

// In a scene's first half second a sprite that comes on screen is rasterised off the main thread
// and shown when it is ready: the frame without it, then the frame with it. Later a small one is
// made at once, in the frame it comes in.
TEST(Window, ASpriteComingInAsASceneStartsIsMadeOffTheMainThread) {
  WindowWorld win(320, 180);
  ASSERT_TRUE(win.world) << "the window platform did not start";
  RenderWorld& w = *win.world;
  Engine& e = *w.e;
  ASSERT_TRUE(e.load_scene_now("Still"));
  const sdl::WindowStats* stats = win.stats;
  auto presents_for_a_new_sprite = [&](const char* name, Vec3 at) {
    w.frames(2);
    const uint64_t before = stats->presented;
    hh::test::add_sprite(e, name, "t_square", at);
    for (int i = 0; i < 60 && stats->presented < before + 2; ++i) w.frames(1);
    w.frames(5);
    return stats->presented - before;
  };
  EXPECT_EQ(presents_for_a_new_sprite("Early", {-2, 0, 0}), 2u) << "drawn without it, then with it";
  w.frames(static_cast<int>(sdl::SdlDraw::kYoungFrames));
  EXPECT_EQ(presents_for_a_new_sprite("Late", {2, 0, 0}), 1u) << "drawn with it at once";
}

// A scene change keeps the picture on screen (the loading overlay, in the game) while what the new
// scene's first frame shows is rasterised off the main thread; that frame then costs an ordinary
// one. At the very start there is no picture to keep: the window shows the first scene's colour at
// once, and its picture once it is made, off the main thread too.
TEST(Window, ASceneChangeKeepsThePictureUntilTheNewScenesFirstFrameIsMade) {
  WindowWorld win(480, 270);
  ASSERT_TRUE(win.world) << "the window platform did not start";
  RenderWorld& w = *win.world;
  Engine& e = *w.e;
  const sdl::WindowStats* stats = win.stats;
  // Frames until the next present (at most 200); how many of them kept the picture before.
  auto frames_to_next_present = [&] {
    const uint64_t presented = stats->presented, held = stats->held;
    for (int i = 0; i < 200 && stats->presented == presented; ++i) w.frames(1);
    EXPECT_EQ(stats->presented, presented + 1) << "nothing was presented";
    return stats->held - held;
  };

  ASSERT_TRUE(e.load_scene_now("Still"));
  hh::test::add_sprite(e, "Kept", "t_square", {0, 0, 0});
  w.frames(1);
  EXPECT_EQ(stats->presented, 1u) << "the first frame at once: the colour";
  EXPECT_GE(frames_to_next_present(), 1u) << "then the picture, once made";
  EXPECT_EQ(stats->rasterised_here, 0u) << "off the main thread";
  w.frames(5);

  ASSERT_TRUE(e.load_scene("Golden"));
  EXPECT_GE(frames_to_next_present(), 1u) << "the picture before was kept meanwhile";
  EXPECT_EQ(stats->rasterised_here, 0u) << "nothing of the new scene was rasterised on the main thread";
}

TEST(Window, AFrameThatRanLateIsFollowedAtOnceAndTheBeatKept) {
  struct Case {
    uint64_t due, now, expected;
    const char* what;
  } cases[] = {
      {0, 500, 516, "the first frame: one period on"},
      {1000, 1004, 1016, "on time: the next is due a period after this one was"},
      {1000, 1020, 1016, "late by less than a period: due already, no sleep, back on the beat after"},
      {1000, 1032, 1016, "late by a whole period: still no sleep"},
      {1000, 1040, 1040, "more than a period late: the count starts again from now, no hurrying"},
  };
  for (const Case& c : cases) EXPECT_EQ(sdl::next_frame_due(c.due, c.now, 16), c.expected) << c.what;
}

TEST(Offscreen, ASpriteLargerThanTheScreenIsRasterisedOnlyWhereItShows) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  Object* bg = e.create_object("Background");
  bg->add_component<SpriteRenderer>()->sprite = e.assets().sprite("t_square");
  constexpr int kW = 320, kH = 180;
  sdl::Offscreen target(kW, kH, "");
  size_t fitting = 0;  // the square's textures while it fits on the screen
  for (float scale : {1.0f, 4.0f, 12.0f, 40.0f}) {
    SCOPED_TRACE(scale);
    bg->transform().set_local_scale({scale, scale, 1});
    for (int i = 0; i < sdl::SdlDraw::kSettleFrames + 1; ++i) target.draw(e);
    const sdl::DrawStats& st = target.stats();
    EXPECT_LE(st.largest_w, kW + 2);
    EXPECT_LE(st.largest_h, kH + 2);
    // Larger than the screen, what showed at the zoom before is gone once what shows now is made.
    if (scale <= 4.0f) fitting = st.texture_bytes;
    else EXPECT_LE(st.texture_bytes, fitting + size_t{kW + 2} * (kH + 2) * 4u) << "one screenful of it";
  }
  // Zoomed in far, the middle of the square (its face colour) fills the view.
  sdl::Pixels px;
  ASSERT_TRUE(target.pixels(px));
  EXPECT_EQ(px.at(10, 10), px.at(kW - 10, kH - 10));
  EXPECT_NE(px.at(kW / 2, kH / 2) & 0xffffffu, 0x8FD3FFu);
}

TEST(Offscreen, ASpriteStretchedToAStripIsRasterisedAtTheStripsSize) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  Object* strip = e.create_object("Strip");
  strip->add_component<SpriteRenderer>()->sprite = e.assets().sprite("t_arrow");
  strip->transform().set_local_scale({4, 0.5f, 1});
  sdl::Offscreen target(640, 360, "");
  target.draw(e);
  const DrawItem& it = e.renderer().last().items.at(0);
  EXPECT_EQ(target.stats().largest_w, static_cast<int>(std::lround(it.size.x)));
  EXPECT_EQ(target.stats().largest_h, static_cast<int>(std::lround(it.size.y))) << "not a square raster cut down";
}

// What a scene holds is made ahead off the main thread, including the look that tells whether a
// sprite is one colour all over: such a sprite (a dim) is then drawn as a fill and never rasterised
// large, and nothing of the list is rasterised on the main thread when it is drawn.
TEST(Window, SpritesMadeAheadAreLookedAtAndRasterisedOffTheMainThread) {
  RenderWorld w;
  add_camera(*w.e);
  hh::test::add_sprite(*w.e, "Square", "t_square", {-2, 0, 0});
  SpriteRenderer* dim = hh::test::add_sprite(*w.e, "Dim", "t_white", {2, 0, 0});
  dim->object().transform().set_local_scale({6, 6, 1});
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 480, 270, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(target, nullptr);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(r, nullptr);
  {
    sdl::SdlDraw draw(r, "");
    draw.set_async(true);
    const DrawList& list = w->renderer().build(480, 270);
    draw.prewarm(list);
    take_all(draw, list);
    ASSERT_FALSE(draw.busy());
    EXPECT_EQ(draw.stats().rasterised, draw.stats().rasterised_async) << "all of it off the main thread";
    EXPECT_EQ(draw.stats().textures, 1u) << "the square's; the white sprite is a fill";
    const uint64_t made = draw.stats().rasterised;
    draw.draw(list);
    EXPECT_EQ(draw.stats().rasterised, made) << "drawing it made nothing more";
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
}

// A sprite that is see-through but for a strip (a foreground over a whole scene) is made and kept
// only where it is not see-through, in the window, and draws what it draws when made whole.
TEST(Window, ASpriteIsKeptOnlyWhereItIsNotSeeThroughAndLooksTheSame) {
  RenderWorld w;
  add_camera(*w.e);
  SpriteRenderer* ground = hh::test::add_sprite(*w.e, "Ground", "t_ground", {0, 0, 0});
  ground->object().transform().set_local_scale({2, 2, 1});
  constexpr int kW = 480, kH = 270;
  auto draw_with = [&](bool async, sdl::Pixels& px, size_t& bytes) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    {
      sdl::SdlDraw draw(r, "");
      draw.set_async(async);
      const DrawList& list = w.e->renderer().build(kW, kH);
      draw.prewarm(list);
      take_all(draw, list);
      for (int i = 0; i < 3; ++i) draw.draw(list);
      take_all(draw, list);
      draw.draw(list);
      SDL_RenderFlush(r);
      bytes = draw.stats().texture_bytes;
    }
    px.width = kW;
    px.height = kH;
    px.argb.resize(size_t{kW} * kH);
    for (int y = 0; y < kH; ++y)
      std::memcpy(px.argb.data() + size_t{kW} * static_cast<size_t>(y),
                  static_cast<const uint8_t*>(target->pixels) + y * target->pitch, size_t{kW} * 4u);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
  };
  sdl::Pixels whole, cut;
  size_t whole_bytes = 0, cut_bytes = 0;
  draw_with(false, whole, whole_bytes);
  draw_with(true, cut, cut_bytes);
  EXPECT_LT(cut_bytes * 2, whole_bytes) << "the see-through half and more is not kept";
  // A window of the drawing lies a rounding away from where the whole one has it: an edge's shade
  // may differ by a step or two, nowhere more.
  int differing = 0, most = 0;
  for (size_t i = 0; i < whole.argb.size(); ++i) {
    if (whole.argb[i] == cut.argb[i]) continue;
    ++differing;
    for (int shift = 0; shift < 32; shift += 8)
      most = std::max(most, std::abs(static_cast<int>((whole.argb[i] >> shift) & 255u) -
                                     static_cast<int>((cut.argb[i] >> shift) & 255u)));
  }
  EXPECT_LE(most, 2) << differing << " pixels differ";
  EXPECT_LT(differing, kW * kH / 100);
}
