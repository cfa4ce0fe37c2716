// Sprites: sheets cut into regions (by a grid or by named rectangles), names that repeat across
// sheets, a missing region, and two loose files of one stem.
#include <filesystem>
#include <fstream>

#include "tests/engine/probe.h"

namespace hh::test {
namespace {

void write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

const char* kSquare =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><rect width="200" height="100"/></svg>)";

TEST(Sheets, RegionsOfTwoSheetsShareNamesAndKeepTheirOwnPlace) {
  EngineHarness h;
  ASSERT_TRUE(h.load("Sheets"));
  auto sprite_of = [&](const char* path) { return h.find(path)->get_component<SpriteRenderer>()->sprite; };
  SpriteRef a = sprite_of("PieceA"), b = sprite_of("PieceB");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->name, "3") << "a region's sprite is named by the region";
  EXPECT_EQ(b->name, "3");
  EXPECT_EQ(a->sheet, "tilesA");
  EXPECT_EQ(b->sheet, "tilesB");
  // "3" is the third tile of the top row of a 4 x 3 grid over 400 x 300.
  EXPECT_EQ(Vec4(a->rx, a->ry, a->rw, a->rh), Vec4(200, 0, 100, 100));
  EXPECT_EQ(a->size_units(), Vec2(1, 1));
  SpriteRef last = h->assets().sprite("tilesB:12");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(Vec4(last->rx, last->ry, last->rw, last->rh), Vec4(300, 200, 100, 100)) << "row by row from the top left";

  SpriteRef roof = sprite_of("Roof");
  ASSERT_NE(roof, nullptr);
  EXPECT_EQ(roof->name, "roof");
  EXPECT_EQ(Vec4(roof->rx, roof->ry, roof->rw, roof->rh), Vec4(200, 0, 100, 100));
  SpriteRef whole = sprite_of("Whole");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->size_units(), Vec2(4, 3)) << "the sheet's own stem is the whole picture";
  EXPECT_EQ(h->assets().sprite("tilesA:3"), a) << "one sprite per region";
  EXPECT_TRUE(h->assets().has_sprite("parts:wall"));
  EXPECT_FALSE(h->assets().has_sprite("parts:door"));
}

TEST(Sheets, AMissingRegionIsOneLineAndTheSceneRuns) {
  EngineHarness h;
  ASSERT_TRUE(h.load("Sheets")) << "the scene loads without the missing sprite";
  EXPECT_EQ(h.find("Lost")->get_component<SpriteRenderer>()->sprite, nullptr);
  EXPECT_EQ(error_lines(), (std::vector<std::string>{"assets: the sheet 'tilesA' has no region '13'"}));
  EXPECT_EQ(h->assets().sprite("tilesA:13"), nullptr);
  EXPECT_EQ(h->assets().sprite("nosuch:1"), nullptr);
  EXPECT_EQ(error_lines().size(), 2u) << "each missing name is reported once";
  EXPECT_NE(error_lines().back().find("no sprite sheet named 'nosuch'"), std::string::npos) << error_lines().back();
  h.frames(3);
}

TEST(Sheets, TwoLooseFilesOfOneStemAreOneErrorNamingBoth) {
  EngineHarness h;  // captures the log
  TempDir dir;
  write(dir.path() + "/house/sprites/door.svg", kSquare);
  write(dir.path() + "/shed/door.svg", kSquare);
  write(dir.path() + "/house/sprites/window.svg", kSquare);
  log::clear();
  Assets assets(dir.path());
  auto errors = error_lines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(dir.path() + "/house/sprites/door.svg"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(dir.path() + "/shed/door.svg"), std::string::npos) << errors[0];
  EXPECT_EQ(assets.sprite("door"), nullptr) << "never a silent first match";
  EXPECT_FALSE(assets.has_sprite("door"));
  EXPECT_NE(assets.sprite("window"), nullptr);
}

TEST(Sheets, ABrokenSheetFileIsOneLineAndItsPictureStaysUsable) {
  struct Case {
    const char* json;
    const char* says;
  };
  const Case cases[] = {
      {"{\"grid\": [4,", "bad JSON"},
      {"{\"grid\": [0, 3]}", "'grid' must be [columns, rows]"},
      {"{\"grid\": [2, 1], \"regions\": {}}", "a sheet is"},
      {"{\"regions\": {\"a\": [0, 0, 300, 10]}}", "region 'a' does not lie inside the sheet's 200 x 100"},
      {"{\"regions\": {\"a\": [0, 0, 10]}}", "region 'a' must be [x, y, width, height]"},
      {"{\"regions\": {\"a\": [0, 0, 10, 10]}, \"size\": 3}", "unknown key 'size'"},
  };
  EngineHarness h;  // captures the log
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TempDir dir;
    write(dir.path() + "/sprites/pic.svg", kSquare);
    write(dir.path() + "/sprites/pic.sheet.json", c.json);
    log::clear();
    Assets assets(dir.path());
    auto errors = error_lines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("pic.sheet.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    EXPECT_NE(assets.sprite("pic"), nullptr);
    EXPECT_EQ(assets.sprite("pic:a"), nullptr);
  }
}

}  // namespace
}  // namespace hh::test
