// The home screen: the hub of the game. Starts the music, sets the device-wide screen and touch
// settings, starts the ads on the first visit, animates its title and buttons, creates the loading
// overlay on its first start, and leads to the selection screen and the two mini games.
#pragma once
#include "engine/core/assets.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/time/scheduler.h"
#include "game/shell/SceneFlow.h"

namespace game {

class HomeManager : public LoadingOverlayUser {
 public:
  hh::Ref<hh::Object> PlayButton;      // UIAnimator 0 = entrance; pulses while the scene lives
  hh::Ref<hh::Object> Title;           // UIAnimator 0 = entrance, 1 = the flourish every 4 s
  hh::Ref<hh::Object> MiniGamesPanel;  // UIAnimator 0 = at start, 1 = open, 2 = close
  hh::Ref<hh::Object> MiniGameButton;  // UIAnimator 0 = entrance
  hh::TemplateRef loadingPrefab;       // the loading overlay, made once per run
  hh::Ref<hh::Object> PrivacyPolicyPanel;

  static bool instantiated;  // the overlay exists in this run
  static bool isPanelShown;  // the mini-games panel is open

  // Scene changes behind the overlay, each with its fixed target.
  void LoadSelectionScene();
  void LoadPuzzleScene();
  void LoadPictureScene();
  void LoadDotToDotScene();
  void LoadNextScene();          // "SelectionScene"
  void LoadNextScenePuzzle();    // "MiniGamePuzzle"
  void LoadNextScenePicture();   // "MakePicture"
  void LoadNextSceneDotToDot();  // "DotToDot"

  void ShowMiniGamePanel();  // open / close in turn
  void PrivacyBtn();
  void PrivacyOkBtn();
  void ShowAds();  // a fresh banner, shown

  void start() override;
  static void reflect(hh::Reflect<HomeManager>& r);

 private:
  hh::Sequence AnimateTile();
  void CreateOrFindOverlay();
};

}  // namespace game
