// Answers the engine's file requests in the window: while a command asks for a file, the
// window's open or save dialog is shown (with the request's filter), and the chosen files, or
// a cancel, go back to the engine. The dialog opens from the event loop, never inside the
// engine's notification, and its answer is dropped when the request has gone meanwhile (the
// user typed a path or pressed Escape).
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

#include "tessaro/app/ui/window_dialogs.h"
#include "tessaro/engine/command_engine.h"

class QWidget;

namespace tessaro::ui {

class FileRequestDialogs : public QObject {
 public:
  // `dialogs` is read at each request (the window may replace its dialogs); both it and the
  // engine must outlive this object.
  FileRequestDialogs(CommandEngine& engine, QWidget* parent,
                     std::function<WindowDialogs&()> dialogs);
  ~FileRequestDialogs() override;
  FileRequestDialogs(const FileRequestDialogs&) = delete;
  FileRequestDialogs& operator=(const FileRequestDialogs&) = delete;

 private:
  void requestChanged();
  void ask(std::uint64_t id);

  CommandEngine& engine_;
  QWidget* parent_;
  std::function<WindowDialogs&()> dialogs_;
  std::uint64_t seen_ = 0;
  std::function<void()> unsubscribe_;
};

// The filter of a file dialog: "Puntos (CSV, TXT, XYZ) (*.csv *.CSV *.txt *.TXT)".
QString fileDialogFilter(const FileFilter& filter);

}  // namespace tessaro::ui
