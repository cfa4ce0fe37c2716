// Sprite files that are broken in the ways a fuzzer found: a size that cannot be read is one error
// line and a stand-in size, never a crash.
#include <fstream>

#include "tests/engine/probe.h"

namespace hh::test {
namespace {

TEST(Assets, ASpriteWhoseHeaderIsCutShortGetsAStandInSize) {
  const char* files[] = {
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" view viewBox=>0\" cy/>\n</svg>\n",
      "<svg viewBox=",
      "<svg width=\"1e39\" height=\"nan\" viewBox=\"0 0 inf 5\">",
  };
  for (const char* text : files) {
    SCOPED_TRACE(text);
    TempDir content;
    std::ofstream(content.path() + "/cut.svg") << text;
    log::set_capture(true);
    log::clear();
    Assets assets(content.path());
    SpriteRef s = assets.sprite("cut");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->size_units(), Vec2(1, 1)) << "100 units square";
    EXPECT_EQ(error_lines().size(), 1u);
  }
}

}  // namespace
}  // namespace hh::test
