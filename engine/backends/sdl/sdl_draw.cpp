#include "engine/backends/sdl/sdl_draw.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <thread>

#include "engine/app/log.h"

namespace hh::sdl {

namespace {

uint8_t to_u8(float v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<uint8_t>(std::lround(v * 255.0f));
}

uint32_t pack(const Color& c) {
  return (uint32_t{to_u8(c.r)} << 24) | (uint32_t{to_u8(c.g)} << 16) | (uint32_t{to_u8(c.b)} << 8) | to_u8(c.a);
}

SDL_Color sdl_color(const Color& c) { return {to_u8(c.r), to_u8(c.g), to_u8(c.b), to_u8(c.a)}; }

int round_px(float v) { return static_cast<int>(std::lround(v)); }

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uintmax_t kMaxSvgBytes = uintmax_t{16} << 20;  // far above any sprite; a runaway file is refused
constexpr int kLargestGrid = 1 << 15;                    // a runaway scale is drawn from a smaller raster

// SDL_ttf's start and end and its opening and closing of fonts share one font library: a drawer off
// the main thread (a kept picture) takes turns with the window's at those.
// Made before main, so that it outlasts a drawer still at work while the program ends.
std::mutex g_ttf_mutex;
std::mutex& ttf_mutex() { return g_ttf_mutex; }

// One channel of a colour modulated as SDL's blitters do it.
uint32_t modulate(uint32_t c, uint32_t m) { return c * m / 255u; }

// ---- SVG documents ------------------------------------------------------------------------------

bool parse_numbers(std::string_view v, float* out, int n) {
  std::string s(v);
  for (char& c : s)
    if (c == ',') c = ' ';
  const char* p = s.c_str();
  for (int i = 0; i < n; ++i) {
    char* end = nullptr;
    out[i] = std::strtof(p, &end);
    if (end == p || !std::isfinite(out[i])) return false;
    p = end;
  }
  return true;
}

// A length in user units: plain or in px; percentages and other units read as absent.
bool parse_length(std::string_view v, float& out) {
  std::string s(v);
  char* end = nullptr;
  float f = std::strtof(s.c_str(), &end);
  if (end == s.c_str() || !(f > 0) || !std::isfinite(f)) return false;
  std::string unit(end);
  unit.erase(std::remove(unit.begin(), unit.end(), ' '), unit.end());
  if (!unit.empty() && unit != "px") return false;
  out = f;
  return true;
}

// Where the markup of an SVG text is broken, or "" when every tag is whole: names, then attributes
// written name="value" (or with single quotes) apart from each other, comments, declarations and
// character data closed. The rasteriser reads broken markup past its buffers, so such a file is
// refused before it gets there.
std::string svg_markup_error(const std::string& t) {
  auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  auto is_name = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.' ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  auto at = [&](size_t i) { return "at byte " + std::to_string(i); };
  size_t i = 0;
  const size_t n = t.size();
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
      while (i < n && t[i] != quote && t[i] != '<') ++i;
      if (i >= n || t[i] != quote) return "an attribute's value is not closed " + at(attr_at);
      ++i;
    }
  }
  return "";
}

}  // namespace

// An SVG file read once: its text, and its root element cut open where the size and the view go,
// so that any window of it can be rasterised at any pixel size.
struct SdlDraw::Doc {
  bool ok = false;
  std::string head;                      // up to and including "<svg"
  std::string attrs;                     // the root's other attributes
  std::string tail;                      // from the root tag's end on
  float vx = 0, vy = 0, vw = 0, vh = 0;  // its viewBox
  std::string error;

  void read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      error = "cannot read the file";
      return;
    }
    std::error_code ec;
    if (std::filesystem::file_size(file, ec) > kMaxSvgBytes && !ec) {
      error = "the file is larger than " + std::to_string(kMaxSvgBytes >> 20) + " MB";
      return;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    error = svg_markup_error(text);
    if (!error.empty()) return;
    size_t s = text.find("<svg");
    while (s != std::string::npos && s + 4 < text.size() && !std::isspace(static_cast<unsigned char>(text[s + 4])) &&
           text[s + 4] != '>')
      s = text.find("<svg", s + 4);
    if (s == std::string::npos) {
      error = "no <svg> element";
      return;
    }
    size_t p = s + 4;
    float w = 0, h = 0;
    bool has_w = false, has_h = false, has_vb = false;
    // The root tag's attributes, one by one; quotes may hold '>'.
    while (p < text.size()) {
      while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
      if (p >= text.size() || text[p] == '>' || text[p] == '/') break;
      size_t name_at = p;
      while (p < text.size() && !std::isspace(static_cast<unsigned char>(text[p])) && text[p] != '=' && text[p] != '>')
        ++p;
      std::string_view name(text.data() + name_at, p - name_at);
      std::string_view value;
      while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
      if (p < text.size() && text[p] == '=') {
        ++p;
        while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
        if (p >= text.size() || (text[p] != '"' && text[p] != '\'')) break;
        char q = text[p++];
        size_t close = text.find(q, p);
        if (close == std::string::npos) break;
        value = std::string_view(text.data() + p, close - p);
        p = close + 1;
      }
      if (name == "width") {
        has_w = parse_length(value, w);
      } else if (name == "height") {
        has_h = parse_length(value, h);
      } else if (name == "viewBox") {
        float v[4];
        has_vb = parse_numbers(value, v, 4) && v[2] > 0 && v[3] > 0;
        if (has_vb) vx = v[0], vy = v[1], vw = v[2], vh = v[3];
      } else if (name != "preserveAspectRatio") {
        attrs += ' ';
        attrs.append(text, name_at, p - name_at);
      }
    }
    if (p >= text.size() || (text[p] != '>' && text[p] != '/')) {
      error = "the <svg> element is not closed";
      return;
    }
    if (!has_vb) {
      if (!has_w || !has_h) {
        error = "no width and height or viewBox";
        return;
      }
      vx = vy = 0, vw = w, vh = h;
    }
    head = text.substr(0, s + 4);
    tail = text.substr(p);
    ok = true;
  }

  // The part of the document (x, y, w, h in its own units, origin top left, doc_w x doc_h in all)
  // stretched over exactly pw x ph pixels.
  std::string window(float doc_w, float doc_h, float x, float y, float w, float h, int pw, int ph) const {
    const float kx = vw / doc_w, ky = vh / doc_h;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  " width=\"%d\" height=\"%d\" viewBox=\"%.6g %.6g %.6g %.6g\" preserveAspectRatio=\"none\"", pw, ph,
                  static_cast<double>(vx + x * kx), static_cast<double>(vy + y * ky), static_cast<double>(w * kx),
                  static_cast<double>(h * ky));
    std::string out;
    out.reserve(head.size() + attrs.size() + tail.size() + 128);
    out += head;
    out += buf;
    out += attrs;
    out += tail;
    return out;
  }
};

namespace {

// Rasterises an SVG text to exactly w x h pixels of ARGB8888 (whatever format the surface's header
// names: only its pixels are read). Safe on any thread.
SDL_Surface* rasterise_svg(const std::string& svg, int w, int h, std::string& err) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* raw = rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!raw) {
    err = IMG_GetError();
    return nullptr;
  }
  if (raw->format->format == SDL_PIXELFORMAT_ABGR8888) {
    // Red and blue swapped in place: no second copy of a raster that may fill the screen.
    for (int y = 0; y < raw->h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(raw->pixels) + y * raw->pitch);
      for (int x = 0; x < raw->w; ++x) {
        const uint32_t p = row[x];
        row[x] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
      }
    }
    return raw;
  }
  SDL_Surface* out = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!out) err = SDL_GetError();
  return out;
}

// The one colour of a raster whose every pixel is the same and opaque, or 0.
uint32_t solid_colour(const SDL_Surface* s) {
  if (!s || s->w <= 0 || s->h <= 0) return 0;
  const auto* row0 = static_cast<const uint32_t*>(s->pixels);
  const uint32_t c = row0[0];
  if ((c >> 24) != 255u) return 0;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] != c) return 0;
  }
  return c;
}

// ---- turning sprites ----------------------------------------------------------------------------
// SDL's software renderer turns a sprite by scaling it to the quad's whole pixels, turning that
// into a new surface and blending the result; it allocates those surfaces on every draw. The
// same steps are done here into textures that are kept, with the same arithmetic, so that a
// turned sprite has the same pixels whichever way it is drawn.

// Where the turned quad's pixels go, from the quad's top left corner, and the sine and cosine the
// turning samples with (whole right angles exact).
struct TurnBox {
  int x = 0, y = 0, w = 0, h = 0;
  double c = 1, s = 0;
  int right_angles = -1;  // 0..3 when the angle is a whole number of right angles
};

TurnBox turn_box(int w, int h, double angle, float cx, float cy) {
  const double rad = angle * (M_PI / 180.0), sn = std::sin(rad), cs = std::cos(rad);
  auto turn = [&](double sx, double sy, double& dx, double& dy) {
    sx -= static_cast<double>(cx);
    sy -= static_cast<double>(cy);
    dx = cs * sx - sn * sy + static_cast<double>(cx);
    dy = sn * sx + cs * sy + static_cast<double>(cy);
  };
  double x[4], y[4];
  turn(0.5, 0.5, x[0], y[0]);
  turn(w - 0.5, 0.5, x[1], y[1]);
  turn(0.5, h - 0.5, x[2], y[2]);
  turn(w - 0.5, h - 0.5, x[3], y[3]);
  const int minx = static_cast<int>(std::floor(std::min(std::min(x[0], x[1]), std::min(x[2], x[3]))));
  const int maxx = static_cast<int>(std::ceil(std::max(std::max(x[0], x[1]), std::max(x[2], x[3]))));
  const int miny = static_cast<int>(std::floor(std::min(std::min(y[0], y[1]), std::min(y[2], y[3]))));
  const int maxy = static_cast<int>(std::ceil(std::max(std::max(y[0], y[1]), std::max(y[2], y[3]))));
  TurnBox b;
  b.x = minx;
  b.y = miny;
  b.w = maxx - minx;
  b.h = maxy - miny;
  b.s = -sn;  // the quad turns clockwise on screen
  b.c = cs;
  const int quarter = static_cast<int>(angle / 90);
  if (quarter == angle / 90) {
    b.right_angles = ((quarter % 4) + 4) % 4;
    if (b.right_angles & 1) {
      b.w = h;
      b.h = w;
    } else {
      b.w = w;
      b.h = h;
    }
  }
  return b;
}

