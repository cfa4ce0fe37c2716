// The persistent key-value store of 32-bit integers, on SQLite in the per-user data folder.
// Every write is committed before it returns, so a crash or a kill loses nothing already written.
// A corrupt store file is reported, set aside and replaced by an empty one. A file that another
// program holds locked is not corrupt: it is waited for, then left untouched while the game runs
// on; what is written meanwhile is kept (and read back) and saved once the file is free again.
// A write that fails (a locked or read-only file, a full disk) is one error line until the store
// works again, and is kept to be written later in the same way.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace hh {

class Store {
 public:
  explicit Store(const std::string& dir);  // "" = in memory (nothing persists)
  ~Store();                                // a last try to save what is still waiting
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  int32_t get_int(std::string_view key, int32_t fallback = 0) const;  // absent reads fallback
  bool has(std::string_view key) const;
  // True once the value is on disk (in memory: kept). False, with one error line while writes keep
  // failing, when it could not be written yet: the value is kept, read back and written later.
  bool set_int(std::string_view key, int32_t value);
  bool remove(std::string_view key);
  const std::string& path() const { return path_; }
  bool persistent() const { return !path_.empty(); }  // backed by a file (perhaps waiting for it)
  bool saved() const { return pending_.empty(); }     // nothing waits to be written
  // Tries again to open the file and write what waits, without blocking, on every kRetryEvery-th
  // call. The engine calls it every frame (so about once a second).
  void retry_pending();
  static constexpr int kRetryEvery = 60;

  static constexpr int kBusyWaitMs = 2000;  // how long one attempt waits for another's lock

 private:
  enum class Opened { Ok, Busy, Damaged, Failed };
  Opened open(const std::string& file, int wait_ms);
  void close();
  void attach_file(int wait_ms);  // open the file (setting a damaged one aside) or note it busy
  bool flush(int wait_ms);        // write what waits, in one transaction
  bool write_one(sqlite3_stmt* st, const std::string& key, const std::optional<int32_t>& v);
  void report(const std::string& what) const;  // an error line, unless the store already failed
  void in_memory();

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  // Writes (a value) and removals (nullopt) not yet on disk, read back before the file.
  std::map<std::string, std::optional<int32_t>, std::less<>> pending_;
  mutable bool failing_ = false;  // an error was reported; quiet until a write succeeds
  uint32_t retry_calls_ = 0;
};

}  // namespace hh
