/*
 * Decides when to ask for a store rating, and builds and runs the dialog that asks. The counts and
 * the last answer live in the engine's key-value store, while the configuration and a reference to
 * the open dialog are file-level state shared by both halves. A caller's request goes through the
 * conditions, or past them when forced, to open(), which allows one dialog at a time. Each button
 * or back press ends in RateDialog::close(), which writes the outcome to the store, drops the
 * reference and then runs the caller's callback.
 */
#include "sdk/rating/rating.h"

#include <chrono>

#include "engine/app/log.h"
#include "engine/app/services.h"
#include "engine/core/assets.h"
#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/render/render.h"
#include "engine/storage/store.h"
#include "engine/ui/ui.h"
#include "sdk/rating/rating_dialog.h"

namespace hh::sdk::rating {

namespace {
PromptConfig g_config;
Ref<detail::RateDialog> g_dialog;

// Whole days, rounded down: 47 hours after the epoch is day 1. The system clock gives no local
// time here, so the day changes at midnight UTC.
int32_t today() {
  if (g_config.today) return g_config.today();
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::hours>(now).count() / 24);
}

// The package's first use starts the day count.
Store* store() {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  Store& s = e->store();
  // Written only when absent, so later uses leave the first day where it is.
  if (!s.has(RatePrompt::kFirstDayKey)) s.set_int(RatePrompt::kFirstDayKey, today());
  return &s;
}

// Does nothing without an engine or while a dialog is up; on_closed is then dropped without being
// called.
void open(std::function<void()> on_closed) {
  Engine* e = Engine::current();
  if (!e || g_dialog) return;
  Object* o = e->create_object("RatePrompt");
  o->keep_across_loads();
  o->add_component<Canvas>()->sort_order = detail::RateDialog::kSortOrder;
  auto* d = o->add_component<detail::RateDialog>();
  d->on_closed = std::move(on_closed);
  g_dialog = Ref<detail::RateDialog>(d);
}
}  // namespace

void RatePrompt::configure(const PromptConfig& c) { g_config = c; }
PromptConfig RatePrompt::config() { return g_config; }

void RatePrompt::increase_custom_events() {
  if (Store* s = store()) s->set_int(kEventsKey, s->get_int(kEventsKey) + 1);
}

int32_t RatePrompt::custom_events() {
  Store* s = store();
  return s ? s->get_int(kEventsKey) : 0;
}

// A missing engine, an unset key or an unknown stored number all read as Undecided.
PromptState RatePrompt::state() {
  Store* s = store();
  int32_t v = s ? s->get_int(kStateKey) : 0;
  if (v == static_cast<int32_t>(PromptState::Rated)) return PromptState::Rated;
  if (v == static_cast<int32_t>(PromptState::Declined)) return PromptState::Declined;
  return PromptState::Undecided;
}

// The null check is needed besides the state check, because state() also answers Undecided without
// an engine. Days are compared as day numbers, not elapsed hours: first used on day 100 with
// min_days 2, the prompt may show from the start of day 102.
bool RatePrompt::conditions_met() {
  Store* s = store();
  if (!s || state() != PromptState::Undecided) return false;
  return s->get_int(kEventsKey) >= g_config.min_events && today() - s->get_int(kFirstDayKey) >= g_config.min_days;
}

// When this returns false, on_closed has not been called and will not be.
bool RatePrompt::show_if_conditions_met(std::function<void()> on_closed) {
  if (g_dialog || !conditions_met()) return false;
  open(std::move(on_closed));
  return static_cast<bool>(g_dialog);
}

void RatePrompt::force_show(std::function<void()> on_closed) {
  // Called only for its side effect: a forced prompt also counts as first use and starts the day
  // count.
  store();
  open(std::move(on_closed));
}

bool RatePrompt::is_showing() { return static_cast<bool>(g_dialog); }

