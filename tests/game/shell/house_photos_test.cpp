// The kept pictures of finished houses: the set of twelve of each kind, broken files, a kill while
// saving, a folder that cannot take a picture, and a run that cannot draw offscreen.
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/backends/sdl/sdl_platform.h"
#include "game/exterior/HouseExteriorManager.h"
#include "game/shell/HousePhotos.h"
#include "tests/support/engine/kill.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using game::HousePhotos;
using hh::test::Harness;
using hh::test::TempDir;
using Kind = HousePhotos::Kind;

hh::test::HarnessOptions Options(const std::string& dir) {
  hh::test::HarnessOptions o;
  o.data_dir = dir;
  return o;
}

// A game that keeps its files in dir and draws pictures as the real one does.
struct PhotoGame {
  explicit PhotoGame(const std::string& dir) : h(Options(dir)) {
    h->renderer().set_pictures(hh::sdl::make_picture_backend());
  }
  Harness h;
};

std::vector<long long> Numbers(const std::string& folder, Kind kind) {
  std::vector<long long> out;
  for (const auto& e : HousePhotos::List(folder))
    if (e.kind == kind) out.push_back(e.number);
  return out;
}

size_t LinesStarting(const Harness& h, const std::string& start) {
  size_t n = 0;
  for (const std::string& l : h.log()) n += l.rfind(start, 0) == 0;
  return n;
}

