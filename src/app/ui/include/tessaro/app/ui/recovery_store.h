// Recovery copies: the drawings with unsaved changes, written now and then as DXF into a
// small database so that a crash or a power cut does not take the work with it. Saving,
// opening another drawing or quitting without saving deletes the drawing's copy; copies
// left behind are offered at the next start.
//
// The database is an SQLite file (by default tessaro-recuperacion.sqlite under
// $XDG_DATA_HOME/tessaro), one row per copy, keyed by the drawing's snapshot id.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace tessaro::ui {

class RecoveryStoreError : public std::runtime_error {
 public:
  explicit RecoveryStoreError(const std::string& message, bool damaged = false)
      : std::runtime_error(message), damaged_(damaged) {}
  // The file is no database, or its pages are corrupt (as opposed to a file that cannot be
  // opened or is busy).
  bool damaged() const { return damaged_; }

 private:
  bool damaged_ = false;
};

struct RecoveryCopy {
  std::string id;                   // the drawing's snapshot id
  std::string name;                 // its file name
  std::optional<std::string> path;  // its file, when it has one
  std::int64_t time = 0;            // when the copy was made (ms since the epoch)
  std::int64_t size = 0;            // bytes of DXF
  std::string bytes;                // the drawing as DXF R2000 (empty in list())
};

class RecoveryStore {
 public:
  // Opens the database, creating it and its folder when missing. Throws RecoveryStoreError.
  explicit RecoveryStore(const std::filesystem::path& file);
  ~RecoveryStore();
  RecoveryStore(const RecoveryStore&) = delete;
  RecoveryStore& operator=(const RecoveryStore&) = delete;

  // $XDG_DATA_HOME/tessaro/tessaro-recuperacion.sqlite (~/.local/share when unset).
  static std::filesystem::path defaultFile();

  // Stores a copy, replacing one with the same id. Throws RecoveryStoreError.
  void put(const RecoveryCopy& copy);
  // Deletes a copy; nothing happens when there is none. Throws RecoveryStoreError.
  void remove(const std::string& id);
  // Every copy without its bytes, newest first.
  std::vector<RecoveryCopy> list() const;
  // One copy with its bytes, or none.
  std::optional<RecoveryCopy> get(const std::string& id) const;

 private:
  sqlite3* db_ = nullptr;
};

// The store the program starts with. A damaged database is moved aside, with the journal
// files that belong to it, as "{file}.dañado-{YYYYMMDD-HHMMSS}" (so that what it holds is not
// lost and no later start trips over it) and a new one is started in its place. `store` is
// null when no store could be opened; `error` says why the database could not be used as it
// was ("" when it could).
struct RecoveryStoreStart {
  std::unique_ptr<RecoveryStore> store;
  std::string error;
  std::optional<std::filesystem::path> setAside;
};
RecoveryStoreStart startRecoveryStore(const std::filesystem::path& file);

// A drawing's copy is due when autosave is on (`minutes` > 0), the drawing has unsaved
// changes, something changed since its last copy and `minutes` have passed since then.
bool autosaveDue(int minutes, bool modified, bool changedSinceCopy, double msSinceCopy);

// "hace un momento", "hace {n} min", "hace {n} h" (under 48 hours), else the date and time
// ("19/12/2026, 7:05:00"): how long ago a copy was made, `time` and `now` in ms.
std::string recoveryAge(std::int64_t time, std::int64_t now);

}  // namespace tessaro::ui
