/*
 * Turns a text style into an ordered list of font families to try. The run's own family leads,
 * then the style's family or one derived from its font file, then general fallbacks. Duplicates
 * are dropped and the earliest place is kept.
 */
#include "tessaro/view2d/text_style_fonts.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tessaro::view2d {

namespace {

std::string lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which plain char can hold for
  // non-ASCII bytes.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The family of a TrueType font file name.
std::string familyOfFile(const std::string& stem) {
  static const std::pair<const char*, const char*> known[] = {
      {"arial", "Arial"},           {"arialbd", "Arial"},          {"arialn", "Arial Narrow"},
      {"times", "Times New Roman"}, {"cour", "Courier New"},       {"calibri", "Calibri"},
      {"verdana", "Verdana"},       {"tahoma", "Tahoma"},          {"isocpeur", "ISOCPEUR"},
      {"romans", "ISOCPEUR"},       {"dejavusans", "DejaVu Sans"}, {"osifont", "osifont"}};
  const std::string key = lower(stem);
  for (const auto& [file, family] : known)
    if (key == file) return family;
  // An unknown file name is used as the family itself, with its case kept.
  return stem;
}

}  // namespace

std::vector<std::string> styleFamilies(const TextStyle* style, const std::string& runFamily) {
  std::vector<std::string> out;
  const auto push = [&](const std::string& f) {
    if (!f.empty() && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  };
  push(runFamily);
  if (style && style->family && !style->family->empty()) {
    push(*style->family);
  } else {
    const std::string font = style ? style->font : "arial.ttf";
    // Either slash ends the folder part, so fonts\ArialBD.TTF becomes stem ArialBD with extension
    // ttf, which maps to Arial.
    const std::size_t slash = font.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? font : font.substr(slash + 1);
    const std::size_t dot = file.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : lower(file.substr(dot + 1));
    // SHX stroke fonts aren't installed as system families, so narrow lookalikes are offered
    // instead. A name without an extension is treated the same way.
    if (ext.empty() || ext == "shx") {
      for (const char* f : {"ISOCPEUR", "osifont", "Arial Narrow", "Arial", "sans-serif"}) push(f);
      return out;
    }
    push(familyOfFile(file.substr(0, dot)));
  }
  push("Arial");
  push("sans-serif");
  return out;
}

}  // namespace tessaro::view2d
