/*
 * Keeps integers by key in an SQLite table and goes on working when the file cannot be used. With
 * a file, a change goes into pending_ first and flush then writes the whole map in one
 * transaction; reads look in pending_ before the table. Two fields give the state: an empty path_
 * means memory only, and a path_ with a null db_ means the file is locked and flush must attach it
 * first. failing_ silences repeated error lines and makes later changes flush without waiting.
 */
#include "engine/storage/store.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "engine/app/log.h"

namespace fs = std::filesystem;

namespace hh {
namespace {
constexpr const char* kFile = "settings.db";

// The low byte of an SQLite result is its primary code, so extended forms count too:
// SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
bool busy(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}
}  // namespace

Store::Store(const std::string& dir) {
  if (dir.empty()) {
    open(":memory:", 0);
    return;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    log::error("store: cannot create the data folder '" + dir + "'" + (ec ? ": " + ec.message() : std::string()));
    log::error("store: settings will not be kept this run");
    in_memory();
    return;
  }
  path_ = (fs::path(dir) / kFile).string();
  attach_file(kBusyWaitMs);
  // A fallback to memory clears path_, so a null db_ with a path left means the file is locked.
  if (!db_ && !path_.empty()) {
    // Another program holds the file: wait once more before running on without it.
    log::warning("store: " + path_ + " is locked by another program; waiting for it");
    attach_file(kBusyWaitMs / 2);
    if (!db_ && !path_.empty()) {
      log::error("store: " + path_ +
                 " stays locked by another program; it is left as it is, and what changes is saved "
                 "once it is free");
      failing_ = true;  // said once: the writes that wait for it neither block nor repeat it
    }
  }
}

Store::~Store() {
  // Runs before close, which drops the connection that flush writes through, and waits the full
  // time even when failing_ is set, since no later try follows.
  if (!pending_.empty() && !path_.empty() && !flush(kBusyWaitMs))
    log::error("store: " + std::to_string(pending_.size()) + " setting(s) could not be saved to " + path_);
  close();
}

// An empty path_ turns persistent() false, so later changes go straight to the table. The waiting
// ones are replayed only after open, which prepares set_ and del_.
void Store::in_memory() {
  close();
  path_.clear();
  open(":memory:", 0);
  // What waited for the file is kept for this run.
  for (auto& [k, v] : pending_) write_one(v ? set_ : del_, k, v);
  pending_.clear();
}

// Statements go first: sqlite3_close refuses a connection that still has unfinalized ones.
// Finalizing null does nothing, so this may run on a half-opened or already closed store.
void Store::close() {
  sqlite3_finalize(get_);
  sqlite3_finalize(set_);
  sqlite3_finalize(del_);
  get_ = set_ = del_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// Leaves either a connection with its three statements ready, or all four pointers null. wait_ms
// applies to locks met during setup; a successful open then switches to kBusyWaitMs.
Store::Opened Store::open(const std::string& file, int wait_ms) {
  close();
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    close();
    return Opened::Failed;
  }
  sqlite3_busy_timeout(db_, wait_ms);
  Opened result = Opened::Ok;
  auto fail = [&](int rc, const char* msg) {
    const int primary = rc & 0xff;
    // Only a file that is not a database, or a damaged one, is set aside; a locked, read-only or
    // unreachable one is not.
    result = busy(rc)                                                ? Opened::Busy
             : primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Opened::Damaged
                                                                     : Opened::Failed;
    // Logged before close, because msg may belong to the connection, as the text of sqlite3_errmsg
    // does.
    if (result == Opened::Damaged && msg) log::error(std::string("store: ") + msg);
    close();
    return result;
  };
  // Full sync: a write is on disk before set_int returns.
  const char* setup =
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, setup, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    fail(rc, msg);
    sqlite3_free(msg);
    return result;
  }
  // A damaged file can open fine and fail only when read: check it now.
  sqlite3_stmt* check = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check;", -1, &check, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(check);
  bool ok = rc == SQLITE_ROW && sqlite3_column_text(check, 0) &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  sqlite3_finalize(check);
  // A first row other than "ok" is a successful step that reports damage, so it is mapped to
  // SQLITE_CORRUPT and the file is set aside. Other codes, such as SQLITE_BUSY, are passed on as
  // they are.
  if (!ok) return fail(rc == SQLITE_ROW ? SQLITE_CORRUPT : rc, nullptr);
  rc = sqlite3_prepare_v2(db_, "SELECT value FROM settings WHERE key = ?1;", -1, &get_, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db_,
                            "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                            -1, &set_, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1;", -1, &del_, nullptr);
  if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db_));
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  return Opened::Ok;
}

