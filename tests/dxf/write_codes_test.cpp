// Exact group codes of the writer's output.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tessaro/dxf/writer.h"
#include "write_pairs_support.h"
#include "write_sample_drawing.h"

namespace tessaro {
namespace {

using write_pairs::byHandle;
using write_pairs::Object;
using write_pairs::section;

// Builds a drawing with layer "0", one text style and one dimension style, so a test only has to
// supply entities. Entities without a handle are numbered in list order from firstHandle; those
// that bring one keep it and use up no number, so a test that mixes both must keep the ranges
// apart.
DrawingData drawingOf(std::vector<Entity> entities, std::uint64_t firstHandle = 0x100) {
  DrawingData d;
  d.layers = {std::make_shared<const Layer>(newLayer("0"))};
  d.textStyles = {standardTextStyle()};
  d.dimStyles = {iso25DimStyle()};
  std::uint64_t h = firstHandle;
  for (Entity& e : entities) {
    if (e.handle.empty()) e.handle = Handle::fromNumber(h++);
    d.entities.push_back(std::make_shared<const Entity>(std::move(e)));
  }
  // One past the last number given: two unnumbered entities take 100 and 101 and leave the seed at
  // 102 (all hexadecimal). A handle that came with an entity does not raise it.
  d.handleSeed = h;
  return d;
}

// Returns a reference into objs, so callers bind the result of section() to a local first and keep
// it alive. It stops at the first match and does not notice a second one; tests that need an exact
// number use countType. A missing type throws, which fails the test at once instead of reading
// past the end.
const Object& only(const std::vector<Object>& objs, std::string_view type) {
  auto it = std::find_if(objs.begin(), objs.end(), [&](const Object& o) { return o.type == type; });
  if (it == objs.end()) throw std::runtime_error("no " + std::string(type));
  return *it;
}

size_t countType(const std::vector<Object>& objs, std::string_view type) {
  return static_cast<size_t>(
      std::count_if(objs.begin(), objs.end(), [&](const Object& o) { return o.type == type; }));
}

TEST(DxfWriterCodes, TrueColourCarriesTheNearestBasicColour) {
  struct Case {
    Color color;
    std::string aci, rgb;
  };
  // Code 420 packs red * 65536 + green * 256 + blue: 200, 10, 10 gives 13107200 + 2560 + 10 =
  // 13109770. Code 62 must still name a basic colour next to it. Indexed and by-block colours
  // expect code 62 alone, and by-layer expects neither code.
  const Case cases[] = {
      {Color::rgb(200, 10, 10), "1", "13109770"},  {Color::rgb(10, 10, 250), "5", "658170"},
      {Color::rgb(130, 130, 120), "8", "8553080"}, {Color::aci(30), "30", "<none>"},
      {Color::byBlock(), "0", "<none>"},           {Color::byLayer(), "<none>", "<none>"},
  };
  for (const Case& c : cases) {
    Entity e(Circle{{0, 0}, 1});
    e.color = c.color;
    auto ents = section(writeDxf(drawingOf({e})), "ENTITIES");
    const Object& circle = only(ents, "CIRCLE");
    EXPECT_EQ(circle.first(62), c.aci);
    EXPECT_EQ(circle.first(420), c.rgb);
  }
}

// The same two lines go through both releases. Release 2000 writes a height of zero for the flat
// line, while R12 leaves codes 30 and 31 out for it and has neither handles (5) nor subclass
// markers (100).
TEST(DxfWriterCodes, LineHeightsInBothReleases) {
  Entity flat(Line{{0, 0}, {1, 1}, std::nullopt});
  Entity raised(Line{{0, 0}, {1, 1}, std::array<double, 2>{2, 3}});
  auto r2000 = section(writeDxf(drawingOf({flat, raised})), "ENTITIES");
  EXPECT_EQ(r2000[0].first(30), "0.0");
  EXPECT_EQ(r2000[0].first(31), "0.0");
  EXPECT_EQ(r2000[1].first(30), "2.0");
  EXPECT_EQ(r2000[1].first(31), "3.0");
  auto r12 = section(writeDxf(drawingOf({flat, raised}), DxfVersion::R12), "ENTITIES");
  EXPECT_FALSE(r12[0].has(30));
  EXPECT_FALSE(r12[0].has(31));
  EXPECT_FALSE(r12[0].has(5));
  EXPECT_FALSE(r12[0].has(100));
  EXPECT_EQ(r12[1].first(31), "3.0");
}

TEST(DxfWriterCodes, MTextPiecesOf250Characters) {
  struct Case {
    size_t length;
    size_t pieces3;
    size_t last;
  };
  // All pieces but the last use code 3 and the last uses code 1. 600 characters give 250 + 250
  // under code 3 and 100 under code 1. At 500 the full second piece goes to code 1, with no empty
  // piece after it, and an empty text still expects an empty code 1 value.
  for (Case c : {Case{600, 2, 100}, Case{500, 1, 250}, Case{250, 0, 250}, Case{0, 0, 0}}) {
    MText m;
    m.text = std::string(c.length, 'x');
    auto ents = section(writeDxf(drawingOf({Entity(m)})), "ENTITIES");
    const Object& o = only(ents, "MTEXT");
    auto threes = o.all(3);
    ASSERT_EQ(threes.size(), c.pieces3) << c.length;
    for (const auto& p : threes) EXPECT_EQ(p.size(), 250u);
    EXPECT_EQ(o.first(1).size(), c.last) << c.length;
  }
  // Pieces never split a character.
  MText m;
  // The limit counts characters, not bytes: "ñ" is the 250th character but takes two bytes in
  // UTF-8, so this piece is 251 bytes long. A cut after 250 bytes would fall inside it.
  m.text = std::string(249, 'x') + "ñandú";
  const auto o_objs = section(writeDxf(drawingOf({Entity(m)})), "ENTITIES");
  const Object& o = only(o_objs, "MTEXT");
  EXPECT_EQ(o.all(3).at(0), std::string(249, 'x') + "ñ");
  EXPECT_EQ(o.first(1), "andú");
}

TEST(DxfWriterCodes, InsertAttributesGetFreshHandlesAndASeqend) {
  // The insert is added by hand because its block must be listed in the drawing as well. The empty
  // call leaves the seed at 100 (hexadecimal), so the handles for the attribute and the SEQEND
  // have to be made by the writer.
  DrawingData d = drawingOf({});
  BlockPtr door = write_sample::doorBlock();
  d.blocks = {door};
  Insert ins;
  ins.block = door;
  ins.p = {10, 0};
  // A quarter turn in radians. The attribute at (1, 0) in the block's frame turns to (0, 1), and
  // adding the insertion point (10, 0) gives the (10, 1) expected below.
  ins.rot = 1.5707963267948966;
  Attrib a;
  a.p = {1, 0};
  a.tag = "NUMERO";
  a.text = "7";
  ins.attribs = std::vector<Entity>{Entity(a)};
  Entity e(ins);
  e.handle = Handle("200");
  e.layer = "MUROS";
  d.entities.push_back(std::make_shared<const Entity>(e));
  auto ents = section(writeDxf(d), "ENTITIES");
  ASSERT_EQ(ents[0].type, "INSERT");
  // Code 66 tells a reader that attributes follow, up to the SEQEND. The three records must
  // therefore come in exactly this order.
  EXPECT_EQ(ents[0].first(66), "1");
  EXPECT_FALSE(ents[0].has(1001));
  ASSERT_EQ(ents[1].type, "ATTRIB");
  // The attribute names the insert as its owner, so this has to be the insert's own handle and not
  // a newly made one.
  EXPECT_EQ(ents[1].first(330), "200");
  EXPECT_EQ(ents[1].first(2), "NUMERO");
  EXPECT_EQ(ents[1].first(10), "10.0");  // block frame turned by the insert's rotation
  EXPECT_EQ(ents[1].first(20), "1.0");
  ASSERT_EQ(ents[2].type, "SEQEND");
  EXPECT_EQ(ents[2].first(8), "MUROS");
  EXPECT_NE(ents[1].first(5), ents[2].first(5));
  EXPECT_NE(ents[1].first(5), "200");
}

TEST(DxfWriterCodes, LargeMeshIsSplitIntoPolyfaceChunks) {
  Mesh m;
  std::vector<double> pos;
  std::vector<std::int32_t> faces;
  // 20,000 separate triangles: 60,000 vertices, more than one chunk can hold.
  for (int t = 0; t < 20000; ++t) {
    for (int k = 0; k < 3; ++k) {
      // Each triangle has its own x and each corner its own y, so no two of the 60,000 vertices
      // coincide and merging equal points could not lower the count.
      pos.push_back(t);
      pos.push_back(k);
      pos.push_back(0);
      faces.push_back(t * 3 + k);
    }
  }
  m.positions = pos;
  m.faces = faces;
  Entity e(m);
  e.handle = Handle("300");
  auto ents = section(writeDxf(drawingOf({e})), "ENTITIES");
  // These pointers lead into ents, which must not be changed while they are in use.
  std::vector<const Object*> meshes;
  for (const Object& o : ents)
    if (o.type == "POLYLINE") meshes.push_back(&o);
  ASSERT_EQ(meshes.size(), 2u);
  // The first chunk keeps the handle of the mesh, so whatever refers to the entity still finds it.
  // Later chunks need handles of their own.
  EXPECT_EQ(meshes[0]->first(5), "300");
  EXPECT_NE(meshes[1]->first(5), "300");
  EXPECT_EQ(meshes[0]->first(71), "32766");  // the next triangle would pass 32,767
  // Triangles are kept whole: 10,922 of them make 32,766 vertices, and one more would make 32,769.
  // The other 9,078 give the second chunk 27,234, so nothing is lost or written twice at the cut.
  EXPECT_EQ(std::stoi(meshes[0]->first(71)) + std::stoi(meshes[1]->first(71)), 60000);
  EXPECT_EQ(countType(ents, "SEQEND"), 2u);
  // Every handle is unique.
  std::set<std::string> handles;
  for (const Object& o : ents) EXPECT_TRUE(handles.insert(o.first(5)).second) << o.first(5);
}

TEST(DxfWriterCodes, HatchLoopsWriteBulgesOnlyWhenTheyHaveThem) {
  Hatch h;
  // The third number of each vertex is its bulge. The first loop has none, and in the second a
  // single vertex out of three has one.
  h.loops = std::vector<HatchLoop>{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
                                   {{5, 5, 0}, {6, 5, 0.5}, {6, 6, 0}}};
  const auto o_objs = section(writeDxf(drawingOf({Entity(h)})), "ENTITIES");
  const Object& o = only(o_objs, "HATCH");
  EXPECT_EQ(o.all(72), (std::vector<std::string>{"0", "1"}));
  // Code 92 adds up path flags: 1 for an external path and 2 for a polyline. The first loop is
  // both, giving 3; the second is only a polyline, giving 2.
  EXPECT_EQ(o.all(92), (std::vector<std::string>{"3", "2"}));
  // Once a loop is marked as having bulges, every vertex carries a code 42, zeros included, so one
  // curved edge gives three values.
  EXPECT_EQ(o.all(42).size(), 3u);  // the second loop only
}

// Nothing is set in this drawing, not even a layer, so all that is checked below has to be
// supplied by the writer itself.
TEST(DxfWriterStructure, EmptyDrawing) {
  DrawingData d;
  std::string text = writeDxf(d);
  auto tables = section(text, "TABLES");
  std::vector<std::string> names;
  for (const Object& o : tables)
    if (o.type == "TABLE") names.push_back(o.first(2));
  // The comparison covers the order of the tables as well as their names.
  EXPECT_EQ(names, (std::vector<std::string>{"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS",
                                             "APPID", "DIMSTYLE", "BLOCK_RECORD"}));
  auto header = write_pairs::parsePairs(text);
  // Finds a header variable by its name under code 9, then looks for the code only up to the next
  // code 9. Without that stop, a variable lacking the code would return the value of a later one.
  auto after = [&](std::string_view var, int code) {
    for (size_t i = 0; i + 1 < header.size(); ++i)
      if (header[i].code == 9 && header[i].value == var)
        for (size_t k = i + 1; k < header.size() && header[k].code != 9; ++k)
          if (header[k].code == code) return header[k].value;
    return std::string("<none>");
  };
  // With no entity to measure, the extents are a fixed area from 0,0 to 420,297.
  EXPECT_EQ(after("$EXTMIN", 10), "0.0");
  EXPECT_EQ(after("$EXTMAX", 10), "420.0");
  EXPECT_EQ(after("$EXTMAX", 20), "297.0");
  auto objects = section(text, "OBJECTS");
  std::vector<std::string> layouts;
  for (const Object& o : objects)
    if (o.type == "LAYOUT") {
      auto ones = o.all(1);
      // A LAYOUT record holds code 1 more than once, first among its plot settings; the last one
      // is the layout's name.
      layouts.push_back(ones.back());
      EXPECT_EQ(o.first(4).find("ISO_full_bleed_"), 0u);
    }
  EXPECT_EQ(layouts, (std::vector<std::string>{"Model", "Layout1"}));
  EXPECT_NE(only(objects, "LAYOUT").first(4), "");
  EXPECT_EQ(objects[1].type, "DICTIONARY");
  EXPECT_EQ(text.find("SORTENTSTABLE"), std::string::npos);
  // Standard text and dimension styles are always there.
  EXPECT_EQ(only(tables, "STYLE").first(2), "Standard");
  EXPECT_EQ(only(tables, "DIMSTYLE").first(2), "Standard");
}

TEST(DxfWriterStructure, SortTableOnlyWhenDrawOrderDiffersFromHandles) {
  Entity a(Point{{0, 0}, std::nullopt}), b(Point{{1, 0}, std::nullopt});
  a.handle = Handle("100");
  b.handle = Handle("101");
  std::string inOrder = writeDxf(drawingOf({a, b}));
  EXPECT_EQ(inOrder.find("SORTENTSTABLE"), std::string::npos);
  // The position in the list is the draw order, so listing b first puts handle 101 below handle
  // 100 and makes a table necessary.
  std::string reversed = writeDxf(drawingOf({b, a}));
  auto objects = section(reversed, "OBJECTS");
  const Object& table = only(objects, "SORTENTSTABLE");
  // Codes 331 and 5 form pairs: entity 101 sorts as 100 and entity 100 sorts as 101, which swaps
  // them for a reader that otherwise draws by handle.
  EXPECT_EQ(table.all(331), (std::vector<std::string>{"101", "100"}));
  auto fives = table.all(5);
  // The first code 5 is the handle of the table itself and is skipped; the rest are the sort
  // handles.
  EXPECT_EQ(std::vector<std::string>(fives.begin() + 1, fives.end()),
            (std::vector<std::string>{"100", "101"}));
  const auto classes = section(reversed, "CLASSES");
  EXPECT_EQ(only(classes, "CLASS").first(1), "SORTENTSTABLE");
}

TEST(DxfWriterStructure, ImagesOfOneFileShareTheirDefinition) {
  Image img;
  img.size = {10, 10};
  img.path = "C:\\fotos\\vista aérea.jpg";
  auto objects = section(writeDxf(drawingOf({Entity(img), Entity(img)})), "OBJECTS");
  ASSERT_EQ(countType(objects, "IMAGEDEF"), 1u);
  EXPECT_EQ(countType(objects, "IMAGEDEF_REACTOR"), 2u);
  const Object& def = only(objects, "IMAGEDEF");
  EXPECT_EQ(def.all(330).size(), 4u);  // the dictionary and two reactors in the group, the owner
  bool named = false;
  // The definition is listed in a dictionary under the file name without folder or extension, so
  // "vista aérea.jpg" appears as "vista aérea" under code 3.
  for (const Object& o : objects)
    for (const auto& n : o.all(3)) named = named || n == "vista aérea";
  EXPECT_TRUE(named);
}

TEST(DxfWriterStructure, GroupsWithoutLiveMembersAreLeftOut) {
  DrawingData d = write_sample::sampleDrawing();
  auto objects = section(writeDxf(d), "OBJECTS");
  ASSERT_EQ(countType(objects, "GROUP"), 1u);
  EXPECT_EQ(only(objects, "GROUP").all(340), (std::vector<std::string>{"100", "101"}));
}

TEST(DxfWriterStructure, HandlesUniqueAndBelowTheSeed) {
  DrawingData d = write_sample::sampleDrawing();
  std::string text = writeDxf(d);
  std::set<unsigned long> seen;
  unsigned long seed = 0;
  auto pairs = write_pairs::parsePairs(text);
  // The seed is read in a pass of its own because the second loop compares every handle with it.
  // Values are parsed as base 16.
  for (size_t i = 0; i + 1 < pairs.size(); ++i)
    if (pairs[i].code == 9 && pairs[i].value == "$HANDSEED")
      seed = std::stoul(pairs[i + 1].value, nullptr, 16);
  std::string type;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const auto& p = pairs[i];
    if (p.code == 0) type = p.value;
    // The seed's value also stands under code 5 but is no object's handle, and it would fail the
    // test of being below itself.
    if (i > 0 && pairs[i - 1].value == "$HANDSEED") continue;
    // A sort table repeats the handles of entities under code 5, so counting it would report false
    // duplicates. Dimension styles give their handle under 105, which is why that code counts too.
    if ((p.code == 5 && type != "SORTENTSTABLE") || p.code == 105) {
      unsigned long h = std::stoul(p.value, nullptr, 16);
      EXPECT_TRUE(seen.insert(h).second) << "handle " << p.value << " used twice";
      EXPECT_LT(h, seed);
    }
  }
  // Entities keep theirs; the seed never goes below the drawing's own.
  auto ents = section(text, "ENTITIES");
  EXPECT_TRUE(byHandle(ents, "100"));
  EXPECT_TRUE(byHandle(ents, "126"));  // the first layout's paper space follows the model
  EXPECT_GE(seed, 0x400ul);
}

TEST(DxfWriterStructure, SameDrawingSameBytes) {
  // Two writes of one drawing in the same process must agree byte for byte, so nothing the first
  // call leaves behind may alter the second, in either release.
  DrawingData d = write_sample::sampleDrawing();
  EXPECT_EQ(writeDxf(d), writeDxf(d));
  EXPECT_EQ(writeDxf(d, DxfVersion::R12), writeDxf(d, DxfVersion::R12));
}

TEST(DxfWriterRecords, JsonRecordsInPiecesOf250) {
  DrawingData d = drawingOf({});
  Header h;
  // The text is [{"name":"..."}], 600 letters plus 13 characters around them, 613 in all: pieces
  // of 250, 250 and 113. Unlike MTEXT, the first piece uses code 1 and the following ones code 3.
  h.layerStates = nlohmann::json::array({{{"name", std::string(600, 'e')}}});
  d.header = h;
  auto objects = section(writeDxf(d), "OBJECTS");
  const Object* rec = nullptr;
  for (const Object& o : objects)
    if (o.type == "XRECORD" && o.first(1).rfind("[{", 0) == 0) rec = &o;
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->first(70), "1");
  EXPECT_EQ(rec->first(1).size(), 250u);
  auto rest = rec->all(3);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rec->first(1) + rest[0] + rest[1], h.layerStates->dump());
  // The root dictionary names it.
  EXPECT_NE(std::find(objects[0].pairs.begin(), objects[0].pairs.end(),
                      write_pairs::Pair{3, "TSRO_ESTADOSCAPA"}),
            objects[0].pairs.end());
}

