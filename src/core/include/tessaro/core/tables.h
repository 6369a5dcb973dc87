// Table records (layers, linetypes, text styles, dimension styles, blocks) and the drawing
// header. Immutable values behind shared pointers, like entity records; the Drawing keys
// every table by the upper-cased name.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaro/core/color.h"
#include "tessaro/core/entity.h"
#include "tessaro/core/linetype.h"
#include "tessaro/core/types.h"

namespace tessaro {

struct Layer {
  std::string name;
  Color color = Color::aci(7);
  std::string linetype = "Continuous";
  int lineweight = -3;
  bool on = true;
  bool frozen = false;
  bool locked = false;
  bool plot = true;
  std::optional<std::string> xref;  // external reference the layer comes from
  std::optional<Handle> handle{};   // the record's handle in the file it was read from
  bool operator==(const Layer&) const = default;
};
using LayerPtr = std::shared_ptr<const Layer>;

// The layer defaults with the given name.
Layer newLayer(std::string name);

struct TextStyle {
  std::string name;
  std::string font = "arial.ttf";
  std::optional<std::string> family;  // takes precedence over font
  double height = 0;                  // 0 = not fixed
  double widthFactor = 1;
  double oblique = 0;
  std::optional<Handle> handle{};  // the record's handle in the file it was read from
  bool operator==(const TextStyle&) const = default;
};
using TextStylePtr = std::shared_ptr<const TextStyle>;

// "Standard": arial.ttf, height 0, width factor 1, oblique 0.
const TextStylePtr& standardTextStyle();

struct DimStyle {
  std::string name = "ISO-25";
  double dimscale = 1;  // ≤ 0 counts as 1
  double dimtxt = 2.5;
  double dimasz = 2.5;
  std::string dimblk = "closed";  // "closed", "oblique", "dot", "none"
  double dimexo = 0.625;
  double dimexe = 1.25;
  double dimgap = 0.625;
  double dimdli = 3.75;
  int dimdec = 2;
  double dimlfac = 1;  // 0 counts as 1
  std::string dimpost;
  int dimtad = 1;
  bool dimtih = false;
  bool dimtoh = false;
  Color dimclrd = Color::byBlock();
  Color dimclre = Color::byBlock();
  Color dimclrt = Color::byBlock();
  std::string dimtxsty = "Standard";
  int dimzin = 8;
  int dimaunit = 0;
  int dimadec = 0;
  std::string dimdsep = ",";
  std::optional<Handle> handle{};  // the record's handle in the file it was read from
  bool operator==(const DimStyle&) const = default;
};

// The built-in "ISO-25" (drawing default) and "Standard" dimension styles.
const DimStylePtr& iso25DimStyle();
const DimStylePtr& standardDimStyle();

struct BlockXref {
  std::string path;
  std::optional<bool> overlay;
  bool operator==(const BlockXref&) const = default;
};

struct BlockParam {
  std::string name;
  std::string relation;
  double defaultValue = 0;
  std::optional<std::vector<double>> values;  // allowed values
  bool operator==(const BlockParam&) const = default;
};

struct VisibilityState {
  std::string name;
  std::vector<Handle> show;  // handles shown in this state
  bool operator==(const VisibilityState&) const = default;
};

struct BlockFlip {
  bool x = false;
  bool y = false;
  bool operator==(const BlockFlip&) const = default;
};

struct Block {
  std::string name;
  Point2 base;
  std::vector<EntityPtr> entities;  // handles local to the block
  std::optional<BlockXref> xref;
  std::optional<std::vector<EntityPtr>> model3d;  // MESH records shown in 3D
  std::optional<std::vector<BlockParam>> params;
  std::optional<nlohmann::json> relations;  // constraints of the block's geometry
  std::optional<std::vector<VisibilityState>> visStates;
  std::optional<BlockFlip> flip;
  std::optional<std::string> family;  // parametric family id
  std::optional<Handle> handle{};     // its block record's handle in the file it was read from

  // Has parameters, visibility states or a flip switch.
  bool isDynamic() const;
  bool operator==(const Block&) const;
};

// The drawing header: drawing variables and the program's drawing-level collections.
// The collections are owned by the modules that edit them and kept here as JSON values,
// the form in which the program's records store them in drawing files; each is absent until
// first used.
struct Header {
  int insunits = 4;
  double ltscale = 1;
  std::string clayer = "0";
  Color cecolor;  // bylayer
  std::string celtype = "ByLayer";
  int celweight = -1;
  double celtscale = 1;
  std::string textstyle = "Standard";
  std::string dimstyle = "ISO-25";
  int luprec = 4;
  int aunits = 0;
  int auprec = 0;

  std::optional<nlohmann::json> layerFilters;
  std::optional<nlohmann::json> layerStates;
  std::optional<nlohmann::json> groups;
  std::optional<nlohmann::json> relations;
  std::optional<nlohmann::json> views;
  std::optional<nlohmann::json> ucss;
  std::optional<nlohmann::json> refAxes;
  std::optional<nlohmann::json> refPoints;
  std::optional<nlohmann::json> layouts;
  std::optional<nlohmann::json> pageSetups;
  std::optional<nlohmann::json> sheetSet;
  std::optional<nlohmann::json> rooms;
  std::optional<nlohmann::json> roomSettings;
  std::optional<nlohmann::json> render;
  std::optional<nlohmann::json> map;
  std::optional<int> epsg;
  std::optional<nlohmann::json> xclipFrame;
  std::optional<nlohmann::json> imageFrame;
  std::optional<double> cannoscale;  // current annotation scale (absent = 1)
  std::optional<bool> annoNew;       // new annotation objects are annotative
  std::optional<int> dimassoc;       // 2 (default) = new dimensions associate
  std::optional<nlohmann::json> modelViewports;

  double annotationScale() const { return cannoscale.value_or(1.0); }
  bool operator==(const Header&) const = default;
};
using HeaderPtr = std::shared_ptr<const Header>;

// ---- Names ----------------------------------------------------------------------------------

// Layer names: non-empty, none of < > / \ " : ; ? * = `, and "|" only in xref layers.
bool isValidLayerName(std::string_view name, bool xrefLayer);
// Text style, dimension style and block names: as layer names, never with "|".
bool isValidStyleName(std::string_view name);

}  // namespace tessaro
