#include "engine/storage/store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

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

// The files that belong to the store file and go where it goes: the log and its index, and the
// older mode's journal.
constexpr const char* kBeside[] = {"-wal", "-shm", "-journal"};
}  // namespace

// Copies the file's log into the file on a thread of its own, a while after the game's writes: the
// syncs that make the writes safe on the disk never fall in a frame. It also writes the first frame
// of the log each time the log starts again from its beginning (everything in it copied): that write
// syncs the log's new header, and would otherwise be the next frame's. Its own connection to the
// file; it never reports (the game's writes report what is wrong with the file).
class Store::Copier {
 public:
  explicit Copier(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}
  ~Copier() {  // waits for a copy in progress
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }
  Copier(const Copier&) = delete;
  Copier& operator=(const Copier&) = delete;

  void wake() {
    {
      std::lock_guard<std::mutex> lock(m_);
      wanted_ = true;
    }
    cv_.notify_one();
  }
  // Odd while this thread holds the file for its write; changed after each.
  uint32_t writing() const { return writing_.load(); }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(m_);
    while (!stop_) {
      if (!wanted_) {
        cv_.wait(lock, [&] { return wanted_ || stop_; });
        continue;
      }
      if (cv_.wait_for(lock, std::chrono::milliseconds(kCopyAfterMs), [&] { return stop_; })) break;
      wanted_ = false;
      lock.unlock();
      const bool ok = copy();
      lock.lock();
      if (!ok) wanted_ = true;  // tried again after the same while
    }
    lock.unlock();
    sqlite3_close(db_);
  }

  bool copy() {
    if (!db_) {
      if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
          sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
      }
      sqlite3_busy_timeout(db_, 100);  // the game's writes hold the file for a few microseconds
      sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      sqlite3_exec(db_, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    }
    int logged = -1, copied = -1;
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) != SQLITE_OK) return false;
    if (logged < 0 || copied < logged) return true;  // not a log; or written meanwhile: the game asked again
    // All of the log is in the file: the next write starts it again. This thread's write, unchanged
    // (the file's own version number written back).
    writing_.fetch_add(1);
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr);
    int version = 0;
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "PRAGMA user_version;", -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st) == SQLITE_ROW ? SQLITE_OK : SQLITE_ERROR;
    if (rc == SQLITE_OK) version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    const std::string same = "PRAGMA user_version = " + std::to_string(version) + "; COMMIT;";
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, same.c_str(), nullptr, nullptr, nullptr);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    writing_.fetch_add(1);
    return rc == SQLITE_OK;
  }

  const std::string path_;
  sqlite3* db_ = nullptr;  // this thread's
  std::mutex m_;
  std::condition_variable cv_;
  bool wanted_ = false;
  bool stop_ = false;
  std::atomic<uint32_t> writing_{0};
  std::thread thread_;  // last: starts once the rest is made
};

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
  copier_.reset();
  if (!pending_.empty() && !path_.empty() && !flush(kEdgeWaitMs))
    log::error("store: " + std::to_string(pending_.size()) + " setting(s) could not be saved to " + path_);
  // The quit waits for what the log holds to be copied and synced; the log stays (see close).
  if (db_ && journal_ == "wal") sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  close();
}

void Store::in_memory() {
  close();
  path_.clear();
  pending_.clear();  // the values stay for this run
  locked_ = false;
}

void Store::close() {
  copier_.reset();
  sqlite3_finalize(set_);
  sqlite3_finalize(del_);
  set_ = del_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  journal_.clear();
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
  // Closing leaves the log beside the file (the quit has copied it): a log deleted at the quit would
  // start afresh at the next run, and its first write, which syncs its header, would be a frame's.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // The log where SQLite can keep one. Not where it cannot (no shared memory for its index, a folder
  // that takes no new file) or not now (another program holds the file in the older mode): then
  // the file stays in the mode it is in, and what that is is asked once the file is read.
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL;", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  const bool log_now = rc == SQLITE_ROW && sqlite3_column_text(st, 0) &&
                       std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW && damaged(rc)) return result();
  if (log_now) sqlite3_exec(db_, "PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);  // (a new file's table)
  if (busy(rc)) sqlite3_busy_timeout(db_, 0);                                               // waited for once
  rc = sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return result();
  // A file damaged inside can open and read fine at first: every page and index is checked now
  // (a settings file is a few pages: this takes no time).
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
  // With the log a commit is safe from a kill once written, from a power cut once copied (Copier,
  // never SQLite's own copy after a commit, which would sync in the frame); in the older mode a
  // commit is synced before set_int returns.
  journal_.clear();
  if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode;", -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
    journal_ = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  const bool wal = journal_ == "wal";
  sqlite3_exec(db_, wal ? "PRAGMA synchronous=NORMAL;" : "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
  sqlite3_wal_autocheckpoint(db_, no_thread_ ? 1000 : 0);
  sqlite3_busy_timeout(db_, 0);  // from now on nothing waits for a lock
  // What a game that was ended left in the log is copied soon too.
  std::error_code ec;
  if (wal && fs::file_size(path_ + "-wal", ec) > 0 && !ec) copy_soon();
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
  else if (journal_ != "wal")
    log::info("store: SQLite keeps no log for " + path_ + " here (its mode is '" + journal_ +
              "'): each write is synced in the frame that makes it");
}

void Store::set_aside(const Values& keep, const std::string& why) {
  close();
  // Kept for a look; a new store starts with what could still be read.
  std::error_code ec;
  std::string aside = path_ + ".corrupt-" + std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
  fs::rename(path_, aside, ec);
  if (ec) {
    log::error("store: the store file " + path_ + " " + why + " and cannot be moved aside (" + ec.message() +
               "); settings will not be kept this run");
    in_memory();
    return;
  }
  // With its log (a log left beside the new file would be read into it), its index and journal.
  for (const char* beside : kBeside) {
    const std::string from = path_ + beside;
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, aside + beside, ec);
    if (ec) fs::remove(from, ec);
    if (fs::exists(from, ec)) {
      log::error("store: the store file " + path_ + " " + why + " and its " + from + " cannot be moved aside (" +
                 ec.message() + "); settings will not be kept this run");
      in_memory();
      return;
    }
  }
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

void Store::copy_soon() {
  if (journal_ != "wal" || no_thread_) return;
  if (!copier_) {
    try {
      copier_ = std::make_unique<Copier>(path_);
    } catch (const std::system_error& e) {
      // No thread to be had: SQLite copies the log itself after a commit, now and then (its syncs
      // then in that frame).
      log::warning(std::string("store: no thread to copy the settings' log (") + e.what() +
                   "); it is copied after some writes instead");
      sqlite3_wal_autocheckpoint(db_, 1000);
      no_thread_ = true;
      return;
    }
  }
  copier_->wake();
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
  const uint32_t copying = copier_ ? copier_->writing() : 0;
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
    // The store's own thread writing the first frame of its log (a few milliseconds, once a copy):
    // not another program's lock. Written on the next frame.
    if (locked_ && copier_ && (copying % 2 == 1 || copier_->writing() != copying)) return false;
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
  copy_soon();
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
