// The persistent key-value store: absent keys, writes that survive a kill, the file's log (read
// again after a kill, copied into the file while the game writes, set aside with its file), corrupt
// files, files another program holds locked, writes that keep failing and an unusable data folder.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/backends/null/null_platform.h"
#include "tests/engine/probe.h"
#include "tests/support/engine/kill.h"

namespace fs = std::filesystem;

namespace hh::test {
namespace {

// These tests open a store on a temporary folder, directly or inside an engine, change it, and
// then open the folder again to see what reached the disk rather than what one store holds in
// memory. Damage is made by overwriting settings.db, and contention by a second SQLite connection
// that holds a lock. Several tests count captured error lines, so the log is cleared after the
// setup and just before the open under test.
TEST(Store, AbsentKeysReadZeroAndValuesPersist) {
  TempDir dir;
  {
    Store s(dir.path());
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.get_int("ConsentSet"), 0);
    // A missing key and a stored 0 both read as 0, so only has() tells them apart. It also shows
    // that the read above did not create the key.
    EXPECT_FALSE(s.has("ConsentSet"));
    EXPECT_TRUE(s.set_int("ConsentSet", 1));
    EXPECT_TRUE(s.set_int("Lock_7", -5));
    EXPECT_TRUE(s.set_int("Lock_7", INT32_MAX));  // overwrite
    EXPECT_TRUE(s.set_int("", 3));
  }
  Store again(dir.path());
  EXPECT_EQ(again.get_int("ConsentSet"), 1);
  EXPECT_EQ(again.get_int("Lock_7"), INT32_MAX);
  EXPECT_EQ(again.get_int(""), 3);
  EXPECT_TRUE(again.remove("Lock_7"));
  EXPECT_FALSE(again.has("Lock_7"));
  EXPECT_EQ(again.get_int("Lock_7"), 0);
}

TEST(Store, AWriteSurvivesAKillRightAfterIt) {
  TempDir dir;
  // The child writes through the engine's own store, says so, then is killed.
  char c = RunThenKill([&] {
    EngineConfig cfg;
    cfg.data_dir = dir.path();
    Engine e(cfg, null::create_platform(cfg.screen_width, cfg.screen_height));
    bool ok = e.store().set_int("PrivacyPanelShownOnce", 1) && e.store().set_int("Lock_Door", 7);
    return ok ? 'w' : 'x';
  });
  ASSERT_EQ(c, 'w');
  Store s(dir.path());
  EXPECT_EQ(s.get_int("PrivacyPanelShownOnce"), 1);
  EXPECT_EQ(s.get_int("Lock_Door"), 7);
}

// A file that cannot be opened gives an empty string, not an error.
std::string file_bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool anything_set_aside(const std::string& dir) {
  for (auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) return true;
  return false;
}

// One SQL statement on a file of its own connection.
void run_sql(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
  sqlite3_close(db);
}

std::string first_row(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_open(file.c_str(), &db) == SQLITE_OK && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
    out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// Another program copies everything the file's log holds into the file and empties the log: the
// file's own pages are what the next read finds (and the store's connection reads them again).
void all_in_the_file(const std::string& file) {
  EXPECT_EQ(first_row(file, "PRAGMA wal_checkpoint(TRUNCATE);"), "0") << "no copy was in the way";
  std::error_code ec;
  EXPECT_TRUE(!fs::exists(file + "-wal") || fs::file_size(file + "-wal", ec) == 0);
}

TEST(Store, ACorruptFileIsReportedSetAsideAndReplaced) {
  TempDir dir;
  {
    Store s(dir.path());
    s.set_int("Kept", 1);
  }
  std::string file = (fs::path(dir.path()) / "settings.db").string();
  all_in_the_file(file);  // (else the log's copies of the pages would be read over the file's)
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 4096; ++i) out.put(static_cast<char>((i * 7919) & 0xff));
  }
  log::set_capture(true);
  log::clear();
  EngineHarness h(dir.path());
  auto errors = error_lines();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("settings.db"), std::string::npos) << errors.back();
  EXPECT_NE(errors.back().find("moved to"), std::string::npos) << errors.back();
  bool aside = false;
  for (auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind("settings.db.corrupt-", 0) == 0) aside = true;
  EXPECT_TRUE(aside) << "the damaged file is kept for a look";
  EXPECT_TRUE(h->store().persistent());
  EXPECT_EQ(h->store().get_int("Kept"), 0) << "the new store is empty";
  EXPECT_TRUE(h->store().set_int("ConsentSet", 1));
  h.frames(2);

  // A file damaged past its header: readable at first sight, caught by the check at open.
  all_in_the_file(file);
  {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(100);
    for (int i = 0; i < 3000; ++i) f.put(static_cast<char>(0xA5));
  }
  log::clear();
  Store damaged(dir.path());
  EXPECT_TRUE(damaged.persistent());
  EXPECT_FALSE(error_lines().empty());
  EXPECT_TRUE(damaged.set_int("ConsentSet", 0));
}