// One channel of the bilinear sample, as the software renderer rounds it.
inline uint32_t lerp2(uint32_t c00, uint32_t c01, uint32_t c10, uint32_t c11, int ex, int ey, int shift) {
  const int a = static_cast<int>((c00 >> shift) & 255u), b = static_cast<int>((c01 >> shift) & 255u);
  const int c = static_cast<int>((c10 >> shift) & 255u), d = static_cast<int>((c11 >> shift) & 255u);
  const int t1 = ((((b - a) * ex) >> 16) + a) & 0xff;
  const int t2 = ((((d - c) * ex) >> 16) + c) & 0xff;
  return (static_cast<uint32_t>((((t2 - t1) * ey) >> 16) + t1) & 255u) << shift;
}

// Turns sw x sh pixels of src into the box (dst holds b.w x b.h, cleared): bilinear inside the
// source, exact copies at whole right angles. Pitches are in pixels.
void turn_pixels(const uint32_t* src, long src_pitch, int sw, int sh, uint32_t* dst, long dst_pitch, const TurnBox& b,
                 float cx, float cy, bool flip_x, bool flip_y) {
  if (b.right_angles >= 0) {
    // Walks the source as the software renderer's right-angle path does.
    const long pitch = flip_y ? -src_pitch : src_pitch;
    const long px = flip_x ? -1 : 1;
    long incx = 0, incy = 0;
    int signx = 1, signy = 1;
    switch (b.right_angles) {
      case 0:
        incx = px;
        incy = pitch - sw * incx;
        break;
      case 1:
        incx = -pitch;
        incy = px - incx * sh;
        signy = -1;
        break;
      case 2:
        incx = -px;
        incy = -sw * incx - pitch;
        signx = signy = -1;
        break;
      default:
        incx = pitch;
        incy = -incx * sh - px;
        signx = -1;
        break;
    }
    if (flip_x) signx = -signx;
    if (flip_y) signy = -signy;
    long sp = 0;
    if (signx < 0) sp += sw - 1;
    if (signy < 0) sp += static_cast<long>(sh - 1) * src_pitch;
    for (int y = 0; y < b.h; ++y, sp += incy) {
      uint32_t* d = dst + y * dst_pitch;
      for (int x = 0; x < b.w; ++x, sp += incx) d[x] = src[sp];
    }
    return;
  }
  const int isin = static_cast<int>(b.s * 65536.0), icos = static_cast<int>(b.c * 65536.0);
  const int fx = static_cast<int>(static_cast<double>(cx) * 65536.0),
            fy = static_cast<int>(static_cast<double>(cy) * 65536.0);
  constexpr int kHalf = 1 << 15;
  for (int y = 0; y < b.h; ++y) {
    const double sx0 = b.x + 0.5 - static_cast<double>(cx), sy0 = b.y + y + 0.5 - static_cast<double>(cy);
    int sdx = static_cast<int>((icos * sx0 - isin * sy0) + fx - kHalf);
    int sdy = static_cast<int>((isin * sx0 + icos * sy0) + fy - kHalf);
    uint32_t* d = dst + y * dst_pitch;
    for (int x = 0; x < b.w; ++x, sdx += icos, sdy += isin) {
      int dx = sdx >> 16, dy = sdy >> 16;
      if (flip_x) dx = sw - 1 - dx;
      if (flip_y) dy = sh - 1 - dy;
      if (dx <= -1 || dy <= -1 || dx >= sw - 1 || dy >= sh - 1) continue;
      const uint32_t* p = src + dy * src_pitch + dx;
      uint32_t c00 = p[0], c01 = p[1], c10 = p[src_pitch], c11 = p[src_pitch + 1];
      // Four equal neighbours sample to themselves (clear ones leave the cleared pixel).
      if (c00 == c01 && c00 == c10 && c00 == c11) {
        d[x] = c00;
        continue;
      }
      if (flip_x) {
        std::swap(c00, c01);
        std::swap(c10, c11);
      }
      if (flip_y) {
        std::swap(c00, c10);
        std::swap(c01, c11);
      }
      const int ex = sdx & 0xffff, ey = sdy & 0xffff;
      d[x] = lerp2(c00, c01, c10, c11, ex, ey, 0) | lerp2(c00, c01, c10, c11, ex, ey, 8) |
             lerp2(c00, c01, c10, c11, ex, ey, 16) | lerp2(c00, c01, c10, c11, ex, ey, 24);
    }
  }
}

// Whether no pixel of a raster lets anything through.
bool all_opaque(const SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 255u) return false;
  }
  return true;
}

}  // namespace

// What a draw asks of a sprite: the whole of its region as a grid of gw x gh pixels, and the
// window [x0, x1) x [y0, y1) of that grid that must be there.
struct SdlDraw::Want {
  int gw = 0, gh = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool base = false;  // the whole sprite at the screen's size, kept to scale from
  bool operator==(const Want&) const = default;
};

// A turned or mirrored copy of a texture for one quad: kept while the sprite holds its angle and
// size, and its texture used again for another angle once it is no longer drawn.
struct SdlDraw::Turned {
  uint64_t key = 0;
  SDL_Rect src{};        // the part of the texture
  int fw = 0, fh = 0;    // the quad's whole pixels
  double angle = 0;      // clockwise degrees
  float cx = 0, cy = 0;  // the centre it turns about, from the quad's corner
  int flip = 0;
  SDL_Texture* tex = nullptr;  // cap_w x cap_h, the turned picture in its top left corner
  int cap_w = 0, cap_h = 0;
  int x = 0, y = 0, w = 0, h = 0;  // the turned picture, from the quad's corner
  uint32_t mod = kWhite;
  uint64_t last_used = 0;
  bool same(const Turned& o) const {
    return key == o.key && src.x == o.src.x && src.y == o.src.y && src.w == o.src.w && src.h == o.src.h && fw == o.fw &&
           fh == o.fh && angle == o.angle && cx == o.cx && cy == o.cy && flip == o.flip;
  }
  size_t bytes() const { return static_cast<size_t>(cap_w) * static_cast<size_t>(cap_h) * 4u; }
};

struct SdlDraw::Tex {
  SDL_Texture* tex = nullptr;
  int gw = 0, gh = 0;                // the grid it was cut from
  int x0 = 0, y0 = 0, w = 0, h = 0;  // the window of the grid it holds (its own size)
  bool base = false;
  uint64_t last_used = 0;
  uint32_t mod = kWhite;  // current colour/alpha modulation, RGBA
  uint32_t solid = 0;     // ARGB when every pixel is this one opaque colour
  // Copies with a tint multiplied in (the software renderer), for two tints at a time: a sprite
  // shown twice, differently tinted (a part in its tray and its dark place on the frame).
  struct Tint {
    SDL_Texture* tex = nullptr;  // the copy, with mod multiplied in
    uint32_t mod = kWhite;
    uint32_t asked = kWhite;  // the tint asked for in the frames before, and how long
    uint64_t asked_frame = 0;
    int streak = 0;
  };
  Tint tints[2];
  std::vector<Turned> turned;  // turned copies of it
  // Parts of it scaled to a quad's size before they are turned, kept while a quad of that size is
  // drawn (a star keeps its size while it spins).
  struct Scaled {
    SDL_Rect src{};
    int w = 0, h = 0;
    SDL_Surface* surf = nullptr;
    uint64_t last_used = 0;
  };
  std::vector<Scaled> scaled;
  size_t turned_bytes = 0;      // of both
  SDL_Surface* view = nullptr;  // its pixels seen as a surface, to scale from before turning
  bool opaque = false;          // a large picture with no see-through pixel, in the target's own format
  bool blending = true;         // its blend mode now (an opaque one is copied unless it fades)
  size_t bytes() const {
    const size_t copies = 1u + (tints[0].tex ? 1u : 0u) + (tints[1].tex ? 1u : 0u);
    return static_cast<size_t>(w) * static_cast<size_t>(h) * 4u * copies + turned_bytes;
  }
  bool covers(const Want& q) const { return x0 <= q.x0 && y0 <= q.y0 && x0 + w >= q.x1 && y0 + h >= q.y1; }
};

struct Miss {
  int w = 0;
  uint64_t frame = 0;
  int streak = 0;  // frames in a row this size was asked for
};

struct SdlDraw::Entry {
  SpriteRef sprite = nullptr;
  const Doc* doc = nullptr;
  SDL_Surface* image = nullptr;  // a picture's own pixels (not copied), instead of a doc
  float doc_w = 0, doc_h = 0;
  bool failed = false;
  uint64_t first_frame = 0;  // the frame it was first drawn in
  bool probed = false;
  uint64_t mark = 0;  // the scene start that found it in its scene
  Tex solid;          // a sprite of one opaque colour all over is filled, not rasterised
  std::vector<std::unique_ptr<Tex>> texs;
  std::vector<Want> pending;  // being rasterised off the main thread
  Miss misses[8];
};

