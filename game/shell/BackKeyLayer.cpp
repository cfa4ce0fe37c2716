/*
 * Takes a back-key token when enabled, turns presses that belong to that token into clicks on the
 * close button, and returns the token when disabled or destroyed.
 */
#include "game/shell/BackKeyLayer.h"

#include "engine/input/input.h"
#include "engine/loop/engine.h"
#include "engine/ui/ui.h"

namespace game {

void BackKeyLayer::reflect(hh::Reflect<BackKeyLayer>& r) { r.field("Close", &BackKeyLayer::Close); }

void BackKeyLayer::on_enable() {
  if (!token_) token_ = engine_of(*this).input().take_back();
}

void BackKeyLayer::on_disable() { GiveBack(); }
void BackKeyLayer::on_destroy() { GiveBack(); }

// Zeroing the token lets disable and destroy both call this, with only the first releasing it.
void BackKeyLayer::GiveBack() {
  if (token_) engine_of(*this).input().release_back(token_);
  token_ = 0;
}

void BackKeyLayer::update() {
  if (!token_ || !engine_of(*this).input().back_pressed_by(token_)) return;
  hh::Object* close = Close.get();
  auto* button = close ? close->get_component<hh::Button>() : nullptr;
  if (button && button->interactable && close->active_in_hierarchy()) button->click();
}

}  // namespace game
