// Rasterising off the main thread: the worker and its queues, what the drawing asks of it, and the
// finished rasters taken in as textures on the main thread.
#if defined(__linux__)
#include <sched.h>
#endif

#include "engine/app/log.h"
#include "engine/backends/sdl/sdl_draw_internal.h"

namespace hh::sdl {

int SdlDraw::Worker::thread_count() {
  // The cores this process may run on (a game pinned to one core has one), else the machine's.
  unsigned cores = std::thread::hardware_concurrency();
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u));
}

SdlDraw::Worker::Worker() {
  const int n = thread_count();
  for (int i = 0; i < n; ++i) threads.emplace_back([this] { run(); });
}

SdlDraw::Worker::~Worker() {
  {
    std::lock_guard<std::mutex> l(m);
    stop = true;
  }
  cv.notify_all();
  for (std::thread& t : threads) t.join();
  for (Job& j : done) SDL_FreeSurface(j.out);
}

void SdlDraw::Worker::post(Job j, bool ahead) {
  {
    std::lock_guard<std::mutex> l(m);
    (ahead ? later : jobs).push_back(std::move(j));
  }
  cv.notify_one();
}

// What is wanted now before what is made ahead; small rasters side by side, but one large one at a
// time, so that the pixels of several screenfuls do not come in together on top of the cache.
bool SdlDraw::Worker::pick(Job& out) {
  for (std::deque<Job>* q : {&jobs, &later})
    for (auto it = q->begin(); it != q->end(); ++it)
      if (!(large(*it) && large_running > 0)) {
        out = std::move(*it);
        q->erase(it);
        return true;
      }
  return false;
}

void SdlDraw::Worker::run() {
  for (;;) {
    Job j;
    bool big = false;
    {
      std::unique_lock<std::mutex> l(m);
      for (;;) {
        if (stop) return;
        if (held < kHeld && pick(j)) break;
        cv.wait(l);
      }
      big = large(j);
      ++running;
      if (big) ++large_running;
    }
    if (!j.probe_svg.empty()) {
      std::string ignored;  // a sprite that cannot be rasterised says so from its own raster
      SDL_Surface* small = rasterise_svg(j.probe_svg, kProbeSize, kProbeSize, ignored);
      j.probed = true;
      j.probe_solid = solid_colour(small);
      j.probe_boxed = content_box(small, j.probe_box) && worth_a_box(j.probe_box);
      SDL_FreeSurface(small);
      if (j.probe_boxed && j.may_cut && !j.probe_solid) {
        Want cut = j.want;
        if (cut_to(j.probe_box, cut) && !(cut == j.want)) {
          j.want = cut;
          j.svg = svg_for(*j.entry, cut);  // the entry's document and region do not change
        }
      }
    }
    if (!(j.fill_if_solid && j.probe_solid)) {
      j.out = rasterise_svg(j.svg, j.want.x1 - j.want.x0, j.want.y1 - j.want.y0, j.error);
      j.solid = solid_colour(j.out);
    }
    {
      std::lock_guard<std::mutex> l(m);
      if (j.out) held += static_cast<size_t>(j.out->h) * static_cast<size_t>(j.out->pitch);
      done.push_back(std::move(j));
      --running;
      if (big) --large_running;
    }
    cv.notify_all();  // a large one may start now
    if (const uint32_t type = wake_event.load()) {
      SDL_Event ev{};
      ev.type = type;
      SDL_PushEvent(&ev);
    }
  }
}

void SdlDraw::set_wake_on_raster(bool on) {
  if (!worker_) return;
  static const uint32_t type = SDL_RegisterEvents(1);
  worker_->wake_event.store(on && type != static_cast<uint32_t>(-1) ? type : 0u);
}

void SdlDraw::set_async(bool on) {
  async_ = on;
  if (on && !worker_) {
    hold_shared_formats();
    worker_ = std::make_unique<Worker>();
  }
}

bool SdlDraw::busy() const {
  if (!worker_) return false;
  std::lock_guard<std::mutex> l(worker_->m);
  return !worker_->jobs.empty() || !worker_->later.empty() || worker_->running > 0 || !worker_->done.empty();
}

void SdlDraw::request(Entry& e, const Want& w, bool ahead, bool fill_if_solid, bool spare, bool may_cut) {
  if (!worker_ || e.image) return;  // a picture is scaled at once: it is small
  for (const Want& p : e.pending)
    if (p == w || (!p.base && !w.base && !ahead)) return;  // one size at a time: the latest when it lands
  // A large raster asked for while the cache is full: room is made now for it and its copy, before
  // the raster stands beside the cache.
  const size_t bytes = want_bytes(w);
  if (!spare && bytes >= Worker::kHeld && stats_.texture_bytes + 2 * bytes > budget_) evict(2 * bytes);
  Worker::Job j;
  j.entry = &e;
  j.want = w;
  j.asked = w;
  j.may_cut = may_cut;
  j.ahead = ahead;
  j.spare = spare;
  j.svg = svg_for(e, w);
  if (!e.probed) {
    j.probe_svg = svg_for(e, probe_want());
    j.fill_if_solid = fill_if_solid;
  }
  e.pending.push_back(w);
  asked_bytes_ += bytes;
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
    auto p = std::find(e.pending.begin(), e.pending.end(), j.asked);
    if (p != e.pending.end()) e.pending.erase(p);
    asked_bytes_ -= std::min(asked_bytes_, want_bytes(j.asked));
    if (j.probed && !e.probed) {
      e.probed = true;
      e.solid.solid = j.probe_solid;
      if (j.probe_boxed) set_box(e, j.probe_box);
      ++stats_.rasterised;
      ++stats_.rasterised_async;
    }
    if (!j.out && j.fill_if_solid && j.probe_solid) continue;  // drawn as a fill: nothing more to make
    if (!j.out) {
      if (!e.failed) log::error("draw: cannot rasterise " + e.sprite->file + ": " + j.error);
      e.failed = true;
      continue;
    }
    ++stats_.rasterised;
    ++stats_.rasterised_async;
    if (j.spare && stats_.texture_bytes + want_bytes(j.want) > budget_) {
      // The cache filled up meanwhile with what shows: this one is made again if it ever does.
      if (trace_) trace("dropped", e, j.want, 0);
      SDL_FreeSurface(j.out);
      j.out = nullptr;
      continue;
    }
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

}  // namespace hh::sdl
