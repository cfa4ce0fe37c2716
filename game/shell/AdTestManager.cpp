/*
 * Leaves the work to SceneFlow: the overlay is bound at start, the back key checked each update.
 */
#include "game/shell/AdTestManager.h"

namespace game {

void AdTestManager::reflect(hh::Reflect<AdTestManager>& r) { reflect_flow(r); }

void AdTestManager::start() { BindLoadingOverlay(); }

void AdTestManager::update() { HandleBackKey("Main", false); }

}  // namespace game
