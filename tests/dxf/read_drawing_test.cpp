/*
 * Writes small DXF texts as group-code pairs, reads them with readDxf and checks what a whole
 * drawing yields beyond the fields of its entities: handles, blocks, layouts, program records,
 * header, tables, groups and drawing order. file() takes entities, blocks, objects and header
 * variables in that order, while text() takes plain pairs for tests that lay out their own
 * sections. The checks look at the returned DxfReadResult, its warnings included. Damaged files
 * may end in a DocumentError, and any other exception fails the test.
 */
#include <gtest/gtest.h>

#include <random>

#include "read_test_util.h"
#include "tessaro/core/document_error.h"
#include "tessaro/dxf/reader.h"

namespace tessaro {
namespace {

using dxftest::file;
using dxftest::Pairs;
using dxftest::text;

// Compares the whole message, so the counts and names inside the text are checked along with its
// wording.
bool hasWarning(const DxfReadResult& r, const std::string& w) {
  return std::find(r.warnings.begin(), r.warnings.end(), w) != r.warnings.end();
}

TEST(ReadDrawing, HandlesMissingOrRepeatedGetFreshOnesAtTheEnd) {
  // The second point repeats handle 20 and the third has none. Points with a usable handle keep
  // their order, so A moves up to second place; the two that need a number follow in file order,
  // the one with x = 2 first.
  const DxfReadResult r = readDxf(file(
      {{0, "POINT"}, {5, "20"}, {10, "1"}, {0, "POINT"}, {5, "20"}, {10, "2"}, {0, "POINT"}, {10, "3"},
       {0, "POINT"}, {5, "A"}, {10, "4"}},
      {}, {}, {{9, "$HANDSEED"}, {5, "1F"}}));
  ASSERT_EQ(r.entities.size(), 4u);
  EXPECT_EQ(r.entities[0]->handle.str(), "20");
  EXPECT_EQ(r.entities[1]->handle.str(), "A");
  // Fresh handles count from the largest of $HANDSEED, the highest handle + 1 and 0x100.
  EXPECT_EQ(r.entities[2]->handle.str(), "100");
  EXPECT_EQ(r.entities[2]->get<Point>().p.x, 2);
  EXPECT_EQ(r.entities[3]->handle.str(), "101");
  // The seed ends one past the last handle given out: 100 and 101 are taken, so 102 is next.
  EXPECT_EQ(r.handleSeed, 0x102u);
  // 3FF and 3ff are the same handle, so the second point is renumbered. Here the seed wins, as
  // 0x500 is above 0x3FF + 1 = 0x400.
  const DxfReadResult s = readDxf(file({{0, "POINT"}, {5, "3FF"}, {0, "POINT"}, {5, "3ff"}},
                                       {}, {}, {{9, "$HANDSEED"}, {5, "500"}}));
  EXPECT_EQ(s.entities[1]->handle.str(), "500");
}

TEST(ReadDrawing, MissingAndCyclicBlocks) {
  // A inserts B and B inserts A, so following the inserts without a check would not end.
  const Pairs blocks = {{0, "BLOCK"}, {2, "A"}, {70, "0"}, {0, "INSERT"}, {2, "B"}, {0, "LINE"}, {0, "ENDBLK"},
                        {0, "BLOCK"}, {2, "B"}, {70, "0"}, {0, "INSERT"}, {2, "A"}, {0, "ENDBLK"},
                        {0, "BLOCK"}, {2, "*X1"}, {70, "1"}, {0, "LINE"}, {0, "ENDBLK"}};
  const DxfReadResult r = readDxf(file({{0, "INSERT"}, {5, "1"}, {2, "a"}, {0, "INSERT"}, {5, "2"}, {2, "NOPE"},
                                        {0, "INSERT"}, {5, "3"}, {2, "*X1"}},
                                       blocks));
  ASSERT_EQ(r.entities.size(), 1u);
  const Block& a = *r.entities[0]->get<Insert>().block;
  EXPECT_EQ(a.name, "A");
  ASSERT_EQ(a.entities.size(), 2u);  // the insert of B and the line
  const Block& b = *a.entities[0]->get<Insert>().block;
  EXPECT_TRUE(b.entities.empty());  // B's insert of A closes the cycle and goes
  // The three are the drawing's inserts of NOPE and *X1 and the insert of A inside B. The insert
  // of "a" is not among them, since block names match without regard to case.
  EXPECT_TRUE(hasWarning(r, "3 inserciones de bloques que no existen en el archivo se han omitido."));
  EXPECT_EQ(r.blocks.size(), 2u);  // *X1 is not kept
}

TEST(ReadDrawing, PaperSpaceLayouts) {
  // 67 = 1 puts the line in paper space and 330 names its owner, 1E. The layout whose 330 is also
  // 1E gives the line its layout name.
  const Pairs entities = {{0, "LINE"}, {5, "10"}, {67, "1"}, {330, "1E"}};
  const Pairs objects = {{0, "DICTIONARY"}, {5, "C"},
                         {0, "LAYOUT"}, {5, "50"}, {100, "AcDbPlotSettings"}, {4, "ISO_A1_(841.00_x_594.00_MM)"},
                         {44, "841"}, {45, "594"}, {100, "AcDbLayout"}, {1, "Hoja"}, {71, "1"}, {330, "1E"},
                         {0, "LAYOUT"}, {5, "51"}, {100, "AcDbPlotSettings"}, {100, "AcDbLayout"}, {1, "Vacía"},
                         {71, "2"}, {330, "2E"}};
  DxfReadResult r = readDxf(file(entities, {}, objects));
  ASSERT_EQ(r.entities.size(), 1u);
  EXPECT_EQ(r.entities[0]->layout()->str(), "Hoja");
  ASSERT_TRUE(r.header.layouts);
  // A1 comes from inside the paper name ISO_A1_(841.00_x_594.00_MM), the sizes from 44 and 45.
  // Vacía, with no paper and no entity, is absent.
  EXPECT_EQ(*r.header.layouts, nlohmann::json::parse(R"([{"name":"Hoja","paper":"A1","w":841.0,"h":594.0}])"));
  // No LAYOUT at all.
  r = readDxf(file(entities));
  EXPECT_EQ(r.entities[0]->layout()->str(), "Presentación 1");
  EXPECT_EQ(*r.header.layouts,
            nlohmann::json::parse(R"([{"name":"Presentación 1","paper":"A3","w":420,"h":297}])"));
}

// Builds the objects for one program record. The dictionary entry leads from the name to handle
// D1, which the XRECORD must carry too; the content goes last, as the record's data follow its 280
// pair.
Pairs programRecord(const std::string& name, const Pairs& content) {
  Pairs p = {{0, "DICTIONARY"}, {5, "C"}, {100, "AcDbDictionary"}, {3, name}, {350, "D1"},
             {0, "XRECORD"}, {5, "D1"}, {100, "AcDbXrecord"}, {280, "1"}};
  p.insert(p.end(), content.begin(), content.end());
  return p;
}

TEST(ReadDrawing, ProgramRecords) {
  // The JSON breaks off inside the array: the value is dropped with a warning and the drawing
  // still reads.
  DxfReadResult r = readDxf(file({}, {}, programRecord("TSRO_RECINTOS", {{70, "1"}, {1, "{\"rooms\": [1,"}})));
  EXPECT_TRUE(hasWarning(r, "Los recintos guardados en el archivo no se han podido leer."));
  EXPECT_FALSE(r.header.rooms);
  // One JSON text cut in two between members. The escape for ñ must be decoded before parsing,
  // because \U is no JSON escape. The second filter, which has no kind, is left out without a
  // warning.
  r = readDxf(file({}, {}, programRecord("TSRO_FILTROSCAPA", {{70, "1"}, {1, "[{\"name\":\"Mu\\U+00F1\","}, {3, "\"kind\":\"group\"}, {\"name\":\"x\"}]"}})));
  ASSERT_TRUE(r.header.layerFilters);
  EXPECT_EQ(r.header.layerFilters->size(), 1u);
  EXPECT_EQ((*r.header.layerFilters)[0]["name"], "Mu\xC3\xB1");
  EXPECT_TRUE(r.warnings.empty());
  // Records the reader does not interpret stay for their modules.
  r = readDxf(file({}, {}, programRecord("TSRO_BIBLIOTECA", {{1, "Biblio  "}, {290, "1"}})));
  ASSERT_EQ(r.records.count("TSRO_BIBLIOTECA"), 1u);
  // Index 0 is the first content pair, not the 280 before it. rawValue keeps the two trailing
  // blanks that value loses.
  EXPECT_EQ(r.records["TSRO_BIBLIOTECA"][0].rawValue(), "Biblio  ");
  EXPECT_EQ(r.records["TSRO_BIBLIOTECA"][0].value, "Biblio");
}

TEST(ReadDrawing, HeaderAndTables) {
  const std::string dxf = text({
      {0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1015"}, {9, "$INSUNITS"}, {70, "6"},
      {9, "$LUPREC"}, {70, "12"}, {9, "$LTSCALE"}, {40, "0"}, {9, "$CLAYER"}, {8, "MUROS"},
      {9, "$CECOLOR"}, {62, "1"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
      {0, "LAYER"}, {2, "MUROS"}, {70, "5"}, {62, "-3"}, {6, "DASHED"}, {290, "0"},
      {0, "LAYER"}, {2, "XR|Capa"}, {70, "16"},
      {0, "LAYER"}, {2, "Suelta"}, {70, "16"}, {0, "ENDTAB"},
      {0, "TABLE"}, {2, "STYLE"}, {0, "STYLE"}, {5, "11"}, {2, "Romans"}, {3, "romans.shx"}, {41, "0"}, {0, "ENDTAB"},
      {0, "TABLE"}, {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {2, "Cotas"}, {140, "3"}, {340, "11"}, {278, "44"},
      {0, "ENDTAB"}, {0, "ENDSEC"},
      {0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {5, "1"}, {7, "romans"}, {1, "x"}, {0, "ENDSEC"},
      {0, "EOF"}, {0, "LINE"}});
  const DxfReadResult r = readDxf(dxf);
  EXPECT_EQ(r.version, "AC1015");
  EXPECT_EQ(r.header.insunits, 6);
  EXPECT_EQ(r.header.luprec, 8);
  EXPECT_EQ(r.header.ltscale, 1);
  EXPECT_EQ(r.header.clayer, "MUROS");
  EXPECT_EQ(r.header.cecolor, Color::aci(1));
  ASSERT_EQ(r.layers.size(), 2u);  // the xref layer without "|" is skipped
  const Layer& muros = *r.layers[0];
  // The colour -3 says two things: the sign turns the layer off and the magnitude is its colour,
  // 3. The flags 5 = 1 + 4 mean frozen and locked.
  EXPECT_FALSE(muros.on);
  EXPECT_TRUE(muros.frozen);
  EXPECT_TRUE(muros.locked);
  EXPECT_FALSE(muros.plot);
  EXPECT_EQ(muros.color, Color::aci(3));
  EXPECT_EQ(r.layers[1]->xref, "XR");
  ASSERT_EQ(r.dimStyles.size(), 1u);
  // 340 refers to the text style by handle; 11 belongs to Romans, and the name is what is stored.
  EXPECT_EQ(r.dimStyles[0]->dimtxsty, "Romans");
  // 278 holds the separator as a character code, and 44 is the comma.
  EXPECT_EQ(r.dimStyles[0]->dimdsep, ",");
  EXPECT_EQ(r.dimStyles[0]->dimtxt, 3);
  EXPECT_EQ(r.entities.size(), 1u);  // nothing after EOF is read
  EXPECT_TRUE(hasWarning(r, "Fuentes SHX sustituidas por una TTF equivalente: romans.shx. El texto se ve parecido, pero no idéntico."));
}

TEST(ReadDrawing, SortTableOrdersTheDrawing) {
  const Pairs objects = {{0, "DICTIONARY"}, {5, "C"},
                         {0, "SORTENTSTABLE"}, {5, "60"}, {100, "AcDbSortentsTable"}, {330, "1F"},
                         {331, "A"}, {5, "30"}, {331, "B"}, {5, "10"}};
  // The sort table's 330 = 1F has to lead to *Model_Space, so this section supplies that record.
  // It must not end in EOF, where reading stops before the sections added by file().
  const std::string dxf = text({{0, "SECTION"}, {2, "TABLES"}, {0, "BLOCK_RECORD"}, {5, "1F"}, {2, "*Model_Space"},
                                {0, "ENDSEC"}}) +
                          file({{0, "POINT"}, {5, "A"}, {0, "POINT"}, {5, "B"}, {0, "POINT"}, {5, "20"}}, {}, objects);
  const DxfReadResult r = readDxf(dxf);
  ASSERT_EQ(r.entities.size(), 3u);
  // The 5 after each 331 is a sort key: 30 for A and 10 for B. The third point has no entry and
  // sorts by its own handle, so the order is 10, 20, 30.
  EXPECT_EQ(r.entities[0]->handle.str(), "B");
  EXPECT_EQ(r.entities[1]->handle.str(), "20");
  EXPECT_EQ(r.entities[2]->handle.str(), "A");
}

TEST(ReadDrawing, GroupsKeepMembersThatExist) {
  // A group's name is the key in the ACAD_GROUP dictionary, not part of the GROUP: Puertas leads
  // to E and Vacio to F.
  const Pairs objects = {{0, "DICTIONARY"}, {5, "C"}, {3, "ACAD_GROUP"}, {350, "D"},
                         {0, "DICTIONARY"}, {5, "D"}, {3, "Puertas"}, {350, "E"}, {3, "Vacio"}, {350, "F"},
                         {0, "GROUP"}, {5, "E"}, {100, "AcDbGroup"}, {300, "las puertas"}, {71, "0"}, {340, "a"}, {340, "99"},
                         {0, "GROUP"}, {5, "F"}, {100, "AcDbGroup"}, {340, "98"}};
  const DxfReadResult r = readDxf(file({{0, "POINT"}, {5, "A"}}, {}, objects));
  ASSERT_TRUE(r.header.groups);
  // Member a is found as A and 99 is dropped. Vacio has no member but 98, which does not exist, so
  // the group goes too. 71 = 0 makes Puertas not selectable.
  EXPECT_EQ(*r.header.groups, nlohmann::json::parse(
                                  R"([{"name":"Puertas","handles":["A"],"description":"las puertas","selectable":false}])"));
}

// Damaged and hostile input: never a crash, a hang or an unexpected exception.
TEST(ReadDrawing, DamagedInputIsTolerated) {
  // The values include numbers beyond double, nan and inf, negative and huge counts, bytes that
  // are not UTF-8 and a block that inserts itself.
  const std::string good = file(
      {{0, "LWPOLYLINE"}, {5, "1"}, {90, "2"}, {10, "0"}, {20, "0"}, {10, "1e308"}, {20, "-1e999"},
       {0, "INSERT"}, {5, "2"}, {66, "1"}, {2, "B"}, {41, "nan"}, {0, "ATTRIB"}, {2, "T"}, {1, "\xFF\xFE"},
       {0, "HATCH"}, {5, "3"}, {91, "-5"}, {92, "99999999999999999999"}, {93, "1e30"}, {72, "4"}, {95, "1e9"},
       {0, "SPLINE"}, {5, "4"}, {71, "-2147483648"}, {40, "inf"}, {10, "0"},
       {0, "DIMENSION"}, {5, "5"}, {70, "1e300"}},
      {{0, "BLOCK"}, {2, "B"}, {0, "INSERT"}, {2, "B"}, {0, "ENDBLK"}});
  // Every cut of the file reads once it holds the first "SECTION"; shorter ones are refused
  // as holding no drawing.
  const size_t firstSection = good.find("SECTION") + 7;
  for (size_t cut = 0; cut < good.size(); cut += 7) {
    try {
      readDxf(good.substr(0, cut));
      EXPECT_GE(cut, firstSection) << "cut " << cut << " read";
    } catch (const DocumentError& e) {
      if (cut >= firstSection) ADD_FAILURE() << "cut " << cut << ": " << e.what();
    }
  }
  // Random bytes: at most the group-code message.
  std::mt19937 rng(7);
  // The fixed seed makes each run damage the same bytes, so a failing round can be repeated. Every
  // round starts from the undamaged text, and changes do not add up.
  for (int round = 0; round < 200; ++round) {
    std::string s = good;
    for (int k = 0; k < 20; ++k) s[rng() % s.size()] = static_cast<char>(rng() % 256);
    try {
      readDxfBytes(s);
    } catch (const DocumentError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("DXF no válido", 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace tessaro

namespace tessaro {
namespace {

TEST(ReadDrawing, RecordsKeepTheirHandlesAndFreshOnesGoAbove) {
  // The handles sit in layer, text style and dimension style records; DIMSTYLE has its handle in
  // 105 instead of 5. A reader that looked at entities alone would start too low.
  const DxfReadResult r = readDxf(dxftest::text(
      {{0, "SECTION"}, {2, "TABLES"},   {0, "TABLE"},    {2, "LAYER"},    {0, "LAYER"},
       {5, "3a0"},     {2, "MUROS"},    {70, "0"},       {0, "LAYER"},    {5, "0"},
       {2, "SIN"},     {70, "0"},       {0, "ENDTAB"},   {0, "TABLE"},    {2, "STYLE"},
       {0, "STYLE"},   {5, "3A1"},      {2, "Texto"},    {70, "0"},       {0, "ENDTAB"},
       {0, "TABLE"},   {2, "DIMSTYLE"}, {0, "DIMSTYLE"}, {105, "3A2"},    {2, "Cotas"},
       {0, "ENDTAB"},  {0, "ENDSEC"},   {0, "SECTION"},  {2, "ENTITIES"}, {0, "LINE"},
       {6, "BYLAYER"}, {0, "LINE"},     {5, "120"},      {6, "byblock"},  {0, "ENDSEC"},
       {0, "EOF"}}));
  ASSERT_EQ(r.layers.size(), 2u);
  EXPECT_EQ(r.layers[0]->handle, Handle("3A0"));
  EXPECT_FALSE(r.layers[1]->handle);  // "0" is no handle
  ASSERT_EQ(r.textStyles.size(), 1u);
  EXPECT_EQ(r.textStyles[0]->handle, Handle("3A1"));
  ASSERT_EQ(r.dimStyles.size(), 1u);
  EXPECT_EQ(r.dimStyles[0]->handle, Handle("3A2"));
  // The entity without a handle is numbered above the records' handles too.
  ASSERT_EQ(r.entities.size(), 2u);
  // The line with handle 120 comes second in the file. The one without goes behind it and gets
  // 0x3A2 + 1 = 0x3A3.
  EXPECT_EQ(r.entities[0]->handle.str(), "120");
  EXPECT_EQ(r.entities[1]->handle.str(), "3A3");
  // The pseudo linetypes in the program's spelling.
  EXPECT_EQ(r.entities[0]->linetype.str(), "ByBlock");
  EXPECT_EQ(r.entities[1]->linetype.str(), "ByLayer");
}

// A dimension that names no style of the file takes the standard one, whose text style is
// "Standard" spelt as the file's table has it: the same record a written style points to.
TEST(ReadDrawing, StandardTextStyleAsTheFileSpellsIt) {
  // The file has no DIMSTYLE table and the dimension no code 3, so the style must come from the
  // reader. Capitals in the table's STANDARD show whether its spelling is taken over.
  const DxfReadResult r = readDxf(dxftest::text(
      {{0, "SECTION"},  {2, "TABLES"},    {0, "TABLE"},  {2, "STYLE"},  {0, "STYLE"},
       {2, "STANDARD"}, {70, "0"},        {0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"},
       {2, "ENTITIES"}, {0, "DIMENSION"}, {5, "100"},    {70, "0"},     {13, "0"},
       {23, "0"},       {14, "10"},       {24, "0"},     {10, "10"},    {20, "5"},
       {0, "ENDSEC"},   {0, "EOF"}}));
  ASSERT_EQ(r.entities.size(), 1u);
  const Dimension& d = r.entities[0]->get<Dimension>();
  ASSERT_TRUE(d.style);
  EXPECT_EQ(d.style->dimtxsty, "STANDARD");
}

}  // namespace
}  // namespace tessaro