TEST(DxfWriterRecords, SolidKeepsItsExactFormInTheProgramRecord) {
  Solid3D s;
  // Four lines, the third empty. The long one loses its trailing blanks and is then 240 + 20 + 3 =
  // 263 characters, too long for one piece. Position 250 lies among the blanks, so the cut moves
  // back to 239, the last place with a letter on both sides.
  s.brep =
      std::string("cabecera\n") + std::string(240, 'a') + std::string(20, ' ') + "fin  \n\nEND";
  auto objects = section(writeDxf(drawingOf({Entity(s)})), "OBJECTS");
  const Object* rec = nullptr;
  for (const Object& o : objects)
    if (o.type == "XRECORD" && o.first(90) == "-1") rec = &o;
  ASSERT_TRUE(rec);
  auto ones = rec->all(1);
  auto threes = rec->all(3);
  ASSERT_EQ(ones.size(), 4u);
  EXPECT_EQ(ones[0], "cabecera");
  // The long line is cut where neither side is a blank, so no piece ends or starts with one.
  EXPECT_EQ(ones[1], std::string(239, 'a'));
  // Each line starts with a code 1, and code 3 continues the line before it. A reader can thus
  // tell a continued line from a new one, and the empty line keeps its own code 1.
  ASSERT_EQ(threes.size(), 1u);
  EXPECT_EQ(threes[0], "a" + std::string(20, ' ') + "fin");
  EXPECT_EQ(ones[2], "");
  EXPECT_EQ(ones[3], "END");
  EXPECT_EQ(rec->all(40).size(), 16u);
}