// The store's own thread copies the log into the file while the game writes every frame: the file
// alone (without its log) comes to hold what was written, and no write is lost or reported on the
// way (a write that meets the copy goes on the next frame).
TEST(Store, TheLogIsCopiedIntoTheFileWhileTheGameWrites) {
  TempDir dir;
  const std::string file = (fs::path(dir.path()) / "settings.db").string();
  const std::string alone = (fs::path(dir.path()) / "alone.db").string();
  log::set_capture(true);
  log::clear();
  EngineHarness h(dir.path());
  ASSERT_EQ(h->store().journal(), "wal");
  h->store().set_int("Lock_Door", 7);
  bool copied = false;
  int32_t seconds = 0;
  // The copy comes a while after the writes (Store::kCopyAfterMs); this waits up to 20 s for it.
  for (int i = 0; i < 2000 && !copied; ++i) {
    h->store().set_int("PlaySecondsToday", ++seconds);
    h.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (i % 25 == 0) {
      std::error_code ec;
      fs::remove(alone + "-wal", ec);
      fs::remove(alone + "-shm", ec);
      fs::copy_file(file, alone, fs::copy_options::overwrite_existing, ec);
      copied = !ec && first_row(alone, "SELECT value FROM settings WHERE key = 'Lock_Door';") == "7";
    }
  }
  EXPECT_TRUE(copied) << "the file alone holds the write";
  h.frame();
  EXPECT_TRUE(h->store().saved());
  EXPECT_TRUE(error_lines().empty());
  Store again(dir.path());
  EXPECT_EQ(again.get_int("PlaySecondsToday"), seconds);
  EXPECT_EQ(again.get_int("Lock_Door"), 7);
}

