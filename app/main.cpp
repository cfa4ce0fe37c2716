// hammerhouse: picks the window or the headless front end, boots the game and runs the frame loop.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/log.h"
#include "engine/app/paths.h"
#include "engine/app/services.h"
#include "engine/backends/null/null_platform.h"
#include "engine/backends/sdl/sdl_platform.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "game/demo/DemoDriver.h"
#include "game/game.h"
#include "game/monkey/Monkey.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// Reads the command line into launch options, settles on a content folder, builds a platform with
// an engine on it, loads a first scene and steps frames until the run ends. A bad option exits
// with 2, and a missing folder, window or scene with 1. A monkey run leaves main early, before a
// platform or engine is made there. Otherwise a Run object drives the engine: step() for each
// frame, and after its first false one finish(), whose result is the exit code. The native build
// loops over step() in main, while the browser build has the page call it.
const char* const kUsage =
    "usage: hammerhouse [options]\n"
    "  --headless             no window and no sound card; the fixed-step clock\n"
    "  --frames N             run N frames, then exit\n"
    "  --dt S                 the headless frame time in seconds (default 1/60)\n"
    "  --seed N               seed of the random integers\n"
    "  --data-dir DIR         where the settings are kept (default: the per-user data folder)\n"
    "  --scene NAME           start in this scene (after the boot scene)\n"
    "  --screenshot FILE      after the last frame, render it offscreen and write a PNG\n"
    "  --demo                 a scripted child plays every activity; exit 0 when all are done\n"
    "  --hurried              with --demo: the child is in a hurry (fast strokes, rough drops, quick\n"
    "                         taps, pauses, the back key under ads and panels)\n"
    "  --ad-network MODE      the simulated ad network: online, offline or no-fill\n"
    "  --ad-latency S         seconds the simulated ad network takes to answer\n"
    "  --content DIR          where the scenes, sprites, sounds and font are (default: beside the binary)\n"
    "  --monkey N             headless: N random events from the seed through every scene; one summary\n"
    "                         line; exit 1 on a stuck state\n"
    "  --help                 this text\n";

using Options = game::LaunchOptions;

