// The command line panel: the engine's history (F2 shows 200 lines instead of 3), the
// prompt with its options as buttons, and the input line, which becomes a multi-line editor
// during an "mtext" request. It only shows and forwards: what the keys and the text do is
// the engine's CommandLine.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "tessaro/engine/command_line.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tessaro::ui {

class CommandLineWidget : public QWidget {
  Q_OBJECT

 public:
  explicit CommandLineWidget(CommandEngine& engine, QWidget* parent = nullptr);
  ~CommandLineWidget() override;

  CommandLine& line() { return line_; }
  // The widgets, for the window's focus handling and for tests.
  QLineEdit* input() const { return input_; }
  QPlainTextEdit* editor() const { return editor_; }
  QPlainTextEdit* historyView() const { return history_; }
  QLabel* promptLabel() const { return prompt_; }
  std::vector<QWidget*> optionButtons() const { return buttons_; }

  // Redraws from the engine's state and the line's text.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuildOptions();
  void syncText();

  CommandEngine& engine_;
  CommandLine line_;
  QPlainTextEdit* history_;
  QLabel* prompt_;
  QHBoxLayout* options_;
  QLineEdit* input_;
  QPlainTextEdit* editor_;
  std::vector<QWidget*> buttons_;
  std::vector<Keyword> shownOptions_;
  std::vector<std::string> shownHistory_;
  bool syncing_ = false;
  std::function<void()> unsubscribe_;
};

}  // namespace tessaro::ui
