// What the fuzz targets share: a scratch folder of their own and writing an input into a file.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace hh::fuzz {

// A folder for this fuzzing process, made once and emptied by the caller as it needs.
inline const std::string& scratch() {
  static const std::string dir = [] {
    // In memory where there is such a folder: the store syncs every write to disk.
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                               : std::filesystem::temp_directory_path();
    std::filesystem::path p = base / ("hh-fuzz-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(p);
    std::atexit([] {
      std::error_code gone;
      std::filesystem::remove_all(scratch(), gone);
    });
    return p.string();
  }();
  return dir;
}

inline void write_file(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace hh::fuzz
