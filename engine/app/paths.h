// Where the running program is, so that an installed or moved game finds what ships beside it.
#pragma once
#include <string>
#include <vector>

namespace hh {

std::string executable_dir();  // the folder of the running binary, "" when it cannot be told

// The first of these folders that exists, or "" when none does.
std::string first_existing_dir(const std::vector<std::string>& candidates);

}  // namespace hh
