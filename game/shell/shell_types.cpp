/*
 * Ties the shell's component types to the strings they are registered under, and gives the ad code
 * ParentalGate::OpenUrl as its way to open links. It is one function of plain calls that keeps no
 * state of its own.
 */
#include "engine/core/reflect.h"
#include "game/ads/MobAdsNetwork.h"
#include "game/shell/AdTestManager.h"
#include "game/shell/BackKeyLayer.h"
#include "game/shell/Celebration.h"
#include "game/shell/ComingSoonManager.h"
#include "game/shell/ConsentAndPolicy.h"
#include "game/shell/DragHandles.h"
#include "game/shell/ExitPopUp.h"
#include "game/shell/GameBoot.h"
#include "game/shell/GoToNextSceneDirect.h"
#include "game/shell/GrownUpsCorner.h"
#include "game/shell/HomeManager.h"
#include "game/shell/HouseGallery.h"
#include "game/shell/Language.h"
#include "game/shell/LockedItems.h"
#include "game/shell/ParentalGate.h"
#include "game/shell/PlayClock.h"
#include "game/shell/SelectionManager.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIAnimator.h"

namespace game {

void register_shell_types() {
  hh::register_type<SoundManager>("SoundManager");
  hh::register_type<UIAnimator>("UIAnimator");
  hh::register_type<HomeManager>("HomeManager");
  hh::register_type<SelectionManager>("SelectionManager");
  hh::register_type<ComingSoonManager>("ComingSoonManager");
  hh::register_type<ExitPopUp>("ExitPopUp");
  // The string is the type's registered name and is spelled differently from the class. The two
  // are independent: renaming the class leaves the registered name as it is, while editing the
  // string changes what a lookup by name has to ask for.
  hh::register_type<ConsentAndPolicy>("ConcentAndPolicy");
  hh::register_type<GoToNextSceneDirect>("GoToNextSceneDirect");
  hh::register_type<GameBoot>("GameBoot");
  hh::register_type<BackKeyLayer>("BackKeyLayer");
  hh::register_type<Drag>("Drag");
  hh::register_type<Drag1>("Drag1");
  hh::register_type<ParentalGate>("ParentalGate");
  hh::register_type<GrownUpsCorner>("GrownUpsCorner");
  hh::register_type<HouseGallery>("HouseGallery");
  hh::register_type<AdTestManager>("AdTestManager");
  hh::register_type<ManagerButton>("ManagerButton");
  // The ad manager's store link leaves the game through the grown-ups' gate.
  MobAdsNetwork::SetLinkOpener(&ParentalGate::OpenUrl);
  hh::register_type<Celebration>("Celebration");
  hh::register_type<Translated>("Translated");
  hh::register_type<PlayClock>("PlayClock");
}

}  // namespace game
