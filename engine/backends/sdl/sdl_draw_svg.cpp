// SVG documents read once and cut open at their root, the windows of them that a draw asks for,
// and rasterising one (or scaling a picture's pixels) to exactly the pixels wanted.
#include <SDL_image.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "engine/backends/sdl/sdl_draw_internal.h"

namespace hh::sdl {

namespace {

// Reads exactly n finite numbers and ignores whatever follows them. Commas count as spaces, so
// "0,0 24 24" gives 0, 0, 24, 24. On false, out may already be partly written.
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
  // Written as !(f > 0) so that NaN fails along with zero and negatives; out is left untouched on
  // every refusal.
  if (end == s.c_str() || !(f > 0) || !std::isfinite(f)) return false;
  std::string unit(end);
  unit.erase(std::remove(unit.begin(), unit.end(), ' '), unit.end());
  if (!unit.empty() && unit != "px") return false;
  out = f;
  return true;
}

}  // namespace

// Cuts the document so that window() can put new attributes into the root tag: head runs through
// "<svg", tail starts at the tag's '>' or '/', and attrs keeps what lay between, less the sizing
// attributes. ok is set last, so each early return leaves a reason in error instead.
void SdlDraw::Doc::read(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read the file";
    return;
  }
  std::error_code ec;
  // A failed file_size returns the largest value and sets ec, so ec is tested after the
  // comparison; otherwise an unknown size would be reported as too large.
  if (std::filesystem::file_size(file, ec) > kMaxSvgBytes && !ec) {
    error = "the file is larger than " + std::to_string(kMaxSvgBytes >> 20) + " MB";
    return;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  error = svg_markup_error(text);
  if (!error.empty()) return;
  // A longer element name that merely begins with "<svg" is passed over: the name must end in
  // whitespace or '>'.
  size_t s = text.find("<svg");
  while (s != std::string::npos && s + 4 < text.size() && !std::isspace(static_cast<unsigned char>(text[s + 4])) &&
         text[s + 4] != '>')
    s = text.find("<svg", s + 4);
  if (s == std::string::npos) {
    error = "no <svg> element";
    return;
  }
  RootSize size;
  const size_t p = read_root(text, s + 4, size);
  if (p >= text.size() || (text[p] != '>' && text[p] != '/')) {
    error = "the <svg> element is not closed";
    return;
  }
  if (!size.has_vb) {
    if (!size.has_w || !size.has_h) {
      error = "no width and height or viewBox";
      return;
    }
    // Without a viewBox one user unit is one pixel: width 48 and height 24 give the view 0 0 48
    // 24.
    vx = vy = 0, vw = size.w, vh = size.h;
  }
  head = text.substr(0, s + 4);
  tail = text.substr(p);
  ok = true;
}

// Returns where the scan stopped; read() accepts the tag only if a '>' or '/' stands there. Fills
// vx to vh from a usable viewBox and collects the other attributes in attrs.
size_t SdlDraw::Doc::read_root(const std::string& text, size_t p, RootSize& size) {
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
      // The value ends at the same kind of quote that opened it, so the other kind may appear
      // inside.
      char q = text[p++];
      size_t close = text.find(q, p);
      if (close == std::string::npos) break;
      value = std::string_view(text.data() + p, close - p);
      p = close + 1;
    }
    if (name == "width") {
      size.has_w = parse_length(value, size.w);
    } else if (name == "height") {
      size.has_h = parse_length(value, size.h);
    } else if (name == "viewBox") {
      float v[4];
      // A viewBox with an empty or negative side counts as absent, which makes read() fall back on
      // width and height.
      size.has_vb = parse_numbers(value, v, 4) && v[2] > 0 && v[3] > 0;
      if (size.has_vb) vx = v[0], vy = v[1], vw = v[2], vh = v[3];
    } else if (name != "preserveAspectRatio") {
      // Copied verbatim with its quotes, so namespace declarations that the body relies on
      // survive.
      attrs += ' ';
      attrs.append(text, name_at, p - name_at);
    }
  }
  return p;
}

