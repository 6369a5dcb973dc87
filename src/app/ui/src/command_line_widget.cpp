/*
 * Puts a CommandLine object on screen: its history, prompt, option buttons and a one-line or
 * multi-line editor. Typed text goes to it through edit(), special keys through key(), and its
 * state comes back through refresh(), which runs on engine notifications and after a key it took.
 * The text belongs to the CommandLine, and the editors mirror it. syncing_ is set while the widget
 * writes into an editor, so that its own writes are not taken for typing.
 */
#include "tessaro/app/ui/command_line_widget.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "tessaro/base/i18n.h"

namespace tessaro::ui {

TESSARO_TRANSLATIONS(commandLineWidget, {
                                            {"Comando:", "Command:"},
                                        });

namespace {

QString qs(const std::string& s) {
  return QString::fromStdString(s);
}

// The height of `lines` text lines of the history.
int linesHeight(const QPlainTextEdit* view, int lines) {
  // Adds the frame on both sides, the document margin above and below, and 2 spare pixels. With a
  // line spacing of 15, a frame of 1 and a margin of 4, four lines take 60 + 2 + 8 + 2 = 72
  // pixels.
  const QFontMetrics m(view->font());
  return m.lineSpacing() * lines + 2 * view->frameWidth() +
         static_cast<int>(2 * view->document()->documentMargin()) + 2;
}

}  // namespace

CommandLineWidget::CommandLineWidget(CommandEngine& engine, QWidget* parent)
    : QWidget(parent), engine_(engine), line_(engine) {
  const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  history_ = new QPlainTextEdit(this);
  history_->setReadOnly(true);
  history_->setFocusPolicy(Qt::NoFocus);
  history_->setFont(mono);
  history_->setLineWrapMode(QPlainTextEdit::NoWrap);
  history_->setObjectName("history");

  prompt_ = new QLabel(this);
  prompt_->setFont(mono);
  prompt_->setObjectName("prompt");
  input_ = new QLineEdit(this);
  input_->setFont(mono);
  input_->setObjectName("input");
  input_->setFrame(false);
  editor_ = new QPlainTextEdit(this);
  editor_->setFont(mono);
  editor_->setObjectName("mtext");
  editor_->setFixedHeight(linesHeight(editor_, 4));
  editor_->hide();

  auto* row = new QHBoxLayout;
  row->setContentsMargins(4, 0, 4, 2);
  row->addWidget(prompt_);
  options_ = new QHBoxLayout;
  options_->setSpacing(2);
  row->addLayout(options_);
  row->addWidget(input_, 1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(history_);
  column->addLayout(row);
  column->addWidget(editor_);

  // Both editors show their key presses to eventFilter() first, so a key the command line takes
  // never reaches the editor.
  input_->installEventFilter(this);
  editor_->installEventFilter(this);
  connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!syncing_) line_.edit(text.toStdString());
  });
  // Unlike textEdited above, textChanged also fires for setPlainText(), so without the syncing_
  // check syncText() would send the text straight back as an edit.
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
    if (!syncing_) line_.edit(editor_->toPlainText().toStdString());
  });

  unsubscribe_ = engine_.subscribe([this] { refresh(); });
  // Fills the widgets now, without waiting for the first engine notification.
  refresh();
}

CommandLineWidget::~CommandLineWidget() {
  // The callback holds this widget's pointer, so it must go before the widget does.
  if (unsubscribe_) unsubscribe_();
}

void CommandLineWidget::refresh() {
  // History: the visible lines, scrolled to the end.
  const std::vector<std::string> lines = line_.visibleHistory();
  const int rows = static_cast<int>(line_.expanded() ? 15 : CommandLine::kCollapsedLines);
  history_->setFixedHeight(linesHeight(history_, rows));
  // setPlainText() resets the scroll position, so an unchanged history is left as it is and the
  // user can keep reading further up.
  if (lines != shownHistory_) {
    shownHistory_ = lines;
    QStringList text;
    for (const auto& l : lines) text << qs(l);
    history_->setPlainText(text.join('\n'));
    history_->verticalScrollBar()->setValue(history_->verticalScrollBar()->maximum());
  }

  const std::string prompt = line_.prompt();
  prompt_->setText(prompt.empty() ? qs(t("Comando:")) : qs(prompt));
  rebuildOptions();

  const bool multiline = line_.multiline();
  // The swap, and the change of focus with it, is skipped when the editor on screen already suits
  // the mode.
  if (multiline != editor_->isVisible()) {
    editor_->setVisible(multiline);
    input_->setVisible(!multiline);
    (multiline ? static_cast<QWidget*>(editor_) : input_)->setFocus();
  }
  syncText();
}

void CommandLineWidget::rebuildOptions() {
  const std::vector<Keyword> options = line_.options();
  // Most refreshes leave the options as they were; keeping the buttons then avoids replacing them
  // under the pointer.
  if (options == shownOptions_) return;
  shownOptions_ = options;
  for (QWidget* b : buttons_) {
    b->hide();  // at once: the deletion waits for the event loop
    // A click may lead back here through choose() and an engine notification, so a button must
    // outlive its own clicked signal.
    b->deleteLater();
  }
  buttons_.clear();
  for (const Keyword& k : options) {
    auto* button = new QPushButton(qs(k.name), this);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setToolTip(qs(k.key));
    // The keyword is captured by value because the options list is gone by the time of the click.
    connect(button, &QPushButton::clicked, this, [this, k] {
      line_.choose(k);
      syncText();
    });
    options_->addWidget(button);
    buttons_.push_back(button);
  }
}

// Writes only when the text differs: setText() puts the cursor at the end, which would disturb
// typing in the middle of a line.
void CommandLineWidget::syncText() {
  const QString text = qs(line_.text());
  syncing_ = true;
  if (line_.multiline()) {
    if (editor_->toPlainText() != text) editor_->setPlainText(text);
  } else if (input_->text() != text) {
    input_->setText(text);
  }
  syncing_ = false;
}

// Returning true swallows the key; returning false lets the editor act on it as usual.
bool CommandLineWidget::eventFilter(QObject* watched, QEvent* event) {
  if ((watched != input_ && watched != editor_) || event->type() != QEvent::KeyPress)
    return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  std::optional<CommandLine::Key> k;
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      k = ctrl ? CommandLine::Key::CtrlEnter : CommandLine::Key::Enter;
      break;
    case Qt::Key_Space:
      // In the multi-line editor a space is plain text, so k stays empty and the editor types it.
      if (watched == input_) k = CommandLine::Key::Space;
      break;
    case Qt::Key_Escape:
      k = CommandLine::Key::Escape;
      break;
    case Qt::Key_Delete:
      k = CommandLine::Key::Delete;
      break;
    case Qt::Key_F2:
      k = CommandLine::Key::F2;
      break;
    default:
      break;
  }
  if (!k || !line_.key(*k)) return false;  // the editor handles it (a typed space, a new line)
  refresh();
  return true;
}

}  // namespace tessaro::ui
