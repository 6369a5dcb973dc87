// Input that is no drawing, or a drawing written in an unusual way: refused with a reason or
// read in full, never read as an empty drawing and never undefined behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "read_test_util.h"
#include "tessaro/core/document_error.h"
#include "tessaro/dxf/reader.h"

namespace tessaro {
namespace {

using dxftest::file;

std::string refusal(const std::string& bytes) {
  try {
    readDxfBytes(bytes);
  } catch (const DocumentError& e) {
    return e.what();
  }
  return "";
}

TEST(ReadBadInput, WhatHoldsNoDxfIsRefusedWithItsReason) {
  const std::string empty = "DXF no válido: el archivo está vacío.";
  const std::string noSection = "DXF no válido: el archivo no tiene ninguna sección (SECTION).";
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"", empty},
      {std::string(4096, '\0'), empty},
      {" \r\n\n\t\n", empty},
      {"  0\nEOF\n", noSection},
      {"999\nonly a comment\n", noSection},
      {"  0\nLINE\n 10\n1\n", noSection},
      {"hello", noSection},  // one line, no pair
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.bytes), c.message) << '"' << c.bytes << '"';
}

TEST(ReadBadInput, LoneCarriageReturnLineEndsReadLikeAnyOthers) {
  const std::string lf = file({{0, "LINE"},
                               {5, "1F"},
                               {8, "Muros"},
                               {10, "1"},
                               {20, "2"},
                               {11, "3"},
                               {21, "4"},
                               {0, "TEXT"},
                               {5, "20"},
                               {1, "Planta baja"},
                               {40, "2.5"}});
  std::string cr = lf;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  for (const std::string& text : {lf, cr}) {
    const DxfReadResult r = readDxfBytes(text);
    ASSERT_EQ(r.entities.size(), 2u);
    EXPECT_EQ(r.entities[0]->layer.str(), "Muros");
    EXPECT_EQ(r.entities[0]->get<Line>().b.y, 4);
    EXPECT_EQ(r.entities[1]->get<Text>().text, "Planta baja");
  }
}

TEST(ReadBadInput, IntegerCodesReadAsIntegersWithinRange) {
  // The colour code of a LINE: integers, integer-valued reals, blanks and values far out
  // of range (whose magnitude is no colour number).
  const struct {
    std::string value;
    Color color;
  } cases[] = {
      {"3", Color::aci(3)},
      {" 5 ", Color::aci(5)},
      {"+6", Color::aci(6)},
      {"2.0", Color::aci(2)},
      {"7.9", Color::aci(7)},
      {"-1", Color::aci(1)},  // off: the magnitude
      {"1e20", Color::byLayer()},
      {"-1e20", Color::byLayer()},
      {"-2147483648", Color::byLayer()},
      {"99999999999999999999", Color::byLayer()},
      {"0", Color::byBlock()},
      {"abc", Color::byBlock()},
  };
  for (const auto& c : cases) {
    const DxfReadResult r = readDxf(file({{0, "LINE"}, {5, "1"}, {62, c.value}, {11, "1"}}));
    ASSERT_EQ(r.entities.size(), 1u) << c.value;
    EXPECT_EQ(r.entities[0]->color, c.color) << c.value;
  }
  // A true colour beyond 32 bits keeps its low 24 bits.
  const DxfReadResult rgb =
      readDxf(file({{0, "LINE"}, {5, "1"}, {420, "4311678976"}, {11, "1"}}));  // 0x1_00FF_0000
  EXPECT_EQ(rgb.entities[0]->color, Color::rgb(0xFF0000));
}

TEST(ReadBadInput, OutOfRangeFlagsAndIndicesAreClamped) {
  // A block flag beyond the integer range, and a polyface vertex index of the most negative
  // integer (its magnitude has no int), read without undefined behaviour.
  const DxfReadResult r = readDxf(
      file({{0, "POLYLINE"}, {5, "1"},  {66, "1"}, {70, "64"},          {0, "VERTEX"}, {5, "2"},
            {10, "0"},       {20, "0"}, {30, "0"}, {70, "192"},         {0, "VERTEX"}, {5, "3"},
            {10, "1"},       {20, "0"}, {30, "0"}, {70, "192"},         {0, "VERTEX"}, {5, "4"},
            {10, "1"},       {20, "1"}, {30, "0"}, {70, "192"},         {0, "VERTEX"}, {5, "5"},
            {70, "128"},     {71, "1"}, {72, "2"}, {73, "-2147483648"}, {0, "VERTEX"}, {5, "6"},
            {70, "128"},     {71, "1"}, {72, "2"}, {73, "3"},           {0, "SEQEND"}, {5, "7"}},
           {{0, "BLOCK"},
            {2, "B"},
            {70, "1e20"},
            {0, "LINE"},
            {11, "1"},
            {0, "ENDBLK"},
            {0, "BLOCK"},
            {2, "C"},
            {70, "-1e300"},
            {0, "ENDBLK"}}));
  ASSERT_EQ(r.entities.size(), 1u);
  EXPECT_EQ(*r.entities[0]->get<Mesh>().faces, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(r.blocks.size(), 2u);
}

}  // namespace
}  // namespace tessaro
