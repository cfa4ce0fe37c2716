// Start-up and memory of the real binary, measured from outside:
//   - process start to the first frame presented in the window and to the home screen shown (needs a
//     display: run under Xvfb), beside a bare SDL2 program opening the same window (bare_window),
//   - peak memory (ru_maxrss, the kernel's VmHWM) of the whole --demo, every activity played through
//     the real input path, in the window at 1280x720 and headless, and in the window the longest
//     frame, the longest of each scene change and the CPU time of the drawn frames (from the
//     HH_TRACE_FPS=1 lines).
// Run: Xvfb :99 -screen 0 1280x720x24 -nolisten tcp & DISPLAY=:99 build/default/bench/startup_bench
// and pinned to one core: DISPLAY=:99 taskset -c 0 build/default/bench/startup_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string binary(const char* name = nullptr) {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return name ? (self.parent_path() / name).string() : (self.parent_path().parent_path() / "hammerhouse").string();
}

long long now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct Launch {
  long long first_frame_us = -1;  // from before the fork to the first present (-1: none seen)
  long long home_us = -1;         // ... to the home screen's first frame presented
  double peak_mb = 0;
  int exit_code = -1;
  double worst_ms = 0;               // the longest frame of any second (HH_TRACE_FPS=1)
  double worst_after_first_ms = 0;   // the same, leaving out each scene's first frame
  int seconds_over_33ms = 0;         // seconds with a frame over 33 ms, leaving those out
  int seconds_any_over_33ms = 0;     // seconds with a frame over 33 ms, scene changes included
  int done = 0;                      // "demo: NAME done" lines
  std::vector<std::string> changes;  // "hh-scene-change" lines: each change's longest frame
  std::vector<std::string> cpu;      // "hh-cpu" lines: the CPU time of the drawn frames
  double main_p99_ms = 0, all_p99_ms = 0;
};

// Runs the binary (the game unless given) with args; reads its standard output for the first-frame
// line and the trace.
Launch launch(const std::vector<std::string>& args, bool trace, const std::string& program = binary()) {
  Launch out;
  int pipefd[2];
  if (pipe(pipefd) != 0) return out;
  long long start = now_us();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    close(pipefd[1]);
    if (std::FILE* devnull = std::freopen("/dev/null", "w", stderr)) (void)devnull;
    if (trace) setenv("HH_TRACE_FIRST_FRAME", "1", 1);
    setenv("HH_TRACE_FPS", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("XDG_DATA_HOME", "/tmp/hh-startup-bench", 1);
    std::vector<char*> argv;
    std::string bin = program;
    argv.push_back(bin.data());
    // The game plays the content as it ships (packed at build time), not the sources.
    std::vector<std::string> copy = args;
    if (program == binary()) copy.insert(copy.end(), {"--content", HH_PACKED_CONTENT_DIR});
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  close(pipefd[1]);
  std::string text;
  char buf[512];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) {
    text.append(buf, static_cast<size_t>(n));
    size_t at = text.find("hh-first-frame ");
    if (trace && out.first_frame_us < 0 && at != std::string::npos && text.find('\n', at) != std::string::npos)
      out.first_frame_us = std::atoll(text.c_str() + at + 15) - start;
  }
  close(pipefd[0]);
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  out.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  out.peak_mb = static_cast<double>(ru.ru_maxrss) / 1024.0;
  // "hh-fps N worst X ms steady Y ms" each second (steady: leaving out each scene's first frame).
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? text.size() : nl + 1;
    if (line.rfind("demo: ", 0) == 0 && line.find(" done") != std::string::npos) ++out.done;
    if (line.rfind("hh-scene-shown Main ", 0) == 0 && out.home_us < 0)
      out.home_us = std::atoll(line.c_str() + 20) - start;
    if (line.rfind("hh-scene-change ", 0) == 0) out.changes.push_back(line.substr(16));
    if (line.rfind("hh-cpu ", 0) == 0) {
      out.cpu.push_back(line.substr(7));
      double p99 = 0;
      if (size_t q = line.find("p99 "); q != std::string::npos) p99 = std::atof(line.c_str() + q + 4);
      (line.find("main thread") != std::string::npos ? out.main_p99_ms : out.all_p99_ms) = p99;
    }
    int frames = 0;
    double worst = 0, steady = 0;
    if (std::sscanf(line.c_str(), "hh-fps %d worst %lf ms steady %lf", &frames, &worst, &steady) == 3) {
      out.worst_ms = std::max(out.worst_ms, worst);
      out.worst_after_first_ms = std::max(out.worst_after_first_ms, steady);
      if (steady > 33.0) ++out.seconds_over_33ms;
      if (worst > 33.0) ++out.seconds_any_over_33ms;
    }
  }
  return out;
}

