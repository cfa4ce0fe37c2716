// The demo scene photographed as the app's --screenshot does: a PNG of the size asked, in a folder
// made for it, showing the scene; a size of nothing writes nothing.
#include <set>

#include "engine/backends/sdl/sdl_draw.h"
#include "engine/backends/sdl/sdl_platform.h"
#include "tests/support/harness.h"

namespace {

TEST(DemoScreenshot, AScreenshotOfTheDemoSceneShowsIt) {
  hh::test::Harness h;
  ASSERT_TRUE(h.load("Demo"));
  h.seconds(1);
  hh::test::TempDir dir;
  std::string file = dir.path() + "/deeper/shot.png";
  ASSERT_TRUE(hh::sdl::render_screenshot(h.engine(), file, 640, 360));
  hh::sdl::Pixels px;
  ASSERT_TRUE(hh::sdl::read_png(file, px));
  EXPECT_EQ(px.width, 640);
  EXPECT_EQ(px.height, 360);
  std::set<uint32_t> colours(px.argb.begin(), px.argb.end());
  EXPECT_GT(colours.size(), 50u) << "the scene's sprites are drawn, not a plain background";
  EXPECT_FALSE(hh::sdl::render_screenshot(h.engine(), file, 0, 360));
}

}  // namespace