struct SdlDraw::TextBlock {
  size_t hash = 0;
  std::string text;
  int pt = 0, max_w = 0;
  uint32_t rgb = 0;
  int line_h = 0;
  struct Line {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
  };
  std::vector<Line> lines;  // empty lines hold no texture
  uint8_t alpha = 255;
  uint64_t last_used = 0;
};

// Rasterises SVG windows on its own thread. The renderer itself is only touched on the main thread.
struct SdlDraw::Worker {
  struct Job {
    Entry* entry = nullptr;
    Want want;
    bool ahead = false;
    std::string svg;
    SDL_Surface* out = nullptr;
    uint32_t solid = 0;
    std::string error;
  };
  std::mutex m;
  std::condition_variable cv;
  std::deque<Job> jobs, later;  // later: rasterising ahead, after what is wanted now
  std::vector<Job> done;
  int running = 0;
  bool stop = false;
  // Bytes of finished rasters the main thread has not freed yet: past kHeld the next raster waits,
  // so that rasters finished while the main thread is busy do not pile up on top of the cache.
  size_t held = 0;
  static constexpr size_t kHeld = size_t{1} << 20;
  std::thread thread;

  Worker() : thread([this] { run(); }) {}
  ~Worker() {
    {
      std::lock_guard<std::mutex> l(m);
      stop = true;
    }
    cv.notify_all();
    thread.join();
    for (Job& j : done) SDL_FreeSurface(j.out);
  }
  void post(Job j, bool ahead) {
    {
      std::lock_guard<std::mutex> l(m);
      (ahead ? later : jobs).push_back(std::move(j));
    }
    cv.notify_one();
  }
  void run() {
    for (;;) {
      Job j;
      {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return stop || ((!jobs.empty() || !later.empty()) && held < kHeld); });
        if (stop) return;
        std::deque<Job>& q = jobs.empty() ? later : jobs;
        j = std::move(q.front());
        q.pop_front();
        ++running;
      }
      j.out = rasterise_svg(j.svg, j.want.x1 - j.want.x0, j.want.y1 - j.want.y0, j.error);
      j.solid = solid_colour(j.out);
      std::lock_guard<std::mutex> l(m);
      if (j.out) held += static_cast<size_t>(j.out->h) * static_cast<size_t>(j.out->pitch);
      done.push_back(std::move(j));
      --running;
    }
  }
};

struct SdlDraw::Scratch {
  std::vector<SDL_Vertex> vertices;
  std::vector<Worker::Job> finished;
};

SdlDraw::SdlDraw(SDL_Renderer* renderer, std::string font_file)
    : r_(renderer), font_file_(std::move(font_file)), scratch_(std::make_unique<Scratch>()) {
  {
    std::lock_guard<std::mutex> l(ttf_mutex());
    ttf_ok_ = TTF_Init() == 0;
  }
  if (!ttf_ok_) log::error(std::string("draw: SDL_ttf did not start: ") + TTF_GetError());
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r_, &info) == 0) {
    int m = std::min(info.max_texture_width, info.max_texture_height);
    if (m > 0) max_tex_ = std::min(m, 4096);
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.name && std::strcmp(info.name, "software") == 0);
  }
  // The pixels' format of what is drawn into: a window's own, or the offscreen surface's.
  if (SDL_Window* win = SDL_RenderGetWindow(r_)) {
    target_format_ = SDL_GetWindowPixelFormat(win);
  } else if (software_) {
    target_format_ = SDL_PIXELFORMAT_ARGB8888;  // Offscreen draws into ARGB8888
  }
}

SdlDraw::~SdlDraw() {
  worker_.reset();  // no raster is being made for an entry that goes below
  for (auto& [k, e] : entries_) {
    for (auto& t : e->texs) destroy_texture(*t);
    if (e->image) SDL_FreeSurface(e->image);
  }
  for (auto& b : texts_)
    for (auto& l : b->lines)
      if (l.tex) SDL_DestroyTexture(l.tex);
  std::lock_guard<std::mutex> l(ttf_mutex());
  for (auto& [pt, f] : fonts_)
    if (f) TTF_CloseFont(f);
  if (ttf_ok_) TTF_Quit();
}

size_t SdlDraw::budget_for_screen(int width, int height) {
  // The screen's own pixels four times over: a zoomed background where it shows and whole, a
  // full-screen dim, and the panels and parts of a busy scene.
  const size_t screen = static_cast<size_t>(std::max(width, 320)) * static_cast<size_t>(std::max(height, 180)) * 4u;
  return screen * 4u;
}

void SdlDraw::set_async(bool on) {
  async_ = on;
  if (on && !worker_) worker_ = std::make_unique<Worker>();
}

bool SdlDraw::busy() const {
  if (!worker_) return false;
  std::lock_guard<std::mutex> l(worker_->m);
  return !worker_->jobs.empty() || !worker_->later.empty() || worker_->running > 0 || !worker_->done.empty();
}

int SdlDraw::bucket_width(int px) {
  if (px <= 16) return 16;
  int p2 = 1;
  while (p2 * 2 <= px) p2 *= 2;
  int step = std::max(8, p2 / 4);  // quarter-octave steps: a 1.2x pulse crosses one or two
  return (px + step - 1) / step * step;
}

// ---- sprites ------------------------------------------------------------------------------------

SdlDraw::Entry* SdlDraw::entry(SpriteRef s) {
  if (!s || !(s->rw > 0) || !(s->rh > 0)) return nullptr;
  if (auto it = entries_.find(s); it != entries_.end()) return it->second.get();
  auto e = std::make_unique<Entry>();
  e->sprite = s;
  e->doc_w = s->src_w > 0 ? s->src_w : s->rw;
  e->doc_h = s->src_h > 0 ? s->src_h : s->rh;
  if (s->pixels) {
    const Picture& p = *s->pixels;
    e->image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(p.argb.data()), p.width, p.height, 32,
                                                  p.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!e->image) {
      e->failed = true;
      log::error("draw: cannot use the picture " + s->name + ": " + SDL_GetError());
    }
    return entries_.emplace(s, std::move(e)).first->second.get();
  }
  auto& doc = docs_[s->file];
  if (!doc) {
    doc = std::make_unique<Doc>();
    doc->read(s->file);
  }
  e->doc = doc.get();
  if (!doc->ok) {
    e->failed = true;
    log::error("draw: cannot rasterise " + s->file + ": " + doc->error);
  }
  return entries_.emplace(s, std::move(e)).first->second.get();
}

