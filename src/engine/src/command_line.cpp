/*
 * Holds the text being typed and turns keys and edits into input events for the engine. The open
 * request decides how they are read: Enter adds a line in a multi-line request, and Space submits
 * except in text requests. It subscribes to the engine to notice new requests, so the engine must
 * outlive it.
 */
#include "tessaro/engine/command_line.h"

#include "text.h"

namespace tessaro {

CommandLine::CommandLine(CommandEngine& engine) : engine_(engine) {
  unsubscribe_ = engine_.subscribe([this] { requestChanged(); });
  requestChanged();
}

CommandLine::~CommandLine() {
  if (unsubscribe_) unsubscribe_();
}

void CommandLine::requestChanged() {
  const InputRequest* r = engine_.pendingRequest();
  const std::uint64_t id = r ? r->id : 0;
  // The engine also notifies for log lines and selection changes. Comparing ids keeps those from
  // writing the default over what the user has typed since.
  if (id == seenRequest_) return;
  seenRequest_ = id;
  // A prefilled request starts with its default in the line.
  if (r && r->prefill) text_ = r->defaultValue.value_or("");
}

bool CommandLine::textRequest() const {
  const InputRequest* r = engine_.pendingRequest();
  return r && (r->kind == RequestKind::Text || r->kind == RequestKind::MText ||
               r->kind == RequestKind::File);
}

bool CommandLine::geometricRequest() const {
  const InputRequest* r = engine_.pendingRequest();
  return r && (r->kind == RequestKind::Point || r->kind == RequestKind::Distance ||
               r->kind == RequestKind::Angle);
}

bool CommandLine::multiline() const {
  const InputRequest* r = engine_.pendingRequest();
  return r && r->kind == RequestKind::MText;
}

std::string CommandLine::prompt() const {
  const InputRequest* r = engine_.pendingRequest();
  return r ? r->prompt : std::string();
}

std::vector<Keyword> CommandLine::options() const {
  const InputRequest* r = engine_.pendingRequest();
  return r ? r->keywords : std::vector<Keyword>{};
}

void CommandLine::edit(std::string text) {
  text_ = std::move(text);
  const InputRequest* r = engine_.pendingRequest();
  // Live text requests receive each edit as a draft, before anything is submitted.
  if (r && r->kind == RequestKind::Text && r->live) engine_.input(InputEvent::draft(text_));
}

void CommandLine::submit() {
  if (multiline()) {
    // The editor's text goes as it is (the request drops trailing blanks itself).
    std::string text = std::exchange(text_, {});
    engine_.input(InputEvent::typed(std::move(text), cursor ? cursor() : std::nullopt));
    return;
  }
  const std::string trimmed(engine_detail::trim(text_));
  // Cleared before the event is sent, because the answer may open a prefilled request at once and
  // clearing later would wipe its default.
  text_.clear();
  if (trimmed.empty()) {
    engine_.input(InputEvent::enter());
    return;
  }
  // In requests for a point, distance or angle, snapOverride gets the first look; returning true
  // means it used the text and the engine receives nothing.
  if (geometricRequest() && snapOverride && snapOverride(trimmed)) return;
  engine_.input(InputEvent::typed(trimmed, cursor ? cursor() : std::nullopt));
}

void CommandLine::choose(const Keyword& option) {
  text_ = option.name;
  submit();
}

bool CommandLine::key(Key k) {
  switch (k) {
    case Key::Enter:
      if (multiline()) return false;  // a new line in the editor
      submit();
      return true;
    case Key::CtrlEnter:
      submit();
      return true;
    case Key::Space:
      // Returning false leaves the key to the caller, so a space can be typed as part of the text.
      if (textRequest()) return false;
      submit();
      return true;
    case Key::Escape:
      text_.clear();
      // A selection window in progress takes the Escape for itself, so the command goes on and a
      // second Escape is needed to cancel it.
      if (!multiline() && windowInProgress && windowInProgress()) {
        if (endWindow) endWindow();
        return true;
      }
      engine_.input(InputEvent::cancel());
      return true;
    case Key::Delete:
      // Delete erases entities only when the line is empty and something is selected; otherwise
      // the caller gets the key back.
      if (!text_.empty() || engine_.selection().empty()) return false;
      if (erasePreSelection) {
        erasePreSelection();
      } else if (engine_.resolve("ERASE")) {
        engine_.run("ERASE");
      }
      return true;
    case Key::F2:
      expanded_ = !expanded_;
      return true;
  }
  return false;
}

std::vector<std::string> CommandLine::visibleHistory() const {
  const auto& h = engine_.history();
  // Capped at the history size, or the start iterator below would fall before the first line.
  const std::size_t n = std::min(h.size(), expanded_ ? kExpandedLines : kCollapsedLines);
  return {h.end() - static_cast<long>(n), h.end()};
}

}  // namespace tessaro