// Digits only, within [lo, hi]; a number too large for any type is just another bad value.
bool parse_int(const std::string& s, long long lo, long long hi, long long& out) {
  // The digit test comes first because from_chars would accept a minus sign. The empty test is
  // separate, since find_first_not_of finds nothing wrong with an empty string.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
  long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // A number beyond long long sets ec, so it fails like a value outside the range. The caller's
  // out is written only on success.
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Takes whatever strtod reads to the end of the text, so 1e-2 passes, while 1/60 stops at the
// slash and is refused. The words nan and inf do parse, and the isfinite test turns them away.
bool parse_float(const std::string& s, float& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (!end || *end != '\0' || !std::isfinite(v)) return false;
  out = static_cast<float>(v);
  return true;
}

// The content that ships with this binary: share/hammerhouse beside bin/ once installed, or the
// build tree's link to the sources. "" when there is none.
std::string content_beside_binary() {
  std::string bin = hh::executable_dir();
  // Without this return an empty folder would turn the candidates into /../share/hammerhouse and
  // /content, at the root of the file system.
  if (bin.empty()) return "";
  return hh::first_existing_dir({bin + "/../share/hammerhouse", bin + "/content"});
}

// Why a content folder given or found cannot be used at all, or "" when it is a readable folder.
std::string content_folder_problem(const std::string& dir) {
  std::error_code ec;
  const auto st = std::filesystem::status(dir, ec);
  if (!std::filesystem::exists(st)) return "the content folder '" + dir + "' does not exist";
  if (!std::filesystem::is_directory(st)) return "the content folder '" + dir + "' is not a folder";
  // Opening the iterator is itself the test: a folder can exist and still refuse to be listed. The
  // error_code forms keep these calls from throwing on a file system error.
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return "the content folder '" + dir + "' cannot be read: " + ec.message();
  return "";
}

// Why a readable content folder has no scene to start in.
std::string no_start_scene(const std::string& dir, hh::Engine& engine) {
  const size_t scenes = engine.assets().scene_names().size();
  if (scenes == 0)
    return "the content folder '" + dir +
           "' holds no scene files (*.scene.json anywhere below it); give --content the game's content folder";
  return "the content folder '" + dir + "' holds " + std::to_string(scenes) + " scene(s) but no '" + game::kBootScene +
         "' (nor 'Demo') to start in";
}

// Returns the exit code so that callers can print and leave in one statement. This text goes to
// stderr, while the one for --help goes to stdout with exit code 0.
int usage_error(const std::string& what) {
  std::fprintf(stderr, "hammerhouse: %s\n%s", what.c_str(), kUsage);
  return 2;
}

// 0 when the options are good; otherwise the exit code (2) after the usage text.
int parse(int argc, char** argv, Options& o) {
  // Each branch throws its complaint as a std::string, caught at the bottom of the same pass, so
  // the first bad option ends the parsing.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> inline_value;
    if (arg.rfind("--", 0) == 0) {
      // Splits at the first equals sign only: --data-dir=/a=b gives the value /a=b. With --frames=
      // the value is present but empty, so the next argument is not taken in its place.
      if (size_t eq = arg.find('='); eq != std::string::npos) {
        inline_value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
      }
    }
    auto flag = [&]() {
      if (inline_value) throw std::string(arg + " takes no value");
    };
    // Moves i past the argument it takes, so the loop does not read that again as an option. Call
    // it once per option, as a second call would take another argument.
    auto value = [&]() -> std::string {
      if (inline_value) return *inline_value;
      if (i + 1 >= argc) throw std::string(arg + " needs a value");
      return argv[++i];
    };
    try {
      if (arg == "--help" || arg == "-h") {
        flag();
        o.help = true;
      } else if (arg == "--headless") {
        flag();
        o.headless = true;
      } else if (arg == "--hurried") {
        flag();
        o.hurried = true;
      } else if (arg == "--demo") {
        flag();
        o.demo = true;
      } else if (arg == "--frames") {
        std::string v = value();
        if (!parse_int(v, 1, 1000000000000LL, o.frames))
          throw "--frames takes a whole number of frames, 1 or more, not '" + v + "'";
      } else if (arg == "--dt") {
        std::string v = value();
        // The upper bound equals the cap that Run::step puts on a windowed frame. An input of 0.1
        // rounds to the same float as 0.1f and so is still accepted.
        if (!parse_float(v, o.dt) || !(o.dt > 0) || o.dt > 0.1f)
          throw "--dt takes seconds above 0 and at most 0.1, not '" + v + "'";
        o.dt_given = true;
      } else if (arg == "--seed") {
        std::string v = value();
        long long s = 0;
        // The bound is the largest uint32_t, so the cast below loses nothing.
        if (!parse_int(v, 0, 4294967295LL, s))
          throw "--seed takes a whole number from 0 to 4294967295, not '" + v + "'";
        o.seed = static_cast<uint32_t>(s);
      } else if (arg == "--data-dir") {
        o.data_dir = value();
        // The explicit std::string matters: a bare literal would be thrown as a const char*, which
        // the catch below does not match.
        if (o.data_dir.empty()) throw std::string("--data-dir needs a folder");
      } else if (arg == "--scene") {
        o.start_scene = value();
        if (o.start_scene.empty()) throw std::string("--scene needs a scene name");
      } else if (arg == "--monkey") {
        std::string v = value();
        if (!parse_int(v, 1, 1000000000000LL, o.monkey))
          throw "--monkey takes a whole number of events, 1 or more, not '" + v + "'";
      } else if (arg == "--content") {
        o.content_dir = value();
        if (o.content_dir.empty()) throw std::string("--content needs a folder");
      } else if (arg == "--screenshot") {
        o.screenshot = value();
        if (o.screenshot.empty()) throw std::string("--screenshot needs a file name");
      } else if (arg == "--ad-network") {
        std::string v = value();
        if (v != "online" && v != "offline" && v != "no-fill")
          throw "--ad-network is online, offline or no-fill, not '" + v + "'";
        o.ad_network = v;
      } else if (arg == "--ad-latency") {
        std::string v = value();
        float s = 0;
        if (!parse_float(v, s) || s < 0 || s > 3600) throw "--ad-latency takes seconds from 0 to 3600, not '" + v + "'";
        o.ad_latency = s;
      } else {
        // Quotes argv[i] and not arg, which has lost its =value part by now. No value was taken on
        // this path, so i still points at the unknown option.
        throw "unknown option '" + std::string(argv[i]) + "'";
      }
    } catch (const std::string& what) {
      return usage_error(what);
    }
  }
  // Conflicts are checked after the loop so that the order of the options does not matter. A
  // nonzero monkey means it was given, since its smallest value is 1, and a negative frames means
  // no limit.
  if (o.monkey && (o.demo || o.frames >= 0 || !o.start_scene.empty() || !o.screenshot.empty()))
    return usage_error("--monkey plays by itself: not with --demo, --frames, --scene or --screenshot");
  if (o.hurried && !o.demo) return usage_error("--hurried is how the demo's child plays: give it with --demo");
  return 0;
}

