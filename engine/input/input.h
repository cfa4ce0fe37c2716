// One pointer (the mouse or the first finger) and the back key (Escape, the Android back key).
// Positions are screen pixels, origin at the top left.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/types.h"

namespace hh {

class Input {
 public:
  // This frame's state (set by the platform or injected by tests before the frame runs).
  bool pointer_pressed() const { return pressed_; }    // went down this frame
  bool pointer_held() const { return held_; }          // is down (also in the frame it went down)
  bool pointer_released() const { return released_; }  // went up this frame
  Vec2 pointer_position() const { return pos_; }
  bool back_held() const { return back_held_; }        // counts in every frame while held
  bool back_pressed() const { return back_pressed_; }  // went down this frame

  // A modal layer (a dialog over the whole screen) takes the back key for itself while it is
  // open: back_held() and back_pressed() then read false for everyone, and only the layer on top
  // (the last taker) sees its presses through back_pressed_by. When a layer gives the key back
  // while it is still down, the key stays unseen until it is let go, so that the press that closed
  // the layer does not also run the scene's own back action.
  int take_back();               // a token for the two calls below
  void release_back(int token);  // unknown tokens are ignored
  bool back_pressed_by(int token) const { return back_taken_pressed_ && !takers_.empty() && takers_.back() == token; }

  // Raw events, applied at the next begin_frame (the platform calls them while polling).
  void set_pointer(Vec2 screen_pos, bool down);
  void move_pointer(Vec2 screen_pos);
  void set_back(bool down);

  // Frame step 2. Each frame takes at most one pointer change, so that a tap that went down and up
  // between two frames is still a press in one frame and a release in the next.
  void begin_frame();

 private:
  static constexpr int kQueue = 8;  // pointer changes waiting for their frame
  struct Change {
    bool down;
    Vec2 pos;
  };
  Change queue_[kQueue] = {};
  int queued_ = 0;
  bool raw_down_ = false;  // the pointer after every queued change
  Vec2 pos_{0, 0}, raw_pos_{0, 0};
  bool pressed_ = false, held_ = false, released_ = false;
  bool raw_back_ = false, raw_back_went_down_ = false;
  bool back_held_ = false, back_pressed_ = false;
  std::vector<int> takers_;  // modal layers holding the back key, the top one last
  int next_taker_ = 0;
  bool back_taken_pressed_ = false;  // went down this frame while taken
  bool back_swallowed_ = false;      // given back while down: unseen until let go
};

}  // namespace hh
