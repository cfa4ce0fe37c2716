// The pictures of the child's finished houses and rooms, kept in the data folder ("houses/"), so
// that the home screen can show what the child made. A picture is the scene as it stands, drawn
// through the same offscreen path as a screenshot, without what the caller leaves out (buttons,
// bar, hand), at most kMaxWidth pixels wide. The newest kKept of each kind are the set; older ones
// are removed.
//
// In the window a picture is drawn, encoded and written off the main thread (the scene is copied as
// it stands, which takes no time), so the closing zoom it is taken in does not stop; reading the set
// (List, Load) waits for pictures still being kept, so it always finds them. Headless, and in tests,
// a picture is kept before Take returns.
//
// A picture is written aside and renamed into place, so a kill while saving leaves the set as it
// was or with the new picture, never a broken file; the set is always the newest kKept named files,
// so a kill between the rename and the removal of the oldest changes nothing that is shown. A file
// that cannot be read as a whole picture is skipped with one log line (once per file and run).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/loop/engine.h"

namespace game {

class HousePhotos {
 public:
  enum class Kind { House, Room };
  static constexpr int kKept = 12;                      // of each kind
  static constexpr int kMaxWidth = 512;                 // pixels
  static constexpr uintmax_t kMaxFileBytes = 4u << 20;  // larger files are not ours: skipped

  struct Entry {
    std::string file;  // full path
    Kind kind = Kind::House;
    long long number = 0;  // the order they were taken in, over both kinds
  };

  // The scene drawn without left_out (and what is under them) or the objects kept across scenes
  // (ads, the loading overlay), and kept as the newest picture of
  // its kind. False, with one log line, when nothing can be drawn or written; what was kept stays.
  // Off the main thread (in the window) true once the scene is copied, and a failure to draw or
  // write is the same log line, a moment later.
  static bool Take(hh::Engine& e, Kind kind, const std::vector<const hh::Object*>& left_out);
  // Waits until every picture taken off the main thread is kept (or has failed).
  static void Settle();
  // Tests: pictures are kept off the main thread also without the window's clock.
  static bool AlwaysInBackground;
  // The set, oldest first: the newest kKept named files of each kind (nothing is read).
  static std::vector<Entry> List(const std::string& folder);
  // The set's newest `most` pictures that can be read, oldest first, as sprites to show. A picture
  // is decoded once per run and then kept in memory, so a screen asks only for what it shows.
  static std::vector<hh::SpriteRef> Load(hh::Engine& e, size_t most = SIZE_MAX);
  static std::string Folder(const hh::Engine& e);  // "" when nothing persists
  static std::string FileName(Kind kind, long long number);
  // The UI canvas at the root of o's tree (what a picture of the world leaves out), or null.
  static const hh::Object* CanvasOf(const hh::Object* o);

  // Tests: called at the two points a kill matters, "aside" (the picture is written aside, not
  // yet renamed into place) and "renamed" (in place, the oldest not yet removed).
  static void (*WriteStep)(const char* step);
};

}  // namespace game
