// Writing the fixed-form objects of a DXF file: dictionaries, layouts, viewport tables.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaro/dxf/group_writer.h"

namespace tessaro::dxfwrite {

struct DictEntry {
  std::string name;
  std::string handle;
};

// (0, DICTIONARY), 5, [reactors], 330 owner, 100 AcDbDictionary, [280 1], 281 1, entries
// (3 name, 350 or 360 handle). The root dictionary has owner "0" and no 280.
void writeDictionary(DxfWriter& w, std::string_view handle, std::string_view owner,
                     const std::vector<DictEntry>& entries, bool reactor, bool hardOwner,
                     bool with280 = true);

// The reactors group naming the owning dictionary.
void writeReactors(DxfWriter& w, std::string_view owner);

struct LayoutObject {
  std::string handle;
  std::string name;
  double w = 420, h = 297;
  int tab = 0;
  int flags = 688;
  std::string blockRecord;
};

// The paper name "ISO_full_bleed_{size}_({w}_x_{h}_MM)".
std::string paperName(double w, double h);
void writeLayout(DxfWriter& w, const LayoutObject& layout, std::string_view owner);

// Viewport entity codes after the common part.
struct ViewportCodes {
  double cx = 0, cy = 0, w = 0, h = 0;
  double viewX = 0, viewY = 0, viewHeight = 1;
  int id = 1;
  bool locked = false;
};
void writeViewportCodes(DxfWriter& w, const ViewportCodes& v);

}  // namespace tessaro::dxfwrite

namespace tessaro::dxfwrite {

// The CLASS records written when the drawing needs them.
struct ClassNeeds {
  bool mleader = false, wipeout = false, image = false, sortTable = false;
};
void writeClasses(DxfWriter& w, const ClassNeeds& needs);

// The MLEADERSTYLE object "Standard" owned by its dictionary.
void writeMLeaderStyle(DxfWriter& w, std::string_view handle, std::string_view dict,
                       std::string_view textStyle);

}  // namespace tessaro::dxfwrite
