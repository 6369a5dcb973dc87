#include <gtest/gtest.h>

#include <string>

#include "tessaro/core/document_error.h"
#include "tessaro/dxf/codepage.h"

namespace tessaro {
namespace {

std::string header(const std::string& version, const std::string& codepage = "") {
  std::string s = "  0\nSECTION\n  2\nHEADER\n";
  if (!version.empty()) s += "  9\n$ACADVER\n  1\n" + version + "\n";
  if (!codepage.empty()) s += "  9\n$DWGCODEPAGE\n  3\n" + codepage + "\n";
  return s + "  0\nENDSEC\n";
}

TEST(ReadCodePage, VersionChoosesTheDecoding) {
  // "é" as the Windows-1252 byte and as UTF-8.
  const std::string latin = "\xE9", utf8 = "\xC3\xA9";
  struct Case {
    const char* version;
    std::string body;
    std::string expected;
  } cases[] = {
      {"AC1015", latin, utf8},           // R2000: Windows-1252
      {"", latin, utf8},                 // no version: Windows-1252
      {"AC1021", utf8, utf8},            // R2007: UTF-8
      {"AC1032", utf8, utf8},            // R2018: UTF-8
      {"AC1024", latin, "\xEF\xBF\xBD"},  // invalid UTF-8 becomes U+FFFD
      {"AC1009", "\x80", "\xE2\x82\xAC"},  // the euro sign of Windows-1252
  };
  for (const Case& c : cases) {
    const std::string text = decodeDxfBytes(header(c.version) + c.body);
    EXPECT_EQ(text.substr(text.size() - c.expected.size()), c.expected) << c.version;
  }
}

TEST(ReadCodePage, VersionWithBlanksAroundItIsFound) {
  const std::string file = "  9\r\n$ACADVER \r\n  1 \r\n  AC1027  \r\n\xC3\xA9";
  EXPECT_EQ(decodeDxfBytes(file).substr(file.size() - 2), "\xC3\xA9");
}

TEST(ReadCodePage, OlderFilesFollowDwgCodePage) {
  // 0xC0 is "А" (Cyrillic) in Windows-1251 and "À" in Windows-1252.
  EXPECT_EQ(decodeDxfBytes(header("AC1015", "ANSI_1251") + "\xC0").substr(0 + header("AC1015", "ANSI_1251").size()),
            "\xD0\x90");
  EXPECT_EQ(decodeDxfBytes(header("AC1015", "UNDEFINED") + "\xC0").substr(header("AC1015", "UNDEFINED").size()),
            "\xC3\x80");
  // Shift-JIS "日" is 0x93 0xFA.
  EXPECT_EQ(decodeDxfBytes(header("AC1015", "ANSI_932") + "\x93\xFA").substr(header("AC1015", "ANSI_932").size()),
            "\xE6\x97\xA5");
  // From R2007 on the code page no longer matters.
  EXPECT_EQ(decodeDxfBytes(header("AC1027", "ANSI_932") + "\xE6\x97\xA5").substr(header("AC1027", "ANSI_932").size()),
            "\xE6\x97\xA5");
}

TEST(ReadCodePage, ConverterNames) {
  EXPECT_EQ(dxfCodePageConverter("ANSI_1252"), "");
  EXPECT_EQ(dxfCodePageConverter("ansi_1250"), "windows-1250");
  EXPECT_EQ(dxfCodePageConverter("DOS850"), "ibm-850");
  EXPECT_EQ(dxfCodePageConverter("MACINTOSH"), "macintosh");
  EXPECT_EQ(dxfCodePageConverter("nonsense"), "");
  EXPECT_EQ(dxfCodePageConverter("ANSI_"), "");
}

TEST(ReadCodePage, ByteOrderMarkIsDropped) {
  EXPECT_EQ(decodeDxfBytes("\xEF\xBB\xBF  0\nEOF\n"), "  0\nEOF\n");
  EXPECT_EQ(decodeDxfBytes(header("AC1021") + "").substr(0, 3), "  0");
}

TEST(ReadCodePage, BinaryDxfIsRefused) {
  const std::string binary = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "rest";
  try {
    decodeDxfBytes(binary);
    FAIL() << "no error";
  } catch (const DocumentError& e) {
    EXPECT_STREQ(e.what(),
                 "Los DXF binarios todavía no son compatibles. Guarda el archivo como DXF ASCII.");
  }
  // Too short to be a binary file: read as text.
  EXPECT_NO_THROW(decodeDxfBytes("AutoCAD Binary DXF"));
}

TEST(ReadCodePage, UnicodeEscapes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"caf\\U+00E9", "caf\xC3\xA9"},
      {"caf\\U+00e9!", "caf\xC3\xA9!"},
      {"\\U+0394x", "\xCE\x94x"},
      {"\\U+D83D\\U+DE00", "\xF0\x9F\x98\x80"},  // a surrogate pair
      {"\\U+D83Dx", "\xEF\xBF\xBDx"},            // a lone surrogate
      {"\\U+12", "\\U+12"},                      // too few digits
      {"\\U+12G4", "\\U+12G4"},
      {"\\u+00E9", "\\u+00E9"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUnicodeEscapes(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tessaro
