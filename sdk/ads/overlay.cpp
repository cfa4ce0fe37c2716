// The test ads on screen: a banner strip, and one full-screen card for an interstitial or a
// rewarded video. They are for parents and say plainly that they are test ads.
#include <algorithm>
#include <cmath>

#include "engine/core/assets.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "sdk/ads/runtime.h"

namespace hh::sdk::ads::detail {

namespace {
const Color kInk = Color::hex(0x2E2E2E);
const Color kStrip = Color::hex(0xF2F2F2);
const Color kEdge = Color::hex(0x9A9A9A);
const Color kBadge = Color::hex(0xFFD23F);
const Color kAction = Color::hex(0x3D8BFF);
}  // namespace

// The reset hook is how the SDK's file-level state gets cleared for a new engine.
void AdOverlay::reflect(Reflect<AdOverlay>& r) {
  r.op("ClosePressed", &AdOverlay::close_pressed).op("LearnMorePressed", &AdOverlay::learn_more_pressed);
  r.on_reset([] { reset_for_new_engine(); });
}

// Anchors are fractions of the parent. Where the two anchors differ, the size is added to the
// stretched span: the banner's {0, 1} to {1, 1} with size {0, 1} is full width and one unit high.
Object* AdOverlay::make_rect(const std::string& name, Object* parent, Vec2 amin, Vec2 amax, Vec2 pivot, Vec2 size,
                             Vec3 pos) {
  Object* o = engine_of(*this).create_object(name, parent);
  auto* rt = o->add_component<RectTransform>();
  rt->anchor_min = amin;
  rt->anchor_max = amax;
  rt->pivot = pivot;
  rt->size_delta = size;
  rt->set_anchored_position(pos);
  return o;
}

// Decorations that lie over a button pass false for raycast, so that the press goes to the button
// and not to them.
Image* AdOverlay::add_image(Object* o, const char* sprite, Color c, bool raycast) {
  auto* img = o->add_component<Image>();
  img->sprite = engine_of(*this).assets().sprite(sprite);
  img->color = c;
  img->raycast_target = raycast;
  return img;
}

Text* AdOverlay::add_text(Object* parent, const std::string& name, const std::string& s, float size, Color c, Vec2 box,
                          Vec3 pos) {
  Object* o = make_rect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, box, pos);
  auto* t = o->add_component<Text>();
  t->text = s;
  t->font_size = size;
  t->color = c;
  t->align = TextAlign::Center;
  return t;
}

Button* AdOverlay::add_button(Object* o, std::function<void()> fn) {
  auto* b = o->add_component<Button>();
  b->add_listener(std::move(fn));
  return b;
}

void AdOverlay::awake() { build(); }

