// The check that refuses broken SVG markup before the rasteriser reads it.
#include <cctype>
#include <string>
#include <string_view>

#include "engine/backends/sdl/sdl_draw_internal.h"

namespace hh::sdl {

namespace {

// What a sprite may cost the rasteriser. The largest drawing the game ships has some 550 elements and
// 3 000 numbers in its paths, none more than 260 in one; the rasteriser's time grows faster than the
// square of one path's length when it is stroked (20 000 points took minutes), so a drawing past
// these is refused before it gets there. At these, the worst drawing rasterises in about a second.
constexpr size_t kMaxElements = 4096;
constexpr size_t kMaxPathNumbers = 2048;  // in one path's d or one shape's points
constexpr size_t kMaxNumbers = 16384;     // in the whole drawing

// The numbers written in a path's data or a shape's points (runs of digits: "1.5" is two, as the
// largest it could be).
size_t numbers_in(std::string_view v) {
  size_t n = 0;
  bool in = false;
  for (char c : v) {
    const bool digit = c >= '0' && c <= '9';
    n += digit && !in;
    in = digit;
  }
  return n;
}

}  // namespace

// Where the markup of an SVG text is broken, or "" when every tag is whole: names, then attributes
// written name="value" (or with single quotes) apart from each other, comments, declarations and
// character data closed. The rasteriser reads broken markup past its buffers, so such a file is
// refused before it gets there; so is a drawing of more elements or path points than the bounds
// above.
std::string svg_markup_error(const std::string& t) {
  auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  auto is_name = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  auto at = [&](size_t i) { return "at byte " + std::to_string(i); };
  size_t i = 0;
  const size_t n = t.size();
  size_t elements = 0, numbers = 0;
  while (i < n) {
    if (t[i] != '<') {
      ++i;
      continue;
    }
    const size_t open = i;
    // What is not a tag runs to its own end mark (the longer openings first: "<!" comes last).
    struct Unparsed {
      std::string_view start, end;
      const char* what;
    };
    static constexpr Unparsed kUnparsed[] = {{"<!--", "-->", "a comment"},
                                             {"<![CDATA[", "]]>", "character data"},
                                             {"<?", "?>", "a declaration"},
                                             {"<!", ">", "a declaration"}};
    const Unparsed* skipped = nullptr;
    for (const Unparsed& u : kUnparsed)
      if (t.compare(i, u.start.size(), u.start) == 0) {
        skipped = &u;
        break;
      }
    if (skipped) {
      const size_t e = t.find(skipped->end, i);
      if (e == std::string::npos) return std::string(skipped->what) + " is not closed " + at(open);
      i = e + skipped->end.size();
      continue;
    }
    ++i;
    if (i < n && t[i] == '/') ++i;
    else if (++elements > kMaxElements)
      return "the drawing has more than " + std::to_string(kMaxElements) + " elements";
    const size_t name_at = i;
    while (i < n && is_name(t[i])) ++i;
    if (i == name_at || std::isdigit(static_cast<unsigned char>(t[name_at]))) return "a tag has no name " + at(open);
    for (;;) {
      const size_t before = i;
      while (i < n && is_space(t[i])) ++i;
      if (i >= n) return "a tag is not closed " + at(open);
      if (t[i] == '>') {
        ++i;
        break;
      }
      if (t[i] == '/' && i + 1 < n && t[i + 1] == '>') {
        i += 2;
        break;
      }
      if (i == before) return "attributes run together " + at(i);
      const size_t attr_at = i;
      while (i < n && is_name(t[i])) ++i;
      if (i == attr_at || std::isdigit(static_cast<unsigned char>(t[attr_at])))
        return "an attribute has no name " + at(attr_at);
      while (i < n && is_space(t[i])) ++i;
      if (i >= n || t[i] != '=') return "an attribute has no value " + at(attr_at);
      ++i;
      while (i < n && is_space(t[i])) ++i;
      if (i >= n || (t[i] != '"' && t[i] != '\'')) return "an attribute's value is not quoted " + at(attr_at);
      const char quote = t[i++];
      const size_t value_at = i;
      while (i < n && t[i] != quote && t[i] != '<') ++i;
      if (i >= n || t[i] != quote) return "an attribute's value is not closed " + at(attr_at);
      const std::string_view attr(t.data() + attr_at, t.find_first_of("= \t\r\n", attr_at) - attr_at);
      if (attr == "d" || attr == "points") {
        const size_t here = numbers_in(std::string_view(t.data() + value_at, i - value_at));
        if (here > kMaxPathNumbers)
          return "a path holds " + std::to_string(here) + " numbers, more than " + std::to_string(kMaxPathNumbers) +
                 " " + at(attr_at);
        if ((numbers += here) > kMaxNumbers)
          return "the drawing's paths hold more than " + std::to_string(kMaxNumbers) + " numbers";
      }
      ++i;
    }
  }
  return "";
}

}  // namespace hh::sdl
