#include "engine/input/input.h"

namespace hh {

void Input::set_pointer(Vec2 p, bool down) {
  raw_pos_ = p;
  if (down == raw_down_) return;
  raw_down_ = down;
  if (queued_ == kQueue) {
    // Far more changes than frames: the oldest pairs are dropped, the last state is kept.
    for (int i = 2; i < kQueue; ++i) queue_[i - 2] = queue_[i];
    queued_ -= 2;
  }
  queue_[queued_++] = {down, p};
}

void Input::move_pointer(Vec2 p) { raw_pos_ = p; }

void Input::set_back(bool down) {
  if (down && !raw_back_) raw_back_went_down_ = true;
  raw_back_ = down;
}

void Input::begin_frame() {
  pressed_ = released_ = false;
  if (queued_ > 0) {
    Change c = queue_[0];
    for (int i = 1; i < queued_; ++i) queue_[i - 1] = queue_[i];
    --queued_;
    if (c.down && !held_) {
      pressed_ = held_ = true;
    } else if (!c.down && held_) {
      released_ = true;
      held_ = false;
    }
    // A change still waiting keeps the position where this one happened.
    pos_ = queued_ > 0 ? c.pos : raw_pos_;
  } else {
    held_ = raw_down_;
    pos_ = raw_pos_;
  }
  const bool went_down = raw_back_went_down_;
  const bool held = raw_back_ || went_down;
  raw_back_went_down_ = false;
  if (back_swallowed_ && !held) back_swallowed_ = false;
  const bool taken = !takers_.empty();
  back_taken_pressed_ = taken && went_down;
  back_pressed_ = !taken && !back_swallowed_ && went_down;
  back_held_ = !taken && !back_swallowed_ && held;
}

int Input::take_back() {
  takers_.push_back(++next_taker_);
  // Taken from now on, also for the rest of this frame.
  back_held_ = back_pressed_ = false;
  return next_taker_;
}

void Input::release_back(int token) {
  for (size_t i = 0; i < takers_.size(); ++i)
    if (takers_[i] == token) {
      takers_.erase(takers_.begin() + static_cast<long>(i));
      if (i == takers_.size()) back_taken_pressed_ = false;  // the top layer's press is spent
      if (raw_back_) back_swallowed_ = true;
      return;
    }
}

}  // namespace hh
