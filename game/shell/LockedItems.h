// Locked items: swatches, icons and design buttons that a rewarded video opens for good.
//
// How a scene manager takes them on (the exterior and interior managers do it like this):
//
//   class HouseInteriorManager : public SceneFlow, public LockedItems {   // or DragAndDropManager
//    public:
//     static int SelectedLockNo;
//     static int& LockNumber(hh::Component&) { return SelectedLockNo; }   // or the world's
//     HouseInteriorManager() : LockedItems(*this, LockedItems::Scene::Interior, &LockNumber) {}
//     static void reflect(hh::Reflect<HouseInteriorManager>& r) {
//       reflect_flow(r);
//       reflect_locks(r);   // the fields and the operations below, by their names
//       r.on_reset([] { SelectedLockNo = 0; });   // class-wide: back to 0 in a new engine
//       ...
//     }
//     void start() override { ...; RestoreLocks(); }   // at the step the scene's start gives it
//   };
//
// In the scene file the manager object then takes "Locks", "videoAdPanel", "noInternetPanel" and
// "VideoPanel" like its own fields, and buttons call the operations on it by name. The templates
// common/LockOverlay, common/VideoAdPanel and common/NoInternetPanel are the pieces on screen; their
// buttons reach the manager through a ManagerButton (below), so they need no path into the scene.
//
// Operations by name: ShowVideoAdPanel (a lock's button), showVideoAd (the offer's watch button),
// CloseVideoAdPanel (the offer's close button, in both scenes), LockClicked, WatchVideo,
// CloseVideoPanel, CloseNewVideoPanel, and DisablePanel (scheduled 0.3 s after a failure).
//
// The unlock is stored under the lock's name (value 1, never cleared) the moment the reward is
// earned, even when the child has left the scene under the full-screen video: the reward then
// writes the store and touches only objects of the scene that is showing.
//
// Each item opened by a reward cheers (Celebration: stars and the congratulations sound) as soon as
// the child is back from the video; a reward that comes after the child left cheers nowhere.
#pragma once
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/time/tween.h"

namespace game {

inline constexpr float kNoInternetSeconds = 0.3f;

class LockedItems {
 public:
  // What a locked item is, and so what unlocking changes on the lock's parent.
  enum class Scene {
    Exterior,  // a dragged swatch or icon: unlocked, its tag becomes "SelectAble"
    Interior,  // a design button: unlocked, it becomes interactable
  };

  // Configuration (scene file), on the manager.
  std::vector<hh::Ref<hh::Object>> Locks;  // every lock overlay of the scene
  hh::Ref<hh::Object> videoAdPanel;        // the offer; its watch button calls showVideoAd
  hh::Ref<hh::Object> noInternetPanel;     // flashes when no video can be shown
  hh::Ref<hh::Object> VideoPanel;          // opened by LockClicked

  // Where the manager keeps its SelectedLockNo, asked of the host when a lock is clicked (a class-wide
  // field, or the world's progress of the run, which is not there yet while the host is made).
  using LockNumberOf = int& (*)(hh::Component& host);

  LockedItems(hh::Component& host, Scene scene, LockNumberOf selectedLockNo)
      : host_(host), scene_(scene), lockNo_(selectedLockNo) {}
  virtual ~LockedItems() = default;
  LockedItems(const LockedItems&) = delete;
  LockedItems& operator=(const LockedItems&) = delete;

  // Scene start: every lock whose stored value is 1 goes away and its item is usable.
  void RestoreLocks();

  void ShowVideoAdPanel();    // click, the offer shown, the pressed lock remembered
  void showVideoAd();         // click, the offer hidden, the rewarded video asked for
  void CloseVideoAdPanel();   // click, the offer hidden without a video
  void LockClicked();         // click, VideoPanel shown, SelectedLockNo from the lock's name
  void WatchVideo();          // click only
  void CloseVideoPanel();     // exterior: hides VideoPanel; interior: hides the offer
  void CloseNewVideoPanel();  // hides VideoPanel

  hh::Object* selected_lock() const { return selectedLock.get(); }

  // Called by the manager every frame: a tap on a locked item itself (not only on its small
  // padlock) opens the offer for its lock, as the padlock's own button would.
  void OfferOnLockedTap();

  // Stores the unlock of lockName and opens every lock of that name in the scene now showing (the
  // asking manager's, if it is still there, and the current manager's). Safe to call when the
  // scene that asked for the video has gone.
  static void GrantUnlock(hh::Engine& engine, const std::string& lockName, hh::Ref<hh::Component> asker = {});

 protected:
  void onFail();  // the no-internet panel for 0.3 s
  void DisablePanel();

  // Registers the fields and operations on the manager type T (which derives from LockedItems).
  template <class T>
  static void reflect_locks(hh::Reflect<T>& r) {
    r.field("Locks", &T::Locks)
        .field("videoAdPanel", &T::videoAdPanel)
        .field("noInternetPanel", &T::noInternetPanel)
        .field("VideoPanel", &T::VideoPanel);
    r.op("ShowVideoAdPanel", &T::ShowVideoAdPanel)
        .op("showVideoAd", &T::showVideoAd)
        .op("CloseVideoAdPanel", &T::CloseVideoAdPanel)
        .op("LockClicked", &T::LockClicked)
        .op("WatchVideo", &T::WatchVideo)
        .op("CloseVideoPanel", &T::CloseVideoPanel)
        .op("CloseNewVideoPanel", &T::CloseNewVideoPanel)
        .op("DisablePanel", &T::DisablePanel);
  }

 private:
  // Hides the lock and makes its parent usable by this scene's rule.
  void Open(hh::Object* lock);
  // Opens every lock named lockName (and the remembered one, if it bears that name).
  void OpenAll(const std::string& lockName);
  static LockedItems* Of(hh::Component* c) { return dynamic_cast<LockedItems*>(c); }

  hh::Component& host_;
  Scene scene_;
  LockNumberOf lockNo_;  // the manager's SelectedLockNo
  hh::Ref<hh::Object> selectedLock;
};

// A button in a template that calls an operation of the scene's manager (the object tagged
// "Manager") by name when clicked, so the template needs no path into the scene that uses it.
// With Pulse above 0 it pulses to that factor while it shows (the offer's watch button).
class ManagerButton : public hh::Component {
 public:
  std::string Operation;
  float Pulse = 0;

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  static void reflect(hh::Reflect<ManagerButton>& r);

 private:
  void Call();
  hh::TweenId pulse_{};
  hh::Vec3 restScale_{1, 1, 1};
};

}  // namespace game
