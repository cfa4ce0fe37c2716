// Turns a UI button into a one-shot step to a fixed scene without the loading overlay: the first
// press clicks, hides the given objects, and two seconds later the scene loads.
#pragma once
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace game {

class GoToNextSceneDirect : public hh::Component {
 public:
  std::vector<hh::Ref<hh::Object>> arrayOfButtonsToHide;
  std::string nextSceneName;
  bool showAdNext = false;  // counts the press in AdsCount; the button itself shows no ad
  bool isUseSaving = true;  // kept for the scene files; nothing reads it
  static int AdsCount;      // presses of buttons marked showAdNext in this run

  void GoToNextScene();  // the press handler; later presses are ignored
  void goToNext();       // the delayed step: loads nextSceneName in the background

  void start() override;
  void on_destroy() override;
  static void reflect(hh::Reflect<GoToNextSceneDirect>& r);

 private:
  bool stop = false;
  int listener_ = 0;
};

}  // namespace game
