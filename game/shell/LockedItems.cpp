#include "game/shell/LockedItems.h"

#include "engine/input/input.h"

#include <charconv>

#include "engine/app/log.h"
#include "engine/loop/engine.h"
#include "engine/storage/store.h"
#include "engine/time/scheduler.h"
#include "engine/ui/ui.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/Celebration.h"
#include "game/shell/DragAndDrop.h"
#include "game/shell/Pulse.h"
#include "game/shell/SoundManager.h"

namespace game {

namespace {

void Click() { SoundManager::Effect(&SoundManager::buttonClick); }

void SetShown(const hh::Ref<hh::Object>& o, bool on) {
  if (hh::Object* p = o.get()) p->set_active(on);
}

}  // namespace

// ---- restore ------------------------------------------------------------------------------------

void LockedItems::RestoreLocks() {
  hh::Store& store = engine_of(host_).store();
  for (const hh::Ref<hh::Object>& ref : Locks) {
    hh::Object* lock = ref.get();
    if (lock && store.get_int(lock->name()) == 1) Open(lock);
  }
}

void LockedItems::Open(hh::Object* lock) {
  lock->set_active(false);
  hh::Object* item = lock->parent();
  if (!item) return;
  if (scene_ == Scene::Exterior) {
    item->set_tag(kSelectableTag);
  } else if (hh::Button* b = item->get_component<hh::Button>()) {
    b->set_interactable(true);
  } else {
    hh::log::warning("locks: '" + item->path() + "' has no button to make usable");
  }
}

void LockedItems::OpenAll(const std::string& lockName) {
  // Each item that opens now cheers; the sound once, for all of them.
  bool cheered = false;
  auto open = [&](hh::Object* lock) {
    const bool was_shut = lock->active_self();
    Open(lock);
    if (!was_shut) return;
    if (Celebration::Start(lock->parent(), 0, cheered)) cheered = true;
  };
  for (const hh::Ref<hh::Object>& ref : Locks)
    if (hh::Object* lock = ref.get(); lock && lock->name() == lockName) open(lock);
  if (hh::Object* lock = selectedLock.get(); lock && lock->name() == lockName && lock->active_self()) open(lock);
}

// ---- the offer ----------------------------------------------------------------------------------

void LockedItems::ShowVideoAdPanel() {
  Click();
  SetShown(videoAdPanel, true);
  selectedLock = engine_of(host_).events().selected();
}

void LockedItems::OfferOnLockedTap() {
  hh::Engine& e = engine_of(host_);
  if (!e.input().pointer_pressed()) return;
  hh::Object* panel = videoAdPanel.get();
  if (!panel || panel->active_in_hierarchy()) return;
  hh::Object* hit = e.events().hit_test(e.input().pointer_position());
  if (!hit) return;
  for (const hh::Ref<hh::Object>& ref : Locks) {
    hh::Object* lock = ref.get();
    if (!lock || !lock->active_in_hierarchy() || !lock->parent()) continue;
    // The padlock's own button answers a tap on it; a tap anywhere else on its item is ours.
    bool on_lock = false, on_item = false;
    for (hh::Object* o = hit; o; o = o->parent()) {
      if (o == lock) on_lock = true;
      if (o == lock->parent()) on_item = true;
    }
    if (on_lock || !on_item) continue;
    Click();
    SetShown(videoAdPanel, true);
    selectedLock = lock->ref();
    return;
  }
}

void LockedItems::CloseVideoAdPanel() {
  Click();
  SetShown(videoAdPanel, false);
}

void LockedItems::showVideoAd() {
  Click();
  SetShown(videoAdPanel, false);
  hh::Object* lock = selectedLock.get();
  if (!lock) {
    // An offer opened with no lock pressed: a video would open nothing, so none is shown.
    hh::log::info("locks: no lock chosen, so no video");
    return;
  }
  hh::Engine* engine = &engine_of(host_);
  hh::Ref<hh::Component> host(&host_);
  std::string name = lock->name();
  MobAdsNetwork* ads = MobAdsNetwork::instance.get();
  if (!ads) {
    onFail();
    return;
  }
  // The ad manager runs these on the main thread, possibly after this scene has gone (the back
  // key works under the video): they hold the lock's name and handles, never a raw pointer.
  ads->ShowRewardedAd([engine, name, host] { GrantUnlock(*engine, name, host); },
                      [host] {
                        if (LockedItems* self = Of(host.get())) self->onFail();
                      });
}

void LockedItems::GrantUnlock(hh::Engine& engine, const std::string& lockName, hh::Ref<hh::Component> asker) {
  if (lockName.empty()) return;
  engine.store().set_int(lockName, 1);  // a failed write is logged by the store
  LockedItems* first = Of(asker.get());
  if (first) first->OpenAll(lockName);
  // The scene now showing may be a later visit of the same scene, restored before the reward came.
  if (hh::Object* manager = engine.find_with_tag(kManagerTag))
    for (auto& c : manager->components())
      if (LockedItems* other = Of(c.get()); other && other != first && !c->destroyed()) other->OpenAll(lockName);
}

void LockedItems::onFail() {
  SetShown(noInternetPanel, true);
  // A second failure while the panel shows keeps it up 0.3 s from now, with one pending hide.
  hh::Scheduler& s = engine_of(host_).scheduler();
  s.cancel_invokes(&host_, "DisablePanel");
  s.invoke(&host_, "DisablePanel", kNoInternetSeconds);
}

void LockedItems::DisablePanel() {
  if (scene_ == Scene::Interior) Click();
  SetShown(noInternetPanel, false);
}

// ---- the second panel ---------------------------------------------------------------------------

void LockedItems::LockClicked() {
  Click();
  SetShown(VideoPanel, true);
  hh::Object* lock = engine_of(host_).events().selected();
  if (!lock) return;
  const std::string& name = lock->name();
  int n = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n, 10);
  if (name.empty() || ec != std::errc() || end != name.data() + name.size()) {
    hh::log::info("locks: lock '" + name + "' is not named by a number; SelectedLockNo stays " +
                  std::to_string(lockNo_(host_)));
    return;
  }
  lockNo_(host_) = n;
}