TEST(DxfWriterR12, ExportMessages) {
  // The third count is zero and produces no message, so the export line is followed by three
  // warnings and not four.
  DxfR12Report r{2, 1, 0, 3};
  EXPECT_EQ(
      r12ExportMessages("plano-R12.dxf", r),
      (std::vector<std::string>{"Exportado plano-R12.dxf (DXF R12 para CNC/láser).",
                                "Aviso: 2 líneas auxiliares no existen en R12 y se han omitido.",
                                "Aviso: R12 no tiene elipses; 1 se han exportado como polilíneas.",
                                "Aviso: R12 no tiene sólidos 3D ni regiones; 3 se han omitido."}));
  // The extension is recognised whatever its case and written back in lower case.
  EXPECT_EQ(r12FileName("plano.DXF"), "plano-R12.dxf");
  EXPECT_EQ(r12FileName("plano"), "plano-R12.dxf");
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

TEST(DxfWriterRecords, TableKeepsItsCellsInTheProgramRecord) {
  DrawingData d = write_sample::sampleDrawing();
  const std::string text = writeDxf(d);
  auto objects = section(text, "OBJECTS");
  const Object* rec = nullptr;
  for (const Object& o : objects)
    if (o.type == "XRECORD" && o.has(300)) rec = &o;
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->first(90), "2");
  EXPECT_EQ(rec->first(91), "2");
  EXPECT_EQ(rec->first(290), "1");
  // The empty cell keeps its place in the list; leaving it out would shift the cells after it.
  EXPECT_EQ(rec->all(300), (std::vector<std::string>{"Título", "", "a\\Pb", "c"}));
  EXPECT_EQ(rec->all(141), (std::vector<std::string>{"8.0", "6.0"}));
  // The insert points to it through its extension dictionary.
  auto ents = section(text, "ENTITIES");
  const Object* table = byHandle(ents, "127");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->type, "INSERT");
  EXPECT_EQ(table->first(102), "{ACAD_XDICTIONARY");
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

