// The persistent key-value store of 32-bit integers, on SQLite in the per-user data folder.
// Every write is committed before it returns, so a crash or a kill loses nothing already written.
// A corrupt or unreadable store file is reported, set aside and replaced by an empty one.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace hh {

class Store {
 public:
  explicit Store(const std::string& dir);  // "" = in memory (nothing persists)
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  int32_t get_int(std::string_view key, int32_t fallback = 0) const;  // absent reads fallback
  bool has(std::string_view key) const;
  bool set_int(std::string_view key, int32_t value);  // false (and a log line) if it could not be written
  bool remove(std::string_view key);
  const std::string& path() const { return path_; }
  bool persistent() const { return db_ != nullptr && !path_.empty(); }

 private:
  bool open(const std::string& file);
  void close();
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
};

}  // namespace hh
