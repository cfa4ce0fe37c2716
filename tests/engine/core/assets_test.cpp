// Sprite files that are broken in the ways a fuzzer found: a size that cannot be read is one error
// line and a stand-in size, never a crash.
#include <fstream>
#include <map>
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

// A table of texts (one language's) is read as every content file is: a broken one is false with
// the reason and its place, and gives no texts at all.
TEST(Assets, ABrokenTableOfTextsSaysWhyAndGivesNoTexts) {
  struct Case {
    std::string text;
    std::vector<const char*> says;  // empty: read
  };
  const Case cases[] = {
      {"// the home screen\n{\"home.ok\": \"OK\", \"home.back\": \"Back\"}", {}},
      {R"({"home.ok": "OK", "home.ok": "Ja"})", {"the key 'home.ok' is given twice"}},
      {R"({"home.ok": "OK", )", {"parse error"}},
      {R"({"home.ok": 7})", {"the text of 'home.ok' is not a string"}},
      {R"(["OK"])", {"a table of texts is an object"}},
      {"{}" + std::string((1 << 20) + 1, ' '), {"larger than 1 MB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    TempDir dir;
    const std::string file = dir.path() + "/en.json";
    std::ofstream(file) << c.text;
    std::map<std::string, std::string> texts{{"stale", "left from before"}};
    std::string err;
    const bool read = read_text_table(file, texts, err);
    EXPECT_EQ(read, c.says.empty()) << err;
    if (read) {
      EXPECT_EQ(texts, (std::map<std::string, std::string>{{"home.back", "Back"}, {"home.ok", "OK"}}));
      continue;
    }
    EXPECT_TRUE(texts.empty());
    for (const char* part : c.says) EXPECT_NE(err.find(part), std::string::npos) << err << "\n  lacks: " << part;
  }
}

}  // namespace
}  // namespace hh::test