// A kept handle is reused only when it is free: of two records with the same handle the first
// keeps it, and a record whose handle an entity has gets another one.
TEST(DxfWriterStructure, KeptHandlesOnlyWhenFree) {
  DrawingData d = drawingOf({Entity(Point{{0, 0}})});  // the point is 100
  auto layer = [](const char* name, std::uint64_t h) {
    Layer l = newLayer(name);
    l.handle = Handle::fromNumber(h);
    return std::make_shared<const Layer>(std::move(l));
  };
  // Replaces the layer list of drawingOf. A and B claim the same handle, and C claims the one the
  // point already has.
  d.layers = {layer("A", 0x50), layer("B", 0x50), layer("C", 0x100)};
  const std::string text = writeDxf(d);
  std::map<std::string, std::string> byName;
  for (const Object& o : section(text, "TABLES"))
    if (o.type == "LAYER") byName[o.first(2)] = o.first(5);
  EXPECT_EQ(byName["A"], "50");
  EXPECT_NE(byName["B"], "50");
  EXPECT_NE(byName["C"], "100");
  // The pointer leads into a temporary list, so it is only tested within this statement and not
  // kept.
  EXPECT_TRUE(byHandle(section(text, "ENTITIES"), "100"));
  std::set<std::string> handles;
  for (const Object& o : write_pairs::parseObjects(text)) {
    // Header pairs follow a SECTION record, so the seed under code 5 would pass for that record's
    // handle. Sort tables are left out because they repeat entity handles.
    if (o.has(5) && o.type != "SORTENTSTABLE" && o.type != "SECTION") {
      EXPECT_TRUE(handles.insert(o.first(5)).second) << o.type << " " << o.first(5);
    }
  }
}

