// The inline format codes of MTEXT contents (also used by multileader texts and table
// cells): parsing into paragraphs of formatted runs, and writing runs back to text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::layout {

// The format a run is written in. `aci` absent = the entity's own colour. `raw` holds the
// codes this program does not interpret (such as "\A1;" or "\W0.8;"), verbatim, so that
// they are written back unchanged.
struct MTextFormat {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool overline = false;
  double height = 1.0;
  std::string family;
  std::optional<int> aci;
  std::string raw;

  bool operator==(const MTextFormat&) const = default;
};

struct MTextRun {
  std::string text;
  MTextFormat format;
  bool operator==(const MTextRun&) const = default;
};

// One paragraph: its runs, neighbours with equal format already merged. An empty paragraph
// has no runs.
using MTextParagraph = std::vector<MTextRun>;

// Parses MTEXT content into paragraphs ("\P" separates them). `base` is the entity's own
// format (its height, and usually default everything else). A non-breaking space ("\~") is
// kept as U+00A0; "%%" codes are replaced inside every run.
std::vector<MTextParagraph> parseMText(std::string_view text, const MTextFormat& base);

// The plain text of each paragraph (formatting dropped).
std::vector<std::string> mtextPlainParagraphs(std::string_view text);

// MTEXT content as the text of a single-line TEXT (a dimension's text is MTEXT content drawn
// as a TEXT): format codes and braces resolved, the paragraphs' plain text joined by single
// spaces (empty paragraphs dropped), a non-breaking space as a space. The "%%" codes are
// kept as written: a TEXT shares them and replaces them itself.
std::string mtextAsTextLine(std::string_view text);

// Writes paragraphs back to MTEXT content relative to `base`: texts escaped, neighbouring
// runs with equal format merged, each run that differs from `base` wrapped in a group that
// opens with "\f{family}|b{0/1}|i{0/1};" (when family, bold or italic differ) followed by
// the other codes.
std::string writeMText(const std::vector<MTextParagraph>& paragraphs, const MTextFormat& base);

}  // namespace tessaro::layout
