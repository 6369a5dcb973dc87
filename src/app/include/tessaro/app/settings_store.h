// Where AppSettings live between runs, and who hears about their changes.
//
// The record is kept as one JSON object in a file (by default
// $XDG_CONFIG_HOME/tessaro/settings.v1.json, else ~/.config/tessaro/settings.v1.json).
// The file is replaced atomically on every change, so a crash while writing leaves the
// previous file; write failures are ignored and the change still applies in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaro/app/app_settings.h"

namespace tessaro {

std::filesystem::path defaultSettingsPath();

// "{file}.dañado-20261219-070500": the name a damaged file of the program's own is moved to,
// so that the one that replaces it never destroys what the user had.
std::filesystem::path damagedFileName(const std::filesystem::path& file);

class SettingsStore {
 public:
  using Observer = std::function<void(const AppSettings&)>;
  using Unsubscribe = std::function<void()>;

  struct Options {
    // Receives each provider key ("apiKey") found in a stored file, with the provider id,
    // so that it can go to the credential store; the file is then rewritten without it.
    // Without a receiver the keys stay in memory for the session only.
    std::function<void(const std::string& providerId, const std::string& key)> keepSecret;
    // Receives the message of an observer that threw (an internal error); the other
    // observers are still called.
    std::function<void(const std::string& message)> onInternalError;
  };

  // A store kept in memory only (tests, batch runs).
  SettingsStore();
  // A store backed by `file`, read now. A missing, unreadable or malformed file gives the
  // defaults, and so does anything but a regular file (a FIFO is never waited on), a file
  // over 16 MB and values nested more than 64 levels deep. A regular file that holds something
  // but no settings record is moved aside (damagedFileName) before anything is written over
  // it.
  explicit SettingsStore(std::filesystem::path file, Options options = {});
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  std::shared_ptr<const AppSettings> current() const { return current_; }

  // Edits a copy of the record, stores it, writes it and notifies every observer.
  void update(const std::function<void(AppSettings&)>& edit);
  // Merges the keys of a partial record (as stored) into the record, like update().
  void change(const nlohmann::json& partial);

  // Observers are called after each change, in the order they subscribed. Calling the
  // returned function after the store is gone does nothing.
  Unsubscribe subscribe(Observer observer);

  // Whether the last write reached the file (false also for a memory-only store).
  bool lastWriteSucceeded() const { return lastWriteOk_; }
  // Where an unreadable file found at start was moved, if one was.
  const std::optional<std::filesystem::path>& setAside() const { return setAside_; }

 private:
  void commit(AppSettings next);
  void write();
  void notify();

  std::optional<std::filesystem::path> file_;
  Options options_;
  std::shared_ptr<const AppSettings> current_;
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Observer> observer;
  };
  std::shared_ptr<std::vector<Entry>> observers_ = std::make_shared<std::vector<Entry>>();
  std::uint64_t nextId_ = 1;
  bool lastWriteOk_ = false;
  std::optional<std::filesystem::path> setAside_;
};

}  // namespace tessaro
