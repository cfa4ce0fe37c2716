/*
 * Logs a misuse, then hands over to the installed handler if there is one. When that handler
 * returns, so does the check, so even a debug build goes on to the caller's fallback instead of
 * aborting.
 */
#include "engine/core/check.h"

#include <cstdlib>
#include <string>

#include "engine/app/log.h"

namespace hh {

namespace {
CheckHandler g_handler = nullptr;
}  // namespace

void set_check_handler(CheckHandler h) { g_handler = h; }

namespace detail {

void check_failed(std::string_view message, const char* file, int line) {
  log::error("misuse: " + std::string(message));
  if (g_handler) {
    g_handler(message, file, line);
    return;
  }
#ifndef NDEBUG
  log::error(std::string("misuse: stopped at ") + file + ":" + std::to_string(line) +
             " (debug build; a release build goes on with a safe result)");
  std::abort();
#else
  (void)file;
  (void)line;
#endif
}

}  // namespace detail
}  // namespace hh