// The frame loop: one step() a frame until it says the run is over, then finish() once.
class Run {
 public:
  Run(hh::Engine& engine, const Options& o) : engine_(engine), o_(o) {
    if (o.demo) demo_ = std::make_unique<game::autoplay::Demo>();
  }

  bool step() {
    // With --frames 3 the engine steps at frame_ 0, 1 and 2, and the fourth call returns false.
    // This test comes before the demo's, so a demo cut short here leaves demo_over_ false for
    // finish() to report.
    if ((o_.frames >= 0 && frame_ >= o_.frames) || engine_.app().quit_requested()) return false;
    // The demo acts before the engine's step of the same frame. Once it ends, its result becomes
    // the exit code and the engine is not stepped again.
    if (demo_ && !demo_->step(engine_)) {
      demo_over_ = true;
      exit_code_ = demo_->result();
      return false;
    }
    float dt = o_.dt;
    if (!o_.headless) {
      Clock::time_point now = Clock::now();
      // The cap keeps a long stall from reaching the game as one huge step: after a 3 second pause
      // the frame still counts as 0.1 s.
      dt = std::min(std::chrono::duration<float>(now - last_).count(), 0.1f);
      last_ = now;
    }
    engine_.step(dt);
    ++frame_;
    return true;
  }

  // Settles the exit code in order: the demo's result from step(), then a nonzero code from the
  // session, then 1 for a demo that did not reach its end. A failed screenshot counts only if the
  // code is still 0, so it does not hide an earlier failure.
  int finish() {
    if (int stopped = game::session(engine_).exit_code) exit_code_ = stopped;  // the game stopped on a failure
    if (o_.demo && !demo_over_) {
      std::printf("demo: stopped after %lld frames before the end\n", frame_);
      exit_code_ = 1;
    }
    if (!o_.screenshot.empty()) {
      int w = 1280, h = 720;  // headless: the design size; the window: its own
      if (!o_.headless) {
        w = engine_.platform()->width();
        h = engine_.platform()->height();
      }
      if (!hh::sdl::render_screenshot(engine_, o_.screenshot, w, h) && exit_code_ == 0) exit_code_ = 1;
    }
    return exit_code_;
  }

