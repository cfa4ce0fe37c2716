// The command line of the built binary: bad options, headless runs, screenshots, and the window
// front end on a display and without one.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/harness.h"

namespace {

struct Outcome {
  // Stays -1 when the command could not be started or did not exit normally.
  int code = -1;
  std::string out;  // standard output and error
};

// The arguments go to a shell unquoted, so one string may hold several options. env is handed to
// the env tool, which takes NAME=value to set a variable and -u NAME to remove one.
Outcome run(const std::string& args, const std::string& env = "") {
  hh::test::TempDir home;  // nothing of a test run lands in the real data folder
  std::string cmd = "env " + env + " XDG_DATA_HOME=" + home.path() + " " HH_BINARY_DIR "/hammerhouse " + args + " 2>&1";
  Outcome r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // Closed only after reading to the end: the program could otherwise block on a full pipe or fail
  // while writing to a closed one.
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The width and height from a PNG's header; false if it is not a PNG.
bool png_size(const std::string& file, int& w, int& h) {
  std::ifstream in(file, std::ios::binary);
  // The first 24 bytes hold the 8-byte signature, a 4-byte chunk length, the chunk type at 12, the
  // width at 16 and the height at 20.
  unsigned char b[24] = {};
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(sig, sig + 8, b) || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR") return false;
  // PNG stores numbers with the high byte first: 1280 is 00 00 05 00, and 5 << 8 gives 1280.
  w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  return true;
}

}  // namespace

TEST(CommandLine, BadOptionsPrintTheUsageAndExitTwo) {
  const char* bad[] = {
      "--bogus",
      "stray",
      "--frames",
      "--frames abc",
      "--frames 0",
      "--frames -3",
      "--dt 0",
      "--dt 0.5",
      "--dt=abc",
      "--seed -1",
      "--seed 4294967296",
      "--ad-network wifi",
      "--ad-latency -1",
      "--ad-latency nan",
      "--headless=yes",
      "--scene",
      "--headless --scene NoSuchScene",
      // Too large for any whole-number type, or for a float.
      "--frames 9999999999999999999",
      "--frames 99999999999999999999999",
      "--seed 9223372036854775808",
      "--seed=18446744073709551616",
      "--ad-latency 1e999",
      "--dt 1e-50",
      "--monkey 0",
      "--monkey 99999999999999999999",
      "--monkey 5 --demo",
      "--hurried",
      "--headless --hurried --frames 3",
      "--monkey 5 --frames 3",
  };
  for (const char* args : bad) {
    SCOPED_TRACE(args);
    Outcome r = run(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("usage: hammerhouse"), std::string::npos) << r.out;
  }
}

TEST(CommandLine, HelpPrintsTheUsage) {
  // Asking for the usage is a success, unlike the bad options above, which print it and exit 2.
  Outcome r = run("--help");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("--screenshot FILE"), std::string::npos);
}

TEST(CommandLine, HeadlessRunsItsFramesAndExitsZero) {
  // The second set mixes "--name=value" with "--name value", so both spellings are covered in one
  // run.
  for (const char* args :
       {"--headless --frames 5", "--headless --frames=5 --dt=0.02 --seed=7 --ad-network=no-fill --ad-latency 0"}) {
    SCOPED_TRACE(args);
    hh::test::TempDir data;
    Outcome r = run(std::string(args) + " --data-dir " + data.path());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(data.path() + "/settings.db")) << "the store lives in --data-dir";
  }
}

TEST(CommandLine, ScreenshotWritesThePngOfTheLastFrame) {
  hh::test::TempDir dir;
  std::string file = dir.path() + "/shots/demo.png";  // the folder is made
  Outcome r = run("--headless --frames 30 --scene Demo --screenshot " + file);
  EXPECT_EQ(r.code, 0) << r.out;
  int w = 0, h = 0;
  // ASSERT rather than EXPECT: without a readable header the sizes below would mean nothing.
  ASSERT_TRUE(png_size(file, w, h));
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  // A screenshot that cannot be written fails the run.
  std::ofstream(dir.path() + "/file") << "x";
  // "file" is a regular file, so no folder of that name can be made for the picture. The frames
  // themselves run, yet the exit code must be 1.
  EXPECT_EQ(run("--headless --frames 2 --screenshot " + dir.path() + "/file/shot.png").code, 1);
}

TEST(CommandLine, TheWindowNeedsADisplay) {
  // SDL_VIDEODRIVER is removed too, since a driver named there could let the window open with no
  // display.
  Outcome r = run("--frames 3", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("no display"), std::string::npos) << r.out;
}

TEST(CommandLine, TheWindowRunsOnAnInvisibleDisplayWithSound) {
  hh::test::TempDir dir;
  std::string file = dir.path() + "/window.png";
  // SDL's offscreen and dummy drivers let the window path run on a machine with no screen or sound
  // card.
  Outcome r = run("--frames 20 --scene Demo --screenshot " + file,
                  "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy HH_TRACE_FIRST_FRAME=1");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("hh-first-frame "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("the game plays silently"), std::string::npos) << "the dummy sound device opens";
  int w = 0, h = 0;
  ASSERT_TRUE(png_size(file, w, h));
  EXPECT_EQ(w, 1280);  // the window's own size
  EXPECT_EQ(h, 720);
}

