// The rate-this-app prompt package: it counts custom events and, once its display conditions are
// met, asks a grown-up to rate the game in the store (Rate / Later / No thanks). While it shows it
// holds the back key: a press is "Later", and the scene beneath sees none of it. What it counts is
// kept in the key-value store, so the conditions hold across runs.
//
// Conditions (defaults): at least 3 custom events and at least 2 days since the package was first
// used, and never again once the player has rated or declined. "Later" starts both counts afresh.
// Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace hh::sdk::rating {

struct PromptConfig {
  int min_events = 3;
  int min_days = 2;
  std::string store_url = "market://details?id=com.hammerhouse.kids";
  std::function<int32_t()> today;  // days since 1970-01-01; empty = the system clock
  // The app's own check that a grown-up is there, asked before "Rate" and "No thanks" act (an app
  // for children asks behind its parental gate). It calls go_on to carry the choice out, or
  // refused to close the prompt as "Later". Empty: the choices act at once.
  std::function<void(std::function<void()> go_on, std::function<void()> refused)> ask_grown_up;
};

enum class PromptState : int32_t { Undecided = 0, Rated = 1, Declined = 2 };

class RatePrompt {
 public:
  static constexpr const char* kEventsKey = "RatePromptEvents";
  static constexpr const char* kFirstDayKey = "RatePromptFirstDay";
  static constexpr const char* kStateKey = "RatePromptState";

  static void configure(const PromptConfig& c);  // back to the defaults with every new engine
  static PromptConfig config();

  static void increase_custom_events();                                      // one custom event
  static bool show_if_conditions_met(std::function<void()> on_closed = {});  // true if it opened
  static void force_show(std::function<void()> on_closed = {});              // whatever the conditions say
  static bool conditions_met();
  static bool is_showing();
  static int32_t custom_events();
  static PromptState state();
};

}  // namespace hh::sdk::rating
