// Drawing through SDL into the offscreen software target: a golden image of a small scene, the
// letterbox bars, and the sprite cache (a pulse must not rasterise every frame).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/backends/sdl/sdl_draw.h"
#include "engine/backends/sdl/sdl_draw_internal.h"
#include "engine/backends/sdl/sdl_platform.h"
#include "engine/core/assets.h"
#include "engine/render/render.h"
#include "engine/time/tween.h"
#include "engine/ui/ui.h"
#include "tests/engine/render/render_fixture.h"

using namespace hh;
using hh::test::add_camera;
using hh::test::add_sprite;
using hh::test::EngineDriver;
using hh::test::EngineDriverOptions;
using hh::test::error_lines;
using hh::test::render_options;
using hh::test::RenderWorld;
using hh::test::TempDir;

namespace {

const char* const kGolden = HH_TEST_DATA_DIR "/golden/render_basic.png";
constexpr int kW = 480, kH = 270;

// Pixels that differ by more than a little in some channel; a moved or recoloured sprite makes
// hundreds of them, antialiasing differences a handful.
int differing_pixels(const sdl::Pixels& a, const sdl::Pixels& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
  int n = 0;
  for (size_t i = 0; i < a.argb.size(); ++i) {
    uint32_t x = a.argb[i], y = b.argb[i];
    for (int sh = 0; sh < 32; sh += 8) {
      int d = static_cast<int>((x >> sh) & 255u) - static_cast<int>((y >> sh) & 255u);
      if (d > 40 || d < -40) {
        ++n;
        break;
      }
    }
  }
  return n;
}
constexpr int kAllowed = kW * kH / 1000;  // 0.1 % of the picture

// Pixels that differ at all: for drawings that must match to the bit.
size_t exactly_differing(const sdl::Pixels& a, const sdl::Pixels& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.argb.size() && i < b.argb.size(); ++i) n += a.argb[i] != b.argb[i];
  return n + (a.argb.size() > b.argb.size() ? a.argb.size() - b.argb.size() : b.argb.size() - a.argb.size());
}

sdl::Pixels render_golden_scene(void (*change)(Engine&) = nullptr) {
  RenderWorld w;
  EXPECT_TRUE(w->load_scene_now("Golden"));
  w.frames(45);  // the comet is three quarters along, its trail behind it
  if (change) change(*w.e);
  sdl::Offscreen target(kW, kH, w->assets().font_file());
  EXPECT_TRUE(target.ok());
  target.draw(*w.e);
  sdl::Pixels px;
  EXPECT_TRUE(target.pixels(px));
  return px;
}

uint32_t rgb(uint32_t argb) { return argb & 0xffffffu; }

}  // namespace

