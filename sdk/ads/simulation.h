// The simulated ad network behind the ads SDK stand-in, set from the command line
// (--ad-network, --ad-latency) and from tests.
//
// Clocks: with the wall clock the worker thread times loads by itself (the window); with the game
// clock the main thread ticks the network once a frame with the engine's time, and each tick waits
// until the worker has raised every event that fell due, so a headless run is deterministic: an
// event due in frame N is raised on the worker during frame N and the game sees it at the start of
// frame N+1. Auto picks the game clock headless and the wall clock in a window.
#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "sdk/ads/ads.h"

namespace hh::sdk::ads {

enum class NetworkMode { Online, Offline, NoFill };
enum class ClockMode { Auto, Game, Wall };
enum class AdKind { Banner, Interstitial, Rewarded };

struct SimulationConfig {
  NetworkMode mode = NetworkMode::Online;
  float latency = 0.5f;  // seconds from a load or an initialisation to its result
  ClockMode clock = ClockMode::Auto;
  bool fail_shows = false;      // showing a loaded rewarded ad fails (to test that path)
  float reward_seconds = 5.0f;  // length of the rewarded video's countdown
};

// One ad load as the network received it.
struct RequestRecord {
  AdKind kind;
  std::string unit_id;
  std::vector<std::string> keywords;
  std::map<std::string, std::string> extras;
  ChildDirectedTreatment child_directed = ChildDirectedTreatment::Unspecified;
  MaxAdContentRating max_ad_content_rating = MaxAdContentRating::Unspecified;
  bool personalised = false;  // what the network served: an ad chosen by the player's interests
  double at = 0;              // on the network's clock
};

class Simulation {
 public:
  static void configure(const SimulationConfig& c);  // applies to loads made from now on
  static SimulationConfig config();
  static void set_mode(NetworkMode m);
  static void set_latency(float seconds);
  static void set_fail_shows(bool on);
  // "online", "offline", "no-fill"; false for anything else.
  static bool parse_mode(const std::string& s, NetworkMode& out);
  static const char* mode_name(NetworkMode m);

  // What the network has seen in this engine (main thread).
  static std::vector<RequestRecord> requests();
  static size_t request_count(AdKind kind);
  static int initialize_calls();
  static bool uses_game_clock();  // the clock in force for this engine

  // Wall clock: waits (up to timeout_s) until no job is queued or running on the worker.
  // Game clock: delivers what is due at the engine's current time. For tests.
  static bool wait_idle(double timeout_s = 5.0);
  // Stops the worker thread (joins it) and forgets this engine's SDK state. The engine does this
  // by itself when it shuts down.
  static void shutdown();
};

}  // namespace hh::sdk::ads