bool have_display(benchmark::State& state) {
  const char* d = std::getenv("DISPLAY");
  if (d && *d) return true;
  state.SkipWithError("needs a display: run under Xvfb with DISPLAY set");
  return false;
}

// The real game's start, as the demo starts it: the boot scene's first frame (0), the home screen's
// first frame, which shows it whole (1).
void BM_StartToFirstFrame(benchmark::State& state) {
  if (!have_display(state)) return;
  const bool home = state.range(0) == 1;
  double peak = 0;
  for (auto _ : state) {
    Launch l = launch({"--frames", "150"}, true);
    const long long us = home ? l.home_us : l.first_frame_us;
    if (us < 0 || l.exit_code != 0) {
      state.SkipWithError("no such frame was presented");
      return;
    }
    state.SetIterationTime(static_cast<double>(us) / 1e6);
    peak = std::max(peak, l.peak_mb);
  }
  state.counters["peak_MB"] = peak;
  state.SetLabel(home ? "home screen" : "first frame");
}
BENCHMARK(BM_StartToFirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// A bare SDL2 program opening the same window: its first frame the boot screen's picture (1) or the
// sky colour alone (0).
void BM_BareSdlStartToFirstFrame(benchmark::State& state) {
  if (!have_display(state)) return;
  const bool picture = state.range(0) == 1;
  const std::string svg = std::string(HH_PACKED_CONTENT_DIR) + "/common/sprites/loading_bg.svg";
  for (auto _ : state) {
    Launch l = launch({picture ? svg : std::string("--plain")}, true, binary("bare_window"));
    if (l.first_frame_us < 0 || l.exit_code != 0) {
      state.SkipWithError("the bare program presented no frame");
      return;
    }
    state.SetIterationTime(static_cast<double>(l.first_frame_us) / 1e6);
  }
  state.SetLabel(picture ? "the boot screen's picture" : "the sky colour");
}
BENCHMARK(BM_BareSdlStartToFirstFrame)->Arg(1)->Arg(0)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The whole --demo: every activity that exists, played by the scripted child (a few minutes).
void BM_DemoPeakMemory(benchmark::State& state) {
  const bool window = state.range(0) == 1;
  if (window && !have_display(state)) return;
  Launch l;
  for (auto _ : state) {
    std::vector<std::string> args = {"--demo"};
    if (!window) args.insert(args.begin(), "--headless");
    l = launch(args, false);
  }
  if (l.exit_code != 0) state.SkipWithError("the demo did not finish every activity");
  state.counters["peak_MB"] = l.peak_mb;
  state.counters["activities"] = l.done;
  if (window) {
    state.counters["worst_frame_ms"] = l.worst_ms;
    state.counters["worst_after_scene_start_ms"] = l.worst_after_first_ms;
    state.counters["seconds_over_33ms"] = l.seconds_over_33ms;
    state.counters["seconds_any_frame_over_33ms"] = l.seconds_any_over_33ms;
    state.counters["main_cpu_p99_ms"] = l.main_p99_ms;
    state.counters["process_cpu_p99_ms"] = l.all_p99_ms;
    for (const std::string& c : l.changes) std::fprintf(stderr, "scene change %s\n", c.c_str());
    for (const std::string& c : l.cpu) std::fprintf(stderr, "cpu %s\n", c.c_str());
  }
  state.SetLabel(window ? "window" : "headless");
}
BENCHMARK(BM_DemoPeakMemory)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