namespace detail {

namespace {
const Color kInk = Color::hex(0x3B2A1A);

// Equal anchors give a box of the stated size around that point; anchors from 0 to 1 with a zero
// size fill the parent, as the dimmer does.
Object* rect(Engine& e, const std::string& name, Object* parent, Vec2 amin, Vec2 amax, Vec2 size, Vec3 pos) {
  Object* o = e.create_object(name, parent);
  auto* rt = o->add_component<RectTransform>();
  rt->anchor_min = amin;
  rt->anchor_max = amax;
  rt->size_delta = size;
  rt->set_anchored_position(pos);
  return o;
}

Text* text(Engine& e, Object* parent, const std::string& name, const std::string& s, float size, Vec2 box, Vec3 pos) {
  Object* o = rect(e, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, box, pos);
  auto* t = o->add_component<Text>();
  t->text = s;
  t->font_size = size;
  t->color = kInk;
  return t;
}
}  // namespace

void RateDialog::reflect(Reflect<RateDialog>& r) {
  r.op("Rate", &RateDialog::Rate).op("Later", &RateDialog::Later).op("NoThanks", &RateDialog::NoThanks);
  // These globals outlive an engine, so without the reset one engine's settings and dialog
  // reference would carry over into the next.
  r.on_reset([] {
    g_config = PromptConfig{};
    g_dialog.reset();
  });
}

void RateDialog::awake() {
  Engine& e = engine_of(*this);
  Object* root = &object();
  Object* dim = rect(e, "Dim", root, {0, 0}, {1, 1}, {0, 0}, {0, 0, 0});
  auto* di = dim->add_component<Image>();
  di->sprite = e.assets().sprite("white");
  di->color = Color(0, 0, 0, 0.55f);  // takes every press meant for the game
  Object* panel = rect(e, "Panel", dim, {0.5f, 0.5f}, {0.5f, 0.5f}, {10.5f, 6.4f}, {0, 0, 0});
  auto* pi = panel->add_component<Image>();
  pi->sprite = e.assets().sprite("panel");
  // Centres run from -1.9 to 1.9 in steps of 0.95, which leaves 0.15 between stars 0.8 wide.
  for (int i = 0; i < 5; ++i) {
    Object* s = rect(e, "Star", panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.8f, 0.8f},
                     {(static_cast<float>(i) - 2.0f) * 0.95f, 2.2f, 0});
    auto* si = s->add_component<Image>();
    si->sprite = e.assets().sprite("rate_star");
    si->raycast_target = false;
  }
  text(e, panel, "Title", "Enjoying Hammerhouse?", 0.62f, {9.5f, 0.8f}, {0, 1.2f, 0});
  text(e, panel, "Body", "For grown-ups: a rating in the store helps us make more.", 0.4f, {9.5f, 0.6f}, {0, 0.35f, 0});

  struct Choice {
    const char* name;
    const char* label;
    Color color;
    void (RateDialog::*fn)();
    float x;
  };
  const Choice choices[] = {{"Rate", "Rate", Color::hex(0x7BC96F), &RateDialog::Rate, -3.3f},
                            {"Later", "Later", Color::hex(0x8FD3FF), &RateDialog::Later, 0.0f},
                            {"NoThanks", "No thanks", Color::hex(0xFFF4DC), &RateDialog::NoThanks, 3.3f}};
  // The listeners hold a Ref instead of this, so a press that arrives after the dialog is gone
  // does nothing.
  Ref<RateDialog> self(this);
  for (const Choice& c : choices) {
    Object* b = rect(e, c.name, panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {3.0f, 1.1f}, {c.x, -1.7f, 0});
    auto* bi = b->add_component<Image>();
    bi->sprite = e.assets().sprite("rate_button");
    bi->color = c.color;
    text(e, b, "Label", c.label, 0.45f, {2.8f, 0.6f}, {0, 0, 0});
    // Copied out because the choices array ends with awake(), while the listener lives on.
    auto fn = c.fn;
    b->add_component<Button>()->add_listener([self, fn] {
      if (RateDialog* d = self.get()) (d->*fn)();
    });
  }
}

