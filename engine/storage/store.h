// The persistent key-value store of 32-bit integers, on SQLite in the per-user data folder.
//
// The values live in memory: reading never touches the file, and nothing a frame does waits for it.
// Every write is committed to the file at once when it can be (a crash or a kill then loses nothing
// already written); when it cannot, it is kept, read back, and committed on a later frame as soon
// as the file lets it, without waiting in between.
//
// A commit costs the frame one write into the file's log ("settings.db-wal", beside it the log's
// index "settings.db-shm"), and no sync: what is in the log survives a kill or a crash of the game.
// A thread of the store's own copies the log into the file a moment after the writes and makes it
// all safe on the disk, so that a power cut loses at most the last moment's writes and never
// damages the file; the quit does the same. The log stays beside the file between runs. Where SQLite
// cannot keep a log (no shared memory for its index, the file held in the older mode by another
// program when the game opens it) the store falls back to that mode: each commit synced to the disk
// in the frame that writes, as SQLite reports in journal().
//
// At start the file is read whole and checked whole. A file that is not a database, or is damaged
// (found at start or by a failing write), is reported and set aside with its log, and a new store is
// started with every value that could still be read. A file that another program holds locked is not
// damaged: it is left untouched while the game runs on (only the start and the quit wait a moment
// for it); its values are read once it is free, under what the child changed meanwhile. A write
// that fails (a locked or read-only file, a full disk) is one error line until the store works
// again.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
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
  // True once the value is in the file, where a kill of the game cannot lose it (in memory: kept).
  // False, with one error line while writes keep failing, when it could not be written yet: the
  // value is kept, read back and written on the next frames. (Also false, without a line, when the
  // store's own copy holds the file at that instant: written on the next frame.)
  bool set_int(std::string_view key, int32_t value);
  bool remove(std::string_view key);
  const std::string& path() const { return path_; }
  bool persistent() const { return !path_.empty(); }  // backed by a file (perhaps waiting for it)
  bool saved() const { return pending_.empty(); }     // nothing waits to be written
  // How the file commits, as SQLite reported it when the file was opened: "wal" (the log, copied
  // by the store's thread), else the older journal ("delete": every commit synced); "" before.
  const std::string& journal() const { return journal_; }
  // Writes what waits, without blocking: on every call while the file is locked by another
  // program (or not read yet), on every kRetryEvery-th call after other failures (a full disk).
  // The engine calls it every frame.
  void retry_pending();
  static constexpr int kRetryEvery = 60;
  // How long the start and the quit wait for another program's lock; frames never wait.
  static constexpr int kEdgeWaitMs = 250;
  // How long after a write the store's thread copies the log into the file (the writes of one
  // moment make one copy), and how often it tries again while a copy fails.
  static constexpr int kCopyAfterMs = 2000;

 private:
  class Copier;  // the thread that copies the log into the file
  enum class Result { Ok, Busy, Damaged, Failed };
  using Values = std::map<std::string, int32_t, std::less<>>;
  Result open(int wait_ms, Values& found);  // also checks the file whole and reads every value
  void close();
  void attach(int wait_ms);  // open the file and take its values, or set a damaged one aside
  void set_aside(const Values& keep, const std::string& why);
  bool flush(int wait_ms);                     // write what waits, in one transaction
  void report(const std::string& what) const;  // an error line, unless the store already failed
  void in_memory();
  void copy_soon();  // after a commit into the log

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  Values values_;  // what the game reads: the file's values under what changed since
  // Writes (a value) and removals (nullopt) not yet on disk.
  std::map<std::string, std::optional<int32_t>, std::less<>> pending_;
  bool locked_ = false;           // the last try met another program's lock
  bool renewing_ = false;         // writing what was kept into a new file
  std::string why_;               // why the last open failed
  mutable bool failing_ = false;  // an error was reported; quiet until a write succeeds
  uint32_t retry_calls_ = 0;
  std::string journal_;
  std::unique_ptr<Copier> copier_;
  bool no_thread_ = false;  // none could be made: SQLite copies the log itself
};

}  // namespace hh