SdlDraw::Tex* SdlDraw::add_texture(Entry& e, const Want& w, SDL_Surface* argb) {
  for (auto& t : e.texs)
    if (t->gw == w.gw && t->gh == w.gh && t->x0 == w.x0 && t->y0 == w.y0 && t->w == argb->w && t->h == argb->h) {
      t->last_used = frame_;
      return t.get();  // made twice (ahead and when it was needed): one is enough
    }
  // The part of a sprite larger than the screen that shows (a zoomed background), at its size,
  // replaces the one before it: that one was only drawn scaled meanwhile and is not drawn again.
  // Only the whole of it at the screen's size stays beside, to scale from.
  if (!w.base && (argb->w < w.gw || argb->h < w.gh)) {
    for (size_t i = 0; i < e.texs.size();) {
      Tex& old = *e.texs[i];
      if (!old.base && (old.w < old.gw || old.h < old.gh)) {
        stats_.texture_bytes -= std::min(stats_.texture_bytes, old.bytes());
        --stats_.textures;
        destroy_texture(old);
        e.texs.erase(e.texs.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }
  // Room is made before, not after: the cache never holds more than its budget and this frame's.
  const size_t incoming = static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h) * 4u;
  if (stats_.texture_bytes + incoming > budget_) evict(incoming);
  // A large picture with nothing see-through (a background) is kept in the format it is drawn into
  // and copied rather than blended, which looks the same: then the software renderer scales it
  // straight onto the screen while it zooms, instead of through a screen-sized temporary each frame.
  // Its bytes are those of the raster (the fourth is 255), so anything that reads them still can.
  const bool opaque = software_ && opaque_copies_ &&
                      (target_format_ == SDL_PIXELFORMAT_RGB888 || target_format_ == SDL_PIXELFORMAT_ARGB8888) &&
                      static_cast<long>(argb->w) * argb->h > kLargeRaster * 4 && all_opaque(argb);
  SDL_Texture* tex =
      SDL_CreateTexture(r_, opaque ? target_format_ : static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888),
                        software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, argb->w, argb->h);
  if (!tex || SDL_UpdateTexture(tex, nullptr, argb->pixels, argb->pitch) != 0) {
    log::error("draw: cannot make a texture of " + e.sprite->file + ": " + SDL_GetError());
    if (tex) SDL_DestroyTexture(tex);
    return nullptr;
  }
  SDL_SetTextureBlendMode(tex, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  auto t = std::make_unique<Tex>();
  t->tex = tex;
  t->gw = w.gw;
  t->gh = w.gh;
  t->x0 = w.x0;
  t->y0 = w.y0;
  t->w = argb->w;
  t->h = argb->h;
  t->base = w.base;
  t->last_used = frame_;
  t->solid = solid_colour(argb);
  t->opaque = opaque;
  t->blending = !opaque;
  stats_.texture_bytes += t->bytes();
  ++stats_.textures;
  if (static_cast<long>(t->w) * t->h > static_cast<long>(stats_.largest_w) * stats_.largest_h) {
    stats_.largest_w = t->w;
    stats_.largest_h = t->h;
  }
  e.texs.push_back(std::move(t));
  return e.texs.back().get();
}

// HH_TRACE_RASTER=1: one line per raster made, on standard error.
void SdlDraw::trace(const char* where, const Entry& e, const Want& w, uint64_t since) const {
  const double ms = since ? static_cast<double>(SDL_GetPerformanceCounter() - since) * 1000.0 /
                                static_cast<double>(SDL_GetPerformanceFrequency())
                          : 0.0;
  std::fprintf(stderr, "hh-raster %s %s %dx%d of %dx%d at %d,%d%s %.1f ms, frame %llu, cache %zu kB\n", where,
               e.sprite->name.c_str(), w.x1 - w.x0, w.y1 - w.y0, w.gw, w.gh, w.x0, w.y0,
               w.base ? " (to scale from)" : "", ms, static_cast<unsigned long long>(frame_),
               stats_.texture_bytes >> 10);
}

// The SVG text of a window of the sprite's grid: only that part of its region, at exactly its size.
std::string SdlDraw::svg_for(const Entry& e, const Want& w) {
  const Sprite& s = *e.sprite;
  const float ux = s.rw / static_cast<float>(w.gw), uy = s.rh / static_cast<float>(w.gh);
  return e.doc->window(e.doc_w, e.doc_h, s.rx + static_cast<float>(w.x0) * ux, s.ry + static_cast<float>(w.y0) * uy,
                       static_cast<float>(w.x1 - w.x0) * ux, static_cast<float>(w.y1 - w.y0) * uy, w.x1 - w.x0,
                       w.y1 - w.y0);
}

SdlDraw::Tex* SdlDraw::rasterise_now(Entry& e, const Want& w) {
  const Sprite& s = *e.sprite;
  std::string err;
  const Uint64 t0 = SDL_GetPerformanceCounter();
  SDL_Surface* surf = raster(e, w, err);
  if (trace_) trace("here", e, w, t0);
  if (!surf) {
    e.failed = true;
    log::error("draw: cannot rasterise " + (e.image ? s.name : s.file) + ": " + err);
    return nullptr;
  }
  ++stats_.rasterised;
  Tex* t = add_texture(e, w, surf);
  SDL_FreeSurface(surf);
  return t;
}

// A picture's pixels scaled to the window of the grid; an SVG rasterised for it.
SDL_Surface* SdlDraw::raster(const Entry& e, const Want& w, std::string& err) {
  if (!e.image) return rasterise_svg(svg_for(e, w), w.x1 - w.x0, w.y1 - w.y0, err);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w.x1 - w.x0, w.y1 - w.y0, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) {
    err = SDL_GetError();
    return nullptr;
  }
  const double kx = static_cast<double>(e.image->w) / w.gw, ky = static_cast<double>(e.image->h) / w.gh;
  SDL_Rect src{static_cast<int>(w.x0 * kx), static_cast<int>(w.y0 * ky), 0, 0};
  src.w = std::clamp(static_cast<int>(std::lround(w.x1 * kx)) - src.x, 1, e.image->w - src.x);
  src.h = std::clamp(static_cast<int>(std::lround(w.y1 * ky)) - src.y, 1, e.image->h - src.y);
  if (SDL_SoftStretchLinear(e.image, &src, out, nullptr) != 0) {
    err = SDL_GetError();
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}

void SdlDraw::request(Entry& e, const Want& w, bool ahead) {
  if (!worker_ || e.image) return;  // a picture is scaled at once: it is small
  for (const Want& p : e.pending)
    if (p == w || (!p.base && !w.base && !ahead)) return;  // one size at a time: the latest when it lands
  Worker::Job j;
  j.entry = &e;
  j.want = w;
  j.ahead = ahead;
  j.svg = svg_for(e, w);
  e.pending.push_back(w);
  worker_->post(std::move(j), ahead);
}

void SdlDraw::take_finished() {
  if (!worker_) return;
  auto& fin = scratch_->finished;
  {
    std::lock_guard<std::mutex> l(worker_->m);
    if (worker_->done.empty()) return;
    fin.swap(worker_->done);
  }
  size_t freed = 0;
  for (Worker::Job& j : fin) {
    if (j.out) freed += static_cast<size_t>(j.out->h) * static_cast<size_t>(j.out->pitch);
    Entry& e = *j.entry;
    auto p = std::find(e.pending.begin(), e.pending.end(), j.want);
    if (p != e.pending.end()) e.pending.erase(p);
    if (!j.out) {
      if (!e.failed) log::error("draw: cannot rasterise " + e.sprite->file + ": " + j.error);
      e.failed = true;
      continue;
    }
    ++stats_.rasterised;
    ++stats_.rasterised_async;
    if (trace_) trace(j.ahead ? "ahead" : "worker", e, j.want, 0);
    // What was drawn scaled from another texture is drawn again from its own; a raster made ahead
    // changes nothing on screen yet.
    if (add_texture(e, j.want, j.out) && !j.ahead) landed_ = true;
    SDL_FreeSurface(j.out);
    j.out = nullptr;
  }
  fin.clear();
  {
    std::lock_guard<std::mutex> l(worker_->m);
    worker_->held -= std::min(worker_->held, freed);
  }
  worker_->cv.notify_all();
}

// The texture of the grid and window asked for, or (exact_grid false) any texture that holds that
// part of the sprite: the closest at or above the size asked for, else the largest.
SdlDraw::Tex* SdlDraw::find_cover(Entry& e, const Want& w, bool exact_grid) {
  Tex* best = nullptr;
  for (auto& up : e.texs) {
    Tex& t = *up;
    if (t.gw == w.gw && t.gh == w.gh && t.covers(w)) return &t;
    if (exact_grid) continue;
    // The same part of the sprite, in fractions of it.
    const double ax = static_cast<double>(t.gw) / w.gw, ay = static_cast<double>(t.gh) / w.gh;
    if (t.x0 > w.x0 * ax + 0.5 || t.y0 > w.y0 * ay + 0.5 || t.x0 + t.w < w.x1 * ax - 0.5 ||
        t.y0 + t.h < w.y1 * ay - 0.5)
      continue;
    if (!best) {
      best = &t;
    } else if (t.gw >= w.gw) {
      if (best->gw < w.gw || t.gw < best->gw) best = &t;
    } else if (best->gw < w.gw && t.gw > best->gw) {
      best = &t;
    }
  }
  return best;
}

// Whether the sprite is one opaque colour all over (a dim, a plain bar), from a small raster: such a
// sprite is drawn as a fill at any size and never rasterised large.
void SdlDraw::probe(Entry& e) {
  e.probed = true;
  Want w;
  w.gw = w.gh = w.x1 = w.y1 = 32;
  std::string err;
  if (SDL_Surface* surf = raster(e, w, err)) {
    ++stats_.rasterised;
    e.solid.solid = solid_colour(surf);
    SDL_FreeSurface(surf);
  }
}

// The whole of a sprite larger than the screen, at the screen's size: its region's own shape fitted
// into the screen, so that it stays one texture while the drawn size changes.
SdlDraw::Want SdlDraw::base_want(const Sprite& s) const {
  const int cap_w = std::min(std::max(screen_w_, 1), max_tex_), cap_h = std::min(std::max(screen_h_, 1), max_tex_);
  const float k = std::min(static_cast<float>(cap_w) / s.rw, static_cast<float>(cap_h) / s.rh);
  Want w;
  w.gw = w.x1 = std::clamp(round_px(s.rw * k), 1, cap_w);
  w.gh = w.y1 = std::clamp(round_px(s.rh * k), 1, cap_h);
  w.base = true;
  return w;
}

SdlDraw::Tex* SdlDraw::sprite_texture(const DrawItem& it, bool whole, Want& want) {
  Entry* e = entry(it.sprite);
  if (!e || e->failed) return nullptr;
  if (!e->probed) probe(*e);
  if (!(it.raster.x > 0) || !(it.raster.y > 0) || !std::isfinite(it.raster.x) || !std::isfinite(it.raster.y))
    return nullptr;
  float gx = it.raster.x, gy = it.raster.y;
  if (gx > kLargestGrid || gy > kLargestGrid) {
    float k = kLargestGrid / std::max(gx, gy);
    gx *= k;
    gy *= k;
  }
  Want w;
  w.gw = std::max(1, round_px(gx));
  w.gh = std::max(1, round_px(gy));
  w.x1 = w.gw;
  w.y1 = w.gh;
  const int cap_w = std::min(std::max(screen_w_, 1), max_tex_), cap_h = std::min(std::max(screen_h_, 1), max_tex_);
  const bool upright = !whole && it.angle == 0;
  Want base;
  const bool over = w.gw > cap_w || w.gh > cap_h;
  if (over) {
    // Larger than the screen: the whole of it at the screen's size, to scale from while it moves
    // and to turn...
    base = base_want(*it.sprite);
    if (!upright) {
      w = base;
    } else {
      // ... and where it is on screen, at its own size.
      const float L = it.center.x - it.size.x * 0.5f, T = it.center.y - it.size.y * 0.5f;
      const float du = it.u1 - it.u0, dv = it.v1 - it.v0;
      float vl = std::max(L, clip_.x), vr = std::min(L + it.size.x, clip_.x + clip_.w);
      float vt = std::max(T, clip_.y), vb = std::min(T + it.size.y, clip_.y + clip_.h);
      if (!(vr > vl) || !(vb > vt)) return nullptr;  // nothing of it shows
      float ua = it.u0 + (vl - L) / it.size.x * du, ub = it.u0 + (vr - L) / it.size.x * du;
      float ta = (vt - T) / it.size.y, tb = (vb - T) / it.size.y;
      float va = it.flip_v ? it.v1 - tb * dv : it.v0 + ta * dv, vb2 = it.flip_v ? it.v1 - ta * dv : it.v0 + tb * dv;
      w.x0 = std::clamp(static_cast<int>(std::floor(ua * static_cast<float>(w.gw) + 1e-3f)), 0, w.gw - 1);
      w.x1 = std::clamp(static_cast<int>(std::ceil(ub * static_cast<float>(w.gw) - 1e-3f)), w.x0 + 1, w.gw);
      w.y0 = std::clamp(static_cast<int>(std::floor(va * static_cast<float>(w.gh) + 1e-3f)), 0, w.gh - 1);
      w.y1 = std::clamp(static_cast<int>(std::ceil(vb2 * static_cast<float>(w.gh) - 1e-3f)), w.y0 + 1, w.gh);
      w.x1 = std::min(w.x1, w.x0 + max_tex_);
      w.y1 = std::min(w.y1, w.y0 + max_tex_);
      // The whole of it stays while it is drawn, so that a zoom out has something to scale from.
      if (async_) {
        if (Tex* b = find_cover(*e, base, true)) b->last_used = frame_;
        else request(*e, base, true);
      }
    }
  }
  want = w;
  if (e->solid.solid && upright) {
    Tex& t = e->solid;
    t.gw = t.w = w.gw;
    t.gh = t.h = w.gh;
    t.x0 = t.y0 = 0;
    return &t;
  }
  auto use = [&](Tex* t) {
    t->last_used = frame_;
    return t;
  };
  if (Tex* t = find_cover(*e, w, true)) return use(t);
  if (e->texs.empty() || e->first_frame == frame_) {
    // New on screen: at its own size at once; but a large one that comes after its scene's first
    // frame (an overlay, a panel) off the main thread, shown when it is ready, a frame or two on;
    // and so is any that comes in the first half second of a scene (what its start deals out, such
    // as a puzzle's pieces), when the frames after the first are the busiest.
    e->first_frame = frame_;
    const long area = static_cast<long>(w.x1 - w.x0) * (w.y1 - w.y0);
    if (async_ && !e->image && frame_ > scene_frame_ &&
        (area > kLargeRaster || (scene_mark_ > 0 && frame_ < scene_frame_ + kYoungFrames))) {
      request(*e, w, false);
      return nullptr;
    }
    return rasterise_now(*e, w);
  }
  // A size that stays for a few frames has settled: make it sharp, at its own size.
  Miss* slot = nullptr;
  for (auto& m : e->misses)
    if (m.w == w.gw) slot = &m;
  if (!slot) {
    slot = &e->misses[0];
    for (auto& m : e->misses)
      if (m.frame < slot->frame) slot = &m;
    *slot = {w.gw, 0, 0};
  }
  if (slot->frame != frame_) {
    slot->streak = slot->frame + 1 == frame_ ? slot->streak + 1 : 1;
    slot->frame = frame_;
  }
  Want target = w;
  if (slot->streak < kSettleFrames && !w.base) {
    // Changing size (a pulse, a zoom): the step at or above, and a texture between the two if any.
    const int B = std::min(bucket_width(w.gw), std::max(w.gw, over ? w.gw : cap_w));
    for (auto& t : e->texs)
      if (t->gw >= w.gw && t->gw <= B && !t->base) {
        Want q = w;
        const double a = static_cast<double>(t->gw) / w.gw;
        q.gw = t->gw;
        q.gh = t->gh;
        q.x0 = static_cast<int>(std::floor(w.x0 * a));
        q.y0 = static_cast<int>(std::floor(w.y0 * static_cast<double>(t->gh) / w.gh));
        q.x1 = std::min(t->gw, static_cast<int>(std::ceil(w.x1 * a)));
        q.y1 = std::min(t->gh, static_cast<int>(std::ceil(w.y1 * static_cast<double>(t->gh) / w.gh)));
        if (t->covers(q)) return use(t.get());
      }
    if (B != w.gw) {
      const double a = static_cast<double>(B) / w.gw;
      target.gw = B;
      target.gh = std::max(1, static_cast<int>(std::lround(w.gh * a)));
      target.x0 = static_cast<int>(std::floor(w.x0 * a));
      target.y0 = static_cast<int>(std::floor(w.y0 * static_cast<double>(target.gh) / w.gh));
      target.x1 = std::min(target.gw, static_cast<int>(std::ceil(w.x1 * a)));
      target.y1 = std::min(target.gh, static_cast<int>(std::ceil(w.y1 * static_cast<double>(target.gh) / w.gh)));
      if (Tex* t = find_cover(*e, target, true)) return use(t);
    }
  }
  if (async_ && !e->image) {
    // Off the main thread; meanwhile whatever holds that part of it is scaled.
    if (Tex* t = find_cover(*e, w, false)) {
      // A sprite larger than the screen is made sharp where it shows once it holds still: while
      // it zooms or pans, every frame would want another screenful.
      if (!over || slot->streak >= kSettleFrames) request(*e, target, false);
      return use(t);
    }
  }
  return rasterise_now(*e, target);
}

SDL_Texture* SdlDraw::tinted(Tex& t, uint32_t m) {
  for (Tex::Tint& c : t.tints)
    if (c.tex && c.mod == m) {
      c.asked = m;
      c.asked_frame = frame_;
      return c.tex;
    }
  // The slot following this tint, else the one asked least recently.
  Tex::Tint* slot = nullptr;
  for (Tex::Tint& c : t.tints)
    if (c.asked == m) slot = &c;
  if (!slot) slot = t.tints[0].asked_frame <= t.tints[1].asked_frame ? &t.tints[0] : &t.tints[1];
  Tex::Tint& c = *slot;
  if (c.asked != m || c.asked_frame + 1 < frame_) c.streak = 0;
  if (c.asked_frame != frame_) ++c.streak;
  c.asked = m;
  c.asked_frame = frame_;
  if (c.streak < kSettleFrames) return nullptr;  // still changing (a fade): SDL modulates
  // Constant for a while: the tint multiplied into a copy once, as SDL's blitters would per frame.
  void* src = nullptr;
  int src_pitch = 0;
  if (SDL_LockTexture(t.tex, nullptr, &src, &src_pitch) != 0) return nullptr;
  SDL_Texture* dst_tex = c.tex;
  if (!dst_tex) {
    dst_tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, t.w, t.h);
    if (!dst_tex) {
      SDL_UnlockTexture(t.tex);
      return nullptr;
    }
    SDL_SetTextureBlendMode(dst_tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(dst_tex, SDL_ScaleModeLinear);
    stats_.texture_bytes += static_cast<size_t>(t.w) * static_cast<size_t>(t.h) * 4u;
  }
  void* dst = nullptr;
  int dst_pitch = 0;
  if (SDL_LockTexture(dst_tex, nullptr, &dst, &dst_pitch) != 0) {
    SDL_UnlockTexture(t.tex);
    if (!c.tex) SDL_DestroyTexture(dst_tex);
    return nullptr;
  }
  const uint32_t mr = m >> 24, mg = (m >> 16) & 255u, mb = (m >> 8) & 255u, ma = m & 255u;
  for (int y = 0; y < t.h; ++y) {
    const auto* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src) + y * src_pitch);
    auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst) + y * dst_pitch);
    for (int x = 0; x < t.w; ++x) {
      const uint32_t p = s[x];
      d[x] = (modulate(p >> 24, ma) << 24) | (modulate((p >> 16) & 255u, mr) << 16) |
             (modulate((p >> 8) & 255u, mg) << 8) | modulate(p & 255u, mb);
    }
  }
  SDL_UnlockTexture(dst_tex);
  SDL_UnlockTexture(t.tex);
  c.tex = dst_tex;
  c.mod = m;
  ++stats_.tinted;
  return dst_tex;
}

