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

// Where the scratch folder's name is kept: a plain pointer outlives every static destructor, so the
// folder can still be removed at exit.
inline std::string*& scratch_slot() {
  static std::string* dir = nullptr;
  return dir;
}

// A folder for this fuzzing process, made once and removed at exit.
inline const std::string& scratch() {
  std::string*& dir = scratch_slot();
  if (!dir) {
    // In memory where there is such a folder: the store syncs every write to disk.
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                               : std::filesystem::temp_directory_path();
    std::filesystem::path p = base / ("hh-fuzz-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(p);
    dir = new std::string(p.string());
    std::atexit([] {
      std::error_code gone;
      std::filesystem::remove_all(*scratch_slot(), gone);
    });
  }
  return *dir;
}

inline void write_file(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace hh::fuzz