TEST(Offscreen, TheSmallSceneMatchesItsGoldenImage) {
  sdl::Pixels now = render_golden_scene();
  if (const char* u = std::getenv("HH_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    ASSERT_TRUE(sdl::write_png(kGolden, now));
    GTEST_SKIP() << "wrote " << kGolden << "; look at it before committing it";
  }
  sdl::Pixels golden;
  ASSERT_TRUE(sdl::read_png(kGolden, golden)) << "no golden image; run with HH_UPDATE_GOLDEN=1 to write it";
  int diff = differing_pixels(now, golden);
  if (diff > kAllowed) sdl::write_png(::testing::TempDir() + "render_basic.actual.png", now);
  EXPECT_LE(diff, kAllowed) << "the drawing changed; what it drew now is in " << ::testing::TempDir()
                            << "render_basic.actual.png";
}

TEST(Offscreen, TheGoldenComparisonCatchesAMovedOrRecolouredSprite) {
  sdl::Pixels golden;
  ASSERT_TRUE(sdl::read_png(kGolden, golden));
  struct Case {
    const char* what;
    void (*change)(Engine&);
  };
  const Case cases[] = {
      {"square moved by a quarter unit",
       [](Engine& e) {
         e.find("Square")->transform().set_local_position({-6.25f, 2.6f, 0});
       }},
      {"arrow recoloured",
       [](Engine& e) { e.find("Arrow")->get_component<SpriteRenderer>()->color = Color::hex(0x3D8BFF); }},
      {"bar filled further", [](Engine& e) { e.find("Bar")->get_component<Image>()->fill_amount = 0.75f; }},
      {"text changed", [](Engine& e) { e.find("Label")->get_component<Text>()->text = "Good night!"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_GT(differing_pixels(render_golden_scene(c.change), golden), kAllowed);
  }
}

TEST(Offscreen, OtherWindowShapesGetBarsInTheOutlineColour) {
  RenderWorld w;
  ASSERT_TRUE(w->load_scene_now("Golden"));
  w.frames(1);
  for (auto [width, height] : {std::pair{400, 400}, std::pair{600, 200}}) {
    sdl::Offscreen target(width, height, "");
    target.draw(*w.e);
    sdl::Pixels px;
    ASSERT_TRUE(target.pixels(px));
    const DrawList& L = w->renderer().last();
    EXPECT_EQ(rgb(px.at(0, 0)), 0x3B2A1Au);
    EXPECT_EQ(rgb(px.at(width - 1, height - 1)), 0x3B2A1Au);
    Vec2 sky = L.view.to_pixels({0, 4.7f, 0});  // an empty patch of sky
    EXPECT_EQ(rgb(px.at(static_cast<int>(sky.x), static_cast<int>(sky.y))), 0x8FD3FFu);
  }
}

TEST(Offscreen, APulseRasterisesOnlyAFewSizesAndASettledSpriteGetsItsOwnSize) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  Object* b = e.create_object("Button");
  b->add_component<SpriteRenderer>()->sprite = e.assets().sprite("t_square");
  e.tweens().scale(b, {1.2f, 1.2f, 1}, 0.3f).ping_pong();
  sdl::Offscreen target(1280, 720, "");
  for (int i = 0; i < 240; ++i) {  // four seconds: more than six pulses
    w.frames(1);
    target.draw(e);
  }
  uint64_t after_pulses = target.stats().rasterised;
  EXPECT_LE(after_pulses, 6u) << "the first size, then a step or two above it";
  for (int i = 0; i < 60; ++i) {
    w.frames(1);
    target.draw(e);
  }
  EXPECT_EQ(target.stats().rasterised, after_pulses) << "the pulse settled into textures it already has";

  // Out of the pulse's range: a step above at once, its own size when it stays.
  e.tweens().cancel_all(b);
  b->transform().set_local_scale({1.5f, 1.5f, 1});
  for (int i = 0; i < 30; ++i) {
    w.frames(1);
    target.draw(e);
  }
  EXPECT_EQ(target.stats().rasterised, after_pulses + 2);
}

TEST(Offscreen, OverTheBudgetOnlyWhatIsOnScreenIsKept) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  Object* a = e.create_object("A");
  a->add_component<SpriteRenderer>()->sprite = e.assets().sprite("t_square");
  Object* b = e.create_object("B");
  b->add_component<SpriteRenderer>()->sprite = e.assets().sprite("t_arrow");
  b->set_active(false);
  sdl::Offscreen target(640, 360, "");
  target.set_texture_budget(1);
  target.draw(e);
  EXPECT_EQ(target.stats().textures, 1u);
  a->set_active(false);
  b->set_active(true);
  for (int i = 0; i < 3; ++i) target.draw(e);
  EXPECT_EQ(target.stats().textures, 1u) << "the square went once the arrow replaced it";
  sdl::Pixels px;
  ASSERT_TRUE(target.pixels(px));
  EXPECT_NE(rgb(px.at(320, 180)), 0x8FD3FFu) << "what is on screen is still drawn";
}

// A file cut off inside a tag, and one whose attributes run together (height="108"0%"...: the
// rasteriser read past its buffer on it, at every size): each is refused before it is rasterised.
TEST(Offscreen, ABrokenSpriteFileIsReportedOnceAndDrawsNothing) {
  for (const char* stem : {"t_broken", "t_broken_attrs"}) {
    SCOPED_TRACE(stem);
    RenderWorld w;
    Engine& e = *w.e;
    add_camera(e);
    Object* o = e.create_object("Broken");
    o->add_component<SpriteRenderer>()->sprite = e.assets().sprite(stem);
    o->transform().set_local_scale({3, 3, 1});
    sdl::Offscreen target(320, 180, "");
    for (int i = 0; i < 5; ++i) {
      o->transform().set_local_scale({3.0f + static_cast<float>(i), 3, 1});  // asked again at new sizes
      target.draw(e);
    }
    size_t reports = 0;
    for (const std::string& line : log::texts())
      if (line.rfind("draw: cannot rasterise", 0) == 0 || line.find(stem) != std::string::npos) ++reports;
    EXPECT_GE(reports, 1u);
    EXPECT_LE(reports, 2u);  // the asset's size, then the raster: each once
    sdl::Pixels px;
    ASSERT_TRUE(target.pixels(px));
    EXPECT_EQ(rgb(px.at(160, 90)), 0x8FD3FFu) << "nothing drawn where it stands";
  }
}

// A drawing that would keep the rasteriser busy for minutes (a stroked path of thousands of points:
// 20 000 took two and a half) is refused before it gets there; one within the bounds is drawn.
TEST(Offscreen, ADrawingTooCostlyToRasteriseIsRefusedWithItsReason) {
  auto zigzag = [](int points) {
    std::string d = "M0 0";
    for (int i = 0; i < points; ++i)
      d += " L" + std::to_string(i * 7919 % 1000) + " " + std::to_string(i * 104729 % 1000);
    return "<path d=\"" + d + " Z\" fill=\"#f00\" stroke=\"#000\" stroke-width=\"3\"/>";
  };
  const struct {
    const char* stem;
    std::string body;
    const char* says;  // "" when it is drawn
  } cases[] = {
      {"long_path", zigzag(1100), "a path holds 2202 numbers, more than 2048"},
      {"many_paths",
       zigzag(1000) + zigzag(1000) + zigzag(1000) + zigzag(1000) + zigzag(1000) + zigzag(1000) + zigzag(1000) +
           zigzag(1000) + zigzag(1000),
       "the drawing's paths hold more than 16384 numbers"},
      {"many_shapes",
       [] {
         std::string r;
         for (int i = 0; i < 4200; ++i) r += "<rect width=\"5\" height=\"5\"/>";
         return r;
       }(),
       "the drawing has more than 4096 elements"},
      {"within", zigzag(1000) + zigzag(1000), ""},
  };
  TempDir content;
  for (const auto& c : cases)
    std::ofstream(content.path() + "/" + c.stem + ".svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\">" << c.body << "</svg>";
  EngineDriverOptions o = render_options(320, 180);
  o.content_dir = content.path();
  EngineDriver d(o);
  Engine& e = d.engine();
  add_camera(e);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem);
    Object* sprite = &add_sprite(e, c.stem, c.stem)->object();
    log::clear();
    sdl::Offscreen target(320, 180, "");
    target.draw(e);
    size_t refused = 0;
    for (const std::string& line : error_lines()) refused += line.find(c.says) != std::string::npos;
    EXPECT_EQ(refused, *c.says ? 1u : 0u) << ::testing::PrintToString(error_lines());
    EXPECT_EQ(target.stats().rasterised > 0, !*c.says);
    e.destroy(sprite);
    d.frames(1);
  }
}

