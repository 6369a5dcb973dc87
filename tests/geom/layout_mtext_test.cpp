#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tessaro/geom/layout/mtext_codes.h"
#include "tessaro/geom/layout/text_measure.h"

namespace tessaro::layout {
namespace {

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return out;
}

std::string describe(const MTextRun& run) {
  std::ostringstream s;
  const MTextFormat& f = run.format;
  s << run.text << '|' << f.bold << f.italic << f.underline << f.overline << '|' << f.height << '|'
    << (f.aci ? std::to_string(*f.aci) : "-") << '|' << f.family;
  return s.str();
}

// The expected runs come from a reference parser, written once by mtext_oracle.py.
TEST(LayoutMText, MatchesReferenceParser) {
  std::ifstream in(TESSARO_SOURCE_DIR "/tests/fixtures/layout/mtext_runs.tsv");
  ASSERT_TRUE(in) << "missing fixture";
  struct Case {
    std::string text;
    std::size_t paragraphs = 0;
    std::vector<std::vector<std::string>> runs;
  };
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto cols = splitTabs(line);
    if (cols[0] == "C") {
      cases.push_back({cols[1], std::stoul(cols[2]), {}});
      cases.back().runs.resize(cases.back().paragraphs);
    } else {
      ASSERT_EQ(cols.size(), 10u) << line;
      std::ostringstream s;
      s << cols[2] << '|' << cols[3] << cols[4] << cols[5] << cols[6] << '|' << std::stod(cols[7])
        << '|' << cols[8] << '|' << cols[9];
      cases.back().runs[std::stoul(cols[1])].push_back(s.str());
    }
  }
  ASSERT_GE(cases.size(), 10u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto paragraphs = parseMText(c.text, MTextFormat{});
    ASSERT_EQ(paragraphs.size(), c.paragraphs);
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
      std::vector<std::string> got;
      for (const MTextRun& run : paragraphs[p]) got.push_back(describe(run));
      EXPECT_EQ(got, c.runs[p]) << "paragraph " << p;
    }
  }
}

// Codes where this program's rules are stricter than the reference parser.
TEST(LayoutMText, OwnRules) {
  struct Case {
    const char* text;
    const char* plain;
    double height;  // of the first run, entity height 2.5
  } cases[] = {
      {"\\H-2;neg", "neg", 2.5},  // only positive heights apply
      {"\\H0;cero", "cero", 2.5},
      {"abc\\", "abc", 2.5},      // a trailing backslash is ignored
      {"%%065%%066", "AB", 2.5},  // character by decimal code
      {"%%%50 %%u%%Osub", "%50 sub", 2.5},
      {"\\S1^2;", "1/2", 2.5},
      {"\\S1^2^3;", "1/2^3", 2.5},  // only the first separator
      {"{\\H2x;x}", "x", 5.0},
      {"\\H1.5;x", "x", 1.5},
      {"a%}%}Ob", "ab", 2.5},  // codes apply to whole runs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MTextFormat base;
    base.height = 2.5;
    const auto paragraphs = parseMText(c.text, base);
    ASSERT_EQ(paragraphs.size(), 1u);
    std::string plain;
    for (const MTextRun& run : paragraphs[0]) plain += run.text;
    EXPECT_EQ(plain, c.plain);
    ASSERT_FALSE(paragraphs[0].empty());
    EXPECT_DOUBLE_EQ(paragraphs[0][0].format.height, c.height);
  }
}

TEST(LayoutMText, UnknownCodesKeptAndWrittenBack) {
  const auto paragraphs = parseMText("\\A1;\\W0.8;ancho", MTextFormat{});
  ASSERT_EQ(paragraphs.size(), 1u);
  ASSERT_EQ(paragraphs[0].size(), 1u);
  EXPECT_EQ(paragraphs[0][0].text, "ancho");
  EXPECT_EQ(paragraphs[0][0].format.raw, "\\A1;\\W0.8;");
  const std::string written = writeMText(paragraphs, MTextFormat{});
  EXPECT_NE(written.find("\\A1;\\W0.8;"), std::string::npos);
  EXPECT_EQ(parseMText(written, MTextFormat{}), paragraphs);
}

TEST(LayoutMText, WriteRoundTrips) {
  const char* texts[] = {
      "plain \\\\ back {brace}",
      "{\\fArial|b1|i0;negrita} y {\\H2x;\\C1;grande roja}\\Psegunda \\Lsub\\l",
      "uno\\P\\Ptres\\~cuatro",
      "{\\fTimes|b0|i1;\\O x}",
      "%%%%816 100%",  // literal percents that would read as codes when written plainly
      "a%}%}Ob",       // a brace between the characters of a code
  };
  MTextFormat base;
  base.height = 2.5;
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const auto parsed = parseMText(text, base);
    const std::string written = writeMText(parsed, base);
    EXPECT_EQ(parseMText(written, base), parsed) << written;
  }
  // A format that equals the base is written as plain escaped text.
  EXPECT_EQ(writeMText(parseMText("a{b}\\{", base), base), "ab\\{");
}

TEST(LayoutTextMeasure, CharacterWidths) {
  EXPECT_NEAR(textWidth("Hola", 10, 1), 24.8, 1e-12);
  EXPECT_NEAR(textWidth("j", 1, 1), 0.3, 1e-12);  // the first matching rule wins
  EXPECT_NEAR(textWidth("Ñá", 1, 1), 0.82 + 0.68, 1e-12);
  EXPECT_NEAR(textWidth("m r 7", 2, 0.5), (1.05 + 0.35 + 0.42 + 0.35 + 0.72) * 2 * 0.5, 1e-12);
  // Measured after the "%%" codes: Ø counts as a capital.
  EXPECT_NEAR(textWidth("%%c50", 1, 1), 0.82 + 0.72 + 0.72, 1e-12);
  EXPECT_EQ(replacePercentCodes("%%C %%D %%P %%x"), "Ø ° ± %%x");
}

}  // namespace
}  // namespace tessaro::layout
