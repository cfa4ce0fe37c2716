#include "engine/input/input.h"

namespace hh {

void Input::set_pointer(Vec2 p, bool down) {
  raw_pos_ = p;
  if (down && !raw_down_) raw_went_down_ = true;
  if (!down && raw_down_) raw_went_up_ = true;
  raw_down_ = down;
}

void Input::move_pointer(Vec2 p) { raw_pos_ = p; }

void Input::set_back(bool down) {
  if (down && !raw_back_) raw_back_went_down_ = true;
  raw_back_ = down;
}

void Input::begin_frame() {
  pos_ = raw_pos_;
  // A tap that went down and up between two frames still counts as a press, then a release.
  pressed_ = raw_went_down_;
  released_ = raw_went_up_ && !raw_went_down_;
  held_ = raw_down_ || raw_went_down_;
  if (raw_went_down_ && raw_went_up_ && !raw_down_) {
    raw_went_up_ = true;  // deliver the release on the next frame
    raw_went_down_ = false;
  } else {
    raw_went_up_ = false;
    raw_went_down_ = false;
  }
  back_pressed_ = raw_back_went_down_;
  back_held_ = raw_back_ || raw_back_went_down_;
  raw_back_went_down_ = false;
}

}  // namespace hh
