/*
 * Splits script text into answers by moving one position through it. Both readers call atEnd
 * first, which skips any comment lines at the position, then take their characters and consume a
 * single separator. The text itself stays intact after construction, so restart can simply reset
 * the position.
 */
#include "tessaro/scripting/script_reader.h"

namespace tessaro {

namespace {
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
}  // namespace

ScriptReader::ScriptReader(std::string text) : text_(std::move(text)) {
  if (text_.starts_with("\xEF\xBB\xBF")) text_.erase(0, 3);
}

bool ScriptReader::atLineStart() const {
  return pos_ == 0 || text_[pos_ - 1] == '\n' || text_[pos_ - 1] == '\r';
}

void ScriptReader::skipComments() {
  // Comments are recognised only at a line start: in "A ;B" the second token is ";B". The loop
  // passes over several comment lines in a row.
  while (pos_ < text_.size() && atLineStart()) {
    std::size_t p = pos_;
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t')) ++p;
    // The position has not moved yet, so the leading blanks of an ordinary line still count as
    // Enter tokens.
    if (p >= text_.size() || text_[p] != ';') return;
    while (p < text_.size() && !isLineEnd(text_[p])) ++p;
    if (p < text_.size() && text_[p] == '\r') ++p;
    if (p < text_.size() && text_[p] == '\n') ++p;
    pos_ = p;
  }
}

bool ScriptReader::atEnd() {
  skipComments();
  return pos_ >= text_.size();
}

std::optional<std::string> ScriptReader::nextToken() {
  if (atEnd()) return std::nullopt;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\t' &&
         !isLineEnd(text_[pos_]))
    ++pos_;
  std::string token = text_.substr(start, pos_ - start);
  if (pos_ < text_.size()) {
    // Consume one separator; CR LF counts as one line end.
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    // Taking just one separator leaves the next of two spaces to yield an empty token.
    ++pos_;
  }
  return token;
}

std::optional<std::string> ScriptReader::restOfLine() {
  if (atEnd()) return std::nullopt;
  const std::size_t start = pos_;
  while (pos_ < text_.size() && !isLineEnd(text_[pos_])) ++pos_;
  std::string line = text_.substr(start, pos_ - start);
  if (pos_ < text_.size()) {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }
  return line;
}

}  // namespace tessaro