// The dialog holds the back key over whatever scene it opens on: a press puts the prompt off, as
// "Later" does, and the scene beneath does not see it (nor the rest of that press).
void RateDialog::on_enable() {
  if (!backToken_) backToken_ = engine_of(*this).input().take_back();
}

void RateDialog::on_disable() { GiveBackKey(); }

// Zero means no key is held, so close() and on_disable() can both call this and the key is
// released once.
void RateDialog::GiveBackKey() {
  if (backToken_) engine_of(*this).input().release_back(backToken_);
  backToken_ = 0;
}

void RateDialog::update() {
  if (engine_of(*this).input().back_pressed_by(backToken_)) {
    Later();
    return;
  }
  // Over the camera's view wherever the camera is.
  if (Camera* cam = engine_of(*this).main_camera()) {
    Vec3 c = cam->transform().position();
    // The layout is drawn for an ortho_size of 5; at 7.5 the scale is 1.5, so the dialog covers
    // the same share of the view.
    float s = cam->ortho_size / 5.0f;
    if (transform().position() != Vec3(c.x, c.y, 0)) transform().set_position({c.x, c.y, 0});
    if (transform().local_scale() != Vec3(s, s, 1)) transform().set_local_scale({s, s, 1});
  }
}

// Only the first call counts; closing_ stops a second one from overwriting the answer or running
// the callback again. "Later" leaves the state key alone, so a forced prompt put off after a
// rating still reads as Rated.
void RateDialog::close(int32_t new_state) {
  if (closing_) return;
  closing_ = true;
  Store& s = engine_of(*this).store();
  if (new_state >= 0) {
    s.set_int(RatePrompt::kStateKey, new_state);
  } else {
    // Later: ask again once the conditions are met afresh.
    s.set_int(RatePrompt::kEventsKey, 0);
    s.set_int(RatePrompt::kFirstDayKey, today());
  }
  // Moved to a local so it can run last, when the reference is cleared and the key is back: the
  // callback sees is_showing() false and may open another prompt.
  std::function<void()> cb = std::move(on_closed);
  on_closed = nullptr;
  if (g_dialog.get() == this) g_dialog.reset();
  GiveBackKey();
  engine_of(*this).destroy(&object());
  if (cb) cb();
}

// While the check is open, further presses of "Rate" and "No thanks" are ignored. "Later" does not
// come through here and acts without a check.
void RateDialog::AfterGrownUp(void (RateDialog::*choice)()) {
  if (closing_ || asking_) return;
  if (!g_config.ask_grown_up) {
    (this->*choice)();
    return;
  }
  asking_ = true;
  // The check may answer long after this call returns, so both replies look the dialog up again
  // and do nothing if it is gone.
  Ref<RateDialog> self(this);
  g_config.ask_grown_up(
      [self, choice] {
        if (RateDialog* d = self.get()) {
          d->asking_ = false;
          (d->*choice)();
        }
      },
      [self] {
        if (RateDialog* d = self.get()) {
          d->asking_ = false;
          d->Later();
        }
      });
}

void RateDialog::Rate() { AfterGrownUp(&RateDialog::RateNow); }

void RateDialog::RateNow() {
  engine_of(*this).app().open_url(g_config.store_url);
  close(static_cast<int32_t>(PromptState::Rated));
}

void RateDialog::Later() { close(-1); }

void RateDialog::NoThanks() { AfterGrownUp(&RateDialog::NoThanksNow); }

void RateDialog::NoThanksNow() { close(static_cast<int32_t>(PromptState::Declined)); }

void RateDialog::on_destroy() {
  // Covers a dialog destroyed without close(). The comparison keeps an old dialog from clearing
  // the reference to a newer one opened by its callback.
  if (g_dialog.get() == this) g_dialog.reset();
}

}  // namespace detail

}  // namespace hh::sdk::rating
