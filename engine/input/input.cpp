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
  back_pressed_ = raw_back_went_down_;
  back_held_ = raw_back_ || raw_back_went_down_;
  raw_back_went_down_ = false;
}

}  // namespace hh
