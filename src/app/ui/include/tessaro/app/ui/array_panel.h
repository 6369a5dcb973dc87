// The array dialog: shown beside the view while ARRAY's "array" dialog request is open. It
// holds the request's value (kind, rows, columns, spacings, items, angle to fill, turning,
// centre); every change goes to the engine as the dialog's current value, so the view shows
// the copies while the user edits, and Aceptar, Designar centro and Cancelar finish it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "tessaro/engine/command_engine.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tessaro::ui {

class ArrayPanel : public QWidget {
  Q_OBJECT

 public:
  explicit ArrayPanel(CommandEngine& engine, QWidget* parent = nullptr);
  ~ArrayPanel() override;

  // Shown while the engine asks for the array dialog; filled from each new request.
  void refresh();
  void retranslate();
  // Called when the panel appears or goes (the window shows or hides its dock).
  std::function<void(bool shown)> onShown;

  // The value the fields hold.
  DialogValue value() const;
  // For tests.
  QComboBox* kindBox() const { return kind_; }
  QSpinBox* rowsBox() const { return rows_; }
  QSpinBox* colsBox() const { return cols_; }
  QSpinBox* countBox() const { return count_; }
  QDoubleSpinBox* fillBox() const { return fill_; }
  QPushButton* acceptButton() const { return accept_; }
  QPushButton* centreButton() const { return pickCentre_; }

 private:
  void load(const DialogValue& v);
  void send(bool done, bool pickCentre = false);
  void showKindRows();

  CommandEngine& engine_;
  QFormLayout* form_;
  QComboBox* kind_;
  QSpinBox* rows_;
  QSpinBox* cols_;
  QDoubleSpinBox* dx_;
  QDoubleSpinBox* dy_;
  QSpinBox* count_;
  QDoubleSpinBox* fill_;
  QCheckBox* rotate_;
  QDoubleSpinBox* centreX_;
  QDoubleSpinBox* centreY_;
  QPushButton* pickCentre_;
  QPushButton* accept_;
  QPushButton* cancel_;
  std::optional<std::uint64_t> shownRequest_;
  bool loading_ = false;
  std::function<void()> unsubscribe_;
};

}  // namespace tessaro::ui