// A text larger than the screen can show (millions of characters wrapped, one word of millions, a
// line of millions unwrapped, a flood of line breaks, a line taller than the screen) is refused
// with one line as soon as that is known, instead of laid out and rendered whole (seconds and
// gigabytes); a text that fits is drawn.
TEST(Offscreen, ATextLargerThanTheScreenCanShowIsRefusedOnce) {
  const struct {
    const char* what;
    std::string text;
    float font_size;
    bool rect, drawn;
  } cases[] = {
      {"wrapped",
       [] {
         std::string t;
         for (int i = 0; i < 200000; ++i) t += "word ";
         return t;
       }(),
       0.5f, true, false},
      {"one word", std::string(1000000, 'w'), 0.5f, true, false},
      {"unwrapped", std::string(1000000, 'w'), 0.5f, false, false},
      {"breaks", std::string(100000, '\n') + "x", 0.5f, true, false},
      {"huge", "Hello", 10000, true, false},
      {"fits", "Hello, builder!", 0.5f, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RenderWorld w(nullptr, 320, 180);
    add_camera(*w.e);
    Object* canvas = w.e->create_object("Canvas");
    canvas->add_component<Canvas>();
    Object* label = w.e->create_object("Label", canvas);
    if (c.rect) label->add_component<RectTransform>()->size_delta = {5, 1};
    auto* tx = label->add_component<Text>();
    tx->text = c.text;
    tx->font_size = c.font_size;
    ASSERT_FALSE(w.e->assets().font_file().empty());
    sdl::Offscreen target(320, 180, w.e->assets().font_file());
    log::clear();
    for (int i = 0; i < 3; ++i) target.draw(*w.e);  // laid out once
    size_t said = 0;
    for (const std::string& line : error_lines())
      said += line.find("is larger than the screen can show") != std::string::npos;
    EXPECT_EQ(said, c.drawn ? 0u : 1u);
    EXPECT_EQ(target.stats().text_rendered > 0, c.drawn);
  }
}

// A file whose own header (past what the loader reads) declares a far taller picture than the
// size it was given: the raster stays within the size asked for instead of taking gigabytes.
TEST(Offscreen, AnSvgThatLiesAboutItsSizeIsRasterisedWithinBounds) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  Object* o = e.create_object("Lying");
  o->add_component<SpriteRenderer>()->sprite = e.assets().sprite("t_lying");
  sdl::Offscreen target(640, 360, "");
  for (int i = 0; i < 3; ++i) target.draw(e);
  EXPECT_GE(target.stats().rasterised, 1u);
  EXPECT_LE(target.stats().texture_bytes, size_t{4096} * 4096 * 4) << "no larger than the largest texture";
}

// A screenshot is the picture the offscreen target draws, written as a PNG of the size asked into
// a folder made for it; a size of nothing writes nothing.
TEST(Offscreen, AScreenshotOfTheSmallSceneIsWhatIsDrawn) {
  RenderWorld w;
  ASSERT_TRUE(w->load_scene_now("Golden"));
  w.frames(45);
  TempDir dir;
  std::string file = dir.path() + "/deeper/shot.png";
  ASSERT_TRUE(sdl::render_screenshot(*w.e, file, kW, kH));
  EXPECT_TRUE(w.logged("screenshot: wrote " + file + " (480x270)"));
  sdl::Pixels shot, golden;
  ASSERT_TRUE(sdl::read_png(file, shot));
  ASSERT_TRUE(sdl::read_png(kGolden, golden));
  EXPECT_EQ(shot.width, kW);
  EXPECT_EQ(shot.height, kH);
  EXPECT_LE(differing_pixels(shot, golden), kAllowed);
  std::string none = dir.path() + "/none.png";
  EXPECT_FALSE(sdl::render_screenshot(*w.e, none, 0, kH));
  EXPECT_FALSE(std::filesystem::exists(none));
}

