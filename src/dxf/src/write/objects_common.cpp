/*
 * Writes the fixed-form objects of a DXF file as group code and value pairs, straight to the
 * writer in call order. The functions keep no state between calls: handles arrive as finished
 * text, and the caller must use the same handle wherever one object points to another.
 * Dictionaries and the multileader style share the reactors group, and a layout takes its paper
 * name from its size.
 */
#include "write/objects_common.h"

#include <cmath>
#include <cstdio>

#include "encode/pieces.h"

namespace tessaro::dxfwrite {

// The braces set this 330 apart from the owner's 330 that follows the group in both callers, so
// the closing pair must come before the owner is written.
void writeReactors(DxfWriter& w, std::string_view owner) {
  w.w(102, "{ACAD_REACTORS");
  w.w(330, owner);
  w.w(102, "}");
}

void writeDictionary(DxfWriter& w, std::string_view handle, std::string_view owner,
                     const std::vector<DictEntry>& entries, bool reactor, bool hardOwner,
                     bool with280) {
  w.w(0, "DICTIONARY");
  w.w(5, handle);
  if (reactor) writeReactors(w, owner);
  w.w(330, owner);
  w.w(100, "AcDbDictionary");
  if (with280) w.w(280, 1);
  w.w(281, 1);
  for (const DictEntry& e : entries) {
    w.w(3, e.name);
    // Code 360 makes the dictionary the hard owner of the entry, 350 only its soft owner; one
    // choice holds for all entries of a call.
    w.w(hardOwner ? 360 : 350, e.handle);
  }
}

std::string paperName(double w, double h) {
  struct Size {
    const char* name;
    double a, b;
  };
  static constexpr Size kSizes[] = {
      {"A4", 297, 210}, {"A3", 420, 297}, {"A2", 594, 420}, {"A1", 841, 594}, {"A0", 1189, 841}};
  const char* size = "Custom";
  // Each side may differ by up to 1 from the standard size, in either orientation. The name still
  // shows the size as given: 297 by 420 yields ISO_full_bleed_A3_(297.00_x_420.00_MM), while 300
  // by 420 matches no entry and is Custom.
  for (const Size& s : kSizes) {
    if ((std::fabs(w - s.a) <= 1 && std::fabs(h - s.b) <= 1) ||
        (std::fabs(w - s.b) <= 1 && std::fabs(h - s.a) <= 1)) {
      size = s.name;
      break;
    }
  }
  char buf[160];
  // The size argument bounds the write, so a huge width or height cuts the name short instead of
  // running past the buffer.
  std::snprintf(buf, sizeof buf, "ISO_full_bleed_%s_(%.2f_x_%.2f_MM)", size, w, h);
  return buf;
}

void writeLayout(DxfWriter& w, const LayoutObject& l, std::string_view owner) {
  w.w(0, "LAYOUT");
  w.w(5, l.handle);
  w.w(330, owner);
  w.w(100, "AcDbPlotSettings");
  w.w(1, "");
  w.w(2, "none_device");
  w.w(4, paperName(l.w, l.h));
  w.w(6, "");
  for (int c = 40; c <= 43; ++c) w.w(c, 0);
  w.w(44, l.w);
  w.w(45, l.h);
  for (int c = 46; c <= 49; ++c) w.w(c, 0);
  w.w(140, 0);
  w.w(141, 0);
  w.w(142, 1);
  w.w(143, 1);
  w.w(70, l.flags);
  w.w(72, 1);
  w.w(73, 0);
  w.w(74, 5);
  w.w(7, "");
  w.w(75, 16);
  w.w(76, 0);
  w.w(77, 2);
  w.w(78, 300);
  w.w(147, 1);
  w.w(148, 0);
  w.w(149, 0);
  // This marker starts a new subclass: codes 1, 70 and 76 appear on both sides of it with
  // different meanings, so pairs must not be moved across it.
  w.w(100, "AcDbLayout");
  w.w(1, l.name);
  w.w(70, 1);
  w.w(71, l.tab);
  w.point(10, 0, 0);
  w.point(11, l.w, l.h);
  w.point(12, 0, 0, 0);
  w.point(14, 0, 0, 0);
  w.point(15, l.w, l.h, 0);
  w.w(146, 0);
  w.point(13, 0, 0, 0);
  w.point(16, 1, 0, 0);
  w.point(17, 0, 1, 0);
  w.w(76, 0);
  // The 330 near the top names the owner; this one, after the AcDbLayout marker, names the block
  // record that holds the layout's contents.
  w.w(330, l.blockRecord);
}

void writeViewportCodes(DxfWriter& w, const ViewportCodes& v) {
  w.w(100, "AcDbViewport");
  w.point(10, v.cx, v.cy, 0);
  w.w(40, v.w);
  w.w(41, v.h);
  w.w(68, v.id == 1 ? 1 : 2);
  w.w(69, v.id);
  w.point(12, v.viewX, v.viewY);
  w.point(13, 0, 0);
  w.point(14, 10, 10);
  w.point(15, 10, 10);
  w.point(16, 0, 0, 1);
  w.point(17, 0, 0, 0);
  w.w(42, 50);
  w.w(43, 0);
  w.w(44, 0);
  // The view height against the height in code 41 sets the scale: a viewport 200 high showing a
  // view height of 400 draws at 1:2.
  w.w(45, v.viewHeight);
  w.w(50, 0);
  w.w(51, 0);
  w.w(72, 1000);
  // The lock bit 16384 is not part of 32864, so adding it equals setting it: 32864 when unlocked,
  // 49248 when locked.
  w.w(90, 32864 + (v.locked ? 16384 : 0));
  w.w(1, "");
  w.w(281, 0);
  w.w(71, 1);
  w.w(74, 0);
  w.point(110, 0, 0, 0);
  w.point(111, 1, 0, 0);
  w.point(112, 0, 1, 0);
  w.w(79, 0);
  w.w(146, 0);
  w.w(170, 0);
}

}  // namespace tessaro::dxfwrite

