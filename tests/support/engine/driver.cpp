/*
 * Builds an Engine on the null platform or a given one and steps it by hand. Input calls set
 * pointer or key state first and then run a frame, so that the engine steps with that state in
 * place. The log is shared through its namespace functions: constructing a driver clears the
 * captured lines, and error_lines reads what has gathered since.
 */
#include "tests/support/engine/driver.h"

#include <filesystem>
#include <random>

#include "engine/backends/null/null_platform.h"

namespace fs = std::filesystem;

namespace hh::test {

std::string engine_test_content() { return HH_ENGINE_TEST_CONTENT; }

TempDir::TempDir() {
  std::random_device rd;
  path_ = (fs::temp_directory_path() / ("hh-test-" + std::to_string(rd()) + std::to_string(rd()))).string();
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::vector<std::string> error_lines() {
  std::vector<std::string> out;
  for (const log::Line& l : log::lines())
    if (l.level == log::Level::Error) out.push_back(l.text);
  return out;
}

EngineDriver::EngineDriver(EngineDriverOptions opt, std::unique_ptr<Platform> platform) {
  log::set_echo(opt.echo_log);
  log::set_capture(true);
  log::clear();
  EngineConfig cfg;
  cfg.data_dir = opt.data_dir;
  cfg.content_dir = opt.content_dir.empty() ? engine_test_content() : opt.content_dir;
  cfg.seed = opt.seed;
  cfg.capture_log = true;
  cfg.screen_width = opt.screen_width;
  cfg.screen_height = opt.screen_height;
  if (!platform) platform = null::create_platform(cfg.screen_width, cfg.screen_height);
  engine_ = std::make_unique<Engine>(cfg, std::move(platform));
}

EngineDriver::~EngineDriver() {
  // The engine goes first, so whatever it logs while being destroyed still follows the echo
  // option.
  engine_.reset();
  log::set_echo(true);
}

void EngineDriver::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) frame(dt);
}

void EngineDriver::seconds(float s, float dt) {
  // The slack keeps rounding in the summed frame times from costing an extra frame. With s = 0 no
  // frame runs.
  double end = engine_->time() + static_cast<double>(s) - 1e-6;
  while (engine_->time() < end) frame(dt);
}

bool EngineDriver::load(const std::string& scene) {
  if (!engine_->load_scene_now(scene)) return false;
  frame();
  return true;
}

Vec2 EngineDriver::to_screen(Vec3 world) const {
  Camera* cam = engine_->main_camera();
  // Without a main camera, world x and y are taken as screen coordinates unchanged.
  if (!cam) return {world.x, world.y};
  Vec3 s = cam->world_to_screen(world);
  return {s.x, s.y};
}

void EngineDriver::press(Vec3 w) {
  engine_->input().set_pointer(to_screen(w), true);
  frame();
}

void EngineDriver::move(Vec3 w) {
  engine_->input().set_pointer(to_screen(w), true);
  frame();
}

void EngineDriver::drag(Vec3 from, Vec3 to, int steps) {
  press(from);
  // Starts at 1 because press already spent a frame at from; steps = 4 visits 0.25, 0.5, 0.75 and
  // 1, ending at to.
  for (int i = 1; i <= steps; ++i) move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
}

void EngineDriver::release() {
  engine_->input().set_pointer(engine_->input().pointer_position(), false);
  frame();
}

void EngineDriver::tap(Vec3 w) {
  press(w);
  release();
}

void EngineDriver::click(Object* o) {
  // A failed ASSERT returns from click only; the calling test carries on.
  ASSERT_NE(o, nullptr) << "click on a missing object";
  Vec3 c = o->transform().position();
  if (auto* rt = o->get_component<RectTransform>()) {
    Vec2 mn, sz;
    rt->local_rect(mn, sz);
    // Corner plus half the size, in local space: corner (0, 0) and size (100, 40) give (50, 20),
    // then transformed to world.
    c = o->transform().transform_point(Vec3(mn + sz * 0.5f, 0));
  }
  tap(c);
}

void EngineDriver::back(int n) {
  engine_->input().set_back(true);
  frames(n);
  engine_->input().set_back(false);
  frame();
}

Object* EngineDriver::find(const std::string& path) const {
  // Walks from the roots by name, inactive objects included.
  Object* cur = nullptr;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    int nth = 0;
    // The suffix counts from zero among live siblings of that name, so "Part#2" is the third;
    // without one the first is taken.
    if (auto h = seg.rfind('#'); h != std::string::npos) {
      nth = std::stoi(seg.substr(h + 1));
      seg = seg.substr(0, h);
    }
    const std::vector<Object*>& level = cur ? cur->children() : engine_->roots();
    Object* next = nullptr;
    for (Object* o : level)
      if (o->name() == seg && !o->destroyed() && nth-- == 0) {
        next = o;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return cur;
}

Object* EngineDriver::button_for(const std::string& op, const std::string& arg) const {
  Object* found = nullptr;
  engine_->for_each_object([&](Object* o) {
    auto* b = o->get_component<Button>();
    // The walk cannot stop early, so checking found keeps the first match.
    if (found || !b || !o->active_in_hierarchy() || !b->interactable) return;
    for (const ClickBinding& c : b->on_click) {
      auto* s = std::get_if<std::string>(&c.arg);
      // An empty arg accepts any binding with this op; otherwise the binding must hold an equal
      // string.
      if (c.op == op && (arg.empty() || (s && *s == arg))) found = o;
    }
  });
  return found;
}

}  // namespace hh::test
