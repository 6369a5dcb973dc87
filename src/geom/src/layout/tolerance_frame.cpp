/*
 * Turns a tolerance record into the texts and border lines that draw it. The text is split into
 * rows at "^J" and each row into boxes at "%%v"; a box is translated to display characters,
 * measured with textWidth and placed to the right of the one before. Layout happens in local axes
 * whose origin is the left end of the first row's middle line, and each resulting point is then
 * rotated and moved to the tolerance's own position.
 */
#include "tessaro/geom/layout/tolerance_frame.h"

#include <algorithm>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/layout/text_measure.h"
#include "tessaro/geom/vec.h"

namespace tessaro::layout {
namespace {

std::string_view symbolOf(char letter) {
  switch (letter) {
    case 'j':
      return "⌖";  // position
    case 'c':
      return "⏥";  // flatness
    case 'b':
      return "⟂";  // perpendicularity
    case 'f':
      return "∥";  // parallelism
    case 'r':
      return "◎";  // concentricity
    case 'g':
      return "⌭";  // cylindricity
    case 'e':
      return "○";  // roundness
    case 'u':
      return "⏤";  // straightness
    case 'k':
      return "⌒";  // line profile
    case 'd':
      return "⌓";  // surface profile
    case 'a':
      return "∠";  // angularity
    case 'i':
      return "⌯";  // symmetry
    case 'h':
      return "↗";  // runout
    case 't':
      return "⌰";  // total runout
    case 'n':
      return "Ø";  // diameter zone
    case 'm':
      return "Ⓜ";  // maximum material
    case 'l':
      return "Ⓛ";  // least material
    default:
      return {};
  }
}

// Returns at least one piece, even for empty input, and adjacent separators give an empty piece.
// An empty box therefore still gets its borders. The views point into s, which must outlive them.
std::vector<std::string_view> split(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(sep, start);
    out.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + sep.size();
  }
  return out;
}

}  // namespace

std::string toleranceBoxText(std::string_view box) {
  std::string out;
  std::size_t i = 0;
  while (i < box.size()) {
    // Both prefixes are 7 characters long, which is where the 7 in the substr below comes from. A
    // group without a closing brace is not translated and is copied character by character.
    if (box.compare(i, 7, "{\\Fgdt;") == 0 || box.compare(i, 7, "{\\fgdt;") == 0) {
      const std::size_t close = box.find('}', i);
      if (close != std::string_view::npos) {
        for (char c : box.substr(i + 7, close - i - 7)) {
          const std::string_view sign = symbolOf(c);
          if (sign.empty())
            out += c;
          else
            out += sign;
        }
        i = close + 1;
        continue;
      }
    }
    out += box[i++];
  }
  // Percent codes are expanded after the symbol groups, over the joined string.
  return replacePercentCodes(out);
}

ToleranceDisplay toleranceDisplay(const Entity& e) {
  const Tolerance& tol = e.get<Tolerance>();
  const double h = tol.height;
  const auto place = [&](Point2 local) {
    return tol.p + geom::rotateAbout(local, {0, 0}, tol.rot);
  };
  ToleranceDisplay out;
  std::size_t n = 0;
  const std::vector<std::string_view> frames = split(tol.text, "^J");
  for (std::size_t row = 0; row < frames.size(); ++row) {
    // Rows are 2h high and 2h apart, so neighbours share a border: with h = 1, row 0 spans 1 to -1
    // and row 1 spans -1 to -3.
    const double mid = -static_cast<double>(row) * 2 * h;
    const double top = mid + h, bottom = mid - h;
    double x = 0;
    std::vector<double> edges{0};
    for (std::string_view box : split(frames[row], "%%v")) {
      const std::string shown = toleranceBoxText(box);
      // Adds half a text height of margin on each side, but never goes narrower than a square.
      // With h = 2, "A" needs 0.82 * 2 + 2 = 3.64, so the box becomes 4 wide.
      const double width = std::max(2 * h, textWidth(shown, h, 1) + h);
      if (!shown.empty()) {
        Text t;
        t.p = place({x + width / 2, mid});
        t.text = shown;
        t.height = h;
        t.rot = geom::normalizeAngle(tol.rot);
        t.style = tol.style;
        // The text point is the centre of the box, so the text is centred in both directions.
        t.hAlign = 1;
        t.vAlign = 2;
        // Starting from a copy keeps the entity's other properties. The counter n runs on across
        // rows, so sub-handles do not repeat within one frame.
        Entity text = e;
        text.handle = e.handle.sub(n++);
        text.set(std::move(t));
        out.texts.push_back(std::move(text));
      }
      x += width;
      edges.push_back(x);
    }
    out.lines.push_back({place({0, top}), place({x, top})});
    out.lines.push_back({place({0, bottom}), place({x, bottom})});
    // The list starts with 0 and gains one edge per box, so a row of two boxes draws three
    // verticals.
    for (double ex : edges) out.lines.push_back({place({ex, top}), place({ex, bottom})});
  }
  return out;
}

}  // namespace tessaro::layout
