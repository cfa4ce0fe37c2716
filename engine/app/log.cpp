#include "engine/app/log.h"

#include <cstdio>
#include <mutex>

namespace hh::log {
namespace {
std::mutex g_mu;
bool g_capture = false;
bool g_echo = true;
size_t g_errors = 0;
// The kept lines are never destroyed: threads still running at exit (a picture being kept, the ads'
// worker) and the destructors of other statics log after this file's statics would be gone.
std::vector<Line>& kept() {
  static auto* v = new std::vector<Line>();
  return *v;
}
}  // namespace

void write(Level level, std::string_view text) {
  std::lock_guard<std::mutex> lock(g_mu);
  if (level == Level::Error) ++g_errors;
  if (g_echo) {
    const char* mark = level == Level::Error ? "error: " : (level == Level::Warning ? "warning: " : "");
    std::fprintf(stderr, "%s%.*s\n", mark, static_cast<int>(text.size()), text.data());
  }
  if (g_capture) kept().push_back({level, std::string(text)});
}

void info(std::string_view text) { write(Level::Info, text); }
void warning(std::string_view text) { write(Level::Warning, text); }
void error(std::string_view text) { write(Level::Error, text); }

void set_capture(bool on) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_capture = on;
}
void set_echo(bool on) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_echo = on;
}
std::vector<Line> lines() {
  std::lock_guard<std::mutex> lock(g_mu);
  return kept();
}
std::vector<std::string> texts() {
  std::lock_guard<std::mutex> lock(g_mu);
  std::vector<std::string> out;
  for (auto& l : kept()) out.push_back(l.text);
  return out;
}
bool contains(std::string_view text) { return count(text) > 0; }
size_t count(std::string_view text) {
  std::lock_guard<std::mutex> lock(g_mu);
  size_t n = 0;
  for (auto& l : kept())
    if (l.text == text) ++n;
  return n;
}
void clear() {
  std::lock_guard<std::mutex> lock(g_mu);
  kept().clear();
}
size_t error_count() {
  std::lock_guard<std::mutex> lock(g_mu);
  return g_errors;
}

}  // namespace hh::log