void AdOverlay::build() {
  Object* root = &object();
  // The button handlers hold this reference instead of a raw pointer and check it, so a press
  // after the overlay is gone does nothing.
  Ref<AdOverlay> self(this);

  // The banner: a strip one unit high across the full width.
  Object* banner = make_rect("Banner", root, {0, 1}, {1, 1}, {0.5f, 1}, {0, 1}, {0, 0, 0});
  add_image(banner, "white", kStrip);
  add_button(banner, [self] {
    if (AdOverlay* o = self.get()) o->banner_pressed();
  });
  Object* edge = make_rect("Edge", banner, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0.06f}, {0, 0, 0});
  add_image(edge, "white", kEdge, false);
  Object* badge = make_rect("Badge", banner, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {2.0f, 0.66f}, {0.25f, 0, 0});
  add_image(badge, "testad_button", kBadge, false);
  add_text(badge, "Label", "Test ad", 0.42f, kInk, {2.0f, 0.6f}, {0, 0, 0});
  add_text(banner, "Text", "This is a test banner ad", 0.42f, kInk, {10.0f, 0.6f}, {0, 0, 0});
  // Stays hidden until refresh_banner finds a loaded banner that is not hidden.
  banner->set_active(false);
  banner_ = banner->ref();

  // The full-screen card, shared by interstitials and rewarded videos.
  Object* card = make_rect("FullScreenAd", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0, 0});
  add_image(card, "white", Color(0, 0, 0, 0.65f));  // dims the game and takes every press
  Object* panel = make_rect("Panel", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {11.0f, 7.7f}, {0, 0, 0});
  add_image(panel, "testad_card", Color::white());
  card_title_ = Ref<Text>(add_text(panel, "Title", "Test ad", 0.75f, kInk, {9.0f, 0.9f}, {0, 3.0f, 0}));
  card_body_ = Ref<Text>(add_text(panel, "Kind", "Interstitial", 0.45f, kInk, {9.0f, 0.6f}, {0, 2.2f, 0}));
  Object* creative =
      make_rect("Creative", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {5.6f, 3.5f}, {0, -0.1f, 0});
  add_image(creative, "ad_card", Color::white(), false);
  add_text(creative, "Note", "No real ad is shown here", 0.4f, kInk, {5.4f, 0.6f}, {0, -1.35f, 0});
  // The time to the reward, for a child who cannot read: a bar that fills and a star at its end
  // that lights up once the reward is earned.
  Object* countdown =
      make_rect("Countdown", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {6.0f, 0.5f}, {-0.4f, -2.8f, 0});
  add_image(countdown, "white", kStrip, false);
  Object* fill = make_rect("Fill", countdown, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0, 0});
  Image* bar = add_image(fill, "white", kBadge, false);
  bar->fill_method = FillMethod::Horizontal;
  bar->fill_amount = 0;
  reward_bar_ = Ref<Image>(bar);
  Object* star = make_rect("Star", countdown, {1, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0.9f, 0.9f}, {0.6f, 0, 0});
  reward_star_ = Ref<Image>(add_image(star, "star", Color(1, 1, 1, 0.35f), false));
  countdown_ = countdown->ref();
  Object* learn = make_rect("LearnMore", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {3.4f, 1.0f}, {0, -2.8f, 0});
  add_image(learn, "testad_button", kAction);
  Object* open = make_rect("Icon", learn, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.8f, 0.8f}, {0, 0, 0});
  add_image(open, "testad_open", Color::white(), false);
  add_button(learn, [self] {
    if (AdOverlay* o = self.get()) o->learn_more_pressed();
  });
  learn_more_ = learn->ref();
  Object* close = make_rect("Close", panel, {1, 1}, {1, 1}, {1, 1}, {1.1f, 1.1f}, {-0.2f, -0.2f, 0});
  add_image(close, "testad_close", Color::white());
  add_button(close, [self] {
    if (AdOverlay* o = self.get()) o->close_pressed();
  });
  card->set_active(false);
  card_ = card->ref();
}

void AdOverlay::follow_camera() {
  // The test ads sit on the screen, not in the world: keep the canvas over the camera's view.
  Camera* cam = engine_of(*this).main_camera();
  if (!cam) return;
  Vec3 c = cam->transform().position();
  // The layout is drawn for an ortho_size of 5: a camera at 7.5 gives a scale of 1.5, which keeps
  // the ads the same size on screen.
  float s = cam->ortho_size / 5.0f;
  Transform& t = transform();
  if (t.position() != Vec3(c.x, c.y, 0)) t.set_position({c.x, c.y, 0});
  if (t.local_scale() != Vec3(s, s, 1)) t.set_local_scale({s, s, 1});
}

// The list holds weak references, so the overlay does not keep a banner's state alive.
void AdOverlay::add_banner(std::shared_ptr<AdState> st) { banners_.push_back(std::move(st)); }

// Drops expired and destroyed entries as it walks the list and shows the last one that is loaded
// and not hidden, so the banner added latest wins. The index advances only when nothing was
// erased, or the next entry would be skipped.
void AdOverlay::refresh_banner() {
  std::shared_ptr<AdState> shown;
  for (size_t i = 0; i < banners_.size();) {
    auto st = banners_[i].lock();
    bool gone = !st;
    if (st) {
      std::lock_guard<std::mutex> lock(st->mu);
      gone = st->destroyed;
      if (!gone && st->loaded && !st->hidden) shown = st;
    }
    if (gone) banners_.erase(banners_.begin() + static_cast<long>(i));
    else ++i;
  }
  Object* b = banner_.get();
  if (!b) return;
  if (shown) {
    // Anchors and pivot move together: y = 1 hangs the strip from the top edge, y = 0 stands it on
    // the bottom edge.
    auto* rt = b->get_component<RectTransform>();
    float y = shown->at_top ? 1.0f : 0.0f;
    if (rt->anchor_min.y != y) {
      rt->anchor_min = {0, y};
      rt->anchor_max = {1, y};
      rt->pivot = {0.5f, y};
      rt->set_anchored_position({0, 0, 0});
    }
  }
  if (b->active_self() != static_cast<bool>(shown)) b->set_active(static_cast<bool>(shown));
}

