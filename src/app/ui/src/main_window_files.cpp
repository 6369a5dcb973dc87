// The window's file operations: new, open, save and save as, the unsaved-changes question
// and closing the window.
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QString>
#include <QUrl>
#include <filesystem>

#include "backup_copy.h"
#include "tessaro/app/ui/main_window.h"
#include "tessaro/base/i18n.h"
#include "tessaro/core/units.h"
#include "tessaro/dxf/solid_acis.h"
#include "tessaro/dxf/writer.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/view2d/tiles.h"

namespace tessaro::ui {

// The Spanish text is what the code passes to t(), so a change of wording or of a {placeholder}
// has to be made in both places.
TESSARO_TRANSLATIONS(windowFiles,
                     {
                         {"Hay cambios sin guardar en {name}. ¿Cerrarlo sin guardar?",
                          "There are unsaved changes in {name}. Close it without saving?"},
                         {"Hay cambios sin guardar en {names}. ¿Salir sin guardar?",
                          "There are unsaved changes in {names}. Quit without saving?"},
                         {"Descartar cambios", "Discard changes"},
                         {"Salir sin guardar", "Quit without saving"},
                         {"Nuevo dibujo vacío en {units}.", "New empty drawing in {units}."},
                         {"código {n}", "code {n}"},
                         {"Guardado {name} ({format}).", "Saved {name} ({format})."},
                         {"Guardado {name} ({format}); la versión anterior queda en {backup}.",
                          "Saved {name} ({format}); the previous version is kept in {backup}."},
                         {"No se pudo guardar: {message}", "Could not save: {message}"},
                         {"Aviso: no se pudo guardar la versión anterior en {backup} ({message}). "
                          "El dibujo se ha guardado igualmente.",
                          "Warning: the previous version could not be kept in {backup} "
                          "({message}). The drawing was saved all the same."},
                         {"Aviso: {warning}", "Warning: {warning}"},
                     });

namespace {

constexpr const char* kNewDrawingName = "Dibujo1.dxf";
constexpr const char* kFormat = "DXF R2000";

// The drawing's units as a sentence names them: "milímetros".
std::string unitsInSentence(int insunits) {
  QString name = QString::fromStdString(unitName(insunits));
  // A code without a name is shown by its number. The return also guards name[0] below, which
  // needs at least one character.
  if (name.isEmpty()) return t("código {n}", {{"n", insunits}});
  // Done on the QString, where an accented first letter is one character and not several bytes.
  name[0] = name[0].toLower();
  return name.toStdString();
}

// A path picked in the save dialog, with ".dxf" added when it has another extension or none.
std::filesystem::path dxfTarget(const std::string& picked) {
  std::filesystem::path path(picked);
  std::string ext = path.extension().string();
  // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
  // for non-ASCII bytes.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The suffix is added, not swapped, so nothing of the typed name is lost: "plano.v2" becomes
  // "plano.v2.dxf", while "plano.DXF" stays as it is.
  if (ext != ".dxf") path += ".dxf";
  return path;
}

// The one local DXF file a drag carries, if that is what it carries.
std::optional<std::string> droppedDrawing(const QMimeData* data) {
  // A drag with several files is turned down as a whole, because the window holds one drawing.
  if (!data || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
  const QUrl url = data->urls().front();
  if (!url.isLocalFile() || !url.toLocalFile().endsWith(".dxf", Qt::CaseInsensitive))
    return std::nullopt;
  return url.toLocalFile().toStdString();
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Uses the same test as the drop, so the pointer shows beforehand whether the file will be
  // taken. Without acceptance here Qt delivers no drop.
  if (droppedDrawing(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const auto path = droppedDrawing(event->mimeData());
  if (!path) return;
  event->acceptProposedAction();
  // If the user cancels the question, or the save it leads to fails, the dropped file is not
  // opened.
  if (settleBeforeReplacing()) openPath(*path);
}

std::vector<CommandDef> MainWindow::fileCommands() {
  // Each command hands its work to the window once it has ended, so that replacing the
  // drawing never happens under a running command.
  auto later = [this](std::string name, std::string label, std::function<void()> op) {
    CommandDef def;
    def.name = std::move(name);
    def.label = std::move(label);
    def.run = [this, op](CommandContext&) -> Task<void> {
      // Run directly, newDrawing() or openPath() would find the engine busy with this very command
      // and cancel it.
      clock_.after(0, op);
      co_return;
    };
    return def;
  };
  return {
      later("NEW", "NUEVO", [this] { newDrawing(); }),
      later("OPEN", "ABRIR", [this] { open(); }),
      later("QSAVE", "GUARDAR", [this] { save(false); }),
      later("SAVEAS", "GUARDARCOMO", [this] { save(true); }),
      later("DRAWINGRECOVERY", "RECUPERACIONDIBUJO", [this] { recoverDrawings(); }),
  };
}

// The options keep the caller's pointer, so the warnings vector has to live until the write is
// done.
DxfWriteOptions MainWindow::writeOptions(std::vector<std::string>* warnings) const {
  DxfWriteOptions options{.warnings = warnings};
  // The tiled model views go with the drawing.
  for (const view2d::TileRecord& r : view_->dxfViewports())
    options.modelViewports.push_back({r.x1, r.y1, r.x2, r.y2, r.cx, r.cy, r.height, r.aspect});
  return options;
}

// Returns true when the caller may go ahead and drop the current drawing. An unmodified drawing
// passes without a question.
bool MainWindow::settleUnsaved(const std::string& question, const std::string& discard) {
  if (!doc_.modified()) return true;
  switch (dialogs_->askUnsaved(this, question, discard)) {
    case UnsavedChoice::Save:
      // Choosing to save is not enough: a cancelled save dialog or a failed write returns false
      // and stops the caller too.
      return save(false);
    case UnsavedChoice::Discard:
      return true;
    case UnsavedChoice::Cancel:
      break;
  }
  return false;
}

bool MainWindow::settleBeforeReplacing() {
  return settleUnsaved(
      t("Hay cambios sin guardar en {name}. ¿Cerrarlo sin guardar?", {{"name", fileName_}}),
      t("Descartar cambios"));
}

void MainWindow::newDrawing() {
  if (!settleBeforeReplacing()) return;
  // A running command works on the drawing about to be replaced, so it is cancelled first, but
  // only after the user has agreed.
  if (engine_->busy()) engine_->cancel();
  loading_ = true;
  doc_.load(DrawingData{});
  loading_ = false;
  // With no path, the first save opens the dialog with this name as its suggestion.
  drawingLoaded(std::nullopt, kNewDrawingName);
  engine_->log(
      t("Nuevo dibujo vacío en {units}.", {{"units", unitsInSentence(doc_.header().insunits)}}));
}

void MainWindow::open() {
  if (!settleBeforeReplacing()) return;
  if (auto path = dialogs_->pickOpenPath(this)) openPath(*path);
}

// Writes to the known file, or asks for one when saveAs is set or the drawing has none yet.
// Returns false when the user cancels or the write fails.
bool MainWindow::save(bool saveAs) {
  std::optional<std::string> target;
  if (!saveAs && filePath_) {
    target = filePath_;
  } else {
    target = dialogs_->pickSavePath(this, filePath_.value_or(fileName_));
    if (!target) return false;  // cancelled: nothing to say
    // Only a picked name gets the ".dxf" check; a path the drawing already has is written as it
    // stands.
    target = dxfTarget(*target).string();
  }
  return writeTo(*target);
}

// Writes the drawing and then makes the target its file. The window's state changes only after
// saveDxfFile() has returned, so after a failure the drawing keeps its old path and still counts
// as modified.
bool MainWindow::writeTo(const std::string& target) {
  const std::filesystem::path path(target);
  // The previous version becomes the backup only once the new one is safely written.
  FileReplaceOptions file;
  // Left unset when the setting is off, and no backup is asked for.
  if (settings_.current()->backup) file.backup = backupPathFor(path);
  std::vector<std::string> warnings;
  FileReplaceResult written;
  try {
    DxfWriteOptions options = writeOptions(&warnings);
    options.solidAcis = facetedSolidAcis(doc_);  // other programs see the solids
    written = saveDxfFile(path, doc_, DxfVersion::R2000, options, file);
  } catch (const std::exception& e) {
    // The failure goes to both the command history and a dialog, since the caller may be about to
    // close the window or replace the drawing.
    const std::string line = t("No se pudo guardar: {message}", {{"message", e.what()}});
    engine_->log(line);
    dialogs_->showError(this, line);
    return false;
  }
  for (const auto& w : warnings) engine_->log(t("Aviso: {warning}", {{"warning", translate(w)}}));
  // A missing backup is only a warning: the new file is in place by then, and the save still
  // counts as done.
  if (!written.backupError.empty())
    engine_->log(
        t("Aviso: no se pudo guardar la versión anterior en {backup} ({message}). El "
          "dibujo se ha guardado igualmente.",
          {{"backup", backupPathFor(path).filename().string()}, {"message", written.backupError}}));
  doc_.setModified(false);
  // The work is now in the file, so its recovery copy is dropped and a new id begins.
  dropSnapshot();
  // After a save under another name, the next plain save goes to the new file.
  filePath_ = path.string();
  fileName_ = path.filename().string();
  updateTitle();
  if (written.backupMade)
    engine_->log(t("Guardado {name} ({format}); la versión anterior queda en {backup}.",
                   {{"name", fileName_},
                    {"format", kFormat},
                    {"backup", backupPathFor(path).filename().string()}}));
  else
    engine_->log(t("Guardado {name} ({format}).", {{"name", fileName_}, {"format", kFormat}}));
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!settleUnsaved(
          t("Hay cambios sin guardar en {names}. ¿Salir sin guardar?", {{"names", fileName_}}),
          t("Salir sin guardar"))) {
    // Ignoring the event keeps the window open, with the drawing and its recovery copy untouched.
    event->ignore();
    return;
  }
  dropSnapshot();  // leaving on purpose: nothing to recover next time
  event->accept();
}

}  // namespace tessaro::ui
