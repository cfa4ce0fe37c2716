// Fuzzes the key-value store's file: an input is the settings file found at start. Whatever it
// holds, the store must open it or set it aside and start afresh in the same (usable) folder, read
// and write without a failure, leave a whole file behind, and keep what it wrote for the next start.
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/app/log.h"
#include "engine/storage/store.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {
// The store file passes SQLite's full check.
bool whole(const std::string& file) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &st, nullptr) == SQLITE_OK &&
       sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) &&
       std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}
}  // namespace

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
    if (!s.persistent()) std::abort();  // the folder is usable: whatever the file, a store is kept there
    (void)s.get_int("ConsentSet");
    (void)s.has("PrivacyPanelShownOnce");
    if (!s.set_int("ConsentSet", 1) || !s.set_int("Lock_Door", 7) || !s.remove("PrivacyPanelShownOnce")) std::abort();
    if (!s.saved() || s.get_int("Lock_Door") != 7) std::abort();
  }
  if (!whole(dir + "/settings.db")) std::abort();  // a damaged file is never kept on using
  hh::Store again(dir);
  if (!again.persistent() || again.get_int("Lock_Door") != 7 || again.get_int("ConsentSet") != 1 ||
      again.has("PrivacyPanelShownOnce"))
    std::abort();
  return 0;
}
