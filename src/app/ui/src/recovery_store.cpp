/*
 * Keeps recovery copies of drawings as rows of one SQLite table, keyed by id. Queries go through
 * Statement, which turns a failed SQLite call into a RecoveryStoreError that also tells whether
 * the file itself is damaged. startRecoveryStore acts on that flag: a damaged file is moved aside
 * and a new one opened, while other failures give the caller an error text and no store. The
 * functions at the end need no database; they decide when a copy is due and how its age reads.
 */
#include "tessaro/app/ui/recovery_store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <system_error>

#include "tessaro/app/settings_store.h"
#include "tessaro/base/i18n.h"

namespace tessaro::ui {

TESSARO_TRANSLATIONS(recoveryStore, {
                                        {"hace un momento", "a moment ago"},
                                        {"hace {n} min", "{n} min ago"},
                                        {"hace {n} h", "{n} h ago"},
                                    });

namespace {

// Whether the last error on `db` says the file itself is broken.
bool isDamage(sqlite3* db) {
  // The low byte is the primary code; extended codes add detail above it, as in 779 & 0xFF = 11,
  // SQLITE_CORRUPT.
  const int code = sqlite3_errcode(db) & 0xFF;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// A prepared statement, finalised when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    // The destructor won't run after a throw here, but a failed prepare leaves stmt_ null, so
    // nothing leaks.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) fail();
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1, while the columns read below count from 0. SQLITE_TRANSIENT makes
  // SQLite take its own copy, so the argument may go before step().
  void bind(int i, const std::string& text) {
    check(
        sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  }
  void bind(int i, const std::optional<std::string>& text) {
    if (text)
      bind(i, *text);
    else
      check(sqlite3_bind_null(stmt_, i));
  }
  void bind(int i, std::int64_t v) { check(sqlite3_bind_int64(stmt_, i, v)); }
  // data() is non-null even for an empty string, so no bytes bind as a zero-length blob and not as
  // NULL, which the column refuses.
  void bindBlob(int i, const std::string& bytes) {
    check(sqlite3_bind_blob64(stmt_, i, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
  }
  // True while there is a row.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail();
    return false;
  }
  // The text is fetched before its length because fetching may convert the value and change the
  // byte count. NULL also reads as "", so isNull() is needed to tell them apart.
  std::string text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : "";
  }
  bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::int64_t number(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string blob(int col) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : "";
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) fail();
  }
  [[noreturn]] void fail() { throw RecoveryStoreError(sqlite3_errmsg(db_), isDamage(db_)); }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Relies on the column order that list() and get() select: id, name, path, time, size and, only
// for get(), bytes.
RecoveryCopy rowCopy(const Statement& s, bool withBytes) {
  RecoveryCopy c;
  c.id = s.text(0);
  c.name = s.text(1);
  if (!s.isNull(2)) c.path = s.text(2);
  c.time = s.number(3);
  c.size = s.number(4);
  if (withBytes) c.bytes = s.blob(5);
  return c;
}

}  // namespace

RecoveryStore::RecoveryStore(const std::filesystem::path& file) {
  std::error_code error;
  // A failure here is not checked, since opening the file below then fails and reports it.
  std::filesystem::create_directories(file.parent_path(), error);
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    const std::string message = file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "sqlite");
    // SQLite can hand back a connection even when opening fails, so it is closed here, after its
    // message has been read.
    sqlite3_close(db_);
    db_ = nullptr;
    throw RecoveryStoreError(message);
  }
  // Waits up to 2 seconds for another connection's lock before a call fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  char* message = nullptr;
  // Opening doesn't read the file yet; this first statement does, so a file that is no database is
  // noticed here.
  if (sqlite3_exec(db_,
                   "CREATE TABLE IF NOT EXISTS copias (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
                   "path TEXT, time INTEGER NOT NULL, size INTEGER NOT NULL, bytes BLOB NOT NULL)",
                   nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string text = file.string() + ": " + (message ? message : "sqlite");
    // Read before the close, which frees the connection holding the error code.
    const bool damaged = isDamage(db_);
    sqlite3_free(message);
    sqlite3_close(db_);
    db_ = nullptr;
    throw RecoveryStoreError(text, damaged);
  }
}

RecoveryStore::~RecoveryStore() {
  sqlite3_close(db_);
}

std::filesystem::path RecoveryStore::defaultFile() {
  std::filesystem::path base;
  // A variable that is set but empty counts as unset.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return base / "tessaro" / "tessaro-recuperacion.sqlite";
}

// A copy with an id already stored replaces that row, so there is one per id. The size column is
// taken from the bytes, not from copy.size.
void RecoveryStore::put(const RecoveryCopy& copy) {
  Statement s(db_,
              "INSERT OR REPLACE INTO copias (id, name, path, time, size, bytes) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  s.bind(1, copy.id);
  s.bind(2, copy.name);
  s.bind(3, copy.path);
  s.bind(4, copy.time);
  s.bind(5, static_cast<std::int64_t>(copy.bytes.size()));
  s.bindBlob(6, copy.bytes);
  s.step();
}

void RecoveryStore::remove(const std::string& id) {
  Statement s(db_, "DELETE FROM copias WHERE id = ?1");
  s.bind(1, id);
  s.step();
}

// Newest first, with ties ordered by id. The bytes field stays empty; get() loads it for a single
// copy.
std::vector<RecoveryCopy> RecoveryStore::list() const {
  Statement s(db_, "SELECT id, name, path, time, size FROM copias ORDER BY time DESC, id");
  std::vector<RecoveryCopy> copies;
  while (s.step()) copies.push_back(rowCopy(s, false));
  return copies;
}

std::optional<RecoveryCopy> RecoveryStore::get(const std::string& id) const {
  Statement s(db_, "SELECT id, name, path, time, size, bytes FROM copias WHERE id = ?1");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return rowCopy(s, true);
}

// On return, a set store is usable even when error is filled: after a damaged file was replaced,
// error still tells what was wrong and setAside where the old file went.
RecoveryStoreStart startRecoveryStore(const std::filesystem::path& file) {
  RecoveryStoreStart start;
  try {
    start.store = std::make_unique<RecoveryStore>(file);
    start.store->list();  // reads every row: damage past the first page shows here
    return start;
  } catch (const RecoveryStoreError& e) {
    // If list() threw, the connection is still open; this closes it before the file is renamed.
    start.store.reset();
    start.error = e.what();
    // Without damage, for example when the file is locked, it stays where it is.
    if (!e.damaged()) return start;
  }
  // Its journals go with it: left behind, a hot journal would be played into the new file.
  const std::filesystem::path aside = damagedFileName(file);
  std::error_code error;
  std::filesystem::rename(file, aside, error);
  if (error) return start;
  for (const char* companion : {"-journal", "-wal", "-shm"}) {
    std::error_code ignored;
    const std::filesystem::path from = file.string() + companion;
    if (std::filesystem::exists(from, ignored))
      std::filesystem::rename(from, aside.string() + companion, ignored);
  }
  start.setAside = aside;
  try {
    start.store = std::make_unique<RecoveryStore>(file);
  } catch (const RecoveryStoreError& e) {
    // Both failures are kept in the text: the damage first, then why the new file couldn't be
    // opened.
    start.error += "; " + std::string(e.what());
  }
  return start;
}

bool autosaveDue(int minutes, bool modified, bool changedSinceCopy, double msSinceCopy) {
  // With minutes at 5 a copy is due from 300000 ms on; 0 or less turns autosaving off.
  return minutes > 0 && modified && changedSinceCopy && msSinceCopy >= minutes * 60000.0;
}

// Both times are in milliseconds and divisions drop the remainder: 59999 ms is still "a moment
// ago", 90 minutes read as 1 h. From 48 hours on, the local date and time are given. A time later
// than now also reads as a moment ago.
std::string recoveryAge(std::int64_t time, std::int64_t now) {
  const std::int64_t minutes = (now - time) / 60000;
  if (minutes < 1) return t("hace un momento");
  if (minutes < 60) return t("hace {n} min", {{"n", static_cast<long long>(minutes)}});
  if (minutes < 48 * 60) return t("hace {n} h", {{"n", static_cast<long long>(minutes / 60)}});
  const std::time_t seconds = static_cast<std::time_t>(time / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  // As Spanish dates are written: day, month and hour without a leading zero.
  const std::string out = std::to_string(local.tm_mday) + "/" + std::to_string(local.tm_mon + 1) +
                          "/" + std::to_string(local.tm_year + 1900) + ", " +
                          std::to_string(local.tm_hour) + ":" + two(local.tm_min) + ":" +
                          two(local.tm_sec);
  return out;
}

}  // namespace tessaro::ui
