/*
 * Indexes a content folder by file name and turns names into sprites, sounds, templates and scene
 * paths. A scan walks the folder first and reads the sheets afterwards, because a sheet needs its
 * SVG already indexed; region sprites are made then, while plain sprites and sounds have their
 * headers read on first request and are cached. Callers hold pointers into those caches, so a
 * rescan rebuilds the file index but leaves the cached objects in place. The codecs at the end go
 * through the same lookups while JSON loads: an unknown sprite or sound becomes null, an unknown
 * or invalid template fails the load.
 */
#include "engine/core/assets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/app/log.h"
#include "engine/core/scene_loader.h"

namespace fs = std::filesystem;

namespace hh {
namespace {

// The size test comes first because s.size() - n is unsigned and would wrap around for a name
// shorter than the suffix.
bool ends_with(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// A sprite's declared size in SVG units; anything larger (or not a finite number) is not a size.
constexpr float kMaxSvgSide = 1e6f;
// A sheet file names a few dozen regions in a few hundred bytes; one past these is not a sheet.
constexpr size_t kMaxSheetBytes = size_t{256} << 10;
constexpr size_t kMaxSheetRegions = 64 * 64;  // as many as the largest grid

// Parses a length attribute such as "120", "120px" or "120.5".
bool parse_len(const std::string& tag, const char* attr, float& out) {
  // The leading space keeps "width" from matching inside "stroke-width", so callers must turn the
  // tag's other whitespace into spaces first.
  std::string key = std::string(" ") + attr + "=\"";
  size_t p = tag.find(key);
  if (p == std::string::npos) {
    key = std::string(" ") + attr + "='";
    p = tag.find(key);
    if (p == std::string::npos) return false;
  }
  p += key.size();
  try {
    size_t used = 0;
    // stof stops at the first character that is not part of the number, so "120px" gives 120 with
    // used = 3, and the character after it tells whether this is a percentage. It throws when
    // there is no number or it does not fit a float; the catch turns both into false.
    out = std::stof(tag.substr(p), &used);
    // A percentage has no size of its own. out has already been written by now ("100%" leaves 100
    // in it), so callers must go by the return value.
    if (tag.compare(p + used, 1, "%") == 0) return false;
    // NaN fails the first comparison and infinity the second.
    return out > 0 && out <= kMaxSvgSide;
  } catch (...) {
    return false;
  }
}

}  // namespace

// Looks only at the first 8192 bytes, where the root tag must begin. Width and height win when
// both are usable; otherwise the last two numbers of the viewBox are taken. On false, w and h may
// still have been changed by a partial parse.
bool read_svg_size(const std::string& file, float& w, float& h) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string head(8192, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer leaves zero bytes at its end; cutting to the count really read
  // keeps them out of the searches.
  head.resize(static_cast<size_t>(in.gcount()));
  size_t s = head.find("<svg");
  if (s == std::string::npos) return false;
  size_t e = head.find('>', s);
  std::string tag = head.substr(s, e == std::string::npos ? std::string::npos : e - s);
  // parse_len finds an attribute by the space before it, so one that starts on a new line or after
  // a tab would be missed without this.
  std::replace(tag.begin(), tag.end(), '\n', ' ');
  std::replace(tag.begin(), tag.end(), '\t', ' ');
  if (parse_len(tag, "width", w) && parse_len(tag, "height", h)) return true;
  size_t vb = tag.find("viewBox=");
  if (vb != std::string::npos && vb + 9 <= tag.size()) {  // the tag may end right after the '=
    // The 9 skips the eight characters of viewBox= and the quote after it, whichever kind it is.
    std::istringstream ss(tag.substr(vb + 9));
    float x, y;
    if (ss >> x >> y >> w >> h && w > 0 && h > 0 && w <= kMaxSvgSide && h <= kMaxSvgSide) return true;
  }
  return false;
}

namespace {
// Removes attr="..." (or '...') from an SVG start tag; true if it was there.
bool erase_attr(std::string& tag, const char* attr) {
  // The erased span runs from the space before the name through the closing quote, so the
  // neighbouring attributes stay separated.
  for (char q : {'"', '\''}) {
    std::string key = std::string(" ") + attr + "=" + q;
    size_t p = tag.find(key);
    if (p == std::string::npos) continue;
    size_t end = tag.find(q, p + key.size());
    // An unclosed value is left alone and reported as not there, which also ends the caller's loop
    // of repeated erasing.
    if (end == std::string::npos) return false;
    tag.erase(p, end + 1 - p);
    return true;
  }
  return false;
}
}  // namespace

// Makes a standalone SVG of one region by rewriting only the root tag: the drawing stays whole,
// and the new size and viewBox select the part that shows. For a 200 x 100 file with viewBox "0 0
// 400 200", the region 50, 0, 50, 100 gets kx = ky = 2, so width 50, height 100 and viewBox "100 0
// 100 200". An empty string means the file or the region cannot be used.
std::string svg_region_text(const std::string& file, float rx, float ry, float rw, float rh) {
  std::ifstream in(file, std::ios::binary);
  // Written as a negated comparison so that a NaN side is refused along with zero and negative
  // ones.
  if (!in || !(rw > 0) || !(rh > 0)) return "";
  std::error_code too_big;
  if (fs::file_size(file, too_big) > (uintmax_t{16} << 20) || too_big) return "";  // as the drawing refuses it
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  size_t s = text.find("<svg");
  // A missing "<svg" carries npos over into e, so the single test below covers both a missing and
  // an unclosed tag.
  size_t e = s == std::string::npos ? s : text.find('>', s);
  if (e == std::string::npos) return "";
  std::string tag = text.substr(s, e - s);
  std::replace(tag.begin(), tag.end(), '\n', ' ');
  std::replace(tag.begin(), tag.end(), '\t', ' ');
  std::replace(tag.begin(), tag.end(), '\r', ' ');
  float w = 0, h = 0;
  bool sized = parse_len(tag, "width", w) && parse_len(tag, "height", h);
  float vx = 0, vy = 0, vw = 0, vh = 0;
  bool boxed = false;
  if (size_t vb = tag.find("viewBox="); vb != std::string::npos && vb + 9 <= tag.size()) {
    std::string nums = tag.substr(vb + 9);
    // SVG allows commas between the four numbers, but the stream extraction below stops at one.
    std::replace(nums.begin(), nums.end(), ',', ' ');
    std::istringstream vs(nums);
    boxed = static_cast<bool>(vs >> vx >> vy >> vw >> vh) && vw > 0 && vh > 0;
  }
  if (!sized && !boxed) return "";
  // With only one of size and viewBox given, the other is copied from it, which makes kx and ky 1:
  // region units are then viewBox units.
  if (!sized) {
    w = vw;
    h = vh;
  }
  if (!boxed) {
    vx = vy = 0;
    vw = w;
    vh = h;
  }
  // Region units are the file's width and height; the viewBox may count in other units.
  const float kx = vw / w, ky = vh / h;
  // The old attributes must go before the new ones are added, since an attribute given twice makes
  // the XML malformed. The inner loop repeats until no copy is left.
  for (const char* a : {"width", "height", "viewBox", "preserveAspectRatio"})
    while (erase_attr(tag, a)) {
    }
  // Six %g numbers of at most 13 characters each, plus the fixed text, stay well below 256. The
  // aspect ratio is set to none so that the region fills its width and height exactly.
  char attrs[256];
  std::snprintf(attrs, sizeof attrs, " width=\"%g\" height=\"%g\" viewBox=\"%g %g %g %g\" preserveAspectRatio=\"none\"",
                static_cast<double>(rw), static_cast<double>(rh), static_cast<double>(vx + rx * kx),
                static_cast<double>(vy + ry * ky), static_cast<double>(rw * kx), static_cast<double>(rh * ky));
  // Position 4 is just behind "<svg". The tag was cut before its '>', which comes back with
  // text.substr(e).
  tag.insert(4, attrs);
  return text.substr(0, s) + tag + text.substr(e);
}

// Works out a sound's length in seconds from its headers without decoding it. WAV divides the data
// size by the byte rate, Ogg Vorbis the last sample position by the sample rate. Any other format,
// or a header that lacks these values, gives 0.
float read_clip_length(const std::string& file) {
  // Opened at the end so that tellg gives the file size.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return 0;
  // Only the headers count: the first and the last bytes, however large the file is.
  constexpr std::streamoff kPart = 64 * 1024;
  const std::streamoff size = in.tellg();
  if (size <= 0) return 0;
  auto read_at = [&](std::streamoff from, std::streamoff n) {
    std::vector<char> v(static_cast<size_t>(n));
    in.seekg(from);
    in.read(v.data(), static_cast<std::streamsize>(n));  // at most kPart: fits a 32-bit size too
    // A short read must not leave zero bytes that look like content, so the buffer shrinks to what
    // arrived.
    v.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    // A read that hits the end sets the fail bit, which would make the next seek fail.
    in.clear();
    return v;
  };
  const std::vector<char> data = read_at(0, std::min(size, kPart));
  // Gives 0 for a field past the bytes read, so a cut-off header shows up as a missing value.
  // memcpy is used because the offset need not be aligned.
  auto u32 = [](const std::vector<char>& d, size_t at) -> uint32_t {
    if (at + 4 > d.size()) return 0;
    uint32_t v;
    std::memcpy(&v, d.data() + at, 4);
    return v;
  };
  if (data.size() > 12 && std::memcmp(data.data(), "RIFF", 4) == 0 && std::memcmp(data.data() + 8, "WAVE", 4) == 0) {
    uint32_t byte_rate = 0, data_size = 0;
    // Chunks follow the 12-byte RIFF header, each with a 4-byte id and a 4-byte size before its
    // body. Only headers are looked at, so the sound data may reach far past the part that was
    // read.
    for (size_t p = 12; p + 8 <= data.size();) {
      uint32_t sz = u32(data, p + 4);
      // The byte rate lies 8 bytes into the body of "fmt ", hence 16 from the start of the chunk.
      if (std::memcmp(data.data() + p, "fmt ", 4) == 0) byte_rate = u32(data, p + 16);
      if (std::memcmp(data.data() + p, "data", 4) == 0) data_size = sz;
      // Bodies are padded to an even length: a 5-byte chunk moves p by 8 + 5 + 1 = 14.
      p += 8 + size_t{sz} + (sz & 1u);
    }
    // At 176400 bytes a second (44100 Hz, stereo, 16 bit), 352800 bytes of data give 2 seconds.
    return byte_rate ? static_cast<float>(data_size) / static_cast<float>(byte_rate) : 0.0f;
  }
  if (data.size() > 64 && std::memcmp(data.data(), "OggS", 4) == 0) {
    uint32_t rate = 0;
    // Looks for the Vorbis identification header: a byte 1, then "vorbis", with the sample rate 12
    // bytes from that first byte. The bound p + 16 keeps the whole field inside the data.
    for (size_t p = 0; p + 16 < std::min<size_t>(data.size(), 4096); ++p)
      if (data[p] == 1 && std::memcmp(data.data() + p + 1, "vorbis", 6) == 0) {
        rate = u32(data, p + 12);
        break;
      }
    // An Ogg page is at most 65307 bytes, so the last 65536 bytes of a well-formed file contain
    // the start of its last page.
    const std::vector<char> tail = size > kPart ? read_at(size - kPart, kPart) : data;
    // Keeps the unsigned size() - 27 below from wrapping around.
    if (tail.size() < 28) return 0;
    // Searches backwards for the last page header, which is at least 27 bytes long. Its granule
    // position, 8 bytes at offset 6, counts the samples up to the end of that page: 88200 at 44100
    // Hz is 2 seconds.
    for (size_t p = tail.size() - 27; p > 0; --p)
      if (std::memcmp(tail.data() + p, "OggS", 4) == 0) {
        int64_t granule;
        std::memcpy(&granule, tail.data() + p + 6, 8);
        return rate && granule > 0 ? static_cast<float>(granule) / static_cast<float>(rate) : 0.0f;
      }
  }
  return 0;
}

Assets::Assets(std::string content_dir) : root_(std::move(content_dir)) { scan(); }

// Clears only what scan fills from file names. sprites_, clips_ and pictures_ stay, because
// pointers into them have been handed out; a plain sprite or sound asked for earlier therefore
// keeps the data read then. Names already reported missing are not reported again.
void Assets::rescan() {
  sprite_files_.clear();
  sheet_files_.clear();
  sheet_regions_.clear();
  clip_files_.clear();
  scenes_.clear();
  templates_.clear();
  scan();
}

// Sorts files into the maps by suffix alone; contents are read only for the sheets, after the
// walk. Filesystem errors go into ec instead of being thrown, and end the walk or skip the entry.
void Assets::scan() {
  std::error_code ec;
  if (root_.empty()) return;  // an engine with no content (engine tests build their objects in code)
  if (!fs::is_directory(root_, ec)) {
    log::error("assets: the content folder '" + root_ + "' does not exist");
    return;
  }
  for (auto it = fs::recursive_directory_iterator(root_, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec)) continue;
    std::string path = it->path().string();
    std::string fname = it->path().filename().string();
    if (ends_with(fname, ".scene.json")) {
      // 11 is the length of ".scene.json": "forest.scene.json" is filed under "forest".
      scenes_[fname.substr(0, fname.size() - 11)] = path;
    } else if (ends_with(fname, ".template.json")) {
      std::string stem = fname.substr(0, fname.size() - 14);
      fs::path rel = fs::relative(it->path(), root_, ec);
      std::string top = rel.begin() != rel.end() ? rel.begin()->string() : "";
      // A template gets two names: wolf.template.json anywhere below the top folder "forest" is
      // both "forest/wolf" and "wolf". The assignment lets a later file replace the long name,
      // while emplace keeps the first file found for the short one.
      templates_[top + "/" + stem] = path;
      templates_.emplace(stem, path);
    } else if (ends_with(fname, ".svg")) {
      // Keeps every file of the same stem, unlike the other maps, so that the check below can see
      // duplicates.
      sprite_files_.emplace(it->path().stem().string(), path);
    } else if (ends_with(fname, ".sheet.json")) {
      sheet_files_[fname.substr(0, fname.size() - 11)] = path;
    } else if (ends_with(fname, ".wav") || ends_with(fname, ".ogg")) {
      clip_files_[it->path().stem().string()] = path;
    }
  }
  // Two sprite files of one stem: which one a name means is not knowable, so neither is used.
  for (auto it = sprite_files_.begin(); it != sprite_files_.end();) {
    // The duplicates stay in the map: their count above 1 is what makes has_sprite and sprite
    // refuse the name.
    auto range = sprite_files_.equal_range(it->first);
    if (std::next(range.first) != range.second) {
      std::vector<std::string> files;
      for (auto f = range.first; f != range.second; ++f) files.push_back(f->second);
      // The order of a directory walk is unspecified; sorting keeps the message the same from run
      // to run.
      std::sort(files.begin(), files.end());
      std::string line = "assets: two sprite files are named '" + it->first + "': " + files[0] + " and " + files[1];
      if (files.size() > 2) line += " (and " + std::to_string(files.size() - 2) + " more)";
      log::error(line + "; rename one");
    }
    // Jumps over the whole group, so a stem is reported once however many files share it.
    it = range.second;
  }
  // Runs after the walk because a sheet's JSON may be met before its SVG.
  for (auto& [stem, json] : sheet_files_) {
    auto range = sprite_files_.equal_range(stem);
    if (range.first == range.second) {
      log::error("assets: the sheet " + json + " has no " + stem + ".svg beside it");
      continue;
    }
    // Already reported as a duplicate above, so the sheet is passed over without a second message.
    if (std::next(range.first) != range.second) continue;
    try {
      scan_sheet(stem, range.first->second, json);
    } catch (const Json::exception& e) {  // every value is checked before it is read: not expected
      log::error("assets: sheet " + json + ": a value cannot be read: " + e.what());
    }
  }
}

// Collects and checks all regions before touching sprites_, so a sheet with one bad region
// registers nothing from this reading.
void Assets::scan_sheet(const std::string& stem, const std::string& svg, const std::string& json) {
  auto fail = [&](const std::string& why) { log::error("assets: sheet " + json + ": " + why); };
  Json j;
  std::string err;
  if (!read_json_file(json, kMaxSheetBytes, j, err)) return fail(err);
  float w = 0, h = 0;
  if (!read_svg_size(svg, w, h)) return fail(svg + " has no readable width and height");
  struct Region {
    std::string name;
    float x, y, w, h;
  };
  std::vector<Region> regions;
  if (!j.is_object() || j.contains("grid") == j.contains("regions"))
    return fail("a sheet is {\"grid\": [columns, rows]} or {\"regions\": {name: [x, y, w, h], ...}}");
  for (auto& [k, v] : j.items())
    if (k != "grid" && k != "regions" && k != "comment") return fail("unknown key '" + k + "'");
  if (j.contains("grid")) {
    const Json& g = j["grid"];
    if (!g.is_array() || g.size() != 2 || !g[0].is_number_integer() || !g[1].is_number_integer() ||
        g[0].get<int64_t>() < 1 || g[1].get<int64_t>() < 1 || g[0].get<int64_t>() > 64 || g[1].get<int64_t>() > 64)
      return fail("'grid' must be [columns, rows], each from 1 to 64");
    // Narrowing to int comes only after the 64-bit values were checked to lie in 1 to 64. Cells
    // are named from 1, row by row: in a 4 x 2 grid on a 400 x 200 sheet, row 1, column 2 is "7"
    // at 200, 100, sized 100 x 100.
    const int cols = g[0].get<int>(), rows = g[1].get<int>();
    const float cw = w / static_cast<float>(cols), ch = h / static_cast<float>(rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        regions.push_back(
            {std::to_string(r * cols + c + 1), static_cast<float>(c) * cw, static_cast<float>(r) * ch, cw, ch});
  } else {
    const Json& rs = j["regions"];
    if (!rs.is_object() || rs.empty()) return fail("'regions' must map names to [x, y, width, height]");
    if (rs.size() > kMaxSheetRegions)
      return fail("a sheet has at most " + std::to_string(kMaxSheetRegions) + " regions, not " +
                  std::to_string(rs.size()));
    for (auto& [name, v] : rs.items()) {
      float n[4] = {0, 0, 0, 0};
      const bool numbers = v.is_array() && v.size() == 4 && json_float(v[0], n[0]) && json_float(v[1], n[1]) &&
                           json_float(v[2], n[2]) && json_float(v[3], n[3]);
      // ':' is what joins the sheet's stem and the region name in the keys of sprites_.
      if (name.empty() || name.find(':') != std::string::npos)
        return fail("a region name must be non-empty and without ':'");
      if (!numbers) return fail("region '" + name + "' must be [x, y, width, height]");
      Region r{name, n[0], n[1], n[2], n[3]};
      // A little slack for rounding in hand-written numbers.
      if (!(r.w > 0) || !(r.h > 0) || r.x < 0 || r.y < 0 || r.x + r.w > w + 0.5f || r.y + r.h > h + 0.5f)
        return fail("region '" + name + "' does not lie inside the sheet's " + std::to_string(static_cast<int>(w)) +
                    " x " + std::to_string(static_cast<int>(h)));
      regions.push_back(r);
    }
  }
  for (const Region& r : regions) {
    Sprite sp;
    sp.name = r.name;
    sp.sheet = stem;
    sp.file = svg;
    sp.src_w = w;
    sp.src_h = h;
    sp.rx = r.x;
    sp.ry = r.y;
    sp.rw = r.w;
    sp.rh = r.h;
    // Sprites already handed out stay where they are (components hold them).
    auto [it, fresh] = sprites_.emplace(stem + ":" + r.name, sp);
    if (!fresh) it->second = sp;
  }
  // Set only when the whole sheet was accepted; sprite uses it to tell an unknown region from an
  // unknown sheet.
  sheet_regions_[stem] = regions.size();
}

// The key, not the line, decides what counts as a repeat. Failed lookups are not cached and may
// come back every frame, so this is what keeps the log short.
void Assets::report_once(const std::string& key, const std::string& line) {
  if (std::find(missing_reported_.begin(), missing_reported_.end(), key) != missing_reported_.end()) return;
  missing_reported_.push_back(key);
  log::error(line);
}

// Answers without loading or logging. Region sprites are all in sprites_ after the scan, but a
// plain one gets there only once asked for, so the file index decides, and a name with two files
// counts as absent.
bool Assets::has_sprite(std::string_view name) const {
  std::string n(name);
  if (n.find(':') != std::string::npos) return sprites_.count(n) > 0;
  return sprite_files_.count(n) == 1;
}

SpriteRef Assets::picture_sprite(const std::string& name, std::shared_ptr<const Picture> pixels) {
  // The first picture under a name wins: later calls get the same sprite and their pixels are
  // ignored, even when null.
  if (auto it = pictures_.find(name); it != pictures_.end()) return &it->second;
  if (!pixels || !pixels->valid()) return nullptr;
  Sprite s;
  s.name = name;
  s.src_w = s.rw = static_cast<float>(pixels->width);
  s.src_h = s.rh = static_cast<float>(pixels->height);
  // Must come after the size was read, since the move empties the pointer.
  s.pixels = std::move(pixels);
  return &pictures_.emplace(name, std::move(s)).first->second;
}

// Region sprites exist since the scan, so a name with ':' that is not found here is an error. A
// plain name is looked up in the file index, and its sprite is built on first use and kept.
SpriteRef Assets::sprite(std::string_view name) {
  if (auto it = sprites_.find(name); it != sprites_.end()) return &it->second;
  std::string n(name);
  if (size_t colon = n.find(':'); colon != std::string::npos) {
    const std::string sheet = n.substr(0, colon);
    if (sheet_regions_.count(sheet))
      report_once(n, "assets: the sheet '" + sheet + "' has no region '" + n.substr(colon + 1) + "'");
    else report_once(n, "assets: there is no sprite sheet named '" + sheet + "' (for '" + n + "')");
    return nullptr;
  }
  if (sprite_files_.count(n) > 1) {
    report_once(n, "assets: sprite '" + n + "' is not used: two sprite files have that name");
    return nullptr;
  }
  auto fit = sprite_files_.find(n);
  if (fit != sprite_files_.end()) {
    Sprite s;
    s.name = n;
    s.file = fit->second;
    if (!read_svg_size(s.file, s.src_w, s.src_h)) {
      log::error("assets: sprite '" + n + "' (" + s.file + ") has no readable width and height");
      // Both sides are replaced, since the failed read may have set one of them. The sprite is
      // still cached and returned, so this error is logged once.
      s.src_w = s.src_h = 100;
    }
    s.rw = s.src_w;
    s.rh = s.src_h;
    return &sprites_.emplace(n, std::move(s)).first->second;
  }
  report_once(n, "assets: there is no sprite named '" + n + "'");
  return nullptr;
}

// Mirrors sprite: measured on first use, then the same object each time. A sound without a
// readable length is still returned, with a warning.
ClipRef Assets::clip(std::string_view name) {
  if (auto it = clips_.find(name); it != clips_.end()) return &it->second;
  std::string n(name);
  auto fit = clip_files_.find(n);
  if (fit == clip_files_.end()) {
    // The prefix keeps a sound and a sprite of the same name from silencing each other's message.
    report_once("sound " + n, "assets: there is no sound named '" + n + "'");
    return nullptr;
  }
  AudioClip c;
  c.name = n;
  c.file = fit->second;
  c.length = read_clip_length(c.file);
  if (c.length <= 0) log::warning("assets: sound '" + n + "' has no readable length");
  return &clips_.emplace(n, std::move(c)).first->second;
}

std::optional<std::string> Assets::template_file(std::string_view name) const {
  auto it = templates_.find(std::string(name));
  if (it == templates_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Assets::scene_file(std::string_view scene) const {
  auto it = scenes_.find(std::string(scene));
  if (it == scenes_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Assets::scene_names() const {
  std::vector<std::string> v;
  for (auto& [k, f] : scenes_) v.push_back(k);
  return v;
}

std::string Assets::font_file() const {
  const char* candidates[] = {"/usr/share/fonts/truetype/andika/Andika-Regular.ttf",
                              "/usr/share/fonts/truetype/andika/Andika-R.ttf"};
  std::error_code ec;
  // The installed content ships the font cut to the game's texts; content of one's own may bring
  // the whole font.
  for (const char* name : {"HammerhouseLetters-Regular.ttf", "Andika-Regular.ttf"}) {
    fs::path local = fs::path(root_) / "common" / "fonts" / name;
    if (fs::exists(local, ec)) return local.string();
  }
  for (const char* c : candidates)
    if (fs::exists(c, ec)) return c;
  return "";
}

// A missing sprite or sound is logged and left empty: the game keeps running without it.
bool Codec<SpriteRef>::load(SpriteRef& out, const Json& j, LoadContext& ctx, std::string& err) {
  if (j.is_null()) {
    out = nullptr;
    return true;
  }
  if (!j.is_string()) {
    err = "expected a sprite name";
    return false;
  }
  // An unknown name gives null here and the load still succeeds; only a value of the wrong type is
  // an error.
  out = ctx.loader.assets().sprite(j.get<std::string>());
  return true;
}

bool Codec<ClipRef>::load(ClipRef& out, const Json& j, LoadContext& ctx, std::string& err) {
  if (j.is_null()) {
    out = nullptr;
    return true;
  }
  if (!j.is_string()) {
    err = "expected a sound name";
    return false;
  }
  out = ctx.loader.assets().clip(j.get<std::string>());
  return true;
}

bool Codec<TemplateRef>::load(TemplateRef& out, const Json& j, LoadContext& ctx, std::string& err) {
  if (j.is_null()) {
    out = {};
    return true;
  }
  if (!j.is_string()) {
    err = "expected a template name";
    return false;
  }
  // Unlike a sprite or sound, a missing template fails the load.
  auto file = ctx.loader.assets().template_file(j.get<std::string>());
  if (!file) {
    err = "no template named '" + j.get<std::string>() + "'";
    return false;
  }
  // Each validation started here runs one level deeper, so templates that refer to each other in a
  // circle end in this error instead of recursing without limit.
  if (ctx.depth >= 8) {
    err = "templates nest too deep";
    return false;
  }
  std::string e;
  if (!ctx.loader.validate_template(*file, e, ctx.depth + 1)) {
    err = "bad template '" + j.get<std::string>() + "' (" + *file + "): " + e;
    return false;
  }
  // Reached only when the template validated, so a failed load leaves out as it was. Just the path
  // is kept; nothing is built from the template here.
  out.path = *file;
  return true;
}

// All or nothing: out is emptied first and again when a value is not a string, so a false return
// never leaves a partly filled table. Files are limited to 1 MiB.
bool read_text_table(const std::string& file, std::map<std::string, std::string>& out, std::string& err) {
  out.clear();
  Json j;
  if (!read_json_file(file, size_t{1} << 20, j, err)) return false;
  if (!j.is_object()) {
    err = "a table of texts is an object of keys and texts";
    return false;
  }
  for (auto& [k, v] : j.items()) {
    if (!v.is_string()) {
      err = "the text of '" + k + "' is not a string";
      out.clear();
      return false;
    }
    out[k] = v.get<std::string>();
  }
  return true;
}

}  // namespace hh
