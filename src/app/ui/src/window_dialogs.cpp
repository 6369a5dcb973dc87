#include "tessaro/app/ui/window_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "tessaro/base/i18n.h"

namespace tessaro::ui {

TESSARO_TRANSLATIONS(windowDialogs, {
                                        {"Guardar", "Save"},
                                        {"Cancelar", "Cancel"},
                                        {"Abrir dibujo", "Open drawing"},
                                        {"Guardar dibujo", "Save drawing"},
                                        {"Dibujos DXF (*.dxf)", "DXF drawings (*.dxf)"},
                                        {"Dibujo DXF (*.dxf)", "DXF drawing (*.dxf)"},
                                    });

namespace {

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

class DesktopDialogs final : public WindowDialogs {
 public:
  UnsavedChoice askUnsaved(QWidget* parent, const std::string& text,
                           const std::string& discard) override {
    QMessageBox box(QMessageBox::Warning, "Tessaro", qs(text), QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(qs(t("Guardar")), QMessageBox::AcceptRole);
    QPushButton* drop = box.addButton(qs(discard), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(qs(t("Cancelar")), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return UnsavedChoice::Save;
    if (box.clickedButton() == drop) return UnsavedChoice::Discard;
    return UnsavedChoice::Cancel;
  }

  std::optional<std::string> pickOpenPath(QWidget* parent) override {
    const QString path = QFileDialog::getOpenFileName(parent, qs(t("Abrir dibujo")), QString(),
                                                      qs(t("Dibujos DXF (*.dxf)")));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
  }

  std::optional<std::string> pickSavePath(QWidget* parent, const std::string& suggested) override {
    const QString path = QFileDialog::getSaveFileName(parent, qs(t("Guardar dibujo")),
                                                      qs(suggested), qs(t("Dibujo DXF (*.dxf)")));
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
  }

  void showError(QWidget* parent, const std::string& text) override {
    QMessageBox::warning(parent, "Tessaro", qs(text));
  }
};

}  // namespace

std::unique_ptr<WindowDialogs> makeDesktopDialogs() {
  return std::make_unique<DesktopDialogs>();
}

}  // namespace tessaro::ui
