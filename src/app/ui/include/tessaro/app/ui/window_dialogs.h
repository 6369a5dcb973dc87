// The questions and file choosers the window puts to the user. The window asks through
// this interface only, so tests can answer in place of a person.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaro/app/ui/recovery_store.h"
#include "tessaro/engine/input.h"

class QWidget;

namespace tessaro::ui {

// The answer to "there are unsaved changes".
enum class UnsavedChoice { Save, Discard, Cancel };

// What the user did in the recovery dialog: open or discard one copy (`id`), discard them
// all, or close the dialog.
struct RecoveryChoice {
  enum Action { Open, Discard, DiscardAll, Close } action = Close;
  std::string id;
};

class WindowDialogs {
 public:
  virtual ~WindowDialogs() = default;

  // The unsaved-changes question: `text` with the buttons "Guardar", `discard` (the button
  // that goes on without saving) and "Cancelar". Closing the dialog is Cancel.
  virtual UnsavedChoice askUnsaved(QWidget* parent, const std::string& text,
                                   const std::string& discard) = 0;
  // The drawing to open, or none when the user cancelled.
  virtual std::optional<std::string> pickOpenPath(QWidget* parent) = 0;
  // Where to save; `suggested` is the current file (or the bare name of a new drawing).
  // None when the user cancelled.
  virtual std::optional<std::string> pickSavePath(QWidget* parent,
                                                  const std::string& suggested) = 0;
  // The files a command's file request asks for (open, several, or save, with its filter
  // and proposed name; `title` is the request's prompt). None when the user cancelled.
  virtual std::optional<std::vector<std::string>> pickFiles(QWidget* parent,
                                                            const std::string& title,
                                                            const FileRequest& request) = 0;
  // A failure the user must see before going on (a save that did not happen).
  virtual void showError(QWidget* parent, const std::string& text) = 0;
  // The recovery dialog over the copies left by an earlier run (newest first, without
  // their bytes); `now` in ms since the epoch, for their ages.
  virtual RecoveryChoice chooseRecovery(QWidget* parent, const std::vector<RecoveryCopy>& copies,
                                        std::int64_t now) = 0;
};

// The desktop's dialogs: Qt message boxes titled "Tessaro" and file dialogs for DXF files.
std::unique_ptr<WindowDialogs> makeDesktopDialogs();

}  // namespace tessaro::ui
