// The debug log: one line per entry on standard error, errors marked; captured in memory for tests.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace hh::log {

enum class Level { Info, Warning, Error };
struct Line {
  Level level;
  std::string text;
};

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(Level level, std::string_view text);

void set_capture(bool on);             // keep lines in memory (tests)
void set_echo(bool on);                // write to standard error (default on)
std::vector<Line> lines();             // a copy of the captured lines
std::vector<std::string> texts();      // the captured texts only
bool contains(std::string_view text);  // some captured line equals text
size_t count(std::string_view text);   // captured lines equal to text
void clear();
size_t error_count();  // error lines written since the program started (captured or not)

}  // namespace hh::log
