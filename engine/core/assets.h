// Content: sprites (SVG files and sheets), sound clips and templates, found by name under the
// content folder. A loose sprite is named by its file stem. A sheet is an SVG with a
// "<stem>.sheet.json" beside it that cuts it into named regions, either a grid
//   {"grid": [4, 3]}                      regions "1".."12", row by row from the top left
// or named rectangles in the SVG's own units
//   {"regions": {"wall": [0, 0, 200, 100], "roof": [0, 100, 200, 80]}}
// and its regions are referenced as "sheet:region". A region's sprite is named by the region alone,
// so names repeat across sheets; the sheet's SVG is also a sprite of its own, named by its stem.
#pragma once
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/picture.h"
#include "engine/core/reflect.h"
#include "engine/core/types.h"

namespace hh {

constexpr float kPixelsPerUnit = 100.0f;  // SVG user units per world unit

struct Sprite {
  std::string name;
  std::string sheet;                     // the sheet's stem, or "" for a single-file sprite
  std::string file;                      // absolute path of the SVG
  float src_w = 0, src_h = 0;            // the SVG's own size in its user units
  float rx = 0, ry = 0, rw = 0, rh = 0;  // the region of the SVG this sprite shows (user units)
  // A picture made while the game runs (a kept photo), drawn from these pixels instead of an SVG;
  // its user units are its pixels.
  std::shared_ptr<const Picture> pixels;
  Vec2 size_units() const { return {rw / kPixelsPerUnit, rh / kPixelsPerUnit}; }
};
using SpriteRef = const Sprite*;

struct AudioClip {
  std::string name;
  std::string file;
  float length = 0;  // seconds (read from the file's header)
};
using ClipRef = const AudioClip*;

struct TemplateRef {
  std::string path;  // absolute path of the template file
  explicit operator bool() const { return !path.empty(); }
};

class Assets {
 public:
  explicit Assets(std::string content_dir);
  const std::string& root() const { return root_; }
  // Null (and one error line per name) when there is no such sprite.
  SpriteRef sprite(std::string_view name);
  bool has_sprite(std::string_view name) const;
  ClipRef clip(std::string_view name);
  std::optional<std::string> template_file(std::string_view name) const;  // "common/LoadingOverlay"
  std::optional<std::string> scene_file(std::string_view scene) const;
  std::vector<std::string> scene_names() const;
  std::string font_file() const;  // Andika, or "" when missing
  // A sprite of a picture in memory under a name of the caller's. The first picture given a name
  // keeps it for the run: give each different picture its own name.
  SpriteRef picture_sprite(const std::string& name, std::shared_ptr<const Picture> pixels);
  void rescan();

 private:
  void scan();
  std::string root_;
  void scan_sheet(const std::string& stem, const std::string& svg, const std::string& json);
  void report_once(const std::string& key, const std::string& line);
  std::multimap<std::string, std::string> sprite_files_;  // stem -> file
  std::map<std::string, std::string> sheet_files_;        // stem -> its .sheet.json
  std::map<std::string, size_t> sheet_regions_;           // sheets read well -> their region count
  std::map<std::string, std::string> clip_files_;         // stem -> file
  std::map<std::string, std::string> scenes_;             // scene name -> file
  std::map<std::string, std::string> templates_;          // "folder/Name" and "Name" -> file
  std::map<std::string, Sprite, std::less<>> sprites_;    // key: "sheet:name" or "name"
  std::map<std::string, AudioClip, std::less<>> clips_;
  std::map<std::string, Sprite, std::less<>> pictures_;  // never removed: draw caches hold them
  std::vector<std::string> missing_reported_;
};

// Reads the width/height (or viewBox) of an SVG file; false if unreadable.
bool read_svg_size(const std::string& file, float& w, float& h);
// The text of an SVG file cut to one region (in the units read_svg_size reports): its root shows
// only that rectangle, so a sheet's region can be rasterised on its own, as sharp as a loose
// sprite at any size. "" if the file cannot be read.
std::string svg_region_text(const std::string& file, float rx, float ry, float rw, float rh);
// A table of texts by key: a JSON object (comments allowed) whose values are all strings, at most
// 1 MB. False, with the reason in err and nothing in out, when the file is not such a table.
bool read_text_table(const std::string& file, std::map<std::string, std::string>& out, std::string& err);
// Length in seconds of a WAV or OGG file (OGG: estimated from the last granule); 0 if unknown.
float read_clip_length(const std::string& file);

template <>
struct Codec<SpriteRef> {
  static bool load(SpriteRef& out, const Json& j, LoadContext& ctx, std::string& err);
};
template <>
struct Codec<ClipRef> {
  static bool load(ClipRef& out, const Json& j, LoadContext& ctx, std::string& err);
};
template <>
struct Codec<TemplateRef> {
  static bool load(TemplateRef& out, const Json& j, LoadContext& ctx, std::string& err);
};

}  // namespace hh