// A killed game's writes wait in the log, uncopied: the next start reads them. A damaged file is set
// aside with its log and the log's index, which the new file must not read as its own.
TEST(Store, AKilledGamesLogIsReadAgainAndGoesAsideWithItsFile) {
  TempDir dir;
  const std::string file = (fs::path(dir.path()) / "settings.db").string();
  auto killed_after = [&](const char* key, int32_t value) {
    return RunThenKill([&] {
      EngineConfig cfg;
      cfg.data_dir = dir.path();
      Engine e(cfg, null::create_platform(cfg.screen_width, cfg.screen_height));
      return e.store().set_int(key, value) && e.store().journal() == "wal" ? 'w' : 'x';
    });
  };
  ASSERT_EQ(killed_after("Lock_Door", 7), 'w');
  EXPECT_GT(fs::file_size(file + "-wal"), 0u) << "the write is in the log";
  log::set_capture(true);
  log::clear();
  {
    Store s(dir.path());
    EXPECT_EQ(s.get_int("Lock_Door"), 7);
    EXPECT_TRUE(error_lines().empty());
  }

  all_in_the_file(file);
  ASSERT_EQ(killed_after("Lock_Roof", 3), 'w');
  {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    for (int i = 0; i < 100; ++i) f.put('?');  // the file's header: not a database now
  }
  const auto log_bytes = fs::file_size(file + "-wal");
  ASSERT_GT(log_bytes, 0u);
  {
    Store s(dir.path());
    ASSERT_EQ(error_lines().size(), 1u);
    EXPECT_NE(error_lines()[0].find("moved to"), std::string::npos) << error_lines()[0];
    EXPECT_FALSE(s.has("Lock_Roof")) << "the old log was not read into the new file";
    EXPECT_TRUE(s.set_int("ConsentSet", 1));
  }
  int logs_aside = 0;
  for (auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("settings.db.corrupt-", 0) == 0 && name.size() > 4 &&
        name.compare(name.size() - 4, 4, "-wal") == 0) {
      ++logs_aside;
      EXPECT_EQ(fs::file_size(entry.path()), log_bytes);
    }
  }
  EXPECT_EQ(logs_aside, 1) << "the log went with its file";
  EXPECT_EQ(first_row(file, "PRAGMA integrity_check;"), "ok");
  Store again(dir.path());
  EXPECT_EQ(again.get_int("ConsentSet"), 1);
  EXPECT_FALSE(again.has("Lock_Roof"));
  EXPECT_EQ(error_lines().size(), 1u);
}

// A store whose table is whole but whose key index belongs to nothing: the quick check passes, every
// read by key finds nothing and writes add rows beside the old ones.
void damage_the_index(const std::string& file) {
  run_sql(file, "CREATE TABLE other (k TEXT PRIMARY KEY NOT NULL);");
  const std::string mine =
      first_row(file, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_settings_1';");
  const std::string its =
      first_row(file, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_other_1';");
  const std::string swap =
      "PRAGMA writable_schema=ON;"
      "UPDATE sqlite_master SET rootpage = " +
      its +
      " WHERE name = 'sqlite_autoindex_settings_1';"
      "UPDATE sqlite_master SET rootpage = " +
      mine + " WHERE name = 'sqlite_autoindex_other_1';";
  run_sql(file, swap.c_str());
  run_sql(file, "DROP TABLE other;");
  ASSERT_EQ(first_row(file, "PRAGMA quick_check;"), "ok");
  ASSERT_NE(first_row(file, "PRAGMA integrity_check;"), "ok");
}

TEST(Store, AFileDamagedInsideIsSetAsideAndWhatCanBeReadIsKept) {
  TempDir dir;
  const std::string file = (fs::path(dir.path()) / "settings.db").string();
  {
    Store s(dir.path());
    s.set_int("ConsentSet", 1);
    s.set_int("Lock_Roof", 3);
  }
  damage_the_index(file);
  log::set_capture(true);
  log::clear();
  {
    Store s(dir.path());
    auto errors = error_lines();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("moved to"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("2 setting(s) still readable"), std::string::npos) << errors[0];
    EXPECT_TRUE(anything_set_aside(dir.path()));
    EXPECT_EQ(s.get_int("ConsentSet"), 1);
    EXPECT_EQ(s.get_int("Lock_Roof"), 3);
    EXPECT_TRUE(s.saved());
    EXPECT_TRUE(s.set_int("Lock_Door", 7));
  }
  EXPECT_EQ(first_row(file, "PRAGMA integrity_check;"), "ok");
  Store again(dir.path());
  EXPECT_EQ(again.get_int("Lock_Roof"), 3) << "what could be read is in the new file";
  EXPECT_EQ(again.get_int("Lock_Door"), 7);

  // Damaged while the game runs (the table's page overwritten by another program): the first write
  // that meets it sets it aside, and the new file holds every value the game had.
  log::clear();
  all_in_the_file(file);
  {
    std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(4096);
    for (int i = 0; i < 4096; ++i) f.put(static_cast<char>(0xA5));
  }
  EXPECT_TRUE(again.set_int("ConsentSet", 0));
  auto errors = error_lines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("is damaged"), std::string::npos) << errors[0];
  EXPECT_TRUE(again.saved());
  Store last(dir.path());
  EXPECT_EQ(last.get_int("Lock_Roof"), 3);
  EXPECT_EQ(last.get_int("Lock_Door"), 7);
  EXPECT_EQ(last.get_int("ConsentSet"), 0);
  EXPECT_EQ(error_lines().size(), 1u);
}

// What another program put in the file beside the game's table (a trigger runs on every write) is
// not the game's store: it is set aside.
TEST(Store, AFileWithMoreThanTheGamesTableIsSetAside) {
  TempDir dir;
  const std::string file = (fs::path(dir.path()) / "settings.db").string();
  {
    Store s(dir.path());
    s.set_int("Lock_Roof", 3);
  }
  run_sql(file, "CREATE TRIGGER no BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'no'); END;");
  log::set_capture(true);
  log::clear();
  {
    Store s(dir.path());
    ASSERT_EQ(error_lines().size(), 1u);
    EXPECT_NE(error_lines()[0].find("(it holds more than the settings table)"), std::string::npos);
    EXPECT_TRUE(anything_set_aside(dir.path()));
    EXPECT_EQ(s.get_int("Lock_Roof"), 3);
    EXPECT_TRUE(s.set_int("Lock_Door", 1));
  }
  // Nor is a store of hundreds of thousands of settings (checked and read whole at every start).
  run_sql(file,
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300000) "
          "INSERT INTO settings (key, value) SELECT 'Key_' || i, i FROM n;");
  ASSERT_GT(fs::file_size(file), uintmax_t{4} << 20);
  log::clear();
  Store big(dir.path());
  auto errors = error_lines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("(it is larger than 4 MB); it was moved to"), std::string::npos) << errors[0];
  EXPECT_FALSE(big.has("Key_1"));
  EXPECT_TRUE(big.set_int("Lock_Door", 1));
}

