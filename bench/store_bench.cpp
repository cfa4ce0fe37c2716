// What one saved setting costs the frame that saves it: Store::set_int timed call by call on a
// store of a few dozen settings in a folder on the real disk (TMPDIR, else /tmp), as the play clock
// saves the time played every few seconds. Each run reports the median, the 99th percentile and the
// longest call in ms; the mean alone would hide the one slow write that makes a frame late.
//   BM_SetInt/0   the disk otherwise idle
//   BM_SetInt/1   a writer beside it filling a file in the same folder and syncing it, block after
//                 block (as a download or an update would), for the whole run
// Each writes 800 times, once every 10 ms; a write with the frame's retry_pending is one call timed.
// Run: build/default/bench/store_bench (the second run loads the disk of everyone on the machine
// for about ten seconds).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/store.h"

namespace fs = std::filesystem;

namespace {

struct Folder {
  std::string path;
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "hh-store-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// Writes 4 MB blocks over the first 64 MB of a file and syncs after each, until stopped.
class DiskWriter {
 public:
  explicit DiskWriter(const std::string& file) {
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd_ >= 0) thread_ = std::thread([this] { run(); });
  }
  ~DiskWriter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  long blocks() const { return blocks_; }

 private:
  void run() {
    std::vector<char> block(size_t{4} << 20, 'x');
    off_t at = 0;
    while (!stop_) {
      if (::pwrite(fd_, block.data(), block.size(), at) < 0) break;
      ::fdatasync(fd_);
      at = (at + static_cast<off_t>(block.size())) % (off_t{64} << 20);
      ++blocks_;
    }
  }
  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<long> blocks_{0};
  std::thread thread_;
};

void BM_SetInt(benchmark::State& state) {
  Folder dir;
  if (dir.path.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::vector<double> ms;
  {
    hh::Store store(dir.path);
    for (int i = 0; i < 30; ++i) store.set_int("Lock_" + std::to_string(i), i);
    std::unique_ptr<DiskWriter> writer;
    if (state.range(0) == 1) {
      writer = std::make_unique<DiskWriter>(dir.path + "/load.bin");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the writer gets going
    }
    int32_t seconds = 0;
    int later = 0;  // writes that met the store's own copy and went on the next frame
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      if (!store.set_int("PlaySecondsToday", ++seconds)) ++later;
      store.retry_pending();  // as the engine's frame does
      const auto t1 = std::chrono::steady_clock::now();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
      // A write a frame, far more often than the game writes: the copies of the log (a while after
      // writes) fall among them.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    store.retry_pending();
    if (!store.saved()) state.SkipWithError("a write was not saved");
    state.counters["later"] = later;
    if (writer) state.counters["load_MB"] = static_cast<double>(writer->blocks() * 4);
  }
  std::sort(ms.begin(), ms.end());
  if (ms.empty()) return;
  auto at = [&](double q) {
    return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
  };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_SetInt)->Arg(0)->Arg(1)->Iterations(800)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
