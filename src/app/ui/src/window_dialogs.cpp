/*
 * Asks the window's questions through modal Qt dialogs, behind the WindowDialogs interface that
 * makeDesktopDialogs hands out. Each method blocks until the user answers, then turns the answer
 * into standard or application types, so callers handle no Qt strings. Dismissing a dialog has a
 * result of its own: Cancel for unsaved changes, nullopt for the file pickers and an untouched
 * RecoveryChoice for the recovery list.
 */
#include "tessaro/app/ui/window_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "tessaro/app/ui/file_request_dialogs.h"
#include "tessaro/base/i18n.h"

namespace tessaro::ui {

TESSARO_TRANSLATIONS(windowDialogs,
                     {
                         {"Guardar", "Save"},
                         {"Cancelar", "Cancel"},
                         {"Abrir dibujo", "Open drawing"},
                         {"Guardar dibujo", "Save drawing"},
                         {"Dibujos DXF (*.dxf)", "DXF drawings (*.dxf)"},
                         {"Dibujo DXF (*.dxf)", "DXF drawing (*.dxf)"},
                         {"Recuperar dibujos", "Recover drawings"},
                         {"Estos dibujos tenían cambios sin guardar cuando se cerró la aplicación. "
                          "Ábralos para revisarlos y guardarlos, o descártelos.",
                          "These drawings had unsaved changes when the application closed. Open "
                          "them to review and save them, or discard them."},
                         {"Abrir", "Open"},
                         {"Descartar", "Discard"},
                         {"Descartar todas", "Discard all"},
                         {"Cerrar", "Close"},
                         {"{name} ({age})", "{name} ({age})"},
                     });

namespace {

// Reads the text as UTF-8, so accented letters survive the conversion.
QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

class DesktopDialogs final : public WindowDialogs {
 public:
  UnsavedChoice askUnsaved(QWidget* parent, const std::string& text,
                           const std::string& discard) override {
    QMessageBox box(QMessageBox::Warning, "Tessaro", qs(text), QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(qs(t("Guardar")), QMessageBox::AcceptRole);
    // The label comes from the caller and is shown as given, while the other two go through t()
    // here.
    QPushButton* drop = box.addButton(qs(discard), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(qs(t("Cancelar")), QMessageBox::RejectRole);
    // Enter saves; Escape or closing the box counts as Cancel, so neither loses changes.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // The buttons are custom ones, so the answer is found by comparing pointers and not from the
    // value of exec(). Whatever is neither Save nor Discard ends as Cancel.
    if (box.clickedButton() == save) return UnsavedChoice::Save;
    if (box.clickedButton() == drop) return UnsavedChoice::Discard;
    return UnsavedChoice::Cancel;
  }

  std::optional<std::string> pickOpenPath(QWidget* parent) override {
    const QString path = QFileDialog::getOpenFileName(parent, qs(t("Abrir dibujo")), QString(),
                                                      qs(t("Dibujos DXF (*.dxf)")));
    // Qt gives an empty string when the user cancels.
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
  }

  std::optional<std::string> pickSavePath(QWidget* parent, const std::string& suggested) override {
    const QString path = QFileDialog::getSaveFileName(parent, qs(t("Guardar dibujo")),
                                                      qs(suggested), qs(t("Dibujo DXF (*.dxf)")));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
  }

  // The three modes share one result vector: Open and Save add at most one path, OpenMany one for
  // each chosen file.
  std::optional<std::vector<std::string>> pickFiles(QWidget* parent, const std::string& title,
                                                    const FileRequest& request) override {
    const QString filter = fileDialogFilter(request.filter);
    const QString proposed = qs(request.defaultName.value_or(""));
    std::vector<std::string> out;
    switch (request.mode) {
      case FileRequest::Mode::Open: {
        const QString path = QFileDialog::getOpenFileName(parent, qs(title), proposed, filter);
        if (!path.isEmpty()) out.push_back(path.toStdString());
        break;
      }
      case FileRequest::Mode::OpenMany:
        for (const QString& path :
             QFileDialog::getOpenFileNames(parent, qs(title), proposed, filter))
          out.push_back(path.toStdString());
        break;
      case FileRequest::Mode::Save: {
        const QString path = QFileDialog::getSaveFileName(parent, qs(title), proposed, filter);
        if (!path.isEmpty()) out.push_back(path.toStdString());
        break;
      }
    }
    // Cancelling leaves the vector empty in each mode, so a returned list holds at least one path.
    if (out.empty()) return std::nullopt;
    return out;
  }

  void showError(QWidget* parent, const std::string& text) override {
    QMessageBox::warning(parent, "Tessaro", qs(text));
  }

  // List rows are added in the order of copies, so a row number is also the index of its copy.
  // Sorting or filtering the list would break that link.
  RecoveryChoice chooseRecovery(QWidget* parent, const std::vector<RecoveryCopy>& copies,
                                std::int64_t now) override {
    QDialog dialog(parent);
    dialog.setWindowTitle(qs(t("Recuperar dibujos")));
    // The dialog lives on the stack and owns the layout; widgets added to it become the dialog's
    // children and are destroyed with it.
    auto* layout = new QVBoxLayout(&dialog);
    auto* intro =
        new QLabel(qs(t("Estos dibujos tenían cambios sin guardar cuando se cerró la "
                        "aplicación. Ábralos para revisarlos y guardarlos, o "
                        "descártelos.")));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* list = new QListWidget;
    for (const RecoveryCopy& c : copies) {
      // Passing the list to the constructor also appends the item and gives the list its
      // ownership.
      auto* item = new QListWidgetItem(
          qs(t("{name} ({age})", {{"name", c.name}, {"age", recoveryAge(c.time, now)}})), list);
      if (c.path) item->setToolTip(qs(*c.path));
    }
    // Preselects the first copy so that Open and Discard work at once; with no copies the current
    // row stays -1.
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox;
    QPushButton* open = buttons->addButton(qs(t("Abrir")), QDialogButtonBox::AcceptRole);
    // Buttons with the action and destructive roles don't close a dialog by themselves; the
    // connections below do that through chosen().
    QPushButton* discard = buttons->addButton(qs(t("Descartar")), QDialogButtonBox::ActionRole);
    QPushButton* discardAll =
        buttons->addButton(qs(t("Descartar todas")), QDialogButtonBox::DestructiveRole);
    buttons->addButton(qs(t("Cerrar")), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    // Keeps its default values unless chosen() fills it, which is what the caller gets after Close
    // or Escape.
    RecoveryChoice choice;
    auto chosen = [&](RecoveryChoice::Action action) {
      const int row = list->currentRow();
      // Open and Discard need a row; without one the click does nothing and the dialog stays open.
      // Discard all works without a selection.
      if (action != RecoveryChoice::DiscardAll && row < 0) return;
      choice.action = action;
      // Discard all also carries the id of the current row, if there is one, so the caller must
      // look at action first.
      if (row >= 0) choice.id = copies[static_cast<std::size_t>(row)].id;
      dialog.accept();
    };
    // These handlers capture locals by reference, which holds because they run only while exec()
    // below keeps this function on the stack.
    QObject::connect(open, &QPushButton::clicked, &dialog, [&] { chosen(RecoveryChoice::Open); });
    QObject::connect(discard, &QPushButton::clicked, &dialog,
                     [&] { chosen(RecoveryChoice::Discard); });
    QObject::connect(discardAll, &QPushButton::clicked, &dialog,
                     [&] { chosen(RecoveryChoice::DiscardAll); });
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog,
                     [&] { chosen(RecoveryChoice::Open); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.exec();
    return choice;
  }
};

}  // namespace

std::unique_ptr<WindowDialogs> makeDesktopDialogs() {
  return std::make_unique<DesktopDialogs>();
}

}  // namespace tessaro::ui