TEST(Offscreen, ASheetSpriteShowsOnlyItsRegionOfTheSheet) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  SpriteRef arrow = e.assets().sprite("t_arrow");  // 120 x 60: the head is its right half
  Sprite head = *arrow;
  head.name = "head";
  head.sheet = "t_arrow";
  head.rx = 60;
  head.rw = 60;
  Object* o = e.create_object("Sprite");
  auto* sr = o->add_component<SpriteRenderer>();
  auto draw = [&](SpriteRef s, float x) {
    sr->sprite = s;
    o->transform().set_local_position({x, 0, 0});
    sdl::Offscreen target(480, 270, "");
    target.draw(e);
    sdl::Pixels px;
    target.pixels(px);
    return px;
  };
  sdl::Pixels whole = draw(arrow, -0.3f);  // its head now lies over [-0.3, 0.3]
  sdl::Pixels part = draw(&head, 0.0f);
  const DrawList& L = e.renderer().last();
  Vec2 a = L.view.to_pixels({-0.3f, 0.3f, 0}), b = L.view.to_pixels({0.3f, -0.3f, 0});
  int inside = 0, same = 0, tail = 0;
  for (int y = static_cast<int>(a.y) + 1; y < static_cast<int>(b.y) - 1; ++y) {
    for (int x = static_cast<int>(a.x) + 1; x < static_cast<int>(b.x) - 1; ++x) {
      ++inside;
      if (whole.at(x, y) == part.at(x, y)) ++same;
    }
    for (int x = static_cast<int>(a.x) - 14; x < static_cast<int>(a.x) - 2; ++x)
      if (rgb(whole.at(x, y)) != 0x8FD3FFu && rgb(part.at(x, y)) == 0x8FD3FFu) ++tail;
  }
  EXPECT_GT(same, inside * 95 / 100) << "the head is drawn as the sheet has it";
  EXPECT_GT(tail, 20) << "the tail, outside the region, is not drawn";
}

TEST(Offscreen, ASheetRegionIsRasterisedOnItsOwnAtTheSizeItIsShown) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  SpriteRef blue = e.assets().sprite("t_pair:2");  // the right half of a sheet whose viewBox counts double
  ASSERT_NE(blue, nullptr);
  Object* o = e.create_object("Tile");
  o->add_component<SpriteRenderer>()->sprite = blue;
  o->transform().set_local_scale({8, 8, 1});  // 8 x 8 units: most of the screen's height
  sdl::Offscreen target(960, 540, "");
  target.draw(e);
  sdl::Pixels px;
  ASSERT_TRUE(target.pixels(px));
  const DrawList& L = e.renderer().last();
  ASSERT_EQ(L.items.size(), 1u);
  const float side = L.items[0].size.x;  // 8 units at 54 px a unit
  EXPECT_NEAR(side, 432, 0.5f);
  // At most one texture of the region's own size, not of the whole sheet (none: a region of one
  // colour is filled).
  EXPECT_LE(target.stats().textures, 1u);
  EXPECT_LE(target.stats().texture_bytes, static_cast<size_t>((side + 2) * (side + 2) * 4));
  Vec2 a = L.view.to_pixels({-3.9f, 3.9f, 0}), b = L.view.to_pixels({3.9f, -3.9f, 0});
  int blue_px = 0, other = 0;
  for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); y += 3)
    for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); x += 3)
      (rgb(px.at(x, y)) == 0x5B9BD5u ? blue_px : other)++;
  EXPECT_EQ(other, 0) << "edge to edge the region's own colour: no red from its neighbour, no blur";
  EXPECT_GT(blue_px, 0);
}

