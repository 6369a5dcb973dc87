// Reads a command script: plain text of command-line answers.
//
// A token is a run of characters up to a space, tab or line end; the separator is consumed,
// so an empty token (two separators in a row, or an empty line) means Enter. Lines whose
// first non-blank character is ";" are comments. When the engine asks for text, the whole
// rest of the line is one answer, so answers may hold spaces.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

class ScriptReader {
 public:
  // A leading byte-order mark is removed.
  explicit ScriptReader(std::string text);

  // The next token, or nothing at the end of the text.
  std::optional<std::string> nextToken();
  // The rest of the current line as one answer, or nothing at the end of the text.
  std::optional<std::string> restOfLine();
  // Starts again from the beginning.
  void restart() { pos_ = 0; }
  bool atEnd();

 private:
  void skipComments();
  bool atLineStart() const;

  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace tessaro
