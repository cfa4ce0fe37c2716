#include "engine/storage/store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "engine/app/log.h"

namespace fs = std::filesystem;

namespace hh {
namespace {
constexpr const char* kFile = "settings.db";
constexpr uintmax_t kMaxFileBytes = uintmax_t{4} << 20;

bool busy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The file's content is at fault (damaged, not a database, not the game's), not the place it is
// in (locked, read-only, unreachable, a full disk, too little memory).
bool damaged(int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_INTERRUPT:
    case SQLITE_NOLFS:
    case SQLITE_AUTH: return false;
    default: return true;
  }
}
}  // namespace

Store::Store(const std::string& dir) {
  if (dir.empty()) return;  // in memory
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    log::error("store: cannot create the data folder '" + dir + "'" + (ec ? ": " + ec.message() : std::string()));
    log::error("store: settings will not be kept this run");
    return;
  }
  path_ = (fs::path(dir) / kFile).string();
  attach(kEdgeWaitMs);
  if (!db_ && !path_.empty()) {
    log::error("store: " + path_ +
               " is locked by another program; it is left as it is, its settings are read once it is free, "
               "and what changes meanwhile is saved then");
    failing_ = true;  // said once: the writes that wait for it neither block nor repeat it
  }
}

Store::~Store() {
  if (!pending_.empty() && !path_.empty() && !flush(kEdgeWaitMs))
    log::error("store: " + std::to_string(pending_.size()) + " setting(s) could not be saved to " + path_);
  close();
}

void Store::in_memory() {
  close();
  path_.clear();
  pending_.clear();  // the values stay for this run
  locked_ = false;
}

