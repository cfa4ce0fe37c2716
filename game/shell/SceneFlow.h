// Scene changes behind the loading overlay, shared by every scene manager: the click, the overlay
// shown, its bar filled by a 0-to-1 tween over 3 seconds, then the next scene loaded. The back key
// leads once per scene visit to the selection screen or the home screen.
#pragma once
#include <string>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui.h"

namespace game {

inline constexpr const char* kLoadingTag = "Loading";
inline constexpr float kSceneChangeSeconds = 3.0f;

// The overlay and its bar, as every manager holds them (the home screen creates the overlay).
class LoadingOverlayUser : public hh::Component {
 public:
  hh::Ref<hh::Object> LoadingPanel;
  hh::Ref<hh::Image> FillImage;

  void tweenOnUpdateCallBack(float newValue);  // the bar follows the tween
  // A scene change that did not happen (an unknown name, a broken scene file): the overlay goes
  // away again so that the child is not left in front of a full bar.
  void OverlayBackAfterFailedLoad();

  // The run's overlay: the active object tagged "Loading" or, when none is active (a scene reached
  // without the overlay shown), the hidden one kept across loads. Null before it was created.
  static hh::Object* FindLoadingOverlay(hh::Engine& e);

  // A scene change from this scene is under way (from its start until the next scene replaces this
  // one, or until a load that did not happen gives the screen back).
  bool Leaving() const { return leaving_; }

 protected:
  // Registers the overlay's fields and the bar's callback on a manager type.
  template <class T>
  static void reflect_overlay(hh::Reflect<T>& r) {
    r.field("LoadingPanel", &T::LoadingPanel).field("FillImage", &T::FillImage);
    r.op("tweenOnUpdateCallBack", &T::tweenOnUpdateCallBack)
        .op("OverlayBackAfterFailedLoad", &T::OverlayBackAfterFailedLoad);
  }

  // Takes the bar (child 0 of child 2 of the overlay), empties it and hides the overlay.
  void BindBar();
  // Finds the overlay by its tag, then BindBar. Missing overlay: logged, changes still work.
  void BindLoadingOverlay();
  // Click, overlay shown, bar tween over 3 s calling complete_op by name on this object at its end.
  void StartSceneChange(const char* complete_op);
  // Loads the scene at the end of this frame. Should it stay (its file is broken, or there is no
  // such scene), this manager is still here in the next frame and takes the overlay away.
  void LoadScene(const std::string& name);

 private:
  bool leaving_ = false;
};

// Managers with a scene name to load (all but the home screen).
class SceneFlow : public LoadingOverlayUser {
 public:
  std::string SceneName;
  bool EscapePressed = false;

  void LoadSelectedLevel(std::string LoadSceneName);
  void LoadNextScene();

 protected:
  // The first step of the manager's frame update: at most one scene change per visit.
  void HandleBackKey(const char* target, bool extra_click);

  // The Up (first page) and Down (second page) buttons of a paged panel: the click, then the page
  // shown among the children 0 and 1 of the clicked button's parent, whichever panel that is.
  void SwitchPage(bool first_page);

  // Registers the shared fields and operations on a manager type.
  template <class T>
  static void reflect_flow(hh::Reflect<T>& r) {
    reflect_overlay(r);
    r.field("SceneName", &T::SceneName);
    r.op("LoadSelectedLevel", &T::LoadSelectedLevel).op("LoadNextScene", &T::LoadNextScene);
  }
};

}  // namespace game
