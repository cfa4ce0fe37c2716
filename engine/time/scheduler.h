// Delayed calls of an operation by name, and timed sequences written as C++20 coroutines.
//
//   hh::Sequence Hint(Object* from, Object* to) {
//     for (;;) { co_await hh::wait(1.0f); ...; co_await hh::wait(1.1f); }
//   }
//   SequenceHandle h = engine_of(*this).scheduler().start(this, Hint(a, b));
//
// A sequence runs on the component that started it and ends when that component's object is
// deactivated or destroyed, or when it is stopped by its handle.
#pragma once
#include <coroutine>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"

namespace hh {

class Scheduler;

// The coroutine type of a timed sequence. Created suspended; runs once started on a component.
class Sequence {
 public:
  struct promise_type {
    World* world = nullptr;   // the world it runs on (set when started)
    double wake_at = 0;       // engine time at which the current wait ends
    uint64_t wait_frame = 0;  // frame in which the wait began: a wait never ends in that frame
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;
  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();
  bool valid() const { return h_ != nullptr; }
  Handle release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  Handle h_ = nullptr;
};

// co_await wait(s): resumes at the first frame at least s seconds later (never in the same frame).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
inline WaitSeconds wait(float seconds) { return {seconds}; }

// Identifies a running sequence; stopping an ended one does nothing.
struct SequenceHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const SequenceHandle&) const = default;
};

class Scheduler {
 public:
  explicit Scheduler(World& world) : world_(world) {}
  ~Scheduler();

  // Delayed call of an operation by name on a component after `delay` seconds.
  // False (and an error line) if the component's type has no such operation.
  bool invoke(Component* target, std::string_view op, float delay, Arg arg = {});
  void cancel_invokes(Component* target, std::string_view op = {});  // all of them if op is empty
  bool invoke_pending(Component* target, std::string_view op) const;

  // Starts a sequence on `owner`: it runs at once up to its first wait.
  SequenceHandle start(Component* owner, Sequence seq);
  void stop(SequenceHandle h);
  void stop_all(Component* owner);
  bool running(SequenceHandle h) const;
  size_t running_count() const { return seqs_.size(); }

  void step();                     // runs what is due (frame step 6)
  void on_deactivated(Object* o);  // ends the sequences of its components (and its children's)

 private:
  struct Invoke {
    Ref<Component> target;
    const OpInfo* op;
    double due;
    uint64_t frame;
    Arg arg;
    bool cancelled = false;
  };
  struct Running {
    uint64_t id;
    Ref<Component> owner;
    Object* owner_object;
    Sequence::Handle h;
    bool dead = false;
  };
  void resume(Running& r);
  void kill(Running& r);
  bool is_resuming(uint64_t id) const;
  void compact();

  std::vector<uint64_t> resuming_;  // sequences inside resume(), innermost last

  World& world_;
  std::vector<Invoke> invokes_;
  std::vector<Invoke> invokes_due_;  // scratch
  std::vector<Running> seqs_;
  uint64_t next_id_ = 1;
  bool stepping_ = false;
};

}  // namespace hh
