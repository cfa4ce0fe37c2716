// Sprite files that are broken in the ways a fuzzer found: a size that cannot be read is one error
// line and a stand-in size, never a crash.
#include <fstream>
#include <string>
#include <vector>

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

// A broken sheet file is one error line naming it and the problem, and its regions are not made.
TEST(Assets, EachKindOfBrokenSheetIsOneClearError) {
  struct Case {
    std::string text;
    std::vector<const char*> says;
  };
  const Case cases[] = {
      {R"({"regions": {"a": [0, 0, 10, 10], "a": [10, 0, 10, 10]}})", {"the key 'a' is given twice", "/regions"}},
      {R"({"grid": [2, 1], "grid": [1, 1]})", {"the key 'grid' is given twice in the object at /"}},
      {R"({"regions": {"a": [0, 0, 1e400, 10]}})", {"number overflow", "at /regions/a/2"}},
      {R"({"regions": {"a": [0, 0, 1e300, 10]}})", {"region 'a' must be [x, y, width, height]"}},
      {R"({"grid": [18446744073709551615, 1]})", {"'grid' must be [columns, rows]"}},
      {R"({"regions": {"a": [0, 0, 10, 10]} )", {"bad JSON", "parse error"}},
      {"{\"grid\": [1, 1]}" + std::string(300 << 10, ' '), {"larger than 256 kB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    TempDir content;
    std::ofstream(content.path() + "/s.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"/>)";
    std::ofstream(content.path() + "/s.sheet.json") << c.text;
    log::set_capture(true);
    log::clear();
    Assets assets(content.path());
    auto errors = error_lines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("s.sheet.json"), std::string::npos) << errors[0];
    for (const char* part : c.says)
      EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0] << "\n  lacks: " << part;
    EXPECT_FALSE(assets.has_sprite("s:a"));
    EXPECT_FALSE(assets.has_sprite("s:1"));
  }
}

}  // namespace
}  // namespace hh::test
