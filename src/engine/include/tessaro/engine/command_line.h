// What the command line does with its keys and its text, without the widget.
//
// The widget forwards edits and keys here and redraws from text(), prompt(), options() and
// visibleHistory(); everything it sends reaches the engine as InputEvents.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/base/i18n.h"
#include "tessaro/core/types.h"
#include "tessaro/engine/command_engine.h"

namespace tessaro {

class CommandLine {
 public:
  static constexpr std::size_t kExpandedLines = 200;
  static constexpr std::size_t kCollapsedLines = 3;

  enum class Key { Enter, Space, Escape, Delete, F2, CtrlEnter };

  explicit CommandLine(CommandEngine& engine);
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;
  ~CommandLine();

  // The pointer's services. `snapOverride` takes an object-snap abbreviation typed at a
  // point, distance or angle prompt (true = it was one); `cursor` is the cursor over the
  // view; `windowInProgress` / `endWindow` a window selection the pointer has started;
  // `erasePreSelection` erases the selected objects (by default the ERASE command).
  std::function<bool(std::string_view text)> snapOverride;
  std::function<std::optional<Point2>()> cursor;
  std::function<bool()> windowInProgress;
  std::function<void()> endWindow;
  std::function<void()> erasePreSelection;

  const std::string& text() const { return text_; }
  // An edit of the line; during a live text request it is sent as a draft.
  void edit(std::string text);
  // A key; false when the widget should handle it itself (a space typed into a text answer,
  // Enter in the multi-line editor).
  bool key(Key k);
  // Sends the line: the trimmed text, or Enter when it is empty.
  void submit();
  // An option button of the prompt: submits its name.
  void choose(const Keyword& option);

  // The multi-line editor replaces the line during an "mtext" request.
  bool multiline() const;
  std::string prompt() const;
  std::vector<Keyword> options() const;
  bool expanded() const { return expanded_; }
  // The last 3 history lines, or the last 200 when expanded (F2).
  std::vector<std::string> visibleHistory() const;

 private:
  void requestChanged();
  bool textRequest() const;
  bool geometricRequest() const;

  CommandEngine& engine_;
  std::string text_;
  bool expanded_ = false;
  std::uint64_t seenRequest_ = 0;
  std::function<void()> unsubscribe_;
};

}  // namespace tessaro
