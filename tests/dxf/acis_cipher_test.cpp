// The character rule of ACIS text in DXF files, both ways.
#include <gtest/gtest.h>

#include "tessaro/dxf/acis_cipher.h"

namespace tessaro {
namespace {

TEST(AcisCipher, KnownLinesBothWays) {
  struct Case {
    std::string sat, stored;
  };
  // The image of "A" is "^" and a blank.
  const Case cases[] = {
      {"400 0 1 0", "koo o n o"},
      {"ACIS", "^ \\VL"},
      {"body $-1 #", "=0;& {rn |"},
      {"@_", "_@"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encodeAcisText(c.sat), c.stored) << c.sat;
    EXPECT_EQ(decodeAcisText(c.stored), c.sat) << c.stored;
  }
}

TEST(AcisCipher, EveryPrintableCharacterComesBack) {
  std::string all;
  for (char c = ' '; c <= '~'; ++c) all += c;
  EXPECT_EQ(decodeAcisText(encodeAcisText(all)), all);
}

TEST(AcisCipher, ReadingTakesTheImageOfAWithoutItsBlankAndKeepsBytesAboveAscii) {
  EXPECT_EQ(decodeAcisText("^\\VL"), "ACIS");
  EXPECT_EQ(decodeAcisText("^  "), "A ");
  EXPECT_EQ(decodeAcisText("\xC3\xA9"), "\xC3\xA9");
}

}  // namespace
}  // namespace tessaro
