#include "engine/storage/store.h"

#include <chrono>
#include <filesystem>
#include <sqlite3.h>

#include "engine/app/log.h"

namespace fs = std::filesystem;

namespace hh {
namespace {
constexpr const char* kFile = "settings.db";
}

Store::Store(const std::string& dir) {
  if (dir.empty()) {
    open(":memory:");
    return;
  }
  auto in_memory = [this] {
    close();
    path_.clear();
    open(":memory:");
  };
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    log::error("store: cannot create the data folder '" + dir + "'" + (ec ? ": " + ec.message() : std::string()));
    log::error("store: settings will not be kept this run");
    in_memory();
    return;
  }
  path_ = (fs::path(dir) / kFile).string();
  if (open(path_)) return;
  close();
  if (!fs::is_regular_file(path_, ec)) {
    // Nothing to set aside: the folder does not let us make the file.
    log::error("store: cannot open " + path_ + "; settings will not be kept this run");
    in_memory();
    return;
  }
  // Unreadable or corrupt: keep the old file (and its journal) for a look and start an empty store.
  std::string aside =
      path_ + ".corrupt-" + std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
  fs::rename(path_, aside, ec);
  if (ec) {
    log::error("store: the store file " + path_ + " is unreadable and cannot be moved aside (" + ec.message() +
               "); settings will not be kept this run");
    in_memory();
    return;
  }
  fs::rename(path_ + "-journal", aside + "-journal", ec);
  log::error("store: the store file " + path_ + " was unreadable; it was moved to " + aside +
             " and an empty store was started");
  if (!open(path_)) {
    log::error("store: cannot open " + path_ + "; settings will not be kept this run");
    in_memory();
  }
}

Store::~Store() { close(); }

void Store::close() {
  sqlite3_finalize(get_);
  sqlite3_finalize(set_);
  sqlite3_finalize(del_);
  get_ = set_ = del_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool Store::open(const std::string& file) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return false;
  sqlite3_busy_timeout(db_, 2000);
  // Full sync: a write is on disk before set_int returns.
  const char* setup =
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";
  char* msg = nullptr;
  if (sqlite3_exec(db_, setup, nullptr, nullptr, &msg) != SQLITE_OK) {
    if (msg) log::error(std::string("store: ") + msg);
    sqlite3_free(msg);
    return false;
  }
  // A damaged file can open fine and fail only when read: check it now.
  sqlite3_stmt* check = nullptr;
  bool ok = sqlite3_prepare_v2(db_, "PRAGMA quick_check;", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  sqlite3_finalize(check);
  if (!ok) return false;
  if (sqlite3_prepare_v2(db_, "SELECT value FROM settings WHERE key = ?1;", -1, &get_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                         -1, &set_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1;", -1, &del_, nullptr) != SQLITE_OK)
    return false;
  return true;
}

int32_t Store::get_int(std::string_view key, int32_t fallback) const {
  if (!get_) return fallback;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int32_t v = fallback;
  int rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) v = static_cast<int32_t>(sqlite3_column_int64(get_, 0));
  else if (rc != SQLITE_DONE) log::error(std::string("store: cannot read '") + std::string(key) + "': " + sqlite3_errmsg(db_));
  sqlite3_reset(get_);
  return v;
}

bool Store::has(std::string_view key) const {
  if (!get_) return false;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  bool found = sqlite3_step(get_) == SQLITE_ROW;
  sqlite3_reset(get_);
  return found;
}

bool Store::set_int(std::string_view key, int32_t value) {
  if (!set_) return false;
  sqlite3_reset(set_);
  sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(set_, 2, value);
  int rc = sqlite3_step(set_);
  sqlite3_reset(set_);
  if (rc != SQLITE_DONE) {
    log::error(std::string("store: cannot write '") + std::string(key) + "': " + sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

bool Store::remove(std::string_view key) {
  if (!del_) return false;
  sqlite3_reset(del_);
  sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(del_);
  sqlite3_reset(del_);
  return rc == SQLITE_DONE;
}

}  // namespace hh
