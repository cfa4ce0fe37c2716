// The browser build's answer to its page test: where things are on the screen, so that the test can
// touch them through the browser as a child would, and what the store holds, to see what a reload
// kept. It reads the running game and changes nothing. Only the browser build has it.
//
// hh_web_probe(QUESTION) returns a line of JSON:
//   "scene"        {"scene":"Main"}
//   "where NAME"   {"x":0.5,"y":0.8} the middle of the active object NAME (or OUTER/NAME: NAME under
//                  OUTER) as parts of the screen's width and height (from the top left), when a touch
//                  there reaches it; {} otherwise
//   "part"         {"left":4,"route":[[x,y],...]} the house frame's first part waiting in its tray,
//                  the way from it to its place on the frame, and how many parts the tray still holds
//   "store KEY"    {"has":true,"value":1,"journal":"wal"} (how the store commits, see Store::journal)
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/loop/engine.h"
#include "engine/storage/store.h"
#include "game/demo/DemoScript.h"
#include "game/demo/FrameDemo.h"

namespace {

std::string number(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.5f", static_cast<double>(v));
  return b;
}

// A point of the world as parts of the screen, [x,y].
std::string on_screen(hh::Engine& e, hh::Vec3 world) {
  hh::Camera* cam = e.main_camera();
  if (!cam || e.screen_width() <= 0 || e.screen_height() <= 0) return "[0,0]";
  hh::Vec3 s = cam->world_to_screen(world);
  return "[" + number(s.x / static_cast<float>(e.screen_width())) + "," +
         number(s.y / static_cast<float>(e.screen_height())) + "]";
}

// NAME, or OUTER/NAME: the first active NAME under the first active OUTER.
std::string where(hh::Engine& e, const std::string& name) {
  hh::Object* o = nullptr;
  if (size_t slash = name.find('/'); slash != std::string::npos) {
    if (hh::Object* outer = game::autoplay::FindActive(e, name.substr(0, slash)))
      o = game::autoplay::FindActiveUnder(outer, name.substr(slash + 1));
  } else {
    o = game::autoplay::FindActive(e, name);
  }
  if (!o || !game::autoplay::Reachable(e, o)) return "{}";
  std::string p = on_screen(e, game::autoplay::CentreOf(o));
  size_t comma = p.find(',');
  return "{\"x\":" + p.substr(1, comma - 1) + ",\"y\":" + p.substr(comma + 1, p.size() - comma - 2) + "}";
}

std::string first_part(hh::Engine& e) {
  size_t left = 0;
  std::vector<hh::Vec3> way = game::autoplay::NextPartRoute(e, left);
  if (way.empty()) return "{}";
  std::string route;
  for (hh::Vec3 p : way) route += (route.empty() ? "" : ",") + on_screen(e, p);
  return "{\"left\":" + std::to_string(left) + ",\"route\":[" + route + "]}";
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* hh_web_probe(const char* question) {
  static std::string answer;
  hh::Engine* e = hh::Engine::current();
  const std::string q = question ? question : "";
  if (!e) {
    answer = "{}";
  } else if (q == "scene") {
    answer = "{\"scene\":\"" + e->scene_name() + "\"}";
  } else if (q.rfind("where ", 0) == 0) {
    answer = where(*e, q.substr(6));
  } else if (q == "part") {
    answer = first_part(*e);
  } else if (q.rfind("store ", 0) == 0) {
    const std::string key = q.substr(6);
    answer = std::string("{\"has\":") + (e->store().has(key) ? "true" : "false") +
             ",\"value\":" + std::to_string(e->store().get_int(key)) + ",\"journal\":\"" + e->store().journal() + "\"}";
  } else {
    answer = "{}";
  }
  return answer.c_str();
}