namespace tessaro::dxfwrite {

namespace {

// The last argument is 1 for a class whose instances are entities and 0 for one whose instances
// are objects.
void writeClass(DxfWriter& w, const char* dxfName, const char* cls, const char* app, int flags,
                int entity) {
  w.w(0, "CLASS");
  w.w(1, dxfName);
  w.w(2, cls);
  w.w(3, app);
  w.w(90, flags);
  w.w(280, 0);
  w.w(281, entity);
}

}  // namespace

// The section is opened and closed even when no class is needed, which leaves it empty but well
// formed.
void writeClasses(DxfWriter& w, const ClassNeeds& needs) {
  w.w(0, "SECTION");
  w.w(2, "CLASSES");
  if (needs.mleader)
    writeClass(w, "MLEADERSTYLE", "AcDbMLeaderStyle", "ACDB_MLEADERSTYLE_CLASS", 4095, 0);
  if (needs.wipeout) {
    static constexpr char kWipeoutApp[] = "WipeOut|Tessaro masking fill|tessaro";
    writeClass(w, "WIPEOUT", "AcDbWipeout", kWipeoutApp, 127, 1);
    writeClass(w, "WIPEOUTVARIABLES", "AcDbWipeoutVariables", kWipeoutApp, 0, 0);
  }
  if (needs.image) {
    writeClass(w, "IMAGE", "AcDbRasterImage", "ISM", 2175, 1);
    writeClass(w, "IMAGEDEF", "AcDbRasterImageDef", "ISM", 0, 0);
    writeClass(w, "IMAGEDEF_REACTOR", "AcDbRasterImageDefReactor", "ISM", 1, 0);
    writeClass(w, "RASTERVARIABLES", "AcDbRasterVariables", "ISM", 0, 0);
  }
  if (needs.sortTable)
    writeClass(w, "SORTENTSTABLE", "AcDbSortentsTable", "ObjectDBX Classes", 0, 0);
  w.w(0, "ENDSEC");
}

void writeMLeaderStyle(DxfWriter& w, std::string_view handle, std::string_view dict,
                       std::string_view textStyle) {
  constexpr int kByBlock = -1056964608;  // 0xC1000000 read as a signed 32-bit number
  w.w(0, "MLEADERSTYLE");
  w.w(5, handle);
  writeReactors(w, dict);
  w.w(330, dict);
  w.w(100, "AcDbMLeaderStyle");
  w.w(179, 2);
  w.w(170, 2);
  w.w(171, 1);
  w.w(172, 0);
  w.w(90, 2);
  w.w(40, 0);
  w.w(41, 0);
  w.w(173, 1);
  w.w(91, kByBlock);
  w.w(92, -2);
  w.w(290, 1);
  w.w(42, 2);
  w.w(291, 1);
  w.w(43, 8);
  w.w(3, "Standard");
  w.w(44, 4);
  w.w(300, "");
  // This must be the text style's handle, not its name, because code 342 is a pointer to another
  // object.
  w.w(342, textStyle);
  w.w(174, 1);
  w.w(175, 1);
  w.w(176, 0);
  w.w(178, 1);
  w.w(93, kByBlock);
  w.w(45, 4);
  w.w(292, 0);
  w.w(297, 0);
  w.w(46, 4);
  w.w(94, kByBlock);
  w.w(47, 1);
  w.w(49, 1);
  w.w(140, 1);
  w.w(294, 1);
  w.w(141, 0);
  w.w(177, 0);
  w.w(142, 1);
  w.w(295, 0);
  w.w(296, 0);
  w.w(143, 3.75);
  w.w(271, 0);
  w.w(272, 9);
  w.w(273, 9);
}

}  // namespace tessaro::dxfwrite
