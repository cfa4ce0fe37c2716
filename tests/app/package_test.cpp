// The content as it ships: the font cut to the game's texts still has a glyph for every character
// that any text of the content holds, the grown-ups' languages included, as SDL_ttf sees it.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Every string value of a JSON document.
void strings_in(const nlohmann::json& j, std::vector<std::string>& out) {
  if (j.is_string()) {
    out.push_back(j.get<std::string>());
  } else if (j.is_array() || j.is_object()) {
    for (const auto& v : j) strings_in(v, out);
  }
}

// The code points of UTF-8 text; a broken sequence is U+FFFD.
std::vector<char32_t> code_points(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? b : (b & (0x7F >> len));
    for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

TEST(Package, TheShippedFontHasEveryCharacterOfEveryContentText) {
  const fs::path fonts = fs::path(HH_PACKED_CONTENT_DIR) / "common" / "fonts";
  fs::path font_file;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fonts, ec))
    if (e.path().extension() == ".ttf") font_file = e.path();
  ASSERT_FALSE(font_file.empty()) << "no font in " << fonts;

  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  TTF_Font* font = TTF_OpenFont(font_file.c_str(), 24);
  ASSERT_NE(font, nullptr) << TTF_GetError();

  std::map<char32_t, std::string> missing;  // character -> the first file that uses it
  size_t files = 0, texts = 0;
  for (const auto& e : fs::recursive_directory_iterator(HH_CONTENT_DIR)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    const auto j = nlohmann::json::parse(ss.str(), nullptr, false, /*ignore_comments=*/true);
    if (j.is_discarded()) continue;  // a broken file is the loader's tests' business
    ++files;
    std::vector<std::string> strings;
    strings_in(j, strings);
    for (const auto& s : strings) {
      ++texts;
      for (char32_t cp : code_points(s))
        if (cp >= 0x20 && !TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp)))
          missing.emplace(cp, fs::relative(e.path(), HH_CONTENT_DIR).string());
    }
  }
  // Texts that code writes (counts, the switches' labels) are plain ASCII.
  for (char32_t cp = 0x20; cp < 0x7F; ++cp)
    if (!TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp))) missing.emplace(cp, "the texts code writes");
  TTF_CloseFont(font);
  TTF_Quit();

  EXPECT_GT(files, 10u);
  EXPECT_GT(texts, 100u);
  for (const auto& [cp, file] : missing)
    ADD_FAILURE() << "U+" << std::hex << std::uppercase << static_cast<uint32_t>(cp) << " (in " << file
                  << ") has no glyph in " << font_file;
}

}  // namespace