TEST(Store, AnUnusableDataFolderKeepsTheGameRunning) {
  TempDir dir;
  // A path that runs through a regular file cannot be created as a folder, whatever rights the
  // test runs with.
  std::string blocker = (fs::path(dir.path()) / "not-a-folder").string();
  std::ofstream(blocker) << "a file where the data folder should be";
  log::set_capture(true);
  log::clear();
  EngineHarness h(blocker + "/Hammerhouse");
  auto errors = error_lines();
  ASSERT_EQ(errors.size(), 2u) << "the folder, then what it means";
  EXPECT_NE(errors[0].find("cannot create the data folder"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("will not be kept"), std::string::npos) << errors[1];
  EXPECT_FALSE(h->store().persistent());
  // In a store that is not persistent, true means the value is held in memory, not that it is on
  // disk.
  EXPECT_TRUE(h->store().set_int("ConsentSet", 1)) << "values still work for this run";
  EXPECT_EQ(h->store().get_int("ConsentSet"), 1);
  ASSERT_TRUE(h.load("Basic"));
  h.frames(3);
}

// A second connection to the store file that takes a lock and lets it go.
struct OtherProgram {
  sqlite3* db = nullptr;
  // Opening a connection takes no lock by itself; the statement in begin does, and it decides
  // whether readers are shut out as well as writers.
  explicit OtherProgram(const std::string& file, const char* begin) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, begin, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  // Runs twice when a test calls it before the destructor does. The null db makes the second run
  // harmless, since closing a null connection does nothing.
  void let_go() {
    if (db) sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }
  ~OtherProgram() { let_go(); }
};

TEST(Store, AFileLockedPastTheWaitIsLeftAsItIsAndWhatChangesIsSavedOnceItIsFree) {
  TempDir dir;
  {
    Store s(dir.path());
    s.set_int("ConsentSet", 1);
    s.set_int("Lock_Door", 1);
  }
  std::string file = (fs::path(dir.path()) / "settings.db").string();
  const std::string before = file_bytes(file);
  // Readers and writers alike must wait (the file's log is for one program at a time then).
  OtherProgram other(file, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");

  log::set_capture(true);
  log::clear();
  EngineHarness h(dir.path());
  auto errors = error_lines();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("locked by another program"), std::string::npos) << errors[0];
  EXPECT_FALSE(anything_set_aside(dir.path())) << "a busy store is not a corrupt one";
  EXPECT_EQ(file_bytes(file), before);
  EXPECT_TRUE(h->store().persistent());

  // The child plays on: what it earns is kept for this run and waits for the file.
  EXPECT_FALSE(h->store().set_int("Lock_Roof", 1));
  EXPECT_FALSE(h->store().set_int("ConsentSet", 0));
  EXPECT_EQ(h->store().get_int("Lock_Roof"), 1);
  EXPECT_EQ(h->store().get_int("ConsentSet"), 0);
  EXPECT_FALSE(h->store().saved());
  h.frames(3);
  EXPECT_EQ(error_lines().size(), 1u) << "no line for each write that waits";
  EXPECT_EQ(file_bytes(file), before);

  other.let_go();
  h.frame();  // the engine tries again by itself, on the next frame
  EXPECT_TRUE(h->store().saved());
  EXPECT_EQ(h->store().get_int("Lock_Door"), 1) << "what the file holds is read once it is free";
  EXPECT_EQ(h->store().get_int("ConsentSet"), 0) << "under what the child changed meanwhile";
  EXPECT_TRUE(h.logged("store: the settings are saved again"));
  EXPECT_EQ(error_lines().size(), 1u);

  Store again(dir.path());
  EXPECT_EQ(again.get_int("Lock_Door"), 1) << "what was there before is kept";
  EXPECT_EQ(again.get_int("Lock_Roof"), 1) << "what was earned while it was locked is saved";
  EXPECT_EQ(again.get_int("ConsentSet"), 0);
}

TEST(Store, WritesThatKeepFailingAreOneLineUntilTheyWorkAgain) {
  TempDir dir;
  std::string file = (fs::path(dir.path()) / "settings.db").string();
  {
    Store s(dir.path());
    s.set_int("Kept", 1);
  }
  log::set_capture(true);
  log::clear();
  // Opened before the lock is taken, and with no engine around it, so no frames run and the retry
  // has to come from a later write.
  Store s(dir.path());
  EXPECT_EQ(s.get_int("Kept"), 1);
  {
    // Another program writing: the file can be read, not written (as a read-only file).
    OtherProgram other(file, "BEGIN IMMEDIATE;");
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(s.set_int("Lock_" + std::to_string(i), i));
    // The sixth failure in a row. A removal waits like a write does, and has() already reports the
    // key as gone.
    EXPECT_FALSE(s.remove("Kept"));
    EXPECT_EQ(error_lines().size(), 1u) << "one line, not one per write";
    EXPECT_EQ(s.get_int("Lock_4"), 4);
    EXPECT_FALSE(s.has("Kept"));
  }
  EXPECT_TRUE(s.set_int("Lock_5", 5)) << "the next write goes through with everything that waited";
  EXPECT_TRUE(s.saved());
  EXPECT_EQ(error_lines().size(), 1u);
  // A fresh store proves that the earlier writes and the removal reached the file too, not just
  // the write that succeeded.
  Store again(dir.path());
  EXPECT_EQ(again.get_int("Lock_3"), 3);
  EXPECT_EQ(again.get_int("Lock_5"), 5);
  EXPECT_FALSE(again.has("Kept"));
}

}  // namespace
}  // namespace hh::test
