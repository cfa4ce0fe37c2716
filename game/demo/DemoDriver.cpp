/*
 * Plays the activities in list order, one step call at a time. Between activities it presses
 * buttons that lead toward the next scene; once that scene has settled, the activity's plan fills
 * a script, which then runs until it ends or its time is up. Navigation and scripts share one
 * finger, so it is lifted before navigation takes over again. A timeout is counted and the run
 * goes on, so the result is settled only at the end of the list.
 */
#include "game/demo/DemoDriver.h"

#include <cstdio>
#include <memory>

#include "engine/app/log.h"
#include "engine/ui/ui.h"
#include "game/demo/ExteriorDemo.h"
#include "game/demo/FrameDemo.h"
#include "game/demo/GalleryDemo.h"
#include "game/demo/InteriorDemo.h"
#include "game/demo/PictureDemo.h"
#include "game/demo/PuzzleDemo.h"
#include "game/game.h"
#include "game/shell/HomeManager.h"

namespace game::autoplay {

const std::vector<Activity>& Activities() {
  static const std::vector<Activity> list{
      {"BuildHouse", "BuildHouse", PlanFrame, 300.0f},
      {"HouseExterior", "HouseExterior", PlanExterior, 300.0f},
      {"HouseInterior", "HouseInterior", PlanInterior, 300.0f},
      {"MakePicture", "MakePicture", PlanPicture, 120.0f},
      {"DotToDot", "DotToDot", PlanDots, 120.0f},
      {"MiniGamePuzzle", "MiniGamePuzzle", PlanPuzzle, 180.0f},
      {"HouseGallery", "Main", PlanGallery, 60.0f, GalleryUnavailable},
  };
  return list;
}

namespace {

constexpr double kSceneSettles = 0.3;  // seconds after a scene starts before the child acts
constexpr int kStillFrames = 15;       // a button is pressed once it has stopped moving
constexpr double kNoWayAfter = 40.0;   // seconds in a scene with no button that leads on

// Dialogs that stand in the way are answered first; then the way on.
const char* const kDismiss[] = {"Decline", "PrivacyOkay"};

// Scenes reached from the home screen's tray of mini games, by their button's operation.
const char* TrayOp(const std::string& scene) {
  if (scene == "MiniGamePuzzle") return "LoadPuzzleScene";
  if (scene == "MakePicture") return "LoadPictureScene";
  if (scene == "DotToDot") return "LoadDotToDotScene";
  return nullptr;
}

// An empty arg accepts the operation with any argument; otherwise the binding must carry an equal
// string, so a LoadSelectedLevel button for "Main" does not lead to "BuildHouse".
bool Leads(const hh::Button& b, const std::string& op, const std::string& arg) {
  for (const hh::ClickBinding& c : b.on_click) {
    if (c.op != op) continue;
    auto* s = std::get_if<std::string>(&c.arg);
    if (arg.empty() || (s && *s == arg)) return true;
  }
  return false;
}

// The callback cannot end the walk, so the first match is kept and later objects are passed over.
hh::Object* ButtonFor(hh::Engine& e, const std::string& op, const std::string& arg = "") {
  hh::Object* found = nullptr;
  e.for_each_object([&](hh::Object* o) {
    if (found || !o->active_in_hierarchy() || o->destroyed()) return;
    auto* b = o->get_component<hh::Button>();
    if (b && b->interactable && Leads(*b, op, arg) && Reachable(e, o)) found = o;
  });
  return found;
}

}  // namespace

class Driver {
 public:
  int result() const { return result_; }
  bool step(hh::Engine& e) {
    // Set before any plan is made, since plans such as PlanExterior ask Hurried() while they queue
    // their steps.
    if (!paced_) {
      const LaunchOptions& o = session(e).launch;
      SetPace(o.hurried, o.seed);
      paced_ = true;
    }
    const auto& list = Activities();
    if (current_ >= list.size()) {
      result_ = failures_ == 0 ? 0 : 1;
      return false;
    }
    if (e.scene_name() != scene_) {
      scene_ = e.scene_name();
      scene_since_ = e.time();
      went_straight_ = false;
    }
    const Activity& a = list[current_];
    if (!playing_) {
      if (scene_ == a.scene && e.time() - scene_since_ >= kSceneSettles) {
        if (const char* why = a.unavailable ? a.unavailable(e) : nullptr) {
          std::printf("demo: %s skipped (%s)\n", a.name.c_str(), why);
          std::fflush(stdout);
          ++current_;
          scene_since_ = e.time();
          return true;
        }
        // Steps left by an activity that timed out would otherwise run ahead of the new plan,
        // because then() appends.
        script_.clear();
        a.plan(script_, finger_);
        playing_ = true;
        started_ = e.time();
      } else {
        Navigate(e, a.scene);
      }
      return true;
    }
    bool more = script_.step(e);
    // A script that finishes in the very frame its limit passes still counts as done, because more
    // is false then.
    if (!more || e.time() - started_ > a.time_limit) {
      if (finger_.is_down()) finger_.up(e);
      std::printf("demo: %s %s\n", a.name.c_str(), more ? "failed" : "done");
      std::fflush(stdout);
      if (more) ++failures_;
      ++current_;
      playing_ = false;
      scene_since_ = e.time();  // the way to the next activity is timed from here
    }
    return true;
  }