// A copy of the game's content in which one scene file is replaced.
struct ContentWith {
  // The copy is removed with this object, so it has to outlive the run that reads it.
  hh::test::TempDir dir;
  ContentWith(const std::string& scene_file, const std::string& text) {
    std::filesystem::copy(HH_CONTENT_DIR, dir.path(), std::filesystem::copy_options::recursive);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the game starts.
    std::ofstream(dir.path() + "/" + scene_file, std::ios::trunc) << text;
  }
};

TEST(CommandLine, AHomeScreenThatCannotBeShownStopsTheGameWithAFailure) {
  // Valid JSON, but with a number as the name; the second case below is not JSON at all. Together
  // they cover a scene that parses but cannot be used and one that does not parse.
  ContentWith content("home/Main.scene.json", "{\"objects\": [ {\"name\": 3} ]}");
  Outcome r = run("--headless --frames 600 --content " + content.dir.path());
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("home/Main.scene.json"), std::string::npos) << "the broken file is named";
  EXPECT_NE(r.out.find("the home screen 'Main' cannot be shown; the game stops"), std::string::npos) << r.out;

  // A start scene that cannot be shown gives way to the home screen.
  ContentWith other("selection/SelectionScene.scene.json", "not json");
  // The same kind of damage outside the home screen must not end the run: there is still somewhere
  // to go, so the exit code is 0.
  r = run("--headless --frames 120 --scene SelectionScene --content " + other.dir.path());
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("the scene 'SelectionScene' cannot be shown; going to the home screen"), std::string::npos)
      << r.out;
}

// A content folder that cannot hold the game says which folder it is and what is wrong with it.
TEST(CommandLine, AContentFolderWithoutTheGameSaysWhichAndWhy) {
  hh::test::TempDir empty;
  const std::string file = empty.path() + "/a-file";
  std::ofstream(file) << "not a folder";
  const struct {
    std::string dir, says;
  } cases[] = {
      {empty.path() + "/nowhere", "the content folder '" + empty.path() + "/nowhere' does not exist"},
      {file, "the content folder '" + file + "' is not a folder"},
      {empty.path(), "the content folder '" + empty.path() + "' holds no scene files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    Outcome r = run("--headless --frames 2 --content " + c.dir);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("there is no scene to start in: " + c.says), std::string::npos) << r.out;
  }
}

TEST(CommandLine, TheMonkeyPrintsOneSummaryLineAndReplaysItsSeed) {
  auto summary = [](const Outcome& r) {
    size_t at = r.out.find("monkey: ");
    // Takes the text from "monkey: " to the end of its line, or an empty string if there is no
    // such line.
    return at == std::string::npos ? std::string() : r.out.substr(at, r.out.find('\n', at) - at);
  };
  Outcome a = run("--headless --monkey 300 --seed 5");
  EXPECT_EQ(a.code, 0) << a.out;
  // rfind from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(summary(a).rfind("monkey: 300 events (", 0), 0u) << a.out;
  EXPECT_NE(summary(a).find("error lines, no stuck state"), std::string::npos) << a.out;
  // The checks above have shown that summary(a) is not empty, so two runs that both lack the line
  // cannot pass as equal.
  EXPECT_EQ(summary(run("--headless --monkey 300 --seed 5")), summary(a));
}

// The hurried child plays every activity the calm one does: the same "done" lines, no error line
// (an idle pause whose hint did not come back, a back press that left a scene under what covered
// it), with ads or without, and the same seed gives the same run.
TEST(CommandLine, TheHurriedDemoFinishesWhatTheCalmOneDoesAndReplaysItsSeed) {
  auto lines = [](const std::string& out, const std::string& prefix) {
    std::string kept;
    size_t at = 0;
    while (at < out.size()) {
      size_t end = out.find('\n', at);
      std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (line.rfind(prefix, 0) == 0) kept += line + "\n";
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return kept;
  };
  hh::test::TempDir calm_data, a_data, b_data;
  Outcome calm = run("--headless --demo --seed 3 --frames 60000 --data-dir " + calm_data.path());
  Outcome a = run("--headless --demo --hurried --seed 3 --frames 60000 --data-dir " + a_data.path());
  Outcome b = run("--headless --demo --hurried --seed 3 --frames 60000 --data-dir " + b_data.path());
  ASSERT_EQ(calm.code, 0) << calm.out;
  EXPECT_EQ(a.code, 0) << a.out;
  EXPECT_NE(lines(calm.out, "demo: "), "");
  EXPECT_EQ(lines(a.out, "demo: "), lines(calm.out, "demo: "));
  EXPECT_EQ(lines(a.out, "error:"), "");
  EXPECT_NE(a.out.find("RewardedAdClosed"), std::string::npos) << "the back key closed the video";
  // The same seed, the same run (the data folders' names aside).
  auto same = [&](std::string out, const std::string& dir) {
    for (size_t p; (p = out.find(dir)) != std::string::npos;) out.replace(p, dir.size(), "DATA");
    return out;
  };
  EXPECT_EQ(same(a.out, a_data.path()), same(b.out, b_data.path()));
  // With no ad to show, the no-internet panel covers the room for a moment instead of the video: the
  // back key pressed over it keeps the room, and the run is as clean.
  hh::test::TempDir off_data;
  Outcome off =
      run("--headless --demo --hurried --seed 1 --ad-network offline --frames 60000 --data-dir " + off_data.path());
  EXPECT_EQ(off.code, 0) << off.out;
  EXPECT_EQ(lines(off.out, "demo: "), lines(calm.out, "demo: "));
  EXPECT_EQ(lines(off.out, "error:"), "");
}
