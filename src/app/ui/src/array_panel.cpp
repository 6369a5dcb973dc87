/*
 * Keeps the array form and the engine's open "array" dialog request in step. Engine notifications
 * reach refresh(), which loads each new request into the fields once; edits go the other way,
 * through send(), which passes the whole form back as one value. `loading_` separates the two
 * directions, so filling the fields is not taken for editing. The form's row numbers are shared by
 * the constructor, retranslate() and showKindRows(), which must change together.
 */
#include "tessaro/app/ui/array_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "tessaro/base/i18n.h"

namespace tessaro::ui {

TESSARO_TRANSLATIONS(arrayPanel, {
                                     {"Matriz", "Array"},
                                     {"Tipo", "Type"},
                                     {"Rectangular", "Rectangular"},
                                     {"Polar", "Polar"},
                                     {"Filas", "Rows"},
                                     {"Columnas", "Columns"},
                                     {"Distancia entre filas", "Distance between rows"},
                                     {"Distancia entre columnas", "Distance between columns"},
                                     {"Elementos", "Items"},
                                     {"Ángulo a rellenar (°)", "Angle to fill (°)"},
                                     {"Girar los objetos", "Rotate the objects"},
                                     {"Centro X", "Centre X"},
                                     {"Centro Y", "Centre Y"},
                                     {"Designar centro", "Pick centre"},
                                     {"Aceptar", "OK"},
                                     {"Cancelar", "Cancel"},
                                 });

namespace {

// The dialog's `kind` texts, in the order of the type box.
constexpr const char* kArrayKinds[] = {"Rectangular", "Polar"};

// Looks up a text by its Spanish form, so a key edited in the table above must be edited where it
// is used too.
QString uiText(const char* spanish) {
  return QString::fromStdString(t(spanish));
}

// Negative distances are allowed. The box rounds to four decimals, so 2.34567 is held as 2.3457.
QDoubleSpinBox* distanceBox(QWidget* parent, double range) {
  auto* box = new QDoubleSpinBox(parent);
  box->setRange(-range, range);
  box->setDecimals(4);
  return box;
}

// A missing key or a value that is not a number gives the fallback. The key is tested first
// because indexing a const value needs it to exist.
double number(const DialogValue& v, const char* key, double fallback) {
  return v.contains(key) && v[key].is_number() ? v[key].get<double>() : fallback;
}

bool isArrayRequest(const InputRequest* r) {
  return r && r->kind == RequestKind::Dialog && r->dialog && r->dialog->id == "array";
}

}  // namespace

ArrayPanel::ArrayPanel(CommandEngine& engine, QWidget* parent) : QWidget(parent), engine_(engine) {
  setObjectName("arrayPanel");
  auto* column = new QVBoxLayout(this);
  form_ = new QFormLayout();
  column->addLayout(form_);
  kind_ = new QComboBox(this);
  // Two empty items, because retranslate() sets the text of items that already exist.
  kind_->addItems({QString(), QString()});
  rows_ = new QSpinBox(this);
  rows_->setRange(1, 10000);
  cols_ = new QSpinBox(this);
  cols_->setRange(1, 10000);
  dy_ = distanceBox(this, 1e12);
  dx_ = distanceBox(this, 1e12);
  count_ = new QSpinBox(this);
  count_->setRange(2, 10000);
  fill_ = new QDoubleSpinBox(this);
  fill_->setRange(-360, 360);
  fill_->setDecimals(4);
  rotate_ = new QCheckBox(this);
  centreX_ = distanceBox(this, 1e12);
  centreY_ = distanceBox(this, 1e12);
  pickCentre_ = new QPushButton(this);
  // The order here fixes the row numbers: 0 is the kind, 1 to 4 the rectangular fields, 5 to 9 the
  // polar ones, and the centre button added next is row 10.
  for (QWidget* w : std::initializer_list<QWidget*>{kind_, rows_, cols_, dy_, dx_, count_, fill_,
                                                    rotate_, centreX_, centreY_})
    form_->addRow(new QLabel(this), w);
  form_->addRow(pickCentre_);
  auto* buttons = new QHBoxLayout();
  accept_ = new QPushButton(this);
  cancel_ = new QPushButton(this);
  buttons->addWidget(accept_);
  buttons->addWidget(cancel_);
  column->addLayout(buttons);
  column->addStretch(1);

  connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
    showKindRows();
    send(false);
  });
  for (QSpinBox* box : {rows_, cols_, count_})
    connect(box, &QSpinBox::valueChanged, this, [this] { send(false); });
  for (QDoubleSpinBox* box : {dx_, dy_, fill_, centreX_, centreY_})
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { send(false); });
  connect(rotate_, &QCheckBox::toggled, this, [this] { send(false); });
  connect(accept_, &QPushButton::clicked, this, [this] { send(true); });
  connect(pickCentre_, &QPushButton::clicked, this, [this] { send(true, true); });
  connect(cancel_, &QPushButton::clicked, this, [this] { engine_.input(InputEvent::cancel()); });

  retranslate();
  // The first refresh() is called by hand, since a request may already be pending and would bring
  // no notification.
  unsubscribe_ = engine_.subscribe([this] { refresh(); });
  refresh();
}

