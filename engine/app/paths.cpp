#include "engine/app/paths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace hh {

std::string executable_dir() {
#ifdef __EMSCRIPTEN__
  return "/";  // the browser build's content is packed at /content
#else
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);  // Linux; Android keeps content in the package
  if (ec || exe.empty()) return "";
  return exe.parent_path().string();
#endif
}

std::string first_existing_dir(const std::vector<std::string>& candidates) {
  std::error_code ec;
  for (const std::string& c : candidates)
    if (!c.empty() && fs::is_directory(c, ec)) return fs::weakly_canonical(c, ec).string();
  return "";
}

}  // namespace hh