void AdOverlay::banner_pressed() {
  Runtime* rt = existing_runtime();
  if (!rt) return;
  // Walks backwards to reach the same banner that refresh_banner shows, the latest eligible one.
  for (auto it = banners_.rbegin(); it != banners_.rend(); ++it) {
    auto st = it->lock();
    if (!st) continue;
    {
      std::lock_guard<std::mutex> lock(st->mu);
      if (st->destroyed || !st->loaded || st->hidden) continue;
    }
    // A tap opens the advertiser's page, which leaves the app, and comes back.
    rt->post_now([st] {
      // One job raises all three, so their order is fixed and no other job's event comes between
      // them.
      st->events->opening.raise();
      st->events->leaving_application.raise();
      st->events->closed.raise();
    });
    return;
  }
}

// Puts the card up for st and resets the reward state. The caller must have checked that no other
// ad is showing, because showing_ is simply overwritten.
void AdOverlay::present(std::shared_ptr<AdState> st) {
  showing_ = std::move(st);
  bool rewarded = showing_->kind == AdKind::Rewarded;
  reward_granted_ = false;
  // A negative setting counts as 0, in which case the reward is granted at the next update.
  reward_left_ = rewarded ? std::max(0.0f, config().reward_seconds) : 0.0f;
  if (Text* t = card_body_.get()) {
    t->text = rewarded ? "Rewarded video" : "Interstitial";
    t->text += showing_->personalised ? ", personalised" : ", not personalised";
  }
  if (Object* c = countdown_.get()) c->set_active(rewarded);
  show_reward_progress();
  if (Object* l = learn_more_.get()) l->set_active(!rewarded);
  if (Object* c = card_.get()) c->set_active(true);
  // Token 0 means that the back key is not held, so it is not taken twice.
  if (!back_token_) back_token_ = engine_of(*this).input().take_back();
}

void AdOverlay::show_reward_progress() {
  const float total = std::max(0.0f, config().reward_seconds);
  // With 5 seconds in total and 2 left the bar stands at 1 - 2/5 = 0.6. A total of 0 counts as
  // done, which avoids dividing by zero. The total is read afresh each time, so the clamp also
  // covers a setting changed during the ad.
  const float done = total > 0 ? 1.0f - reward_left_ / total : 1.0f;
  if (Image* bar = reward_bar_.get()) bar->fill_amount = std::clamp(done, 0.0f, 1.0f);
  if (Image* star = reward_star_.get()) star->color = Color(1, 1, 1, reward_granted_ ? 1.0f : 0.35f);
}

void AdOverlay::give_back_key() {
  if (back_token_) engine_of(*this).input().release_back(back_token_);
  back_token_ = 0;
}

// Used when the ad is destroyed by its owner: the card goes only if it belongs to st, and unlike
// close_pressed no closed event is raised.
void AdOverlay::dismiss(const std::shared_ptr<AdState>& st) {
  if (showing_ != st) return;
  showing_.reset();
  if (Object* c = card_.get()) c->set_active(false);
  give_back_key();
}

// Emptying showing_ first makes a second press do nothing, so closed is raised once. Closing a
// rewarded ad early forfeits the reward, since update counts down only while an ad is showing.
void AdOverlay::close_pressed() {
  if (!showing_) return;
  auto st = std::move(showing_);
  showing_.reset();
  if (Object* c = card_.get()) c->set_active(false);
  give_back_key();
  if (Runtime* rt = existing_runtime()) rt->post_now([st] { st->events->closed.raise(); });
}

// The card stays up and still has to be closed.
void AdOverlay::learn_more_pressed() {
  if (!showing_ || showing_->kind != AdKind::Interstitial) return;
  auto st = showing_;
  if (Runtime* rt = existing_runtime()) rt->post_now([st] { st->events->leaving_application.raise(); });
}

void AdOverlay::update() {
  if (back_token_ && engine_of(*this).input().back_pressed_by(back_token_)) close_pressed();
  follow_camera();
  refresh_banner();
  Runtime* rt = existing_runtime();
  if (showing_ && showing_->kind == AdKind::Rewarded && !reward_granted_) {
    reward_left_ -= engine_of(*this).delta_time();
    if (reward_left_ <= 0) {
      reward_left_ = 0;
      // Set before the event is posted, so the reward is granted once per showing. The card then
      // stays until it is closed.
      reward_granted_ = true;
      auto st = showing_;
      if (rt) rt->post_now([st] { st->events->earned_reward.raise(Reward{}); });
    }
    show_reward_progress();
  }
  // Comes last so that, under the game clock, events posted earlier in this update are due now and
  // run within the same frame. The main thread blocks here until their handlers return.
  if (rt && rt->overlay.get() == this && rt->worker->game_clock()) rt->worker->tick(engine_of(*this).time());
}

// Gives the back key back first, then lets the runtime stop its worker and mark this engine as
// finished.
void AdOverlay::on_destroy() {
  give_back_key();
  on_overlay_destroyed(this);
}

}  // namespace hh::sdk::ads::detail
