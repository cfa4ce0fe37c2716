// Checks of how the engine is called. A failed check means the caller misused an engine call (a
// sequence started on no component, a tween of no object): the message says what was wrong and
// what to do instead. Debug builds log it and stop there, so the mistake is found where it is made;
// release builds log it and the call falls back to its safe result (nothing runs, an empty handle).
#pragma once
#include <string_view>

namespace hh {

// What a failed check does after logging, in every build (default: a debug build aborts, a release
// build goes on). Tests of the fallback install their own; nullptr restores the default.
using CheckHandler = void (*)(std::string_view message, const char* file, int line);
void set_check_handler(CheckHandler h);

namespace detail {
void check_failed(std::string_view message, const char* file, int line);
}  // namespace detail

}  // namespace hh

// HH_CHECK(condition, message): true when the condition holds; otherwise reports the misuse and is
// false, so the caller can return its safe result: `if (!HH_CHECK(owner, "...")) return {};`
#define HH_CHECK(cond, message) ((cond) ? true : (::hh::detail::check_failed((message), __FILE__, __LINE__), false))
