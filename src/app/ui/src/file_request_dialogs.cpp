/*
 * Answers the engine's file requests with a file dialog, and builds the filter string for such
 * dialogs. A notification reaches requestChanged(), which posts ask() to the event loop, and ask()
 * hands the chosen files, or a cancel, back to the engine. The request's id travels along, so that
 * an answer goes only to the request it was asked for.
 */
#include "tessaro/app/ui/file_request_dialogs.h"

#include <QTimer>
#include <QWidget>

namespace tessaro::ui {

QString fileDialogFilter(const FileFilter& filter) {
  QStringList patterns;
  for (const std::string& ext : filter.extensions) {
    const QString e = QString::fromStdString(ext);
    // Both cases are listed for file systems that tell them apart: "dxf" gives "*.dxf *.DXF".
    patterns << "*." + e.toLower() << "*." + e.toUpper();
  }
  if (patterns.isEmpty()) patterns << "*";
  return QString::fromStdString(filter.name) + " (" + patterns.join(' ') + ")";
}

FileRequestDialogs::FileRequestDialogs(CommandEngine& engine, QWidget* parent,
                                       std::function<WindowDialogs&()> dialogs)
    : QObject(parent), engine_(engine), parent_(parent), dialogs_(std::move(dialogs)) {
  unsubscribe_ = engine_.subscribe([this] { requestChanged(); });
}

FileRequestDialogs::~FileRequestDialogs() {
  if (unsubscribe_) unsubscribe_();
}

void FileRequestDialogs::requestChanged() {
  const InputRequest* r = engine_.pendingRequest();
  if (!r || r->kind != RequestKind::File || r->id == seen_) return;
  // One request can bring several notifications; remembering its id opens one dialog for it.
  seen_ = r->id;
  const std::uint64_t id = r->id;
  QTimer::singleShot(0, this, [this, id] { ask(id); });
}

void FileRequestDialogs::ask(std::uint64_t id) {
  const InputRequest* r = engine_.pendingRequest();
  if (!r || r->id != id || !r->file) return;
  std::string title = r->prompt;
  // Drops the part in angle brackets, then the colon and spaces: "Archivo <plano.dxf>:" becomes
  // "Archivo".
  const std::size_t angle = title.rfind(" <");
  if (angle != std::string::npos) title.erase(angle);
  while (!title.empty() && (title.back() == ':' || title.back() == ' ')) title.pop_back();
  const std::optional<std::vector<std::string>> chosen =
      dialogs_().pickFiles(parent_, title, *r->file);
  // Asked for again because the old pointer may be stale after the dialog.
  r = engine_.pendingRequest();
  if (!r || r->id != id) return;  // answered or cancelled while the dialog was open
  engine_.input(chosen ? InputEvent::files(*chosen) : InputEvent::cancel());
}

}  // namespace tessaro::ui
