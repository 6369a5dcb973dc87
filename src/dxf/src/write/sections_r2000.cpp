// The sections of a release 2000 file.
#include <cmath>

#include "encode/basic_color.h"
#include "encode/entity_common.h"
#include "encode/pieces.h"
#include "tessaro/core/text_case.h"
#include "tessaro/geom/angle.h"
#include "write/objects_common.h"
#include "write/plan.h"

namespace tessaro::dxfwrite {

namespace {

using dxfenc::cleanDxfName;

// Writes the HEADER, CLASSES and TABLES sections from the plan, which already holds every handle
// they use. Each table follows one pattern: a head with its record count, the records, then
// ENDTAB, so the count must agree with what the loop writes. Objects and their handles mostly sit
// in parallel vectors joined by index. Views and coordinate systems come from loose JSON, and
// small readers replace missing or mistyped values with defaults instead of failing.
double jnum(const nlohmann::json& j, const char* k, double def = 0) {
  if (!j.is_object()) return def;
  auto it = j.find(k);
  return it != j.end() && it->is_number() ? it->get<double>() : def;
}
// A missing key, a value that is not a string or a parent that is not an object all give an empty
// string.
std::string jstr(const nlohmann::json& j, const char* k) {
  if (!j.is_object()) return {};
  auto it = j.find(k);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
// The default applies to each coordinate separately: {"x": 5} with a default of (0, 1, 0) gives
// (5, 1, 0).
Point3 jpoint(const nlohmann::json& j, const char* k, Point3 def) {
  if (!j.is_object()) return def;
  auto it = j.find(k);
  if (it == j.end() || !it->is_object()) return def;
  return {jnum(*it, "x", def.x), jnum(*it, "y", def.y), jnum(*it, "z", def.z)};
}

// Writes only the variable's name; its value must be the very next pair, under the group code that
// variable calls for.
void var(DxfWriter& w, const char* name) {
  w.w(9, name);
}

void writeHeader(const Plan& plan, DxfWriter& w) {
  const Header& h = plan.src.header;
  w.w(0, "SECTION");
  w.w(2, "HEADER");
  var(w, "$ACADVER");
  w.w(1, "AC1015");
  var(w, "$ACADMAINTVER");
  w.w(70, 6);
  var(w, "$DWGCODEPAGE");
  w.w(3, "ANSI_1252");
  var(w, "$INSBASE");
  w.point(10, 0, 0, 0);
  var(w, "$EXTMIN");
  w.point(10, plan.extents.minX, plan.extents.minY, 0);
  var(w, "$EXTMAX");
  w.point(10, plan.extents.maxX, plan.extents.maxY, 0);
  var(w, "$LIMMIN");
  w.point(10, 0, 0);
  var(w, "$LIMMAX");
  w.point(10, 420, 297);
  var(w, "$LTSCALE");
  w.w(40, h.ltscale);
  var(w, "$DIMASSOC");
  // An absent value is written as 2, associative dimensions.
  w.w(280, h.dimassoc.value_or(2));
  var(w, "$CELTSCALE");
  w.w(40, h.celtscale);
  var(w, "$CLAYER");
  w.w(8, h.clayer);
  var(w, "$TEXTSTYLE");
  w.w(7, h.textstyle);
  var(w, "$DIMSTYLE");
  w.w(2, plan.headerDimStyle);
  var(w, "$CECOLOR");
  // Group 62 holds an index only: ByBlock is 0, and whatever is neither an index nor ByBlock, true
  // colours included, becomes 256, ByLayer.
  w.w(62, h.cecolor.isAci() ? h.cecolor.i() : h.cecolor.isByBlock() ? 0 : 256);
  var(w, "$CELTYPE");
  w.w(6, h.celtype);
  var(w, "$CELWEIGHT");
  w.w(370, h.celweight);
  var(w, "$INSUNITS");
  w.w(70, h.insunits);
  var(w, "$XCLIPFRAME");
  // A value that is absent or not an integer is written as 2.
  w.w(280, h.xclipFrame && h.xclipFrame->is_number_integer() ? h.xclipFrame->get<int>() : 2);
  var(w, "$LUNITS");
  w.w(70, 2);
  var(w, "$LUPREC");
  w.w(70, h.luprec);
  var(w, "$AUNITS");
  w.w(70, h.aunits);
  var(w, "$AUPREC");
  w.w(70, h.auprec);
  var(w, "$MEASUREMENT");
  // Inches (1) and feet (2) select imperial, 0; other units, such as millimetres (4), select
  // metric, 1.
  w.w(70, h.insunits == 1 || h.insunits == 2 ? 0 : 1);
  var(w, "$LWDISPLAY");
  w.w(290, 0);
  var(w, "$HANDSEED");
  // The header goes out before any entity, so the seed must already be settled in the plan.
  w.w(5, plan.handSeed);
  w.w(0, "ENDSEC");
}

// Opens a table that the caller must close with ENDTAB. The count has to equal the records that
// follow, and a name absent from the plan's symbol tables makes at() throw.
void tableHead(DxfWriter& w, const Plan& plan, const char* name, size_t count) {
  w.w(0, "TABLE");
  w.w(2, name);
  w.w(5, plan.symbolTables.at(name));
  w.w(330, "0");
  w.w(100, "AcDbSymbolTable");
  w.w(70, count);
}

// Writes the groups common to table records, up to the class marker; the record's own groups
// follow. The handle code can be changed because DIMSTYLE uses 105 where the others use 5.
void recordHead(DxfWriter& w, const char* type, const std::string& handle, const std::string& table,
                const char* cls, int handleCode = 5) {
  w.w(0, type);
  w.w(handleCode, handle);
  w.w(330, table);
  w.w(100, "AcDbSymbolTableRecord");
  w.w(100, cls);
}

void writeVport(DxfWriter& w, const std::string& handle, const std::string& table,
                const DxfModelViewport& v) {
  recordHead(w, "VPORT", handle, table, "AcDbViewportTableRecord");
  // Every record bears this same name: several "*ACTIVE" records together describe a tiled screen,
  // told apart by their corners.
  w.w(2, "*ACTIVE");
  w.w(70, 0);
  w.point(10, v.x1, v.y1);
  w.point(11, v.x2, v.y2);
  w.point(12, v.cx, v.cy);
  w.point(13, 0, 0);
  w.point(14, 10, 10);
  w.point(15, 10, 10);
  // A view direction along +Z with the target at the origin gives a plain top view.
  w.point(16, 0, 0, 1);
  w.point(17, 0, 0, 0);
  w.w(40, v.height);
  w.w(41, v.aspect);
  w.w(42, 50);
  w.w(43, 0);
  w.w(44, 0);
  w.w(50, 0);
  w.w(51, 0);
  w.w(71, 0);
  w.w(72, 1000);
  w.w(73, 1);
  w.w(74, 3);
  w.w(75, 0);
  w.w(76, 0);
  w.w(77, 0);
  w.w(78, 0);
  w.w(281, 0);
  w.w(65, 1);
  w.point(110, 0, 0, 0);
  w.point(111, 1, 0, 0);
  w.point(112, 0, 1, 0);
  w.w(79, 0);
  w.w(146, 0);
}

void writeLinetype(DxfWriter& w, const std::string& handle, const std::string& table,
                   const std::string& name, const std::string& description,
                   const std::vector<double>& pattern) {
  recordHead(w, "LTYPE", handle, table, "AcDbLinetypeTableRecord");
  w.w(2, name);
  w.w(70, 0);
  w.w(3, description);
  w.w(72, 65);
  w.w(73, pattern.size());
  double total = 0;
  // Gaps are negative in a pattern, so the length adds absolute values: {12, -6} gives 18. An
  // empty pattern gives 0, a continuous line.
  for (double d : pattern) total += std::fabs(d);
  w.w(40, total);
  for (double d : pattern) {
    w.w(49, d);
    w.w(74, 0);
  }
}

// Maps a colour to an index for the dimension groups. What is neither an index nor ByLayer becomes
// 0, ByBlock, and that includes true colours.
int dimColor(Color c) {
  if (c.isAci()) return c.i();
  if (c.isByLayer()) return 256;
  return 0;
}

// The active model viewport, or the tiled viewports of the view.
void writeVportTable(const Plan& plan, DxfWriter& w) {
  const std::string& t = plan.symbolTables.at("VPORT");
  const auto& mv = plan.options.modelViewports;
  tableHead(w, plan, "VPORT", plan.vportHandles.size());
  // Tiling needs two viewports or more, with one planned handle for each. A single one is ignored
  // and the view is fitted to the extents, which uses the first handle, so at least one must
  // exist.
  if (mv.size() >= 2) {
    for (size_t i = 0; i < mv.size(); ++i) writeVport(w, plan.vportHandles[i], t, mv[i]);
  } else {
    const Bounds& e = plan.extents;
    DxfModelViewport v;
    v.cx = (e.minX + e.maxX) / 2;
    v.cy = (e.minY + e.maxY) / 2;
    // The height that shows the whole drawing at an aspect of 1.6, plus a tenth: extents of 320 x
    // 100 need max(100, 200, 1) = 200, so 220. The floor of 1 prevents a zero height when the
    // extents are a single point.
    v.height = 1.1 * std::max({e.maxY - e.minY, (e.maxX - e.minX) / 1.6, 1.0});
    v.aspect = 1.6;
    writeVport(w, plan.vportHandles[0], t, v);
  }
  w.w(0, "ENDTAB");
}

// ByBlock, ByLayer and the linetypes in use.
void writeLinetypeTable(const Plan& plan, DxfWriter& w) {
  const std::string& t = plan.symbolTables.at("LTYPE");
  // The two extra records are ByBlock and ByLayer, which the plan keeps outside its list.
  tableHead(w, plan, "LTYPE", plan.linetypes.size() + 2);
  writeLinetype(w, plan.ltByBlock, t, "ByBlock", "", {});
  writeLinetype(w, plan.ltByLayer, t, "ByLayer", "", {});
  // A null linetype stands for Continuous, which is then written with fixed text and no dashes.
  for (const auto& [l, h] : plan.linetypes) {
    if (!l)
      writeLinetype(w, h, t, "Continuous", "Solid line", {});
    else
      writeLinetype(w, h, t, l->name, l->description, l->pattern);
  }
  w.w(0, "ENDTAB");
}

void writeLayerTable(const Plan& plan, DxfWriter& w) {
  const Source& src = plan.src;
  const std::string& t = plan.symbolTables.at("LAYER");
  tableHead(w, plan, "LAYER", plan.layers.size());
  for (const auto& [l, h] : plan.layers) {
    recordHead(w, "LAYER", h, t, "AcDbLayerTableRecord");
    w.w(2, l->name);
    // Bits add up: 1 frozen, 4 locked, and 48 (16 + 32) for a layer that comes from a resolved
    // external reference. A frozen and locked xref layer gives 53.
    w.w(70, (l->frozen ? 1 : 0) + (l->locked ? 4 : 0) + (l->xref ? 48 : 0));
    // A true colour is reduced to the nearest index here, and its exact value follows under 420.
    // Any other kind falls back to 7.
    int aci = l->color.isAci()   ? l->color.i()
              : l->color.isRgb() ? dxfenc::nearestBasicColor(l->color.v())
                                 : 7;
    // The sign of group 62 tells whether the layer is on, and 0 has no sign to carry it. Colour 3
    // switched off is written as -3.
    if (aci == 0) aci = 7;
    w.w(62, l->on ? aci : -aci);
    if (l->color.isRgb()) w.w(420, static_cast<long long>(l->color.v()));
    std::string lt = l->linetype;
    // An xref layer can name a linetype that the source does not hold; Continuous then takes its
    // place. Other layers keep the name they have.
    if (l->xref) {
      bool known = sameName(lt, "Continuous") || sameName(lt, "ByLayer") || sameName(lt, "ByBlock");
      for (const LinetypePtr& x : src.linetypes) known = known || sameName(x->name, lt);
      if (!known) lt = "Continuous";
    }
    w.w(6, lt);
    w.w(290, l->plot ? 1 : 0);
    w.w(370, l->lineweight);
    // The placeholder that writeObjects creates as the "Normal" plot style.
    w.w(390, plan.placeholder);
  }
  w.w(0, "ENDTAB");
}

// The text styles.
void writeStyleTable(const Plan& plan, DxfWriter& w) {
  const std::string& t = plan.symbolTables.at("STYLE");
  tableHead(w, plan, "STYLE", plan.textStyles.size());
  for (size_t i = 0; i < plan.textStyles.size(); ++i) {
    const TextStyle& s = *plan.textStyles[i];
    recordHead(w, "STYLE", plan.textStyleHandles[i], t, "AcDbTextStyleTableRecord");
    w.w(2, s.name);
    w.w(70, 0);
    w.w(40, s.height);
    w.w(41, s.widthFactor);
    // Group 50 takes degrees.
    w.w(50, dxfenc::deg(s.oblique));
    w.w(71, 0);
    w.w(42, 2.5);
    w.w(3, s.font);
    w.w(4, "");
    // The family travels as extended data of the "ACAD" application, which must stay registered in
    // the APPID table. Styles without a family get none.
    if (s.family) {
      w.w(1001, "ACAD");
      w.w(1000, *s.family);
      w.w(1071, 0);
    }
  }
  w.w(0, "ENDTAB");
}

// The named views of the header.
void writeViewTable(const Plan& plan, DxfWriter& w) {
  const Source& src = plan.src;
  const std::string& t = plan.symbolTables.at("VIEW");
  tableHead(w, plan, "VIEW", plan.viewHandles.size());
  // Handle i belongs to view i, so the plan must not hold more handles than the header has views.
  // With no views the list must be empty, or the optional is read without a value.
  for (size_t i = 0; i < plan.viewHandles.size(); ++i) {
    const auto& v = (*src.header.views)[i];
    recordHead(w, "VIEW", plan.viewHandles[i], t, "AcDbViewTableRecord");
    w.w(2, jstr(v, "name"));
    // Just the presence of a "layout" key marks the view as belonging to paper space; its value is
    // not examined.
    w.w(70, v.is_object() && v.contains("layout") ? 1 : 0);
    // A missing height or width becomes 1 rather than 0, which keeps the view from having no area.
    w.w(40, jnum(v, "h", 1));
    w.point(10, jnum(v, "cx"), jnum(v, "cy"));
    w.w(41, jnum(v, "w", 1));
    w.point(11, 0, 0, 1);
    w.point(12, 0, 0, 0);
    w.w(42, 50);
    w.w(43, 0);
    w.w(44, 0);
    w.w(50, 0);
    w.w(71, 0);
    w.w(281, 0);
    w.w(72, 0);
  }
  w.w(0, "ENDTAB");
}

// The named coordinate systems of the header.
void writeUcsTable(const Plan& plan, DxfWriter& w) {
  const Source& src = plan.src;
  const std::string& t = plan.symbolTables.at("UCS");
  tableHead(w, plan, "UCS", plan.ucsHandles.size());
  for (size_t i = 0; i < plan.ucsHandles.size(); ++i) {
    // The same index pairing as for the views: handles and header entries must correspond.
    const auto& u = (*src.header.ucss)[i];
    recordHead(w, "UCS", plan.ucsHandles[i], t, "AcDbUCSTableRecord");
    w.w(2, jstr(u, "name"));
    w.w(70, 0);
    // Missing axes default to those of the world system. The vectors are written as read, without
    // normalising them.
    Point3 o = jpoint(u, "origin", {0, 0, 0}), x = jpoint(u, "x", {1, 0, 0}),
           y = jpoint(u, "y", {0, 1, 0});
    w.point(10, o.x, o.y, o.z);
    w.point(11, x.x, x.y, x.z);
    w.point(12, y.x, y.y, y.z);
    w.w(79, 0);
    w.w(146, 0);
  }
  w.w(0, "ENDTAB");
}

// The two registered applications: ACAD and TSRO.
void writeAppIdTable(const Plan& plan, DxfWriter& w) {
  const std::string& t = plan.symbolTables.at("APPID");
  // A literal count: registering another application means raising it as well as adding its
  // record.
  tableHead(w, plan, "APPID", 2);
  recordHead(w, "APPID", plan.appAcad, t, "AcDbRegAppTableRecord");
  w.w(2, "ACAD");
  w.w(70, 0);
  recordHead(w, "APPID", plan.appTsro, t, "AcDbRegAppTableRecord");
  w.w(2, "TSRO");
  w.w(70, 0);
  w.w(0, "ENDTAB");
}

// The dimension styles.
void writeDimStyleTable(const Plan& plan, DxfWriter& w) {
  const std::string& t = plan.symbolTables.at("DIMSTYLE");
  tableHead(w, plan, "DIMSTYLE", plan.dimStyles.size());
  // Unlike the other tables here, this one has its own subclass marker between the head and the
  // first record.
  w.w(100, "AcDbDimStyleTable");
  w.w(71, 0);
  // Returns an empty string instead of "0" when nothing matches, so the caller can try "Standard"
  // next and finally leave the group out.
  auto styleHandle = [&](std::string_view name) -> std::string {
    for (size_t i = 0; i < plan.textStyles.size(); ++i)
      if (sameName(plan.textStyles[i]->name, name)) return plan.textStyleHandles[i];
    return {};
  };
  for (size_t i = 0; i < plan.dimStyles.size(); ++i) {
    const DimStyle& s = *plan.dimStyles[i];
    recordHead(w, "DIMSTYLE", plan.dimStyleHandles[i], t, "AcDbDimStyleTableRecord", 105);
    w.w(2, cleanDxfName(s.name));
    w.w(70, 0);
    if (!s.dimpost.empty()) w.w(3, s.dimpost);
    w.w(40, s.dimscale);
    w.w(41, s.dimasz);
    w.w(42, s.dimexo);
    w.w(43, s.dimdli);
    w.w(44, s.dimexe);
    w.w(73, s.dimtih ? 1 : 0);
    w.w(74, s.dimtoh ? 1 : 0);
    w.w(77, s.dimtad);
    w.w(78, s.dimzin);
    w.w(140, s.dimtxt);
    // A tick size above zero draws oblique strokes in place of arrowheads; 0 leaves the arrowheads
    // on.
    w.w(142, s.dimblk == "oblique" ? s.dimasz : 0.0);
    w.w(144, s.dimlfac);
    w.w(147, s.dimgap);
    w.w(176, dimColor(s.dimclrd));
    w.w(177, dimColor(s.dimclre));
    w.w(178, dimColor(s.dimclrt));
    w.w(179, s.dimadec);
    w.w(271, s.dimdec);
    w.w(275, s.dimaunit);
    // The separator is stored as a character code: "," gives 44, and an empty string gives 46, the
    // point. Going through unsigned char keeps bytes above 127 from turning negative.
    w.w(278, s.dimdsep.empty() ? static_cast<int>('.')
                               : static_cast<int>(static_cast<unsigned char>(s.dimdsep[0])));
    std::string ts = styleHandle(s.dimtxsty);
    if (ts.empty()) ts = styleHandle("Standard");
    if (!ts.empty()) w.w(340, ts);
    // Only these two arrows refer to a block. For the others, or when the record is not in the
    // plan, group 342 is omitted.
    if (s.dimblk == "dot" || s.dimblk == "none") {
      auto it = plan.blockRecordByName.find(upperName(s.dimblk == "dot" ? "_DOT" : "_NONE"));
      if (it != plan.blockRecordByName.end()) w.w(342, it->second);
    }
  }
  w.w(0, "ENDTAB");
}

// Model space, the layouts' blocks, the blocks, the dimension blocks and the table blocks.
void writeBlockRecordTable(const Plan& plan, DxfWriter& w) {
  const std::string& t = plan.symbolTables.at("BLOCK_RECORD");
  // The leading 1 is model space. Each further term matches one of the loops below, so a new kind
  // of block needs both.
  tableHead(
      w, plan, "BLOCK_RECORD",
      1 + plan.layouts.size() + plan.blocks.size() + plan.dimBlocks.size() + plan.tables.size());
  // Written by hand because the extension dictionary has to sit between the handle and the owner,
  // where recordHead leaves no room.
  w.w(0, "BLOCK_RECORD");
  w.w(5, plan.modelRecord);
  if (!plan.sortDict.empty()) {
    w.w(102, "{ACAD_XDICTIONARY");
    w.w(360, plan.sortDict);
    w.w(102, "}");
  }
  w.w(330, t);
  w.w(100, "AcDbSymbolTableRecord");
  w.w(100, "AcDbBlockTableRecord");
  w.w(2, "*Model_Space");
  w.w(340, plan.modelLayout);
  for (const LayoutPlan& l : plan.layouts) {
    recordHead(w, "BLOCK_RECORD", l.record, t, "AcDbBlockTableRecord");
    w.w(2, l.blockName);
    w.w(340, l.layout);
  }
  for (const auto* list : {&plan.blocks, &plan.dimBlocks})
    for (const BlockPlan& b : *list) {
      recordHead(w, "BLOCK_RECORD", b.record, t, "AcDbBlockTableRecord");
      w.w(2, b.name);
      // The null handle: unlike model space and the layouts' blocks, these have no layout.
      w.w(340, "0");
    }
  for (const Plan::TablePlan& tp : plan.tables) {
    recordHead(w, "BLOCK_RECORD", tp.block.record, t, "AcDbBlockTableRecord");
    w.w(2, tp.block.name);
    w.w(340, "0");
  }
  w.w(0, "ENDTAB");
}

// Linetypes precede the layers that name them, and block records close the section.
void writeTables(const Plan& plan, DxfWriter& w) {
  w.w(0, "SECTION");
  w.w(2, "TABLES");
  writeVportTable(plan, w);
  writeLinetypeTable(plan, w);
  writeLayerTable(plan, w);
  writeStyleTable(plan, w);
  writeViewTable(plan, w);
  writeUcsTable(plan, w);
  writeAppIdTable(plan, w);
  writeDimStyleTable(plan, w);
  writeBlockRecordTable(plan, w);
  w.w(0, "ENDSEC");
}

}  // namespace

// CLASSES has its place between HEADER and TABLES. The flags repeat the conditions under which the
// objects section writes its optional objects, so a class is requested exactly when its objects
// will appear.
void writeHeaderAndTables(const Plan& plan, DxfWriter& w) {
  writeHeader(plan, w);
  ClassNeeds needs;
  needs.mleader = plan.hasMLeader;
  needs.wipeout = plan.hasWipeout;
  needs.image = plan.hasImage;
  needs.sortTable = !plan.sortDict.empty();
  writeClasses(w, needs);
  writeTables(plan, w);
}

}  // namespace tessaro::dxfwrite