namespace {
void set_mod(SDL_Texture* tex, uint32_t& current, uint32_t m) {
  if (m == current) return;
  // White is the fast path of the software renderer: only modulate when it changes something.
  SDL_SetTextureColorMod(tex, static_cast<Uint8>(m >> 24), static_cast<Uint8>(m >> 16), static_cast<Uint8>(m >> 8));
  SDL_SetTextureAlphaMod(tex, static_cast<Uint8>(m));
  current = m;
}
}  // namespace

// A turned, mirrored or scaled quad drawn as the software renderer draws it (the part of the
// texture scaled to the quad's whole pixels, turned about the centre with its sampling, blended
// with the tint), from a copy made once for that angle, size and centre. False when no copy can be
// made: SDL then draws it itself.
bool SdlDraw::draw_turned(Tex& t, const SDL_Rect& src, const SDL_FRect& dst, double angle, float cx, float cy, int flip,
                          uint32_t m) {
  // The quad's whole pixels, cut as SDL cuts them.
  const SDL_Rect quad{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
                      static_cast<int>(dst.h)};
  if (quad.w <= 0 || quad.h <= 0) return true;
  if (quad.w > max_tex_ || quad.h > max_tex_) return false;
  // The copies are made from straight alpha pixels; another format (one kept in the screen's own)
  // is left to SDL.
  Uint32 format = 0;
  if (SDL_QueryTexture(t.tex, &format, nullptr, nullptr, nullptr) != 0 || format != SDL_PIXELFORMAT_ARGB8888)
    return false;
  Turned want;
  want.src = src;
  want.fw = quad.w;
  want.fh = quad.h;
  want.angle = angle;
  want.cx = cx;
  want.cy = cy;
  want.flip = flip;
  uint64_t k = 1469598103934665603ull;
  auto mix = [&k](uint64_t v) { k = (k ^ v) * 1099511628211ull; };
  uint64_t ab = 0;
  std::memcpy(&ab, &angle, sizeof ab);
  uint32_t cxb = 0, cyb = 0;
  std::memcpy(&cxb, &cx, sizeof cxb);
  std::memcpy(&cyb, &cy, sizeof cyb);
  mix(ab);
  mix((uint64_t{cxb} << 32) | cyb);
  mix((static_cast<uint64_t>(static_cast<uint32_t>(src.x)) << 32) | static_cast<uint32_t>(src.y));
  mix((static_cast<uint64_t>(static_cast<uint32_t>(src.w)) << 32) | static_cast<uint32_t>(src.h));
  mix((static_cast<uint64_t>(static_cast<uint32_t>(quad.w)) << 32) | static_cast<uint32_t>(quad.h));
  mix(static_cast<uint64_t>(flip));
  want.key = k;

  Turned* u = nullptr;
  for (Turned& c : t.turned)
    if (c.key == k && c.same(want)) {
      u = &c;
      break;
    }
  if (!u) {
    const TurnBox b = turn_box(quad.w, quad.h, angle, cx, cy);
    if (b.w <= 0 || b.h <= 0) return true;
    // A texture this quad no longer needs (drawn at another angle last frame) is turned into.
    for (Turned& c : t.turned)
      if (c.last_used < frame_ && c.cap_w >= b.w && c.cap_h >= b.h) {
        u = &c;
        break;
      }
    if (!u) {
      // Room for the quad at any angle, and for any quad up to the texture's own size (the stars of
      // a burst, scaled from one raster), so that spinning sprites keep the textures they have.
      const int most_w = std::max(quad.w, t.w), most_h = std::max(quad.h, t.h);
      const int diag = static_cast<int>(std::ceil(std::hypot(most_w, most_h))) + 2;
      const bool upright = angle == 0;  // scaled or mirrored only
      const int cw = (std::max(b.w, upright ? most_w : diag) + 7) / 8 * 8,
                ch = (std::max(b.h, upright ? most_h : diag) + 7) / 8 * 8;
      const size_t incoming = static_cast<size_t>(cw) * static_cast<size_t>(ch) * 4u;
      if (stats_.texture_bytes + incoming > budget_) evict(incoming);
      SDL_Texture* tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, cw, ch);
      if (!tex) return false;
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
      Turned fresh;
      fresh.tex = tex;
      fresh.cap_w = cw;
      fresh.cap_h = ch;
      t.turned.push_back(fresh);
      t.turned_bytes += fresh.bytes();
      stats_.texture_bytes += fresh.bytes();
      u = &t.turned.back();
    }
    // The source: the texture's own pixels when the quad shows all of it at its size, else that
    // part scaled to the quad first, as SDL's blit would.
    void* tp = nullptr;
    int tpitch = 0;
    if (SDL_LockTexture(t.tex, nullptr, &tp, &tpitch) != 0) return false;
    const uint32_t* sp = static_cast<const uint32_t*>(tp);
    long spitch = tpitch / 4;
    if (!(src.x == 0 && src.y == 0 && src.w == t.w && src.h == t.h && quad.w == t.w && quad.h == t.h)) {
      Tex::Scaled* sc = nullptr;
      for (Tex::Scaled& c : t.scaled)
        if (c.w == quad.w && c.h == quad.h && c.src.x == src.x && c.src.y == src.y && c.src.w == src.w &&
            c.src.h == src.h) {
          sc = &c;
          break;
        }
      if (!sc) {
        for (Tex::Scaled& c : t.scaled)
          if (c.last_used < frame_ && c.surf->w >= quad.w && c.surf->h >= quad.h) {
            sc = &c;
            break;
          }
        if (!sc) {
          // Room for any quad up to the texture's size: the other stars of its burst.
          SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, std::max(quad.w, t.w), std::max(quad.h, t.h), 32,
                                                             SDL_PIXELFORMAT_ARGB8888);
          if (!surf) {
            SDL_UnlockTexture(t.tex);
            return false;
          }
          const size_t bytes = static_cast<size_t>(surf->pitch) * static_cast<size_t>(surf->h);
          t.turned_bytes += bytes;
          stats_.texture_bytes += bytes;
          t.scaled.push_back({});
          sc = &t.scaled.back();
          sc->surf = surf;
        }
        SDL_Surface* to_surf = sc->surf;
        if (src.w == quad.w && src.h == quad.h) {
          for (int y = 0; y < quad.h; ++y)
            std::memcpy(static_cast<uint8_t*>(to_surf->pixels) + y * to_surf->pitch, sp + (src.y + y) * spitch + src.x,
                        static_cast<size_t>(quad.w) * 4u);
        } else {
          if (!t.view || t.view->pixels != tp) {
            if (t.view) SDL_FreeSurface(t.view);
            t.view = SDL_CreateRGBSurfaceWithFormatFrom(tp, t.w, t.h, 32, tpitch, SDL_PIXELFORMAT_ARGB8888);
          }
          SDL_Rect to{0, 0, quad.w, quad.h};
          if (!t.view || SDL_SoftStretchLinear(t.view, &src, to_surf, &to) != 0) {
            sc->w = sc->h = 0;  // holds nothing usable
            SDL_UnlockTexture(t.tex);
            return false;
          }
        }
        sc->src = src;
        sc->w = quad.w;
        sc->h = quad.h;
      }
      sc->last_used = frame_;
      sp = static_cast<const uint32_t*>(sc->surf->pixels);
      spitch = sc->surf->pitch / 4;
    }
    void* dp = nullptr;
    int dpitch = 0;
    if (SDL_LockTexture(u->tex, nullptr, &dp, &dpitch) != 0) {
      SDL_UnlockTexture(t.tex);
      return false;
    }
    auto* d = static_cast<uint32_t*>(dp);
    for (int y = 0; y < b.h; ++y) std::memset(d + y * (dpitch / 4), 0, static_cast<size_t>(b.w) * 4u);
    turn_pixels(sp, spitch, quad.w, quad.h, d, dpitch / 4, b, cx, cy, (flip & SDL_FLIP_HORIZONTAL) != 0,
                (flip & SDL_FLIP_VERTICAL) != 0);
    SDL_UnlockTexture(u->tex);
    SDL_UnlockTexture(t.tex);
    SDL_Texture* keep = u->tex;
    const int cw = u->cap_w, ch = u->cap_h;
    const uint32_t mod = u->mod;
    *u = want;
    u->tex = keep;
    u->cap_w = cw;
    u->cap_h = ch;
    u->mod = mod;
    u->x = b.x;
    u->y = b.y;
    u->w = b.w;
    u->h = b.h;
    ++stats_.turned;
  }
  u->last_used = frame_;
  t.last_used = frame_;
  set_mod(u->tex, u->mod, m);
  const SDL_Rect from{0, 0, u->w, u->h}, to{quad.x + u->x, quad.y + u->y, u->w, u->h};
  SDL_RenderCopy(r_, u->tex, &from, &to);
  return true;
}