size_t FilesIn(const std::string& folder) {
  size_t n = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

TEST(HousePhotos, ThirteenFinishedHousesKeepTheNewestTwelveAndRoomsAreKeptBeside) {
  TempDir dir;
  PhotoGame g(dir.path());
  ASSERT_TRUE(g.h.boot());
  ASSERT_TRUE(g.h.load("HouseExterior"));
  auto* m = g.h->find_component<game::HouseExteriorManager>();
  ASSERT_NE(m, nullptr);
  const std::string folder = HousePhotos::Folder(g.h.engine());
  for (int i = 0; i < 13; ++i) {
    m->DoneFencing();  // the closing zoom of a finished house
    g.h.frame();
  }
  std::vector<long long> expected;
  for (long long n = 2; n <= 13; ++n) expected.push_back(n);
  EXPECT_EQ(Numbers(folder, Kind::House), expected);
  EXPECT_EQ(FilesIn(folder), 12u) << "the oldest was removed, nothing was left aside";
  EXPECT_FALSE(fs::exists(fs::path(folder) / HousePhotos::FileName(Kind::House, 1)));
  // Rooms are kept beside the houses and push none of them out.
  ASSERT_TRUE(HousePhotos::Take(g.h.engine(), Kind::Room, {}));
  EXPECT_EQ(Numbers(folder, Kind::House).size(), 12u);
  EXPECT_EQ(Numbers(folder, Kind::Room), std::vector<long long>{14});
  // Small pictures of the screen's shape.
  hh::Picture p;
  ASSERT_TRUE(hh::sdl::read_png(HousePhotos::List(folder).back().file, p));
  EXPECT_EQ(p.width, HousePhotos::kMaxWidth);
  EXPECT_EQ(p.height, 288);
  EXPECT_EQ(HousePhotos::Load(g.h.engine()).size(), 13u);
}

TEST(HousePhotos, ABrokenMissingOrStrangeFileIsSkippedWithOneLineAndTheRestShow) {
  TempDir dir;
  PhotoGame g(dir.path());
  ASSERT_TRUE(g.h.load("Demo"));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(HousePhotos::Take(g.h.engine(), Kind::House, {}));
  const std::string folder = HousePhotos::Folder(g.h.engine());
  auto file = [&](long long n) { return (fs::path(folder) / HousePhotos::FileName(Kind::House, n)).string(); };
  fs::resize_file(file(2), fs::file_size(file(2)) / 2);  // cut short
  { std::ofstream(file(3), std::ios::trunc) << "not a picture"; }
  fs::create_directory(file(9));  // a folder with a picture's name
  { std::ofstream(fs::path(folder) / "notes.txt") << "ignored"; }
  const std::vector<hh::SpriteRef> shown = HousePhotos::Load(g.h.engine());
  ASSERT_EQ(shown.size(), 2u) << "the first and the fourth";
  EXPECT_EQ(shown[0]->pixels->width, HousePhotos::kMaxWidth);
  for (long long n : {2, 3, 9}) EXPECT_EQ(LinesStarting(g.h, "photos: skipped " + file(n)), 1u) << n;
  const size_t lines = g.h.log().size();
  EXPECT_EQ(HousePhotos::Load(g.h.engine()).size(), 2u);
  EXPECT_EQ(g.h.log().size(), lines) << "one line per file and run, however often the screen looks";
  // A new picture still lands after the broken ones, and a missing file is simply not there.
  fs::remove(file(4));
  ASSERT_TRUE(HousePhotos::Take(g.h.engine(), Kind::House, {}));
  EXPECT_EQ(HousePhotos::List(folder).back().number, 10);
  const std::vector<hh::SpriteRef> now = HousePhotos::Load(g.h.engine());
  ASSERT_EQ(now.size(), 2u);
  // The frame asks for the newest only; a newest that is broken gives way to the one before it.
  EXPECT_EQ(HousePhotos::Load(g.h.engine(), 1), std::vector<hh::SpriteRef>{now.back()});
  fs::resize_file(file(10), 40);
  EXPECT_EQ(HousePhotos::Load(g.h.engine(), 1), std::vector<hh::SpriteRef>{now.front()});
}

// A picture is judged by its header before it is decoded, and what is wrong with it is said: a
// header that claims a huge picture (which took gigabytes to decode, at every start, since the home
// screen shows the newest), a whole picture larger than the game makes, a file that is no PNG.
TEST(HousePhotos, APictureLargerThanTheGameMakesIsSkippedUndecodedAndSaidSo) {
  TempDir dir;
  PhotoGame g(dir.path());
  ASSERT_TRUE(g.h.load("Demo"));
  ASSERT_TRUE(HousePhotos::Take(g.h.engine(), Kind::House, {}));
  const std::string folder = HousePhotos::Folder(g.h.engine());
  auto file = [&](long long n) { return (fs::path(folder) / HousePhotos::FileName(Kind::House, n)).string(); };
  std::vector<uint8_t> png;
  {
    std::ifstream in(file(1), std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(png.size(), 33u);
  auto write = [&](long long n, const std::vector<uint8_t>& bytes) {
    std::ofstream(file(n), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  std::vector<uint8_t> claims = png;  // the header says 40000 x 40000; the rest is the small picture
  for (size_t at : {16u, 20u}) {
    claims[at] = 0;
    claims[at + 1] = 0;
    claims[at + 2] = 0x9c;
    claims[at + 3] = 0x40;
  }
  write(2, claims);
  hh::Picture wide;
  wide.width = 1100;
  wide.height = 4;
  wide.argb.assign(1100 * 4, 0xff336699u);
  std::vector<uint8_t> whole;
  ASSERT_TRUE(g.h->renderer().pictures()->encode_png(wide, whole));
  write(3, whole);
  write(4, std::vector<uint8_t>(png.begin() + 8, png.end()));  // no signature
  const std::vector<hh::SpriteRef> shown = HousePhotos::Load(g.h.engine());
  ASSERT_EQ(shown.size(), 1u);
  const struct {
    long long n;
    const char* says;
  } cases[] = {{2, "it is 40000 x 40000 pixels, larger than the game's pictures"},
               {3, "it is 1100 x 4 pixels, larger than the game's pictures"},
               {4, "it is not a PNG picture"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(LinesStarting(g.h, "photos: skipped " + file(c.n) + ": " + c.says), 1u);
  }
}

// A picture numbered as far as a name holds (put there by hand or by another program) made every
// later picture unnamed, unseen and written over by the next; the set is numbered again instead.
TEST(HousePhotos, NumberingGoesOnPastAPictureNumberedAsFarAsANameHolds) {
  TempDir dir;
  PhotoGame g(dir.path());
  ASSERT_TRUE(g.h.load("Demo"));
  ASSERT_TRUE(HousePhotos::Take(g.h.engine(), Kind::House, {}));
  const std::string folder = HousePhotos::Folder(g.h.engine());
  const fs::path first = fs::path(folder) / HousePhotos::FileName(Kind::House, 1);
  fs::rename(first, fs::path(folder) / HousePhotos::FileName(Kind::House, 999'999'999'999));
  fs::copy_file(fs::path(folder) / HousePhotos::FileName(Kind::House, 999'999'999'999),
                fs::path(folder) / HousePhotos::FileName(Kind::Room, 999'999'999'999));  // two of one number
  ASSERT_TRUE(HousePhotos::Take(g.h.engine(), Kind::House, {}));
  ASSERT_TRUE(HousePhotos::Take(g.h.engine(), Kind::Room, {}));
  ASSERT_TRUE(HousePhotos::Take(g.h.engine(), Kind::House, {}));
  EXPECT_EQ(Numbers(folder, Kind::House), (std::vector<long long>{1, 3, 5}));
  EXPECT_EQ(Numbers(folder, Kind::Room), (std::vector<long long>{2, 4}));
  EXPECT_EQ(FilesIn(folder), 5u) << "nothing written over";
  EXPECT_EQ(HousePhotos::Load(g.h.engine()).size(), 5u);
}

// The kill lands where the writer reports `step`: before the rename the set is the old one, after
// it the new one, and never is a broken picture part of it.
std::atomic<bool> reached{false};
const char* kill_at = "";
void StopAt(const char* step) {
  if (std::strcmp(step, kill_at) != 0) return;
  reached = true;
  for (;;) pause();
}

TEST(HousePhotos, AKillWhileSavingLeavesEitherTheOldSetOrTheNewOne) {
  struct Case {
    const char* step;
    bool new_set;
  };
  for (Case c : {Case{"aside", false}, Case{"renamed", true}}) {
    SCOPED_TRACE(c.step);
    TempDir dir;
    std::string folder;
    std::vector<HousePhotos::Entry> before;
    {
      PhotoGame g(dir.path());
      ASSERT_TRUE(g.h.load("Demo"));
      for (int i = 0; i < HousePhotos::kKept; ++i) ASSERT_TRUE(HousePhotos::Take(g.h.engine(), Kind::House, {}));
      folder = HousePhotos::Folder(g.h.engine());
      before = HousePhotos::List(folder);
    }
    kill_at = c.step;
    char r = hh::test::RunThenKill([&] {
      PhotoGame g(dir.path());
      if (!g.h.load("Demo")) return 'x';
      HousePhotos::WriteStep = StopAt;
      std::thread([&] { HousePhotos::Take(g.h.engine(), Kind::House, {}); }).detach();
      while (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return 'k';
    });
    ASSERT_EQ(r, 'k');
    std::vector<HousePhotos::Entry> after = HousePhotos::List(folder);
    ASSERT_EQ(after.size(), static_cast<size_t>(HousePhotos::kKept));
    if (c.new_set) {
      EXPECT_EQ(after.front().number, before[1].number);
      EXPECT_EQ(after.back().number, before.back().number + 1);
    } else {
      for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].number, before[i].number);
    }
    // Every picture of the set reads whole, and the next run tidies up and carries on.
    PhotoGame g(dir.path());
    ASSERT_TRUE(g.h.load("Demo"));
    EXPECT_EQ(HousePhotos::Load(g.h.engine()).size(), static_cast<size_t>(HousePhotos::kKept));
    ASSERT_TRUE(HousePhotos::Take(g.h.engine(), Kind::House, {}));
    EXPECT_EQ(FilesIn(folder), static_cast<size_t>(HousePhotos::kKept)) << "nothing left aside or beyond the set";
  }
}

TEST(HousePhotos, AFolderThatCannotTakeAPictureIsOneLineAndTheGameGoesOn) {
  TempDir dir;
  PhotoGame g(dir.path());
  ASSERT_TRUE(g.h.load("Demo"));
  { std::ofstream(fs::path(dir.path()) / "houses") << "a file where the folder belongs"; }
  EXPECT_FALSE(HousePhotos::Take(g.h.engine(), Kind::House, {}));
  EXPECT_EQ(LinesStarting(g.h, "photos: cannot keep the picture of the house: its folder " +
                                   HousePhotos::Folder(g.h.engine()) + " cannot be made"),
            1u);
  EXPECT_TRUE(HousePhotos::Load(g.h.engine()).empty());
  g.h.frames(3);
  EXPECT_EQ(g.h->scene_name(), "Demo");
}

// In the window a picture is kept off the main thread: the same picture as one kept at once, even
// when the scene it was taken of is gone before it is drawn; a failure there is the same one line.
TEST(HousePhotos, OffTheMainThreadTheSamePictureIsKeptAndAFailureIsOneLine) {
  TempDir dir;
  PhotoGame g(dir.path());
  ASSERT_TRUE(g.h.boot());
  ASSERT_TRUE(g.h.load("HouseExterior"));
  g.h.frames(30);
  ASSERT_TRUE(HousePhotos::Take(g.h.engine(), Kind::House, {}));
  HousePhotos::AlwaysInBackground = true;
  ASSERT_TRUE(HousePhotos::Take(g.h.engine(), Kind::House, {}));
  ASSERT_TRUE(g.h.load("Demo"));
  g.h.frames(3);
  const std::string folder = HousePhotos::Folder(g.h.engine());
  const auto kept = HousePhotos::List(folder);  // waits for the picture being kept
  ASSERT_EQ(kept.size(), 2u);
  hh::Picture now, later;
  ASSERT_TRUE(hh::sdl::read_png(kept[0].file, now));
  ASSERT_TRUE(hh::sdl::read_png(kept[1].file, later));
  EXPECT_EQ(later.width, now.width);
  EXPECT_TRUE(later.argb == now.argb) << "the picture kept off the main thread differs";

  { std::ofstream(fs::path(dir.path()) / "elsewhere") << "a file where the folder belongs"; }
  fs::remove_all(folder);
  fs::rename(fs::path(dir.path()) / "elsewhere", folder);
  EXPECT_TRUE(HousePhotos::Take(g.h.engine(), Kind::House, {})) << "the scene was copied";
  HousePhotos::Settle();
  HousePhotos::AlwaysInBackground = false;
  EXPECT_EQ(LinesStarting(g.h, "photos: cannot keep "), 1u);
  EXPECT_EQ(g.h->scene_name(), "Demo");
}

TEST(HousePhotos, WithoutADataFolderOrAnOffscreenDrawerNothingIsKept) {
  Harness memory;  // keeps nothing
  ASSERT_TRUE(memory.load("Demo"));
  EXPECT_FALSE(HousePhotos::Take(memory.engine(), Kind::House, {}));
  TempDir dir;
  Harness no_drawer(Options(dir.path()));
  ASSERT_TRUE(no_drawer.load("Demo"));
  EXPECT_FALSE(HousePhotos::Take(no_drawer.engine(), Kind::House, {}));
  EXPECT_TRUE(no_drawer.logged("photos: no picture is kept: nothing here can draw offscreen"));
  EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "houses"));
}

}  // namespace
