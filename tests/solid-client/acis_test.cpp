// ACIS text and bytes read, converted to STEP, and written back faceted (no engine).
#include <cstring>

#include <gtest/gtest.h>

#include "tessaro/solid-client/acis.h"

namespace tessaro {
namespace {

// Tests read the counts with at(), which throws for a type that does not occur, so a missing kind
// of record fails the test instead of counting as 0.
std::map<std::string, int> countTypes(const AcisData& d) {
  std::map<std::string, int> n;
  for (const auto& r : d.records) ++n[r.type];
  return n;
}

// A unit cube as 12 triangles with 8 corners.
FacetedMesh cube() {
  // The bits of the corner number are its coordinates: bit 0 is x, bit 1 is y, bit 2 is z. Corner
  // 6 (binary 110) is therefore (0,1,1).
  FacetedMesh m;
  for (int i = 0; i < 8; ++i)
    m.positions.insert(m.positions.end(),
                       {double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
  // Each quad runs counterclockwise seen from outside, so its normal points outwards: 4, 5, 7, 6
  // is the top, facing +z. Neighbouring quads then cross their common edge in opposite directions,
  // as a closed solid needs.
  const std::uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  // Each quad is cut along the diagonal from its first to its third corner, keeping the winding:
  // 0, 2, 3, 1 gives the triangles 0, 2, 3 and 0, 3, 1.
  for (const auto& q : quads)
    m.indices.insert(m.indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  return m;
}

// An empty result means that nothing was thrown, so comparing with a message checks both that the
// call failed and why.
std::string messageOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(AcisSat, TokensStringsAndRecordIndices) {
  const AcisData d =
      parseSat({"700 0 1 0", "@7 Tessaro", "1 1e-06 1e-10", "-0 body $-1 -1 $-1 $1 $-1 $-1 #",
                "-1 face $-1 -1 @5 a # b 2.5 forward { x } #", "End-of-ACIS-data"});
  EXPECT_EQ(d.version, 700);
  // The leading -0 and -1 are record numbers and do not count as type or token; the end line makes
  // no record either.
  ASSERT_EQ(d.records.size(), 2u);
  EXPECT_EQ(d.records[0].type, "body");
  // Tokens are counted after the type name: $-1, -1 and $-1 are 0 to 2, so $1 is token 3.
  EXPECT_EQ(d.records[0].tokens[3].k, AcisToken::Kind::Ptr);
  EXPECT_EQ(d.records[0].tokens[3].ptr, 1);
  const auto& f = d.records[1].tokens;
  EXPECT_EQ(f[2].str, "a # b");  // a counted string may hold blanks and "#"
  EXPECT_EQ(f[3].num, 2.5);
  EXPECT_EQ(f[4].str, "forward");
  EXPECT_EQ(f[5].k, AcisToken::Kind::Open);
  EXPECT_EQ(f[7].k, AcisToken::Kind::Close);
}

// Version 106 (R13 and R14 files) has only the version line before the records; later
// versions have a product line and a line of units, which may be negative.
TEST(AcisSat, RecordsStartAfterTheHeaderOfTheirVersion) {
  // The same body and lump in three layouts. The first has no header lines after the version and
  // fewer fields per record. In the last, the units line starts with -1, just like a numbered
  // record, so the header must be skipped by version and not by the look of the line.
  const std::vector<std::vector<std::string>> files = {
      {"106 3 1 0", "body $-1 $1 $-1 $-1 #", "lump $-1 $-1 $-1 $0 #"},
      {"700 0 1 0", "@7 Tessaro @12 ACIS 7.00 NT @3 now", "1 1e-06 1e-10", "body $-1 -1 $-1 $1 #",
       "lump $-1 -1 $-1 $-1 $0 #"},
      {"21800 0 1 0", "16 Autodesk AutoCAD 19 ASM 221.0.0.1871 NT 3 now", "-1 1e-06 1e-10",
       "-0 body $-1 -1 $-1 $1 #", "-1 lump $-1 -1 $-1 $-1 $0 #"},
  };
  for (const auto& lines : files) {
    SCOPED_TRACE(lines[0]);
    const AcisData d = parseSat(lines);
    ASSERT_EQ(d.records.size(), 2u);
    EXPECT_EQ(d.records[0].type, "body");
    EXPECT_EQ(d.records[1].type, "lump");
  }
}

TEST(AcisFaceted, CubeBecomesSixQuadFaces) {
  FacetedAcisOptions o;
  // A given date makes the header line predictable, so it can be compared whole.
  o.date = "Tue Mar 04 14:05:09 2025";
  const std::vector<std::string> lines = facetedAcis(cube(), o);
  EXPECT_EQ(lines[0], "700 0 1 0 ");
  // The number after each '@' is the length of the string that follows: 7, 12 and 24 characters.
  EXPECT_EQ(lines[1], "@7 Tessaro @12 ACIS 7.00 NT @24 Tue Mar 04 14:05:09 2025 ");
  EXPECT_EQ(lines.back(), "End-of-ACIS-data ");
  const AcisData d = parseSat(lines);
  const auto n = countTypes(d);
  EXPECT_EQ(n.at("body"), 1);
  EXPECT_EQ(n.at("lump"), 1);
  // The 12 triangles are merged by plane into 6 faces. Each face has a loop of 4 coedges, 24 in
  // all, and two coedges share each edge, which leaves 12.
  EXPECT_EQ(n.at("face"), 6);
  EXPECT_EQ(n.at("loop"), 6);
  EXPECT_EQ(n.at("coedge"), 24);
  EXPECT_EQ(n.at("edge"), 12);
  EXPECT_EQ(n.at("vertex"), 8);
  EXPECT_EQ(n.at("plane-surface"), 6);
  const AcisFingerprint f = fingerprint(d);
  EXPECT_EQ(f.faces, 6);
  EXPECT_EQ(f.max, (std::array<double, 3>{1, 1, 1}));
  // And it reads back as a closed solid.
  const AcisStep step = acisToStep(d, "3DSOLID");
  EXPECT_EQ(step.kind, "solid");
  EXPECT_EQ(step.parts, 1);
  EXPECT_NE(step.step.find("CLOSED_SHELL"), std::string::npos);
  EXPECT_NE(step.step.find("FILE_NAME('3DSOLID','',(''),(''),'Tessaro','','');"),
            std::string::npos);
}

TEST(AcisFaceted, PlacementIsAppliedAndSheetsMayBeOpen) {
  FacetedAcisOptions o;
  // Scale 2 on the diagonal and a shift of 10 in element 12, so the far corner (1,1,1) lands at (2
  // + 10, 2, 2).
  o.m = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1};
  EXPECT_EQ(fingerprint(parseSat(facetedAcis(cube(), o))).max, (std::array<double, 3>{12, 2, 2}));
  FacetedMesh square;
  // Two triangles share the diagonal 0-2; the four outer edges have one triangle each, which is
  // what the default closed-solid check reports.
  square.positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  square.indices = {0, 1, 2, 0, 2, 3};
  EXPECT_EQ(messageOf([&] { facetedAcis(square, {}); }),
            "La malla del sólido no está cerrada (una arista tiene 1 caras).");
  FacetedAcisOptions sheet;
  sheet.sheet = true;
  const AcisData d = parseSat(facetedAcis(square, sheet));
  EXPECT_EQ(countTypes(d).at("face"), 1);  // the two triangles make one planar face
  EXPECT_EQ(acisToStep(d, "REGION").kind, "sheet");
  // An empty mesh has no open edge to complain of, so it gets a message of its own.
  EXPECT_EQ(messageOf([] { facetedAcis({}, {}); }), "El sólido no tiene caras.");
}

// A small ACIS body: one plane face with a straight edge loop, under a transform.
std::vector<std::string> squareSheet(const std::string& transform, const std::string& surface) {
  // Pointers are record positions, counted from 0 at the body, so the order of these strings is
  // fixed. Without a transform, an unused point fills position 1 and keeps the later numbers
  // right; the caller's surface is always record 6. The loop has two edges between (0,0,0) and
  // (1,0,0): a straight line, and an arc of the circle of radius 0.5 about (0.5,0,0).
  return {"700 0 1 0",
          "@7 Tessaro",
          "1 1e-06 1e-10",
          "body $-1 -1 $-1 $2 $-1 " + std::string(transform.empty() ? "$-1" : "$1") + " #",
          transform.empty() ? "point $-1 -1 $-1 0 0 0 #" : transform,
          "lump $-1 -1 $-1 $-1 $3 $0 #",
          "shell $-1 -1 $-1 $-1 $-1 $4 $-1 $2 #",
          "face $-1 -1 $-1 $-1 $5 $3 $-1 $6 forward double out #",
          "loop $-1 -1 $-1 $-1 $7 $4 #",
          surface,
          "coedge $-1 -1 $-1 $8 $8 $-1 $9 forward $5 $-1 #",
          "coedge $-1 -1 $-1 $7 $7 $-1 $10 forward $5 $-1 #",
          "edge $-1 -1 $-1 $11 0 $12 1 $7 $13 forward @7 unknown #",
          "edge $-1 -1 $-1 $12 0 $11 1 $8 $14 forward @7 unknown #",
          "vertex $-1 -1 $-1 $9 $15 #",
          "vertex $-1 -1 $-1 $10 $16 #",
          "straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #",
          "ellipse-curve $-1 -1 $-1 0.5 0 0 0 0 1 0.5 0 0 1 I I #",
          "point $-1 -1 $-1 0 0 0 #",
          "point $-1 -1 $-1 1 0 0 #",
          "End-of-ACIS-data"};
}

// The plane z = 0 with its normal along +z: the origin, the normal and the u direction are the
// first three triples.
const std::string kPlane = "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #";

TEST(AcisStep, MirroringTransformReversesTheBounds) {
  // The same sheet without a transform is the reference: its bounds keep their sense (.T.) and its
  // end point stays at x = 1.
  const std::string plain = acisToStep(parseSat(squareSheet("", kPlane)), "REGION").step;
  EXPECT_NE(plain.find("FACE_BOUND('',#"), std::string::npos);
  EXPECT_NE(plain.find(",.T.);\n"), std::string::npos);
  // The matrix is given as three rows, then the shift and the scale. Its first row negates x and
  // the shift adds 5, so x becomes 5 - x and the point at 1 moves to 4. A mirror turns the loop's
  // direction round, hence the .F. expected below.
  const std::string mirrored =
      acisToStep(
          parseSat(squareSheet(
              "transform $-1 -1 -1 0 0 0 1 0 0 0 1 5 0 0 1 no_rotate reflect no_shear #", kPlane)),
          "REGION")
          .step;
  EXPECT_NE(mirrored.find("FACE_BOUND"), std::string::npos);
  EXPECT_EQ(mirrored.find("FACE_BOUND('',#10,.T.)"), std::string::npos);
  EXPECT_NE(mirrored.find(",.F.);\n#"), std::string::npos);
  // Points move by the transform: x mirrored, then shifted by 5.
  EXPECT_NE(mirrored.find("CARTESIAN_POINT('',(4.,0.,0.))"), std::string::npos);
  EXPECT_NE(plain.find("CARTESIAN_POINT('',(1.,0.,0.))"), std::string::npos);
}

TEST(AcisStep, UnconvertedDataIsReportedByKind) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
  };
  // Each case spoils one thing. The cone has a ratio of 0.5, so its section is an ellipse; the
  // torus has a tube radius of 2 around a ring of 1, which closes the hole. Further down, a vertex
  // sits where the surface belongs, the transform is all zeros, pointer $7 leads past a single
  // record, and a plain 2 stands where a pointer is due. A null lump pointer is valid but leaves
  // no faces.
  const Case cases[] = {
      {squareSheet("", "cone-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 0.5 I I 0 1 1 forward I I I I #"),
       "Los conos y cilindros elípticos de ACIS todavía no se convierten."},
      {squareSheet("", "torus-surface $-1 -1 $-1 0 0 0 0 0 1 1 2 1 0 0 forward_v I I I I #"),
       "Los toroides de ACIS sin agujero todavía no se convierten."},
      {squareSheet("", "spline-surface $-1 -1 $-1 forward { exactsur } I I I I #"),
       "Las superficies spline de ACIS todavía no se convierten."},
      {squareSheet("", "meshsurf-surface $-1 -1 $-1 #"),
       "Las superficies de ACIS del tipo meshsurf-surface todavía no se convierten."},
      {squareSheet("", "vertex $-1 -1 $-1 $9 $15 #"),
       "Se esperaba surface en los datos ACIS y hay vertex."},
      {squareSheet("transform $-1 -1 0 0 0 0 0 0 0 0 0 0 0 0 1 no_rotate no_reflect no_shear #",
                   kPlane),
       "La transformación de los datos ACIS no es válida."},
      {{"700 0 1 0", "x", "1 1e-06 1e-10", "lump $-1 -1 $-1 $-1 $-1 $-1 #"},
       "Los datos ACIS no contienen ningún cuerpo."},
      {{"700 0 1 0", "x", "1 1e-06 1e-10", "body $-1 -1 $-1 $7 $-1 $-1 #"},
       "Un puntero de los datos ACIS no lleva a ningún objeto."},
      {{"700 0 1 0", "x", "1 1e-06 1e-10", "body $-1 -1 $-1 #"},
       "Faltan datos en un objeto ACIS (body)."},
      {{"700 0 1 0", "x", "1 1e-06 1e-10", "body $-1 -1 $-1 2 $-1 $-1 #"},
       "Datos ACIS inesperados en body."},
      {{"700 0 1 0", "x", "1 1e-06 1e-10", "body $-1 -1 $-1 $-1 $-1 $-1 #"},
       "Los datos ACIS no contienen caras."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Parsing happens inside the lambda too, so a message counts whichever of the two stages
    // raises it.
    EXPECT_EQ(messageOf([&] { acisToStep(parseSat(c.lines), "3DSOLID"); }), c.message);
  }
}

// Builds a binary file around the given parts: 15 characters of signature, 4 bytes of version and
// 12 zero bytes, 31 in all before the first value.
std::string sab(std::initializer_list<std::string> parts) {
  std::string b = "ACIS BinaryFile";
  const std::int32_t version = 21800;
  b.append(reinterpret_cast<const char*>(&version), 4);
  // The count-and-character form is needed because a "\0" literal would be taken as an empty
  // string.
  b.append(12, '\0');
  for (const auto& p : parts) b += p;
  return b;
}

// A value is one byte of tag followed by its data; tags such as 10 and 17 are used here with no
// data at all.
std::string tag(int t, const std::string& data = "") {
  return std::string(1, char(t)) + data;
}
// The length takes a single byte, so a name may have 255 characters at most.
std::string name(int t, const std::string& s) {
  return tag(t, std::string(1, char(s.size())) + s);
}

TEST(AcisSab, RecordsFromTaggedValues) {
  const double r = 2.5;
  const std::int32_t p = -1;
  // Tag 14 holds a leading part of a type name and tag 13 its last part, joined by a hyphen:
  // "cone" and "surface" give "cone-surface". Numbers are copied with an explicit length, since
  // their bytes may include zeros. Tag 17 closes a record.
  const std::string bytes = sab({name(14, "cone"), name(13, "surface"),
                                 tag(12, std::string(reinterpret_cast<const char*>(&p), 4)),
                                 tag(6, std::string(reinterpret_cast<const char*>(&r), 8)), tag(10),
                                 tag(17), name(13, "End-of-ACIS-data"), tag(17)});
  EXPECT_TRUE(isSab(bytes));
  const AcisData d = parseSab(bytes);
  EXPECT_EQ(d.version, 21800);
  ASSERT_EQ(d.records.size(), 1u);
  EXPECT_EQ(d.records[0].type, "cone-surface");
  ASSERT_EQ(d.records[0].tokens.size(), 3u);
  EXPECT_EQ(d.records[0].tokens[1].num, 2.5);
  EXPECT_TRUE(d.records[0].tokens[2].flag);
  EXPECT_EQ(messageOf([] { parseSab("not binary at all"); }),
            "Los datos ACIS binarios no tienen la firma de SAB.");
  // The three failures that follow have a good signature: an unknown tag, a number cut to 3 of its
  // 8 bytes, and a body without an end record after it.
  EXPECT_EQ(messageOf([] { parseSab(sab({tag(0x63)})); }),
            "Los datos ACIS binarios tienen un valor desconocido (0x63).");
  EXPECT_EQ(messageOf([] { parseSab(sab({tag(6, "abc")})); }),
            "Los datos ACIS binarios están incompletos.");
  EXPECT_EQ(messageOf([] {
              parseSab(sab({name(13, "body"), tag(17)}));
            }),
            "Los datos ACIS binarios no terminan donde deben.");
}

// As real files have it: the header's product, version, date and tolerances before the first
// record, a transform written as one literal of SAT text, and an end record that has its name
// but no closing tag.
TEST(AcisSab, HeaderLiteralsAndTheEndRecordOfRealFiles) {
  // A short string has a one-byte length, unlike the tag 18 literal below, whose length takes four
  // bytes.
  const auto str = [](const std::string& s) { return tag(7, std::string(1, char(s.size())) + s); };
  const auto num = [](double v) {
    return tag(6, std::string(reinterpret_cast<const char*>(&v), 8));
  };
  const std::string literal = "1 0 0 0 1 0 0 0 1 4 1 0 1 no_rotate no_reflect no_shear";
  const std::int32_t n = std::int32_t(literal.size());
  const std::string bytes = sab(
      {str("Open Design Alliance ACIS Builder"), str("ACIS 223.00 NT"), str("now"), num(1),
       num(1e-6), num(1e-10), name(13, "asmheader"), str("208.0.4.7009"), tag(17),
       name(13, "transform"), tag(18, std::string(reinterpret_cast<const char*>(&n), 4) + literal),
       tag(17), name(14, "End"), name(14, "of"), name(14, "ASM"), name(13, "data")});
  const AcisData d = parseSab(bytes);
  ASSERT_EQ(d.records.size(), 2u);
  EXPECT_EQ(d.records[0].type, "asmheader");
  // The three strings and three numbers ahead of the first name belong to the file header, so only
  // the string after "asmheader" becomes its token.
  ASSERT_EQ(d.records[0].tokens.size(), 1u);
  EXPECT_EQ(d.records[0].tokens[0].str, "208.0.4.7009");
  const auto& t = d.records[1].tokens;
  // The literal is split into separate tokens as SAT text is: 9 matrix values, 3 of shift and 1 of
  // scale, then 3 words. Token 9 is thus the x shift, 4, and token 13 the first word.
  ASSERT_EQ(t.size(), 16u);
  EXPECT_EQ(t[9].num, 4);
  EXPECT_EQ(t[13].str, "no_rotate");
}

TEST(AcisFingerprint, MatchWithinTolerance) {
  AcisFingerprint a{6, {0, 0, 0}, {100, 100, 100}};
  AcisFingerprint b = a;
  b.max[0] += 5e-5;
  EXPECT_TRUE(fingerprintsMatch(a, b));
  // The difference adds up to 0.00105 here, which no longer matches, while 0.00005 did.
  b.max[0] += 1e-3;
  EXPECT_FALSE(fingerprintsMatch(a, b));
  // Starting again from a leaves the face count as the only difference.
  b = a;
  b.faces = 7;
  EXPECT_FALSE(fingerprintsMatch(a, b));
}

}  // namespace
}  // namespace tessaro