void Store::attach_file(int wait_ms) {
  Opened r = open(path_, wait_ms);
  if (r == Opened::Ok || r == Opened::Busy) return;  // busy: db_ stays empty, the file untouched
  std::error_code ec;
  if (r == Opened::Failed || !fs::is_regular_file(path_, ec)) {
    // Nothing to set aside: the folder does not let us make the file.
    log::error("store: cannot open " + path_ + "; settings will not be kept this run");
    in_memory();
    return;
  }
  // Really damaged: keep the old file (and its journal) for a look and start an empty store.
  std::string aside = path_ + ".corrupt-" + std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
  fs::rename(path_, aside, ec);
  if (ec) {
    log::error("store: the store file " + path_ + " is unreadable and cannot be moved aside (" + ec.message() +
               "); settings will not be kept this run");
    in_memory();
    return;
  }
  // A journal left under the old name could be rolled back by SQLite into the new store. Often
  // there is none, so a failure here is ignored.
  fs::rename(path_ + "-journal", aside + "-journal", ec);
  log::error("store: the store file " + path_ + " was unreadable; it was moved to " + aside +
             " and an empty store was started");
  if (open(path_, wait_ms) != Opened::Ok) {
    log::error("store: cannot open " + path_ + "; settings will not be kept this run");
    in_memory();
  }
}

void Store::report(const std::string& what) const {
  if (failing_) return;
  failing_ = true;
  log::error("store: " + what + "; the game keeps it and tries again (no further lines until it works)");
}

int32_t Store::get_int(std::string_view key, int32_t fallback) const {
  // A waiting removal holds nullopt and must read as absent, although the table may still have the
  // old value.
  if (auto it = pending_.find(key); it != pending_.end()) return it->second ? *it->second : fallback;
  if (!get_) return fallback;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int32_t v = fallback;
  int rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) v = static_cast<int32_t>(sqlite3_column_int64(get_, 0));
  else if (rc != SQLITE_DONE) report("cannot read '" + std::string(key) + "': " + sqlite3_errmsg(db_));
  // Ends the read, so that the statement does not keep its shared lock on the file.
  sqlite3_reset(get_);
  return v;
}

bool Store::has(std::string_view key) const {
  if (auto it = pending_.find(key); it != pending_.end()) return it->second.has_value();
  if (!get_) return false;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  bool found = sqlite3_step(get_) == SQLITE_ROW;
  sqlite3_reset(get_);
  return found;
}

bool Store::write_one(sqlite3_stmt* st, const std::string& key, const std::optional<int32_t>& v) {
  sqlite3_reset(st);
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (v) sqlite3_bind_int64(st, 2, *v);
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc == SQLITE_DONE;
}

bool Store::flush(int wait_ms) {
  if (pending_.empty()) return true;
  if (!db_) {
    if (path_.empty()) return false;
    // This may end in memory mode, where in_memory has already replayed and cleared pending_; the
    // transaction below is then empty.
    attach_file(wait_ms);
    if (!db_) {
      report(path_ + " is locked by another program; " + std::to_string(pending_.size()) +
             " setting(s) wait to be saved");
      return false;
    }
  }
  sqlite3_busy_timeout(db_, wait_ms);
  // IMMEDIATE takes the write lock at once, so a lock held elsewhere is met here, before an entry
  // is written.
  bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it)
    ok = write_one(it->second ? set_ : del_, it->first, it->second);
  ok = ok && sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    // Read before ROLLBACK, which would replace the message.
    std::string why = sqlite3_errmsg(db_);
    // Autocommit is on when no transaction is open: BEGIN failed, or SQLite has already rolled
    // back by itself.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    std::string keys;
    for (auto& [k, v] : pending_) keys += (keys.empty() ? "'" : ", '") + k + "'";
    report("cannot write " + keys + ": " + why);
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  pending_.clear();
  if (failing_) {
    failing_ = false;
    log::info("store: the settings are saved again");
  }
  return true;
}

bool Store::set_int(std::string_view key, int32_t value) {
  if (!persistent()) {
    if (!set_) return false;
    return write_one(set_, std::string(key), value);
  }
  // A newer change to the same key replaces the waiting one: setting 1 and then 2 while the file
  // is locked saves only 2.
  pending_.insert_or_assign(std::string(key), value);
  // Once writes fail, the next tries do not wait for a lock: the frame goes on.
  return flush(failing_ ? 0 : kBusyWaitMs);
}

bool Store::remove(std::string_view key) {
  if (!persistent()) return del_ && write_one(del_, std::string(key), std::nullopt);
  pending_.insert_or_assign(std::string(key), std::nullopt);
  return flush(failing_ ? 0 : kBusyWaitMs);
}

void Store::retry_pending() {
  // Calls count only while something waits, so with kRetryEvery at 60 the 60th such call is the
  // first to flush.
  if (pending_.empty() || ++retry_calls_ % kRetryEvery != 0) return;
  flush(0);
}

}  // namespace hh