 private:
  using Clock = std::chrono::steady_clock;
  // Not owned: the engine has to outlive this object. In main it is declared before the Run and so
  // destroyed after it; in the browser build a static pointer keeps it.
  hh::Engine& engine_;
  const Options o_;  // a copy: the browser runs the loop after main has returned
  std::unique_ptr<game::autoplay::Demo> demo_;
  int exit_code_ = 0;
  bool demo_over_ = false;
  long long frame_ = 0;
  // Starts when the Run is made, after the first scene has loaded, so the loading time is not part
  // of the first frame.
  Clock::time_point last_ = Clock::now();
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int rc = parse(argc, argv, o)) return rc;
  // Looked at only once the whole line has parsed, so a bad option beside --help still ends in the
  // usage error.
  if (o.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (o.dt_given && !o.headless)
    hh::log::warning("hammerhouse: --dt sets the headless clock; the window runs on the real one");

  game::register_types();
  hh::EngineConfig cfg;
  cfg.data_dir = o.data_dir;
  // Written back into the options as well as the config, because the same options go on to the
  // monkey, the game's launch and the Run.
  if (o.content_dir.empty()) o.content_dir = content_beside_binary();
  cfg.content_dir = o.content_dir;
  if (cfg.content_dir.empty()) {
    hh::log::error(
        "hammerhouse: no content beside the binary (share/hammerhouse next to its bin folder); give --content DIR");
    return 1;
  }
  // Checked before a platform is made, so a wrong folder ends in a message without a window
  // opening first.
  if (std::string problem = content_folder_problem(cfg.content_dir); !problem.empty()) {
    hh::log::error("hammerhouse: there is no scene to start in: " + problem);
    return 1;
  }
  cfg.seed = o.seed;
  if (o.monkey) {
    // Headless, and the player's own settings stay out of it unless a folder is given.
    if (cfg.data_dir.empty()) cfg.data_dir = ":memory:";
    o.headless = true;
    game::MonkeyResult r = game::Monkey(cfg, o).run(static_cast<uint64_t>(o.monkey));
    std::printf("%s\n", r.summary().c_str());
    return r.stuck.empty() ? 0 : 1;
  }
  std::unique_ptr<hh::Platform> platform;
  if (o.headless) {
    platform = hh::null::create_platform(cfg.screen_width, cfg.screen_height);
    // A headless run speaks the desktop's language, as the window does.
    static_cast<hh::null::NullPlatform&>(*platform).set_preferred_locales(hh::sdl::preferred_locales());
  } else {
    platform = hh::sdl::create_window_platform({});
    if (!platform) {
      hh::log::error("hammerhouse: the window cannot open (run with --headless to play without one)");
      return 1;
    }
  }
  // The engine takes over the platform here and the local pointer is null afterwards; reach it
  // through engine.platform().
  auto owned = std::make_unique<hh::Engine>(cfg, std::move(platform));
  hh::Engine& engine = *owned;
  // Pictures the game keeps are drawn offscreen, as --screenshot draws, with or without a window.
  engine.renderer().set_pictures(hh::sdl::make_picture_backend());
  game::launch(engine, o);

  const std::string& scene = o.start_scene;
  // Checked even when the boot scene goes first, so a mistyped name is reported at once and not
  // after the boot.
  if (!scene.empty() && !engine.scene_exists(scene)) return usage_error("there is no scene named '" + scene + "'");
  std::string first;
  if (engine.scene_exists(game::kBootScene)) {
    first = game::kBootScene;  // it goes on to --scene
  } else if (!scene.empty()) {
    first = scene;
    // The requested scene is loaded directly here, so the request is cleared from the session. The
    // name was copied into first beforehand.
    game::session(engine).launch.start_scene.clear();
  } else if (engine.scene_exists("Demo")) {
    first = "Demo";
    hh::log::info("hammerhouse: there is no boot scene yet; showing the demo");
  } else {
    hh::log::error("hammerhouse: there is no scene to start in: " + no_start_scene(cfg.content_dir, engine));
    return 1;
  }
  if (!engine.load_scene_now(first)) {
    hh::log::error("hammerhouse: the first scene '" + first + "' cannot be shown; the game stops");
    return 1;
  }
  auto run = std::make_unique<Run>(engine, o);
#ifdef __EMSCRIPTEN__
  // The browser draws between frames: it calls one frame at a time, when the display wants one.
  // What the loop needs lives on the heap, as main's own frame is gone once the loop starts.
  static Run* running = nullptr;
  static std::unique_ptr<hh::Engine> kept;
  // Moving the pointer does not move the engine, so the reference held by the Run stays valid.
  kept = std::move(owned);
  running = run.release();
  // The callback is a plain function pointer, so the lambda can capture nothing and reaches the
  // Run through the static. The 0 leaves the pace to the browser's animation frames, and the 1
  // makes the call leave main without returning.
  emscripten_set_main_loop(
      [] {
        if (running->step()) return;
        // Cancelled before finish() so that the browser does not call in for another frame after
        // the end.
        emscripten_cancel_main_loop();
        int code = running->finish();
        std::printf("hammerhouse: the game ended (exit code %d)\n", code);
        std::fflush(stdout);
        EM_ASM(
            {
              if (Module.onGameEnded) Module.onGameEnded($0);
            },
            code);
      },
      0, 1);
  return 0;
#else
  while (run->step()) {
  }
  return run->finish();
#endif
}