namespace {

// Counts SDL's own allocations while it lives, through the allocator SDL was given before.
struct SdlAllocCount {
  static inline std::atomic<uint64_t> n{0};
  static inline SDL_malloc_func m0 = nullptr;
  static inline SDL_calloc_func c0 = nullptr;
  static inline SDL_realloc_func r0 = nullptr;
  static inline SDL_free_func f0 = nullptr;
  SdlAllocCount() {
    SDL_GetMemoryFunctions(&m0, &c0, &r0, &f0);
    SDL_SetMemoryFunctions([](size_t s) { return ++n, m0(s); }, [](size_t a, size_t b) { return ++n, c0(a, b); },
                           [](void* p, size_t s) { return ++n, r0(p, s); }, [](void* p) { f0(p); });
  }
  ~SdlAllocCount() { SDL_SetMemoryFunctions(m0, c0, r0, f0); }
};

// Arrows turned, mirrored and scaled to fractional sizes at fractional places: every case of
// SDL's turning (whole right angles, the bilinear path, a quad scaled before it turns).
std::vector<Object*> turned_arrows(Engine& e) {
  add_camera(e);
  struct Pose {
    float x, y, angle, sx, sy;
  };
  const Pose poses[] = {
      {-6.1f, 2.7f, 17.3f, 1, 1},           {-3.05f, 2.6f, 90, 1, 1},     {0.2f, 2.55f, 180, 1.37f, 1.37f},
      {3.3f, 2.5f, 270, 0.61f, 0.61f},      {6.0f, 2.4f, 33, 1, -1},      {-6.0f, -1.3f, 0, 1, -1},
      {-3.1f, -1.2f, 359.5f, 1.13f, 0.87f}, {0.1f, -1.1f, 123.4f, -1, 1}, {3.2f, -1.4f, 200, 0.5f, 2}};
  std::vector<Object*> out;
  for (const Pose& p : poses) {
    SpriteRenderer* sr = add_sprite(e, "Arrow", "t_arrow", {p.x, p.y, 0});
    sr->color = Color(1, 0.8f, 0.9f, 0.85f);
    Object* o = &sr->object();
    o->transform().set_local_euler({0, 0, p.angle});
    o->transform().set_local_scale({p.sx, p.sy, 1});
    out.push_back(o);
  }
  return out;
}

}  // namespace

TEST(Offscreen, TurnedMirroredAndPulsingSpritesHaveTheSamePixelsAsSdlDrawingThem) {
  RenderWorld w;
  const std::vector<Object*> arrows = turned_arrows(*w.e);
  Object* pulse = &add_sprite(*w.e, "Pulse", "t_square", {6.2f, -1.2f, 0})->object();
  w.e->tweens().scale(pulse, {1.2f, 1.2f, 1}, 0.3f).ping_pong();
  sdl::Offscreen own(1280, 720, ""), by_sdl(1280, 720, "");
  by_sdl.set_own_turning(false);
  // Still, then spinning and pulsing: the kept copies, then copies made again every frame.
  for (int frame = 0; frame < 24; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    if (frame >= 4) {
      w.frames(1);
      for (Object* o : arrows) o->transform().set_local_euler(o->transform().local_euler() + Vec3(0, 0, 11.7f));
    }
    own.draw(*w.e);
    by_sdl.draw(*w.e);
    sdl::Pixels a, b;
    ASSERT_TRUE(own.pixels(a));
    ASSERT_TRUE(by_sdl.pixels(b));
    ASSERT_EQ(exactly_differing(a, b), 0u) << "every pixel as SDL's own turning and scaling draws it";
  }
  EXPECT_GT(own.stats().turned, 20u * (arrows.size() + 1) - 10u) << "each drawn from a copy made here";
  EXPECT_EQ(by_sdl.stats().turned, 0u);
  // And they were drawn at all.
  sdl::Pixels drawn, empty;
  ASSERT_TRUE(own.pixels(drawn));
  for (Object* o : arrows) o->set_active(false);
  pulse->set_active(false);
  own.draw(*w.e);
  ASSERT_TRUE(own.pixels(empty));
  EXPECT_GT(exactly_differing(drawn, empty), 10u * 1000u);
}

// A turned sprite far larger than the screen (200 world units) is cut to what shows before it is
// turned: the same pixels as turning it whole (which took temporaries of its whole size, over a
// gigabyte), with textures of the screen's order.
TEST(Offscreen, ATurnedSpriteFarLargerThanTheScreenIsTurnedOnlyWhereItShows) {
  RenderWorld w(nullptr, 320, 180);
  add_camera(*w.e);
  Object* big = &add_sprite(*w.e, "Big", "t_arrow", {0, 0, 0})->object();
  sdl::Offscreen cut(320, 180, ""), whole(320, 180, "");
  cut.set_own_turning(false);  // both as SDL turns: only the cut differs
  whole.set_own_turning(false);
  whole.set_cut_turned(false);
  const struct {
    float scale, angle, x, y;
    bool mirrored;
  } poses[] = {{25, 23, 0, 0, false}, {40, 200, 3, -2, true}, {30, 77, -6, 2.5f, false}};
  for (const auto& p : poses) {
    SCOPED_TRACE(p.angle);
    big->transform().set_local_scale({p.scale, p.mirrored ? -p.scale : p.scale, 1});
    big->transform().set_local_euler({0, 0, p.angle});
    big->transform().set_local_position({p.x, p.y, 0});
    w.frames(1);
    cut.draw(*w.e);
    whole.draw(*w.e);
    sdl::Pixels a, b;
    ASSERT_TRUE(cut.pixels(a));
    ASSERT_TRUE(whole.pixels(b));
    // Its edges may fall a pixel over (the cut starts on a whole pixel of the source); a part
    // turned about another point or cut from elsewhere moves thousands.
    EXPECT_LE(differing_pixels(a, b), 320 * 180 / 100);
    EXPECT_GT(std::count_if(a.argb.begin(), a.argb.end(), [&](uint32_t px) { return px != a.argb[0]; }), 1000)
        << "an edge of it shows";
  }
  // At 200 world units, drawn as the game draws it: from textures of the screen's order.
  big->transform().set_local_scale({200, 200, 1});
  big->transform().set_local_euler({0, 0, 30});
  w.frames(1);
  sdl::Offscreen game(320, 180, "");
  game.draw(*w.e);
  EXPECT_GT(game.stats().turned, 0u);
  EXPECT_LE(game.stats().texture_bytes, size_t{320} * 180 * 4 * 8);
}