void LockedItems::WatchVideo() { Click(); }

void LockedItems::CloseVideoPanel() {
  Click();
  SetShown(scene_ == Scene::Exterior ? VideoPanel : videoAdPanel, false);
}

void LockedItems::CloseNewVideoPanel() {
  Click();
  SetShown(VideoPanel, false);
}

// ---- ManagerButton ------------------------------------------------------------------------------

void ManagerButton::reflect(hh::Reflect<ManagerButton>& r) {
  r.field("Operation", &ManagerButton::Operation).field("Pulse", &ManagerButton::Pulse);
}

void ManagerButton::on_enable() {
  if (Pulse <= 0) return;
  restScale_ = transform().local_scale();
  pulse_ = game::Pulse(&object(), Pulse);
}

void ManagerButton::on_disable() {
  if (Pulse <= 0) return;
  engine_of(*this).tweens().cancel(pulse_);
  pulse_ = {};
  transform().set_local_scale(restScale_);
}

void ManagerButton::awake() {
  hh::Button* b = get_component<hh::Button>();
  if (!b) {
    hh::log::warning("ManagerButton on '" + object().path() + "' has no button beside it");
    return;
  }
  hh::Ref<ManagerButton> self(this);
  b->add_listener([self] {
    if (ManagerButton* m = self.get()) m->Call();
  });
}

void ManagerButton::Call() {
  hh::Object* manager = engine_of(*this).find_with_tag(kManagerTag);
  if (!manager) {
    hh::log::warning("ManagerButton '" + object().path() + "': no manager in this scene");
    return;
  }
  if (!engine_of(*this).call(manager, Operation))
    hh::log::warning("ManagerButton '" + object().path() + "': the manager has no operation '" + Operation + "'");
}

}  // namespace game
