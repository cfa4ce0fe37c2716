/*
 * Shows the newest kept picture in a frame and, once opened, lets the child page through the whole
 * set. Refresh fills pictures_ from HousePhotos, oldest first, and paging, dots and swipes share
 * current_, an index into that list. At start one picture is loaded and greeted if new; opening
 * loads the rest, builds the dots and then calls Show. The back key is held through backToken_
 * from opening until the gallery closes or the component is disabled.
 */
#include "game/shell/HouseGallery.h"

#include <climits>
#include <cmath>

#include "engine/app/log.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "engine/storage/store.h"
#include "engine/time/tween.h"
#include "game/shell/Celebration.h"
#include "game/shell/HousePhotos.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {
constexpr float kComeIn = 0.3f;                          // the board's entrance and a picture's slide, in seconds
constexpr float kSlideFrom = 3.0f;                       // world units a new picture slides in from
// GreetNewPicture passes the sum of these two, 1.25 s, to the celebration, so a change to either
// moves the cheer along with the frame's landing.
constexpr float kFrameIn = 0.45f, kFrameInAfter = 0.8f;  // the frame's entrance on the home screen
}  // namespace

void HouseGallery::reflect(hh::Reflect<HouseGallery>& r) {
  r.field("Frame", &HouseGallery::Frame)
      .field("FramePicture", &HouseGallery::FramePicture)
      .field("Gallery", &HouseGallery::Gallery)
      .field("Board", &HouseGallery::Board)
      .field("Shown", &HouseGallery::Shown)
      .field("Dots", &HouseGallery::Dots)
      .field("CoveredBy", &HouseGallery::CoveredBy)
      .field("DotSprite", &HouseGallery::DotSprite)
      .field("DotOnSprite", &HouseGallery::DotOnSprite)
      .field("DotSpacing", &HouseGallery::DotSpacing)
      .field("DotSize", &HouseGallery::DotSize)
      .field("SwipeDistance", &HouseGallery::SwipeDistance);
  r.op("OpenGallery", &HouseGallery::OpenGallery)
      .op("CloseGallery", &HouseGallery::CloseGallery)
      .op("ShowNext", &HouseGallery::ShowNext)
      .op("ShowPrevious", &HouseGallery::ShowPrevious);
}

void HouseGallery::start() {
  // Hidden first, so IsOpen is false and update leaves the back key and swipes alone until
  // OpenGallery runs.
  if (hh::Object* g = Gallery.get()) g->set_active(false);
  Refresh(false);
  GreetNewPicture();
  // The frame pops in after the screen's buttons, then swings a little, so that it looks like
  // something to touch.
  if (hh::Object* f = Frame.get(); f && f->active_self()) {
    // Read before the frame is shrunk, because this is the scale the entrance tween has to end on.
    const hh::Vec3 size = f->transform().local_scale();
    f->transform().set_local_scale(size * 0.01f);
    engine_of(*this).tweens().scale(f, size, kFrameIn).delay(kFrameInAfter).ease(hh::Ease::OutBack);
    // The swing starts at one end, -2.5 degrees, and ping-pongs to the other, so it is even about
    // upright.
    f->transform().set_local_euler({0, 0, -2.5f});
    engine_of(*this).tweens().rotate(f, {0, 0, 2.5f}, 1.6f).ease(hh::Ease::InOutSine).ping_pong();
  }
}

// Compares the newest picture's number with the last one greeted, kept in the store. Needs Refresh
// to have run, since a hidden frame means there is nothing to greet.
void HouseGallery::GreetNewPicture() {
  hh::Object* f = Frame.get();
  const std::string folder = HousePhotos::Folder(engine_of(*this));
  if (!f || !f->active_self() || folder.empty()) return;
  const std::vector<HousePhotos::Entry> set = HousePhotos::List(folder);
  if (set.empty()) return;
  // File numbers can have 12 digits but the store keeps an int, so larger ones are capped:
  // 3000000000 becomes 2147483647 instead of wrapping to a negative number.
  const int32_t newest = static_cast<int32_t>(std::min<long long>(set.back().number, INT32_MAX));
  if (newest <= engine_of(*this).store().get_int(kNewestSeenKey)) return;
  // Greeted once it has been seen: a child who leaves before the frame lands gets it next time.
  if (Celebration* cheer = Celebration::Start(f, kFrameInAfter + kFrameIn)) {
    // The callback runs later, so it captures the engine and the number, not this gallery.
    hh::Engine* e = &engine_of(*this);
    cheer->OnPlay = [e, newest] { e->store().set_int(kNewestSeenKey, newest); };
  }
}

