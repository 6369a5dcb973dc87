/*
 * Computes the rotated boxes that texts occupy, and breaks multi-line text into lines. A box has
 * an origin on the baseline of its first line, a rotation and limits in its own unrotated axes;
 * boxPoint converts local points to drawing coordinates and insideBox goes the other way.
 * Single-line text gets its box from the alignment, multi-line text from its wrapped lines and
 * attachment point. Both reserve a quarter of the text height below the baseline.
 */
#include "tessaro/geom/layout/text_box.h"

#include <algorithm>
#include <cmath>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/layout/text_measure.h"
#include "tessaro/geom/vec.h"

namespace tessaro::layout {

Point2 boxPoint(const TextBox& box, Point2 local) {
  return box.origin + geom::rotateAbout(local, {0, 0}, box.rot);
}

std::array<Point2, 4> boxCorners(const TextBox& box) {
  return {boxPoint(box, {box.minX, box.minY}), boxPoint(box, {box.maxX, box.minY}),
          boxPoint(box, {box.maxX, box.maxY}), boxPoint(box, {box.minX, box.maxY})};
}

Point2 boxCentre(const TextBox& box) {
  const auto c = boxCorners(box);
  return (c[0] + c[1] + c[2] + c[3]) * 0.25;
}

bool insideBox(const TextBox& box, Point2 p) {
  const Point2 local = geom::rotateAbout(p - box.origin, {0, 0}, -box.rot);
  return local.x >= box.minX && local.x <= box.maxX && local.y >= box.minY && local.y <= box.maxY;
}

// Alignments 3 and 5 stretch the text from p to p2. With height 2, width 10 and a distance of 15,
// alignment 3 raises the height to 3, while 5 multiplies the width factor by 1.5. Without p2 they
// are placed by the other branch, with no horizontal shift.
TextBox textBox(const TextFields& t, std::string_view shown) {
  double h = t.height;
  double f = t.widthFactor == 0 ? 1 : t.widthFactor;
  double w = textWidth(shown, h, 1) * f;
  TextBox box;
  if ((t.hAlign == 3 || t.hAlign == 5) && t.p2) {
    const Point2 base = *t.p2 - t.p;
    const double len = geom::length(base);
    box.rot = geom::angleOf(base);
    if (len > 0 && w > 0) {
      if (t.hAlign == 3)
        h *= len / w;
      else
        f *= len / w;
      w = len;
    }
    box.origin = t.p;
  } else {
    box.rot = t.rot;
    double dx = 0, dy = 0;
    if (t.hAlign == 1 || t.hAlign == 4) dx = -w / 2;
    if (t.hAlign == 2) dx = -w;
    // Horizontal alignment 4 centres vertically as well, whatever vAlign says. For vAlign 1 the
    // shift of 0.25 * h puts the bottom of the box, not the baseline, on the point.
    if (t.hAlign == 4 || t.vAlign == 2)
      dy = -h / 2;
    else if (t.vAlign == 3)
      dy = -h;
    else if (t.vAlign == 1)
      dy = 0.25 * h;
    box.origin = t.p + geom::rotateAbout({dx, dy}, {0, 0}, t.rot);
  }
  box.minX = 0;
  box.maxX = w;
  box.minY = -0.25 * h;
  box.maxY = h;
  box.height = h;
  box.widthFactor = f;
  return box;
}

namespace {

// A word of a paragraph: its pieces (run parts), its width and its width without the
// trailing blanks.
struct Word {
  std::vector<MTextRun> pieces;
  double width = 0;
  double trimmedWidth = 0;
  double height = 0;
};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// A word ends where text follows blanks, not where a run ends, so one word can hold pieces in
// several formats. "a  bc d" gives "a  ", "bc " and "d"; leading blanks form a word of their own
// with trimmedWidth 0.
std::vector<Word> splitWords(const MTextParagraph& para) {
  std::vector<Word> words;
  bool inBlanks = false;  // the current word has reached its trailing blanks
  for (const MTextRun& run : para) {
    std::size_t i = 0;
    while (i < run.text.size()) {
      const bool blank = isBlank(run.text[i]);
      if (words.empty() || (inBlanks && !blank)) {
        words.emplace_back();
        inBlanks = false;
      }
      std::size_t j = i;
      while (j < run.text.size() && isBlank(run.text[j]) == blank) ++j;
      Word& word = words.back();
      const std::string part = run.text.substr(i, j - i);
      const double w = textWidth(part, run.format.height, 1);
      word.width += w;
      if (!blank) word.trimmedWidth = word.width;
      word.height = std::max(word.height, run.format.height);
      if (!word.pieces.empty() && word.pieces.back().format == run.format)
        word.pieces.back().text += part;
      else
        word.pieces.push_back({part, run.format});
      if (blank) inBlanks = true;
      i = j;
    }
  }
  return words;
}

}  // namespace

MTextLayout layoutMText(const MText& m) {
  MTextFormat base;
  base.height = m.height;
  MTextLayout layout;
  std::vector<MTextLine>& lines = layout.lines;
  for (const MTextParagraph& para : parseMText(m.text, base)) {
    MTextLine line;
    line.height = m.height;
    double lineWidth = 0;  // including the trailing blanks of its last word
    bool empty = true;
    const auto closeLine = [&] {
      lines.push_back(std::move(line));
      line = MTextLine{};
      line.height = m.height;
      lineWidth = 0;
      empty = true;
    };
    for (const Word& word : splitWords(para)) {
      // Only the trimmed width has to fit, so trailing blanks may hang over the edge. The first
      // word of a line is always accepted, even if too wide, and a width of 0 turns wrapping off.
      if (m.width > 0 && !empty && lineWidth + word.trimmedWidth > m.width) closeLine();
      for (const MTextRun& piece : word.pieces) {
        if (!line.runs.empty() && line.runs.back().format == piece.format)
          line.runs.back().text += piece.text;
        else
          line.runs.push_back(piece);
      }
      line.width = lineWidth + word.trimmedWidth;
      lineWidth += word.width;
      line.height = std::max(line.height, word.height);
      empty = false;
    }
    // Also runs for a paragraph without words, which keeps its place as an empty line.
    closeLine();
  }
  // A height of 3 with normal spacing gives a pitch of 5. Three lines then make H = 3 * 5 - (5 -
  // 3) = 13, as the last line adds only its text height.
  const double pitch = 5.0 / 3.0 * m.height * (m.lineSpacing != 0 ? m.lineSpacing : 1);
  double widest = 0;
  for (const MTextLine& line : lines) widest = std::max(widest, line.width);
  const double W = std::max({m.width, widest, 0.0});
  const double H =
      std::max<double>(1, static_cast<double>(lines.size())) * pitch - (pitch - m.height);
  // Attachments 1 to 9 run row by row from the top left: 5 gives column 1 and row 1, the centre.
  const int attach = std::clamp(m.attach, 1, 9);
  const int column = (attach - 1) % 3;
  const int row = (attach - 1) / 3;
  const double xShift = column == 0 ? 0 : column == 1 ? -W / 2 : -W;
  const double yShift = row == 0 ? 0 : row == 1 ? H / 2 : H;
  TextBox& box = layout.box;
  box.rot = m.rot;
  // Subtracting the height moves from the top edge to the first baseline, from which the line
  // starts are counted downwards.
  box.origin = m.p + geom::rotateAbout({xShift, yShift - m.height}, {0, 0}, m.rot);
  box.minX = 0;
  box.maxX = W;
  box.minY = -(H - m.height) - 0.25 * m.height;
  box.maxY = m.height;
  box.height = m.height;
  box.widthFactor = 1;
  box.pitch = pitch;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    MTextLine& line = lines[i];
    const double x = column == 0 ? 0 : column == 1 ? (W - line.width) / 2 : W - line.width;
    line.start = {x, -static_cast<double>(i) * pitch};
  }
  return layout;
}

std::optional<TextBox> entityTextBox(const Entity& e) {
  if (const auto* m = e.as<MText>()) return layoutMText(*m).box;
  // An attribute definition is measured by its tag, so it has to be handled before the general
  // text case.
  if (const auto* a = e.as<AttDef>()) return textBox(*a, a->tag);
  if (const TextFields* t = textFields(e)) return textBox(*t, t->text);
  return std::nullopt;
}

// Adds or removes half a turn so that text is not upside down: 3π/4 becomes -π/4. The tolerance
// makes both vertical directions come out near π/2 despite rounding.
double readableFrameAngle(double a) {
  double r = std::remainder(a, geom::kTwoPi);  // (-π, π]
  if (r <= -geom::kPi / 2 + 1e-9)
    r += geom::kPi;
  else if (r > geom::kPi / 2 + 1e-9)
    r -= geom::kPi;
  return r;
}

}  // namespace tessaro::layout