// A preserved object keeps its pointers as they were read: no new object takes a handle one
// of them names, while a kept record it points to keeps its handle.
TEST(DxfWriterStructure, PointersOfPreservedObjectsNameNothingNew) {
  Raw raw;
  raw.dxfType = "MLINE";
  // Nothing in the drawing has handle 1 or 2, so both must stay unused, or the old pointers would
  // suddenly lead to an unrelated object. 1A is the handle of the layer added below.
  raw.pairs = RawPairs{{100, "AcDbEntity"}, {8, "0"},   {100, "AcDbMline"},
                       {340, "1"},          {340, "2"}, {350, "1A"}};
  DrawingData d = drawingOf({Entity(std::move(raw))});
  Layer kept = newLayer("MUROS");
  kept.handle = Handle("1A");
  d.layers.push_back(std::make_shared<const Layer>(std::move(kept)));
  const std::string text = writeDxf(d);
  std::map<std::string, std::string> owner;  // handle → type
  for (const Object& o : write_pairs::parseObjects(text))
    if (o.has(5) && o.type != "SECTION") owner[o.first(5)] = o.type;
  EXPECT_FALSE(owner.count("1")) << owner["1"];
  EXPECT_FALSE(owner.count("2")) << owner["2"];
  EXPECT_EQ(owner["1A"], "LAYER");
  std::set<std::string> handles;
  for (const Object& o : write_pairs::parseObjects(text)) {
    if (o.has(5) && o.type != "SORTENTSTABLE" && o.type != "SECTION") {
      EXPECT_TRUE(handles.insert(o.first(5)).second) << o.type << " " << o.first(5);
    }
  }
}

}  // namespace
}  // namespace tessaro