// Replaces the whole list and leaves current_ as it was, so OpenGallery calls Show afterwards.
// HousePhotos::Load waits for pictures still being saved, so one taken just before is included.
void HouseGallery::Refresh(bool all) {
  pictures_ = HousePhotos::Load(engine_of(*this), all ? SIZE_MAX : 1);
  if (hh::Object* f = Frame.get()) f->set_active(!pictures_.empty());
  if (hh::Image* p = FramePicture.get()) p->sprite = pictures_.empty() ? nullptr : pictures_.back();
}

bool HouseGallery::IsOpen() const {
  const hh::Object* g = Gallery.get();
  return g && g->active_self();
}

// Null before the first Show, when current_ is -1, and also when a reload has left fewer pictures
// than the old index.
hh::SpriteRef HouseGallery::CurrentSprite() const {
  return current_ >= 0 && static_cast<size_t>(current_) < pictures_.size() ? pictures_[static_cast<size_t>(current_)]
                                                                           : nullptr;
}

void HouseGallery::OpenGallery() {
  hh::Object* g = Gallery.get();
  if (!g || IsOpen() || (CoveredBy && CoveredBy->active_in_hierarchy())) return;
  Refresh(true);  // every picture now (the frame needed only the newest); one may have gone since
  if (pictures_.empty()) return;
  SoundManager::Effect(&SoundManager::buttonClick);
  g->set_active(true);
  // Zero means no token is held; the check keeps one from being taken over another that was never
  // released.
  if (!backToken_) backToken_ = engine_of(*this).input().take_back();
  swiping_ = false;
  // Must come before Show, which lights the dot whose child index equals current_.
  MakeDots();
  if (hh::Object* b = Board.get()) {
    b->transform().set_local_scale(hh::Vec3(0.6f, 0.6f, 1));
    engine_of(*this).tweens().scale(b, {1, 1, 1}, kComeIn).ease(hh::Ease::OutBack);
  }
  // Opens on the newest picture, the last in the list.
  Show(static_cast<int>(pictures_.size()) - 1, 0);
}

void HouseGallery::CloseGallery() {
  if (!IsOpen()) return;
  SoundManager::Effect(&SoundManager::buttonClick);
  if (hh::Object* g = Gallery.get()) g->set_active(false);
  GiveBackKey();
}

void HouseGallery::ShowNext() {
  if (!IsOpen() || pictures_.empty()) return;
  SoundManager::Effect(&SoundManager::buttonClick);
  Show((current_ + 1) % static_cast<int>(pictures_.size()), 1);
}

void HouseGallery::ShowPrevious() {
  if (!IsOpen() || pictures_.empty()) return;
  SoundManager::Effect(&SoundManager::buttonClick);
  const int n = static_cast<int>(pictures_.size());
  // Adding n keeps the remainder from going negative: with 3 pictures, index 0 gives (0 + 3 - 1) %
  // 3 = 2, the newest.
  Show((current_ + n - 1) % n, -1);
}