// A background with nothing see-through is copied in the target's format instead of blended: while
// it zooms and while it fades, every pixel is what blending it would give.
TEST(Offscreen, AZoomingOrFadingBackgroundLooksAsIfBlended) {
  RenderWorld w;
  add_camera(*w.e);
  SpriteRenderer* bg = add_sprite(*w.e, "Meadow", "t_meadow");
  Object* o = &bg->object();
  sdl::Offscreen copied(640, 360, ""), blended(640, 360, "");
  blended.set_opaque_copies(false);
  for (int frame = 0; frame < 16; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    const float k = 2.4f + 0.15f * static_cast<float>(frame % 8);  // a zoom, then the same zoom faded
    o->transform().set_local_scale({k, k, 1});
    bg->color.a = frame < 8 ? 1.0f : 0.5f;
    copied.draw(*w.e);
    blended.draw(*w.e);
    sdl::Pixels a, b;
    ASSERT_TRUE(copied.pixels(a));
    ASSERT_TRUE(blended.pixels(b));
    ASSERT_EQ(exactly_differing(a, b), 0u);
  }
}

// Sprites blended at their own size or scaled go straight into the frame, several pixels at a time:
// every alpha of a fading pane over an opaque meadow, a zooming pane, panes cut by the view's edges,
// a pane tinted for good (its tinted copy) and one fading, give exactly the pixels of SDL's own
// scaling and blitter.
TEST(Offscreen, SpritesBlendedStraightIntoTheFrameHaveSdlsPixels) {
  RenderWorld w;
  add_camera(*w.e);
  SpriteRenderer* meadow = add_sprite(*w.e, "Meadow", "t_meadow");
  meadow->object().transform().set_local_scale({2.6f, 2.6f, 1});
  struct Pane {
    float x, y, scale;
    Color tint;
  };
  const Pane panes[] = {{0, 0, 5.5f, Color(1, 1, 1, 1)},
                        {-7.4f, 3.6f, 1.3f, Color(1, 1, 1, 1)},
                        {7.2f, -3.9f, 1.7f, Color(1, 1, 1, 1)},
                        {3.1f, 2.2f, 1.1f, Color(1, 0.7f, 0.8f, 1)},
                        {-2.3f, -2.1f, 0.9f, Color(1, 1, 1, 0.6f)}};
  std::vector<SpriteRenderer*> drawn;
  for (const Pane& p : panes) {
    SpriteRenderer* sr = add_sprite(*w.e, "Pane", "t_glass", {p.x, p.y, 0});
    sr->object().transform().set_local_scale({p.scale, p.scale, 1});
    sr->color = p.tint;
    drawn.push_back(sr);
  }
  sdl::Offscreen own(1280, 720, ""), by_sdl(1280, 720, "");
  by_sdl.set_own_blending(false);
  ASSERT_TRUE(own.own_blending()) << "this SDL blends as the drawing does";
  ASSERT_FALSE(by_sdl.own_blending());
  EXPECT_TRUE(sdl::blend_matches_sdl(SDL_PIXELFORMAT_RGB888)) << "and as it blends into a window's frame";
  EXPECT_TRUE(sdl::scale_matches_sdl()) << "and scales as SDL does";
  for (int frame = 0; frame < 12; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    drawn.back()->color.a = 0.3f + 0.05f * static_cast<float>(frame);  // still fading
    const float zoom = 5.5f + 0.21f * static_cast<float>(frame);       // zooming: scaled, then blended
    drawn.front()->object().transform().set_local_scale({zoom, zoom, 1});
    drawn[1]->object().transform().set_local_position({-7.4f + 0.37f * static_cast<float>(frame), 3.6f, 0});
    w.frames(1);
    own.draw(*w.e);
    by_sdl.draw(*w.e);
    sdl::Pixels a, b;
    ASSERT_TRUE(own.pixels(a));
    ASSERT_TRUE(by_sdl.pixels(b));
    ASSERT_EQ(exactly_differing(a, b), 0u);
  }
  EXPECT_GT(own.stats().tinted, 0u) << "the tinted pane was drawn from its copy";
  EXPECT_GT(own.stats().blended_scaled, 0u) << "the zooming pane was scaled here";
  EXPECT_GT(own.stats().blended, own.stats().blended_scaled);
  EXPECT_EQ(by_sdl.stats().blended, 0u);
}

