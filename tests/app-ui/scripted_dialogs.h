// The window's dialogs answered by a test: scripted answers, and a record of what was asked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessaro/app/ui/window_dialogs.h"

namespace tessaro::ui {

// Answers the window's dialogs from a script and records what was asked.
struct ScriptedDialogs final : WindowDialogs {
  std::vector<UnsavedChoice> answers;  // taken in order
  std::vector<std::string> questions;  // "{text} | {discard button}"
  std::optional<std::string> openAnswer;
  std::optional<std::string> saveAnswer;
  std::vector<std::string> saveSuggestions;
  std::vector<std::string> errors;

  UnsavedChoice askUnsaved(QWidget*, const std::string& text, const std::string& discard) override {
    questions.push_back(text + " | " + discard);
    if (answers.empty()) return UnsavedChoice::Cancel;
    const UnsavedChoice a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  std::optional<std::string> pickOpenPath(QWidget*) override { return openAnswer; }
  std::optional<std::string> pickSavePath(QWidget*, const std::string& suggested) override {
    saveSuggestions.push_back(suggested);
    return saveAnswer;
  }
  void showError(QWidget*, const std::string& text) override { errors.push_back(text); }

  // File requests: the files given (none = cancelled), and what each dialog showed.
  std::optional<std::vector<std::string>> filesAnswer;
  std::vector<std::pair<std::string, FileRequest>> fileDialogs;  // title and request
  std::optional<std::vector<std::string>> pickFiles(QWidget*, const std::string& title,
                                                    const FileRequest& request) override {
    fileDialogs.emplace_back(title, request);
    return filesAnswer;
  }

  // The recovery dialog: an action on the copy at a row of the list shown.
  struct RecoveryAnswer {
    RecoveryChoice::Action action;
    std::size_t row = 0;
  };
  std::vector<RecoveryAnswer> recoveryAnswers;          // taken in order; then Close
  std::vector<std::vector<std::string>> recoveryLists;  // the names shown each time
  RecoveryChoice chooseRecovery(QWidget*, const std::vector<RecoveryCopy>& copies,
                                std::int64_t) override {
    std::vector<std::string> names;
    for (const auto& c : copies) names.push_back(c.name);
    recoveryLists.push_back(names);
    if (recoveryAnswers.empty()) return {};
    const RecoveryAnswer a = recoveryAnswers.front();
    recoveryAnswers.erase(recoveryAnswers.begin());
    return {a.action, a.row < copies.size() ? copies[a.row].id : std::string()};
  }
};

}  // namespace tessaro::ui