void Store::close() {
  sqlite3_finalize(set_);
  sqlite3_finalize(del_);
  set_ = del_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

Store::Result Store::open(int wait_ms, Values& found) {
  close();
  // The game's file holds a few dozen settings in a few pages; one far larger is not the game's,
  // and would be checked and read whole at every start.
  std::error_code size_ec;
  if (const uintmax_t bytes = fs::file_size(path_, size_ec); !size_ec && bytes > kMaxFileBytes) {
    why_ = "it is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return Result::Damaged;
  }
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  const char* not_ours = nullptr;  // a whole database, but not the game's store
  auto result = [&] {
    why_ = not_ours ? not_ours : db_ && !damaged(rc) ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    // A file that cannot be made: what the folder says (SQLite's own last try was to read it).
    std::error_code ec;
    const std::string dir = fs::path(path_).parent_path().string();
    if ((rc & 0xff) == SQLITE_CANTOPEN && !fs::exists(path_, ec) && ::access(dir.c_str(), W_OK) != 0)
      why_ = "the folder cannot be written to: " + std::string(std::strerror(errno));
    close();
    return busy(rc) ? Result::Busy : damaged(rc) ? Result::Damaged : Result::Failed;
  };
  if (rc != SQLITE_OK) return result();
  sqlite3_busy_timeout(db_, wait_ms);
  // Full sync: a write is on disk before set_int returns.
  rc = sqlite3_exec(db_,
                    "PRAGMA synchronous=FULL;"
                    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return result();
  // A file damaged inside can open and read fine at first: every page and index is checked now
  // (a settings file is a few pages: this takes no time).
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(1);", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  const bool whole = rc == SQLITE_ROW && sqlite3_column_text(st, 0) &&
                     std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
  sqlite3_finalize(st);
  if (rc == SQLITE_ROW && !whole) rc = SQLITE_CORRUPT;
  if (whole) {
    // The game's file holds its one table and nothing else: no other table, view or trigger (which
    // would run on every write) belongs in it.
    rc = sqlite3_prepare_v2(db_,
                            "SELECT count(*) FROM sqlite_master WHERE NOT ((type = 'table' AND name = 'settings') "
                            "OR (type = 'index' AND name = 'sqlite_autoindex_settings_1'));",
                            -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && sqlite3_column_int64(st, 0) != 0) {
      rc = SQLITE_NOTADB;
      not_ours = "it holds more than the settings table";
    }
    sqlite3_finalize(st);
  }
  // Everything that can be read, also from a damaged file (to start the new one with).
  if (!busy(rc)) {
    const int prepared = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings;", -1, &st, nullptr);
    int step = prepared == SQLITE_OK ? SQLITE_ROW : prepared;
    while (prepared == SQLITE_OK && (step = sqlite3_step(st)) == SQLITE_ROW)
      if (const unsigned char* k = sqlite3_column_text(st, 0))
        found[std::string(reinterpret_cast<const char*>(k), static_cast<size_t>(sqlite3_column_bytes(st, 0)))] =
            static_cast<int32_t>(sqlite3_column_int64(st, 1));
    sqlite3_finalize(st);
    if (rc == SQLITE_ROW && step != SQLITE_DONE) rc = busy(step) ? step : SQLITE_CORRUPT;
  }
  if (rc == SQLITE_ROW) rc = SQLITE_OK;
  if (rc != SQLITE_OK) return result();
  rc = sqlite3_prepare_v2(db_,
                          "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                          -1, &set_, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1;", -1, &del_, nullptr);
  // A table of other columns is not the game's either.
  if (rc != SQLITE_OK && !busy(rc)) {
    rc = SQLITE_NOTADB;
    not_ours = "its settings table is not the game's";
  }
  if (rc != SQLITE_OK) return result();
  sqlite3_busy_timeout(db_, 0);  // from now on nothing waits for a lock
  return Result::Ok;
}

void Store::attach(int wait_ms) {
  Values found;
  const Result r = open(wait_ms, found);
  locked_ = r == Result::Busy;
  if (r == Result::Busy) return;  // db_ stays empty, the file untouched
  std::error_code ec;
  if (r == Result::Failed || (r == Result::Damaged && !fs::is_regular_file(path_, ec))) {
    // Nothing to set aside: the folder does not let us make the file.
    log::error("store: cannot open " + path_ + " (" + why_ + "); settings will not be kept this run");
    in_memory();
    return;
  }
  // What the child changed before the file could be read stays over what it holds.
  for (auto& [k, v] : pending_)
    if (v) found[k] = *v;
    else found.erase(k);
  values_ = std::move(found);
  if (r == Result::Damaged) set_aside(values_, "is damaged or is not a settings store (" + why_ + ")");
}

void Store::set_aside(const Values& keep, const std::string& why) {
  close();
  // Kept for a look, with its journal; a new store starts with what could still be read.
  std::error_code ec;
  std::string aside = path_ + ".corrupt-" + std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
  fs::rename(path_, aside, ec);
  if (ec) {
    log::error("store: the store file " + path_ + " " + why + " and cannot be moved aside (" + ec.message() +
               "); settings will not be kept this run");
    in_memory();
    return;
  }
  fs::rename(path_ + "-journal", aside + "-journal", ec);
  log::error(
      "store: the store file " + path_ + " " + why + "; it was moved to " + aside + " and a new store was started" +
      (keep.empty() ? std::string() : " with the " + std::to_string(keep.size()) + " setting(s) still readable"));
  Values fresh;
  if (renewing_ || open(0, fresh) != Result::Ok) {
    log::error("store: cannot open a new " + path_ + " (" + why_ + "); settings will not be kept this run");
    in_memory();
    return;
  }
  pending_.clear();
  for (auto& [k, v] : keep) pending_[k] = v;
  renewing_ = true;  // a new file found damaged too is not set aside again
  flush(0);
  renewing_ = false;
}

void Store::report(const std::string& what) const {
  if (failing_) return;
  failing_ = true;
  log::error("store: " + what + "; the game keeps it and tries again (no further lines until it works)");
}

int32_t Store::get_int(std::string_view key, int32_t fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

bool Store::has(std::string_view key) const { return values_.find(key) != values_.end(); }

bool Store::flush(int wait_ms) {
  if (pending_.empty()) return true;
  if (!db_) {
    if (path_.empty()) return false;
    attach(wait_ms);
    if (!db_) {
      if (!path_.empty())
        report(path_ + " is locked by another program; " + std::to_string(pending_.size()) +
               " setting(s) wait to be saved");
      return path_.empty();  // a store that fell back to memory keeps its values
    }
    if (pending_.empty()) return true;
  }
  sqlite3_busy_timeout(db_, wait_ms);
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
  for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
    sqlite3_stmt* st = it->second ? set_ : del_;
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
    if (it->second) sqlite3_bind_int64(st, 2, *it->second);
    rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(db_, 0);
  if (rc != SQLITE_OK) {
    const std::string why = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    locked_ = busy(rc);
    if (damaged(rc) && !renewing_) {
      // Damaged inside since it was read: a new store, with every value the game holds.
      const Values keep = values_;
      set_aside(keep, "is damaged (" + why + ")");
      return pending_.empty();
    }
    std::string keys;
    for (auto& [k, v] : pending_) keys += (keys.empty() ? "'" : ", '") + k + "'";
    report("cannot write " + keys + ": " + why);
    return false;
  }
  locked_ = false;
  pending_.clear();
  if (failing_) {
    failing_ = false;
    log::info("store: the settings are saved again");
  }
  return true;
}

bool Store::set_int(std::string_view key, int32_t value) {
  values_.insert_or_assign(std::string(key), value);
  if (!persistent()) return true;
  pending_.insert_or_assign(std::string(key), value);
  return flush(0);
}

bool Store::remove(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
  if (!persistent()) return true;
  pending_.insert_or_assign(std::string(key), std::nullopt);
  return flush(0);
}

void Store::retry_pending() {
  if (path_.empty()) return;
  ++retry_calls_;
  if (!db_) {
    // Locked since the start: its values are read (and what waits written) once it is free.
    attach(0);
    if (db_) flush(0);
    return;
  }
  if (pending_.empty()) return;
  if (locked_ || retry_calls_ % kRetryEvery == 0) flush(0);
}

}  // namespace hh