TEST(Offscreen, ATurnedOrSpinningSpriteAllocatesNothingInSdlOnceDrawn) {
  RenderWorld w;
  std::vector<Object*> arrows = turned_arrows(*w.e);
  sdl::Offscreen target(1280, 720, "");
  for (int i = 0; i < 3; ++i) target.draw(*w.e);
  const uint64_t turned = target.stats().turned;
  {
    SdlAllocCount count;
    for (int i = 0; i < 10; ++i) target.draw(*w.e);
    EXPECT_EQ(SdlAllocCount::n.load(), 0u) << "a still frame of turned sprites";
  }
  EXPECT_EQ(target.stats().turned, turned) << "drawn from the copies it has";
  auto spin = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      for (Object* o : arrows) o->transform().set_local_euler(o->transform().local_euler() + Vec3(0, 0, 7.3f));
      target.draw(*w.e);
    }
  };
  spin(60);  // once round: each arrow's copy has room for any angle
  const uint64_t before = target.stats().turned;
  SdlAllocCount::n = 0;
  {
    SdlAllocCount count;
    spin(60);
    EXPECT_EQ(SdlAllocCount::n.load(), 0u) << "spinning sprites turn into the textures they have";
  }
  EXPECT_EQ(target.stats().turned - before, 60u * arrows.size()) << "each arrow turned again every frame";
}

TEST(Offscreen, TheStarsOfABurstShareOneRasterAndFlyWithoutAllocating) {
  RenderWorld w;
  Engine& e = *w.e;
  add_camera(e);
  auto* ps = e.create_object("Stars")->add_component<ParticleSystem>();
  ps->sprite = e.assets().sprite("t_arrow");
  ps->burst_count = 60;
  ps->lifetime = 4.0f;
  ps->size = 0.8f;
  ps->speed = 1.0f;
  ps->gravity = 0;
  w.frames(1);
  ps->play();
  w.frames(1);
  sdl::Offscreen target(1280, 720, "");
  for (int i = 0; i < 30; ++i) {
    w.frames(1);
    target.draw(e);
  }
  const DrawList& L = e.renderer().last();
  std::vector<float> widths;
  for (const DrawItem& it : L.items) widths.push_back(std::round(it.size.x));
  std::sort(widths.begin(), widths.end());
  ASSERT_EQ(L.items.size(), 60u);
  EXPECT_GT(std::unique(widths.begin(), widths.end()) - widths.begin(), 10) << "stars of many sizes";
  EXPECT_LE(target.stats().rasterised, 2u) << "one raster for the burst (and the small one that probes the sprite)";
  EXPECT_EQ(target.stats().textures, 1u);
  {
    SdlAllocCount count;
    for (int i = 0; i < 30; ++i) {
      w.frames(1);
      target.draw(e);
    }
    EXPECT_EQ(SdlAllocCount::n.load(), 0u) << "flying and spinning stars";
  }
  EXPECT_EQ(target.stats().rasterised, 2u);
}

TEST(Offscreen, OneSpriteShownInTwoTintsKeepsBothAndAllocatesNothing) {
  RenderWorld w;
  add_camera(*w.e);
  // A part in its tray, dimmed, and its dark place on the frame: one sprite, two tints.
  add_sprite(*w.e, "InTray", "t_square", {-3, 0, 0})->color = Color(0.85f, 0.85f, 0.85f, 1);
  add_sprite(*w.e, "Place", "t_square", {3, 0, 0})->color = Color(0, 0, 0, 0.6f);
  sdl::Offscreen target(1280, 720, "");
  for (int i = 0; i < 2 * sdl::SdlDraw::kSettleFrames; ++i) target.draw(*w.e);
  EXPECT_EQ(target.stats().tinted, 2u) << "a tinted copy for each";
  SdlAllocCount::n = 0;
  SdlAllocCount count;
  for (int i = 0; i < 10; ++i) target.draw(*w.e);
  EXPECT_EQ(SdlAllocCount::n.load(), 0u) << "no modulation switched on and off in SDL every frame";
}

TEST(Offscreen, AnOpaqueLineIsWrittenStraightInWithTheSamePixels) {
  RenderWorld w;
  add_camera(*w.e);
  add_sprite(*w.e, "Under", "t_square", {0, 0, 0});
  auto* line = w.e->create_object("Line")->add_component<LineRenderer>();
  line->points = {{-5, -2, 0}, {-1.3f, 2.2f, 0}, {0.4f, -0.7f, 0}, {4.6f, 1.9f, 0}};
  line->width = 0.45f;
  line->color = Color(0.6f, 0.3f, 0.9f, 1);
  sdl::Offscreen own(640, 360, ""), by_sdl(640, 360, "");
  by_sdl.set_own_turning(false);
  own.draw(*w.e);
  by_sdl.draw(*w.e);
  sdl::Pixels a, b;
  ASSERT_TRUE(own.pixels(a));
  ASSERT_TRUE(by_sdl.pixels(b));
  size_t differ = 0, purple = 0;
  for (size_t i = 0; i < a.argb.size(); ++i) {
    differ += a.argb[i] != b.argb[i];
    purple += rgb(a.argb[i]) == 0x994DE6u;
  }
  EXPECT_EQ(differ, 0u) << "as SDL blends it";
  EXPECT_GT(purple, 1000u) << "the line was drawn";
  SdlAllocCount::n = 0;
  SdlAllocCount count;
  own.draw(*w.e);
  EXPECT_EQ(SdlAllocCount::n.load(), 0u) << "no temporary surface for each triangle";
}