void SdlDraw::blend(Tex& t, bool on) {
  if (t.blending == on) return;
  SDL_SetTextureBlendMode(t.tex, on ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  t.blending = on;
}

void SdlDraw::draw_sprite(const DrawItem& it) {
  Want want;
  Tex* t = sprite_texture(it, false, want);
  if (!t) return;
  // The part of the shown rectangle this texture holds, in fractions of the sprite's region.
  const float du = it.u1 - it.u0, dv = it.v1 - it.v0;
  if (!(du > 0) || !(dv > 0)) return;
  const float gw = static_cast<float>(t->gw), gh = static_cast<float>(t->gh);
  const float ua = std::max(it.u0, static_cast<float>(t->x0) / gw),
              ub = std::min(it.u1, static_cast<float>(t->x0 + t->w) / gw);
  const float va = std::max(it.v0, static_cast<float>(t->y0) / gh),
              vb = std::min(it.v1, static_cast<float>(t->y0 + t->h) / gh);
  if (!(ub > ua) || !(vb > va)) return;
  SDL_Rect src{round_px(ua * gw) - t->x0, round_px(va * gh) - t->y0, 0, 0};
  src.w = std::min(round_px(ub * gw) - t->x0, t->w) - src.x;
  src.h = std::min(round_px(vb * gh) - t->y0, t->h) - src.y;
  if (src.w <= 0 || src.h <= 0) return;
  // Where that part goes on the screen (a mirrored quad shows its v range upside down).
  const float L = it.center.x - it.size.x * 0.5f, T = it.center.y - it.size.y * 0.5f;
  const float dx0 = L + (ua - it.u0) / du * it.size.x, dx1 = L + (ub - it.u0) / du * it.size.x;
  const float fy0 = it.flip_v ? (it.v1 - vb) / dv : (va - it.v0) / dv,
              fy1 = it.flip_v ? (it.v1 - va) / dv : (vb - it.v0) / dv;
  const float dy0 = T + fy0 * it.size.y, dy1 = T + fy1 * it.size.y;
  const uint32_t m = pack(it.color);
  float angle = std::fmod(it.angle, 360.0f);
  if (angle < 0) angle += 360.0f;
  if (angle < 0.01f || angle > 359.99f) angle = 0;
  SDL_RendererFlip flip = it.flip_v ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
  if (angle == 0) {
    // Upright: whole-pixel edges, so that neighbours (tiles, a bar and its frame) meet without a seam;
    // at the raster's own size this is a plain blit, the software renderer's fast path.
    SDL_Rect dst;
    if (t->gw == want.gw && t->gh == want.gh) {
      // Its own size, centred where the part shown belongs.
      dst = {round_px((dx0 + dx1 - static_cast<float>(src.w)) * 0.5f),
             round_px((dy0 + dy1 - static_cast<float>(src.h)) * 0.5f), src.w, src.h};
    } else {
      int left = round_px(dx0), right = round_px(dx1), top = round_px(dy0), bottom = round_px(dy1);
      dst = {left, top, right - left, bottom - top};
      // Scaled: SDL scales the whole source into a temporary of the whole destination before it
      // clips, which for a zoomed background is many times the screen. Only what shows is scaled.
      const int cl = static_cast<int>(clip_.x), ct = static_cast<int>(clip_.y);
      const int cr = cl + static_cast<int>(clip_.w), cb = ct + static_cast<int>(clip_.h);
      if (dst.w > 0 && dst.h > 0 && (left < cl || top < ct || right > cr || bottom > cb)) {
        const int l2 = std::max(left, cl), r2 = std::min(right, cr), t2 = std::max(top, ct), b2 = std::min(bottom, cb);
        if (l2 >= r2 || t2 >= b2) return;
        const float kx = static_cast<float>(src.w) / static_cast<float>(dst.w),
                    ky = static_cast<float>(src.h) / static_cast<float>(dst.h);
        // A mirrored quad takes its top rows from the bottom of the source.
        const float sy0 = it.flip_v ? static_cast<float>(bottom - b2) : static_cast<float>(t2 - top);
        const float sy1 = it.flip_v ? static_cast<float>(bottom - t2) : static_cast<float>(b2 - top);
        SDL_Rect s2{src.x + static_cast<int>(std::floor(static_cast<float>(l2 - left) * kx)),
                    src.y + static_cast<int>(std::floor(sy0 * ky)), 0, 0};
        s2.w = std::max(
            1, std::min(src.x + src.w, src.x + static_cast<int>(std::ceil(static_cast<float>(r2 - left) * kx))) - s2.x);
        s2.h = std::max(1, std::min(src.y + src.h, src.y + static_cast<int>(std::ceil(sy1 * ky))) - s2.y);
        src = s2;
        dst = {l2, t2, r2 - l2, b2 - t2};
      }
    }
    if (dst.w <= 0 || dst.h <= 0) return;
    if (t->solid) {
      // One colour all over: a fill, which blends far faster than a tinted copy.
      const uint32_t c = t->solid;
      SDL_SetRenderDrawColor(r_, static_cast<Uint8>(modulate((c >> 16) & 255u, m >> 24)),
                             static_cast<Uint8>(modulate((c >> 8) & 255u, (m >> 16) & 255u)),
                             static_cast<Uint8>(modulate(c & 255u, (m >> 8) & 255u)), static_cast<Uint8>(m & 255u));
      SDL_RenderFillRect(r_, &dst);
      return;
    }
    const bool scaled = src.w != dst.w || src.h != dst.h;
    if (software_ && own_turning_ &&
        (flip != SDL_FLIP_NONE || (scaled && static_cast<long>(dst.w) * dst.h <= kLargeRaster * 4))) {
      // Mirrored or scaled (a pulse): SDL would make a temporary surface for it every frame; the
      // copy is kept instead (while a zoomed background is scaled, SDL's own is no larger).
      const SDL_FRect fdst{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                           static_cast<float>(dst.h)};
      if (draw_turned(*t, src, fdst, 0.0, fdst.w * 0.5f, fdst.h * 0.5f, flip, m)) return;
    }
    SDL_Texture* tex = t->tex;
    if (m != kWhite && software_ && src.w == dst.w && src.h == dst.h) {
      if (SDL_Texture* pre = tinted(*t, m)) tex = pre;
    }
    if (tex == t->tex) {
      set_mod(t->tex, t->mod, m);
      if (t->opaque) blend(*t, (m & 255u) != 255u);  // a fading background is blended
    }
    if (flip == SDL_FLIP_NONE) SDL_RenderCopy(r_, tex, &src, &dst);
    else SDL_RenderCopyEx(r_, tex, &src, &dst, 0.0, nullptr, flip);
    return;
  }
  SDL_FRect dst{dx0, dy0, dx1 - dx0, dy1 - dy0};
  SDL_FPoint centre{it.center.x - dx0, it.center.y - dy0};
  if (software_ && own_turning_ && draw_turned(*t, src, dst, static_cast<double>(angle), centre.x, centre.y, flip, m))
    return;
  set_mod(t->tex, t->mod, m);
  if (t->opaque) blend(*t, true);  // turned, its corners show what is under it
  SDL_RenderCopyExF(r_, t->tex, &src, &dst, static_cast<double>(angle), &centre, flip);
}

void SdlDraw::draw_mesh(const DrawList& L, const DrawItem& it) {
  if (it.vertex_count == 0 || it.index_count == 0) return;
  if (static_cast<size_t>(it.first_vertex) + it.vertex_count > L.vertices.size() ||
      static_cast<size_t>(it.first_index) + it.index_count > L.indices.size())
    return;
  SDL_Texture* tex = nullptr;
  Tex* t = nullptr;
  if (it.sprite) {
    Want want;
    t = sprite_texture(it, true, want);
    if (!t) return;
    set_mod(t->tex, t->mod, kWhite);  // vertex colours tint textured meshes
    if (t->opaque) blend(*t, true);   // and may fade them
    tex = t->tex;
  }
  auto& v = scratch_->vertices;
  v.resize(it.vertex_count);
  bool opaque = true;
  for (uint32_t i = 0; i < it.vertex_count; ++i) {
    const DrawVertex& d = L.vertices[it.first_vertex + i];
    opaque = opaque && to_u8(d.color.a) == 255;
    // SDL's software triangle filler leaves one-pixel cracks between triangles that share an edge at
    // a fractional position; on whole pixels their edges meet exactly.
    v[i].position = software_ ? SDL_FPoint{std::round(d.pos.x), std::round(d.pos.y)} : SDL_FPoint{d.pos.x, d.pos.y};
    v[i].color = sdl_color(d.color);
    if (t)
      v[i].tex_coord = {(d.uv.x * static_cast<float>(t->gw) - static_cast<float>(t->x0)) / static_cast<float>(t->w),
                        (d.uv.y * static_cast<float>(t->gh) - static_cast<float>(t->y0)) / static_cast<float>(t->h)};
    else v[i].tex_coord = {0, 0};
  }
  // The software renderer blends each untextured triangle through a temporary surface of its box;
  // an opaque one is written straight in, which gives the same pixels.
  const bool straight = !tex && opaque && software_ && own_turning_;
  if (straight) SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  SDL_RenderGeometry(r_, tex, v.data(), static_cast<int>(v.size()), L.indices.data() + it.first_index,
                     static_cast<int>(it.index_count));
  if (straight) SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

// ---- texts --------------------------------------------------------------------------------------

_TTF_Font* SdlDraw::font(int pt) {
  if (auto it = fonts_.find(pt); it != fonts_.end()) return it->second;
  TTF_Font* f = nullptr;
  if (ttf_ok_ && !font_file_.empty()) {
    std::lock_guard<std::mutex> l(ttf_mutex());
    f = TTF_OpenFont(font_file_.c_str(), pt);
    if (!f && !font_warned_) {
      font_warned_ = true;
      log::error("draw: cannot open the font " + font_file_ + ": " + TTF_GetError());
    }
  }
  fonts_[pt] = f;
  return f;
}

// A text laid out and rendered once, line by line, and kept while it is shown unchanged.
SdlDraw::TextBlock* SdlDraw::text_block(const std::string& text, int pt, int max_w, const Color& c) {
  const size_t hash = std::hash<std::string_view>{}(text);
  const uint32_t rgb = pack(c) | 0xffu;
  for (auto& b : texts_)
    if (b->hash == hash && b->pt == pt && b->max_w == max_w && b->rgb == rgb && b->text == text) {
      b->last_used = frame_;
      return b.get();
    }
  TTF_Font* f = font(pt);
  if (!f) return nullptr;
  auto block = std::make_unique<TextBlock>();
  block->hash = hash;
  block->text = text;
  block->pt = pt;
  block->max_w = max_w;
  block->rgb = rgb;
  block->line_h = TTF_FontHeight(f);
  block->last_used = frame_;
  // Lines: the text's own line breaks, then words wrapped to the rect's width.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (max_w <= 0) {
      lines.push_back(para);
    } else {
      std::string cur;
      size_t p = 0;
      while (p <= para.size()) {
        size_t sp = para.find(' ', p);
        std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
        std::string cand = cur.empty() ? word : cur + " " + word;
        int w = 0;
        TTF_SizeUTF8(f, cand.c_str(), &w, nullptr);
        if (cur.empty() || w <= max_w) {
          cur = cand;
        } else {
          lines.push_back(cur);
          cur = word;
        }
        if (sp == std::string::npos) break;
        p = sp + 1;
      }
      lines.push_back(cur);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  SDL_Color fg = sdl_color(c);
  fg.a = 255;
  for (const std::string& line : lines) {
    TextBlock::Line l;
    if (!line.empty()) {
      if (SDL_Surface* surf = TTF_RenderUTF8_Blended(f, line.c_str(), fg)) {
        l.tex = SDL_CreateTextureFromSurface(r_, surf);
        l.w = surf->w;
        l.h = surf->h;
        SDL_FreeSurface(surf);
        if (l.tex) {
          SDL_SetTextureBlendMode(l.tex, SDL_BLENDMODE_BLEND);
          ++stats_.text_rendered;
        }
      }
    }
    block->lines.push_back(l);
  }
  texts_.push_back(std::move(block));
  return texts_.back().get();
}

void SdlDraw::draw_text(const DrawList& L, const DrawItem& it) {
  if (it.text >= L.texts.size()) return;
  const std::string& text = L.texts[it.text];
  if (font_file_.empty()) {
    if (!font_warned_) {
      font_warned_ = true;
      log::warning("draw: no font was found; texts are not drawn");
    }
    return;
  }
  if (height_per_pt_ <= 0) {
    TTF_Font* probe = font(40);
    if (!probe) return;
    height_per_pt_ = static_cast<float>(TTF_FontHeight(probe)) / 40.0f;
    if (height_per_pt_ <= 0) height_per_pt_ = 1.625f;
  }
  int pt = std::clamp(round_px(it.line_px / height_per_pt_), 4, 512);
  const float max_w = it.size.x;
  // Wrapping compares whole pixels of the rendered width, so the width is kept as whole pixels.
  TextBlock* b = text_block(text, pt, max_w > 0 ? static_cast<int>(std::floor(max_w)) : 0, it.color);
  if (!b) return;
  const float fh = static_cast<float>(b->line_h);
  const float rad = it.angle / 57.2957795f, cs = std::cos(rad), sn = std::sin(rad);
  const float block = fh * static_cast<float>(b->lines.size());
  uint8_t a = to_u8(it.color.a);
  for (size_t i = 0; i < b->lines.size(); ++i) {
    const TextBlock::Line& l = b->lines[i];
    if (!l.tex) continue;
    float lw = static_cast<float>(l.w), lh = static_cast<float>(l.h);
    float x = 0;
    if (it.align == TextAlignment::Left) x = -max_w * 0.5f + lw * 0.5f;
    else if (it.align == TextAlignment::Right) x = max_w * 0.5f - lw * 0.5f;
    float y = -block * 0.5f + fh * (static_cast<float>(i) + 0.5f);
    if (it.flip_v) y = -y;
    Vec2 c = it.center + Vec2(x * cs - y * sn, x * sn + y * cs);
    if (a != b->alpha) SDL_SetTextureAlphaMod(l.tex, a);
    SDL_FRect dst{c.x - lw * 0.5f, c.y - lh * 0.5f, lw, lh};
    SDL_RenderCopyExF(r_, l.tex, nullptr, &dst, static_cast<double>(it.angle), nullptr,
                      it.flip_v ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
  }
  b->alpha = a;
}

// ---- the frame ----------------------------------------------------------------------------------

void SdlDraw::destroy_texture(Tex& t) {
  SDL_DestroyTexture(t.tex);
  for (Tex::Tint& c : t.tints)
    if (c.tex) SDL_DestroyTexture(c.tex);
  for (Turned& u : t.turned) SDL_DestroyTexture(u.tex);
  for (Tex::Scaled& c : t.scaled) SDL_FreeSurface(c.surf);
  if (t.view) SDL_FreeSurface(t.view);
}

// Turned copies not drawn for a second go; a spinning sprite keeps using the same few.
void SdlDraw::drop_stale_turned(Tex& t, uint64_t frame) {
  auto& v = t.turned;
  for (size_t i = 0; i < v.size();) {
    if (frame - v[i].last_used > 60) {
      SDL_DestroyTexture(v[i].tex);
      t.turned_bytes -= v[i].bytes();
      v[i] = v.back();
      v.pop_back();
    } else {
      ++i;
    }
  }
  auto& sc = t.scaled;
  for (size_t i = 0; i < sc.size();) {
    if (frame - sc[i].last_used > 60) {
      t.turned_bytes -= static_cast<size_t>(sc[i].surf->pitch) * static_cast<size_t>(sc[i].surf->h);
      SDL_FreeSurface(sc[i].surf);
      sc[i] = sc.back();
      sc.pop_back();
    } else {
      ++i;
    }
  }
}

void SdlDraw::evict(size_t incoming) {
  // Textures unused for a minute of drawn frames go; above the budget the least recently used go first.
  const uint64_t stale = 3600;
  size_t bytes = 0, count = 0;
  for (auto& [k, e] : entries_) {
    auto& v = e->texs;
    for (size_t i = 0; i < v.size();) {
      if (frame_ - v[i]->last_used > stale) {
        destroy_texture(*v[i]);
        v.erase(v.begin() + static_cast<long>(i));
      } else {
        drop_stale_turned(*v[i], frame_);
        bytes += v[i]->bytes();
        ++count;
        ++i;
      }
    }
  }
  while (bytes + incoming > budget_) {
    Entry* oldest_e = nullptr;
    size_t oldest_i = 0;
    for (auto& [k, e] : entries_)
      for (size_t i = 0; i < e->texs.size(); ++i)
        if (e->texs[i]->last_used < frame_ &&
            (!oldest_e || e->texs[i]->last_used < oldest_e->texs[oldest_i]->last_used)) {
          oldest_e = e.get();
          oldest_i = i;
        }
    if (!oldest_e) break;  // everything left is on screen now
    Tex& t = *oldest_e->texs[oldest_i];
    bytes -= t.bytes();
    --count;
    destroy_texture(t);
    oldest_e->texs.erase(oldest_e->texs.begin() + static_cast<long>(oldest_i));
  }
  stats_.texture_bytes = bytes;
  stats_.textures = count;
  for (size_t i = 0; i < texts_.size();) {
    if (frame_ - texts_[i]->last_used > stale / 2) {
      for (auto& l : texts_[i]->lines)
        if (l.tex) SDL_DestroyTexture(l.tex);
      texts_.erase(texts_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

void SdlDraw::begin_scene(const DrawList& L) {
  if (!worker_) return;
  scene_frame_ = frame_ + 1;
  // A new scene: the textures of sprites it does not hold go now, before its own rasters come in.
  ++scene_mark_;
  for (const DrawItem& it : L.items)
    if (it.sprite)
      if (auto f = entries_.find(it.sprite); f != entries_.end()) f->second->mark = scene_mark_;
  size_t bytes = 0, count = 0;
  for (auto& [k, e] : entries_) {
    auto& v = e->texs;
    for (size_t i = 0; i < v.size();) {
      if (e->mark != scene_mark_) {
        destroy_texture(*v[i]);
        v.erase(v.begin() + static_cast<long>(i));
      } else {
        bytes += v[i]->bytes();
        ++count;
        ++i;
      }
    }
  }
  stats_.texture_bytes = bytes;
  stats_.textures = count;
}

void SdlDraw::prewarm(const DrawList& L) {
  if (!worker_) return;
  screen_w_ = L.width;
  screen_h_ = L.height;
  const int cap_w = std::min(std::max(screen_w_, 1), max_tex_), cap_h = std::min(std::max(screen_h_, 1), max_tex_);
  for (const DrawItem& it : L.items) {
    if (!it.sprite || (it.kind != DrawKind::Sprite && it.kind != DrawKind::Mesh)) continue;
    Entry* e = entry(it.sprite);
    if (!e || e->failed || !e->texs.empty() || !e->pending.empty()) continue;
    if (!e->probed) probe(*e);
    if (e->solid.solid && it.kind == DrawKind::Sprite) continue;
    if (!(it.raster.x >= 1) || !(it.raster.y >= 1) || !std::isfinite(it.raster.x) || !std::isfinite(it.raster.y))
      continue;
    Want w;
    w.gw = w.x1 = std::max(1, round_px(it.raster.x));
    w.gh = w.y1 = std::max(1, round_px(it.raster.y));
    if (w.gw > cap_w || w.gh > cap_h) w = base_want(*it.sprite);
    request(*e, w, true);
  }
}

bool SdlDraw::needs_draw(const DrawList& L) {
  take_finished();
  return !drawn_once_ || landed_ || !(L == last_);
}

void SdlDraw::draw(const DrawList& L) {
  take_finished();
  ++frame_;
  ++stats_.frames;
  stats_.items = static_cast<int>(L.items.size());
  screen_w_ = L.width;
  screen_h_ = L.height;
  const PixelRect& vp = L.view.viewport;
  SDL_Rect view{round_px(vp.x), round_px(vp.y), round_px(vp.w), round_px(vp.h)};
  clip_ = {static_cast<float>(view.x), static_cast<float>(view.y), static_cast<float>(view.w),
           static_cast<float>(view.h)};
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  SDL_Color bg = sdl_color(L.background);
  if (view.x <= 0 && view.y <= 0 && view.w >= L.width && view.h >= L.height) {
    SDL_SetRenderDrawColor(r_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(r_);
  } else {
    SDL_Color bar = sdl_color(L.bar_color);
    SDL_SetRenderDrawColor(r_, bar.r, bar.g, bar.b, 255);
    SDL_RenderClear(r_);
    SDL_SetRenderDrawColor(r_, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(r_, &view);
  }
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(r_, &view);
  for (const DrawItem& it : L.items) {
    switch (it.kind) {
      case DrawKind::Sprite: draw_sprite(it); break;
      case DrawKind::Mesh: draw_mesh(L, it); break;
      case DrawKind::Text: draw_text(L, it); break;
    }
  }
  SDL_RenderSetClipRect(r_, nullptr);
  if (frame_ % 30 == 0 || stats_.texture_bytes > budget_) evict();
  last_.width = L.width;
  last_.height = L.height;
  last_.view = L.view;
  last_.background = L.background;
  last_.bar_color = L.bar_color;
  last_.items = L.items;  // copies into the capacity it has: nothing is allocated once it is large enough
  last_.vertices = L.vertices;
  last_.indices = L.indices;
  last_.texts = L.texts;
  drawn_once_ = true;
  landed_ = false;
}

}  // namespace hh::sdl
