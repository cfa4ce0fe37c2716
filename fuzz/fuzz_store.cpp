// Fuzzes the key-value store's file: an input is the settings file found at start. The store must
// open it or set it aside, read and write, and keep what it wrote for the next start.
#include <cstdlib>
#include <filesystem>

#include "engine/app/log.h"
#include "engine/storage/store.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  hh::log::set_echo(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = hh::fuzz::scratch() + "/store";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  hh::fuzz::write_file(dir + "/settings.db", data, size);
  {
    hh::Store s(dir);
    (void)s.get_int("ConsentSet");
    (void)s.has("PrivacyPanelShownOnce");
    s.set_int("ConsentSet", 1);
    s.set_int("Lock_Door", 7);
    s.remove("PrivacyPanelShownOnce");
  }
  hh::Store again(dir);
  // What was written survives unless the folder itself could not be used.
  if (again.persistent() && again.saved() && again.get_int("Lock_Door") != 7) std::abort();
  return 0;
}