// Under an opaque picture copied over the whole view the frame is not cleared: at sizes and places
// from a pixel short of the view to its whole width, nothing of the frame before shows where the
// picture falls short (the clear is made then), and every pixel is what a fresh target draws.
TEST(Offscreen, NothingOfTheFrameBeforeShowsUnderAPictureOverTheWholeView) {
  RenderWorld w;
  add_camera(*w.e);
  SpriteRenderer* cover = add_sprite(*w.e, "Cover", "t_meadow");
  SpriteRenderer* over = add_sprite(*w.e, "Over", "t_square");
  sdl::Offscreen target(kW, kH, "");
  target.draw(*w.e);
  const float width = w->renderer().last().items.at(0).size.x;  // in pixels, at a scale of 1
  const float exact = static_cast<float>(kW) / width, unit_per_px = cover->sprite->size_units().x / width;
  over->object().transform().set_local_scale({9, 9, 1});
  for (int i = 0; i < 24; ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    // The cover at its size and place until its raster is made at exactly that size, then a frame of
    // something else all over, then the cover again.
    const float short_px = 1.2f - 0.05f * static_cast<float>(i), k = exact * (1 - short_px / static_cast<float>(kW));
    cover->object().transform().set_local_scale({k, k, 1});
    cover->object().transform().set_local_position({unit_per_px * 0.3f * static_cast<float>(i % 3 - 1), 0, 0});
    over->object().set_active(false);
    for (int f = 0; f <= sdl::SdlDraw::kSettleFrames; ++f) target.draw(*w.e);
    cover->object().set_active(false);
    over->object().set_active(true);
    target.draw(*w.e);
    cover->object().set_active(true);
    over->object().set_active(false);
    target.draw(*w.e);
    sdl::Offscreen fresh(kW, kH, "");
    fresh.draw(*w.e);
    sdl::Pixels kept, clean;
    ASSERT_TRUE(target.pixels(kept));
    ASSERT_TRUE(fresh.pixels(clean));
    ASSERT_EQ(exactly_differing(kept, clean), 0u);
  }
}

// Under an opaque picture over the whole view (the loading overlay over a scene) nothing is drawn:
// the picture is the same to the bit, and what is hidden is not even rasterised; under a picture
// that lets a little through, it is.
TEST(Offscreen, WhatAnOpaquePictureOverTheWholeViewHidesIsNotDrawn) {
  RenderWorld w;
  add_camera(*w.e);
  SpriteRenderer* under = add_sprite(*w.e, "Under", "t_square");
  SpriteRenderer* cover = add_sprite(*w.e, "Cover", "t_meadow");
  sdl::Offscreen target(kW, kH, "");
  target.draw(*w.e);
  const DrawItem& drawn = w->renderer().last().items.at(1);
  ASSERT_EQ(drawn.sprite, cover->sprite);
  const float k = static_cast<float>(kW) / drawn.size.x;  // the meadow just over the whole view
  cover->object().transform().set_local_scale({k, k, 1});
  target.draw(*w.e);
  target.draw(*w.e);

  under->object().transform().set_local_scale({1.7f, 1.7f, 1});  // a size it was never made at
  const uint64_t made = target.stats().rasterised;
  target.draw(*w.e);
  EXPECT_EQ(target.stats().rasterised, made) << "the hidden square was rasterised";
  sdl::Pixels hidden, alone;
  ASSERT_TRUE(target.pixels(hidden));
  under->object().set_active(false);
  sdl::Offscreen fresh(kW, kH, "");
  fresh.draw(*w.e);
  ASSERT_TRUE(fresh.pixels(alone));
  EXPECT_EQ(exactly_differing(hidden, alone), 0u);

  under->object().set_active(true);
  cover->color.a = 0.9f;
  target.draw(*w.e);
  EXPECT_GT(target.stats().rasterised, made) << "under a see-through cover the square is drawn";
}

// A picture drawn once keeps no raster after it: the same pixels as the golden scene drawn with its
// cache, nothing left in the cache.
TEST(Offscreen, APictureDrawnOnceKeepsNothingAndLooksTheSame) {
  RenderWorld w;
  ASSERT_TRUE(w->load_scene_now("Golden"));
  w.frames(45);
  sdl::Pixels cached, once;
  for (bool keep_nothing : {false, true}) {
    sdl::Offscreen target(kW, kH, w->assets().font_file());
    ASSERT_TRUE(target.ok());
    target.set_keep_nothing(keep_nothing);
    target.draw(*w.e);
    ASSERT_TRUE(target.pixels(keep_nothing ? once : cached));
    if (keep_nothing) EXPECT_EQ(target.stats().textures, 0u);
    else EXPECT_GT(target.stats().textures, 1u);
  }
  EXPECT_EQ(exactly_differing(cached, once), 0u);
}