 private:
  // Picks at most one button per call, in order: the ad's close, dialogs, a direct link, the tray,
  // the selection scene. A press takes two calls, down in one and up in the next.
  void Navigate(hh::Engine& e, const std::string& target) {
    if (finger_.is_down()) {
      finger_.up(e);
      return;
    }
    hh::Object* next = nullptr;
    if (hh::Object* ad = FindActive(e, "FullScreenAd")) next = FindUnder(ad, "Close");
    for (const char* op : kDismiss)
      if (!next) next = ButtonFor(e, op);
    if (!next) next = ButtonFor(e, "LoadSelectedLevel", target);
    if (const char* op = TrayOp(target); !next && op) {  // home first, then the tray's button
      // With the panel shown but its button not reachable yet, ShowMiniGamePanel is not pressed
      // again.
      if (scene_ != "Main") next = ButtonFor(e, "LoadSelectedLevel", "Main");
      else if (!(next = ButtonFor(e, op)) && !HomeManager::isPanelShown) next = ButtonFor(e, "ShowMiniGamePanel");
    }
    if (!next && target != "Main") next = ButtonFor(e, "LoadSelectionScene");
    if (next && Reachable(e, next)) {
      hh::Vec3 p = CentreOf(next);
      // The count restarts when the button changes or moves by 0.001 units or more. The first
      // sighting counts 0, so a button that stays put is pressed on the 16th call.
      still_ = (next == candidate_.get() && glm::length(p - candidate_at_) < 1e-3f) ? still_ + 1 : 0;
      candidate_ = next->ref();
      candidate_at_ = p;
      if (still_ >= kStillFrames) {
        finger_.down(e, p);
        still_ = 0;
      }
      return;
    }
    // Only calls that found no button to press get here. The flag allows one load until the scene
    // name changes, so a slow load is not requested again every frame.
    if (!went_straight_ && e.time() - scene_since_ > kNoWayAfter) {
      hh::log::warning("demo: no way from " + scene_ + " to " + target + "; loading it");
      e.load_scene(target);
      went_straight_ = true;
    }
  }

  static hh::Object* FindUnder(hh::Object* o, const std::string& name) {
    for (hh::Object* c : o->children()) {
      if (!c->active_in_hierarchy()) continue;
      if (c->name() == name) return c;
      if (hh::Object* f = FindUnder(c, name)) return f;
    }
    return nullptr;
  }

  size_t current_ = 0;
  bool playing_ = false;
  Script script_;
  Finger finger_;
  double started_ = 0;
  std::string scene_;
  double scene_since_ = 0;
  bool went_straight_ = false;
  hh::Ref<hh::Object> candidate_;
  hh::Vec3 candidate_at_{0};
  int still_ = 0;
  int failures_ = 0;
  // Stays 1 until the list is finished, so a run cut short does not report success.
  int result_ = 1;
  bool paced_ = false;
};

Demo::Demo() : driver_(std::make_unique<Driver>()) {}
// Defined here, where Driver is complete: the unique_ptr could not delete it from the header's
// forward declaration.
Demo::~Demo() = default;
bool Demo::step(hh::Engine& e) { return driver_->step(e); }
int Demo::result() const { return driver_->result(); }

}  // namespace game::autoplay