// Maps a window given in doc_w by doc_h units onto the viewBox. With a view 24 wide and doc_w 48,
// kx is 0.5, so x 12 and w 24 become 6 and 12. The "none" ratio makes that part fill pw by ph
// exactly, with no bars.
std::string SdlDraw::Doc::window(float doc_w, float doc_h, float x, float y, float w, float h, int pw, int ph) const {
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

void hold_shared_formats() {
  // Never given back: the records are SDL's, and a few bytes each.
  static SDL_PixelFormat* const held[] = {SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888),
                                          SDL_AllocFormat(SDL_PIXELFORMAT_ABGR8888)};
  (void)held;
}

// The caller owns the surface returned; on null, err says why.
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
        // Alpha and green stay put: 0xff112233 becomes 0xff332211.
        row[x] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
      }
    }
    // The surface still calls itself ABGR8888 though its pixels are now in ARGB order, so users
    // must read the pixels as ARGB and not go by its format field.
    return raw;
  }
  SDL_Surface* out = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!out) err = SDL_GetError();
  return out;
}

// Returns the one opaque colour that fills the surface, else 0, which cannot be mistaken for a
// colour because its alpha is 0. Expects 32-bit pixels with alpha in the top byte.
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

// The box is left, top, right, bottom as fractions of the surface; it is not written on false.
bool content_box(const SDL_Surface* s, float box[4]) {
  if (!s || s->w <= 0 || s->h <= 0) return false;
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if (row[x] >> 24) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  }
  if (x1 < 0) return false;  // nothing seen at this size: a hairline may still show larger
  // A pixel of this small raster around what it saw: a detail too faint to show here is within it.
  const float w = static_cast<float>(s->w), h = static_cast<float>(s->h);
  // Right and bottom are exclusive, hence + 2: one to pass the last pixel, one for the margin. In
  // a raster 64 wide, columns 10 to 20 give 9/64 to 22/64.
  box[0] = static_cast<float>(std::max(x0 - 1, 0)) / w;
  box[1] = static_cast<float>(std::max(y0 - 1, 0)) / h;
  box[2] = static_cast<float>(std::min(x1 + 2, s->w)) / w;
  box[3] = static_cast<float>(std::min(y1 + 2, s->h)) / h;
  return true;
}

// The SVG text of a window of the sprite's grid: only that part of its region, at exactly its size.
std::string SdlDraw::svg_for(const Entry& e, const Want& w) {
  const Sprite& s = *e.sprite;
  // Document units per grid pixel: a region 32 wide on a grid of 64 gives 0.5, so columns 16 to 48
  // start 8 units in and span 16.
  const float ux = s.rw / static_cast<float>(w.gw), uy = s.rh / static_cast<float>(w.gh);
  return e.doc->window(e.doc_w, e.doc_h, s.rx + static_cast<float>(w.x0) * ux, s.ry + static_cast<float>(w.y0) * uy,
                       static_cast<float>(w.x1 - w.x0) * ux, static_cast<float>(w.y1 - w.y0) * uy, w.x1 - w.x0,
                       w.y1 - w.y0);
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
  // Enlarging can round the part to nothing: a picture 4 wide on a grid of 64 maps columns 0 to 4
  // to width 0, which is raised to 1. The upper bound keeps it inside the picture.
  src.w = std::clamp(static_cast<int>(std::lround(w.x1 * kx)) - src.x, 1, e.image->w - src.x);
  src.h = std::clamp(static_cast<int>(std::lround(w.y1 * ky)) - src.y, 1, e.image->h - src.y);
  if (SDL_SoftStretchLinear(e.image, &src, out, nullptr) != 0) {
    err = SDL_GetError();
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}

}  // namespace hh::sdl