// The subscribed callback holds `this`, so it must not outlive the panel.
ArrayPanel::~ArrayPanel() {
  if (unsubscribe_) unsubscribe_();
}

void ArrayPanel::retranslate() {
  setWindowTitle(uiText("Matriz"));
  // In form row order, from row 0; the null ends the loop before the button's row, which has no
  // label.
  const char* labels[] = {"Tipo",
                          "Filas",
                          "Columnas",
                          "Distancia entre filas",
                          "Distancia entre columnas",
                          "Elementos",
                          "Ángulo a rellenar (°)",
                          "Girar los objetos",
                          "Centro X",
                          "Centro Y",
                          nullptr};
  for (int i = 0; labels[i]; ++i)
    if (auto* label = form_->itemAt(i, QFormLayout::LabelRole))
      if (auto* w = qobject_cast<QLabel*>(label->widget())) w->setText(uiText(labels[i]));
  for (int i = 0; i < 2; ++i) kind_->setItemText(i, uiText(kArrayKinds[i]));
  pickCentre_->setText(uiText("Designar centro"));
  accept_->setText(uiText("Aceptar"));
  cancel_->setText(uiText("Cancelar"));
}

void ArrayPanel::refresh() {
  const InputRequest* r = engine_.pendingRequest();
  if (!isArrayRequest(r)) {
    shownRequest_.reset();
    if (isVisible()) {
      hide();
      if (onShown) onShown(false);
    }
    return;
  }
  // One load per request id. Without this, a notification arriving for the same request would
  // write the request's value over what the user is editing.
  if (shownRequest_ == r->id) return;
  shownRequest_ = r->id;
  load(r->dialog->value);
  if (!isVisible()) {
    show();
    if (onShown) onShown(true);
  }
}

// Setting a field emits the same signals as a user's edit, so `loading_` holds send() back until
// all are filled; otherwise half-loaded values would reach the engine. Any kind other than "Polar"
// counts as rectangular. Numbers are cut to whole ones for the integer boxes and then held to
// their range: 3.7 rows become 3, and 0 rows become 1.
void ArrayPanel::load(const DialogValue& v) {
  loading_ = true;
  const bool polar = v.value("kind", std::string(kArrayKinds[0])) == kArrayKinds[1];
  kind_->setCurrentIndex(polar ? 1 : 0);
  rows_->setValue(int(number(v, "rows", 3)));
  cols_->setValue(int(number(v, "cols", 4)));
  dx_->setValue(number(v, "dx", 1));
  dy_->setValue(number(v, "dy", 1));
  count_->setValue(int(number(v, "count", 6)));
  fill_->setValue(number(v, "fill", 360));
  rotate_->setChecked(v.value("rotate", true));
  // Without a well-formed pair of numbers, the centre boxes keep what they held before.
  if (const auto c = v.find("center"); c != v.end() && c->is_array() && c->size() == 2 &&
                                       (*c)[0].is_number() && (*c)[1].is_number()) {
    centreX_->setValue((*c)[0].get<double>());
    centreY_->setValue((*c)[1].get<double>());
  }
  // Called directly because the kind box signals only a change: loading a rectangular array when
  // index 0 is already current would leave the polar rows showing.
  showKindRows();
  loading_ = false;
}

DialogValue ArrayPanel::value() const {
  // The kind is sent as the untranslated constant, not the box's text, so it does not depend on
  // the interface language.
  return {
      {"kind", kArrayKinds[kind_->currentIndex() == 1 ? 1 : 0]},
      {"rows", rows_->value()},
      {"cols", cols_->value()},
      {"dx", dx_->value()},
      {"dy", dy_->value()},
      {"count", count_->value()},
      {"fill", fill_->value()},
      {"rotate", rotate_->isChecked()},
      {"center", {centreX_->value(), centreY_->value()}},
      {"pickCenter", false},
  };
}

// `done` false reports an edit and true finishes the dialog; picking the centre also finishes it,
// with "pickCenter" set. Nothing is sent unless an array request is pending, as the event would
// otherwise go to some other request.
void ArrayPanel::send(bool done, bool pickCentre) {
  if (loading_ || !isArrayRequest(engine_.pendingRequest())) return;
  DialogValue v = value();
  if (pickCentre) v["pickCenter"] = true;
  engine_.input(InputEvent::dialog(std::move(v), done));
}

void ArrayPanel::showKindRows() {
  const bool polar = kind_->currentIndex() == 1;
  for (int row = 1; row <= 4; ++row) form_->setRowVisible(row, !polar);
  for (int row = 5; row <= 10; ++row) form_->setRowVisible(row, polar);
}

}  // namespace tessaro::ui