// Restarts the slide from a known state, so quick presses in a row are fine. With from_side 0 both
// tweens start at their end values and the picture itself stays still.
void HouseGallery::Show(int index, int from_side) {
  current_ = index;
  if (hh::Image* s = Shown.get()) {
    s->sprite = CurrentSprite();
    hh::Object& o = s->object();
    engine_of(*this).tweens().cancel_all(&o);
    hh::Vec3 home = o.transform().local_position();
    // An interrupted slide leaves x part way, so the resting place is fixed at 0; y and z keep
    // their values.
    home.x = 0;
    o.transform().set_local_position(home + hh::Vec3(kSlideFrom * static_cast<float>(from_side), 0, 0));
    o.transform().set_local_scale(from_side ? hh::Vec3(0.85f, 0.85f, 1) : hh::Vec3(1));
    engine_of(*this).tweens().move_local(&o, home, kComeIn).ease(hh::Ease::OutCubic);
    engine_of(*this).tweens().scale(&o, {1, 1, 1}, kComeIn).ease(hh::Ease::OutBack);
  }
  if (hh::Object* d = Dots.get())
    for (size_t i = 0; i < d->child_count(); ++i) {
      hh::Object* dot = d->child(i);
      const bool on = static_cast<int>(i) == current_;
      if (auto* im = dot->get_component<hh::Image>()) im->sprite = on ? DotOnSprite : DotSprite;
      dot->transform().set_local_scale(on ? hh::Vec3(1.35f, 1.35f, 1) : hh::Vec3(1));
    }
}

void HouseGallery::MakeDots() {
  hh::Object* d = Dots.get();
  if (!d) return;
  for (hh::Object* c : d->children()) engine_of(*this).destroy(c);
  const size_t n = pictures_.size();
  for (size_t i = 0; i < n; ++i) {
    hh::Object* dot = engine_of(*this).create_object("Dot", d);
    auto* rt = dot->add_component<hh::RectTransform>();
    rt->size_delta = {DotSize, DotSize};
    auto* im = dot->add_component<hh::Image>();
    im->sprite = DotSprite;
    im->raycast_target = false;
    // Centres the row on its parent: at a spacing of 0.5, three dots lie at -0.5, 0 and 0.5, and
    // four at -0.75, -0.25, 0.25 and 0.75.
    const float x = (static_cast<float>(i) - static_cast<float>(n - 1) * 0.5f) * DotSpacing;
    dot->transform().set_local_position({x, 0, 0});
  }
}

void HouseGallery::update() {
  // The privacy text is read with nothing of the child's drawn over it, or opened from it.
  const bool covered = CoveredBy && CoveredBy->active_in_hierarchy();
  if (hh::Object* f = Frame.get()) {
    if (covered && f->active_self()) {
      f->set_active(false);
      // Remembers that the cover hid the frame, so a frame hidden for lack of pictures is not
      // brought back when the cover goes.
      frameHidden_ = true;
    } else if (!covered && frameHidden_) {
      f->set_active(FramePicture && FramePicture->sprite);  // it may have lost its picture meanwhile
      frameHidden_ = false;
    }
  }
  // The frame is handled above this return because the cover matters while the gallery is closed
  // too.
  if (!IsOpen()) return;
  hh::Input& in = engine_of(*this).input();
  if (in.back_pressed_by(backToken_)) {
    CloseGallery();
    return;
  }
  const hh::Camera* cam = engine_of(*this).main_camera();
  if (!cam) return;
  // World units, the same as SwipeDistance, so a swipe does not depend on the screen's pixel
  // count.
  const hh::Vec3 at = cam->screen_to_world(in.pointer_position());
  if (in.pointer_pressed()) {
    swiping_ = true;
    swipeFrom_ = at;
  }
  // A release counts only after a press seen while the gallery was open.
  if (swiping_ && in.pointer_released()) {
    swiping_ = false;
    // With the default distance of 1.2, a drag of (-1.5, 0.4) shows the next picture, while (-1.0,
    // 0) is too short and (1.5, 1.6) is too steep.
    const hh::Vec3 d = at - swipeFrom_;
    // A slide across, more than up or down: the finger pulls the next picture in from its side.
    if (std::abs(d.x) >= SwipeDistance && std::abs(d.x) > std::abs(d.y)) {
      if (d.x < 0) ShowNext();
      else ShowPrevious();
    }
  }
}

// Does nothing when no token is held, so closing and then disabling releases it once.
void HouseGallery::GiveBackKey() {
  if (backToken_) engine_of(*this).input().release_back(backToken_);
  backToken_ = 0;
}

// Covers being disabled with the gallery still open, when CloseGallery has not run and the back
// key would stay taken.
void HouseGallery::on_disable() { GiveBackKey(); }

}  // namespace game
