/*
 * Builds new layers and the default text and dimension styles, compares block definitions by
 * content, and decides which names a record may carry. Each default style is created once, on the
 * first call, and shared as a const object, so a caller that wants to alter one works on a copy.
 * Style names go through the layer check with the `|` exception switched off.
 */
#include "tessaro/core/tables.h"

#include "text_util.h"

namespace tessaro {

Layer newLayer(std::string name) {
  Layer l;
  l.name = std::move(name);
  return l;
}

const TextStylePtr& standardTextStyle() {
  static const TextStylePtr s = [] {
    TextStyle st;
    st.name = std::string("Standard");
    return std::make_shared<const TextStyle>(st);
  }();
  return s;
}

// Takes its values from the member defaults of DimStyle, so editing those defaults changes this
// style too.
const DimStylePtr& iso25DimStyle() {
  static const DimStylePtr s = std::make_shared<const DimStyle>();
  return s;
}

const DimStylePtr& standardDimStyle() {
  static const DimStylePtr s = [] {
    DimStyle d;
    d.name = std::string("Standard");
    d.dimtxt = 0.18;
    d.dimasz = 0.18;
    d.dimexo = 0.0625;
    d.dimexe = 0.18;
    d.dimgap = 0.09;
    d.dimdli = 0.38;
    d.dimdec = 4;
    d.dimtad = 0;
    d.dimtih = true;
    d.dimtoh = true;
    d.dimzin = 0;
    d.dimdsep = std::string(".");
    return std::make_shared<const DimStyle>(d);
  }();
  return s;
}

bool Block::isDynamic() const {
  return (params && !params->empty()) || (visStates && !visStates->empty()) || flip.has_value();
}

bool Block::operator==(const Block& o) const {
  if (name != o.name || base != o.base || xref != o.xref || params != o.params ||
      relations != o.relations || visStates != o.visStates || flip != o.flip ||
      family != o.family || handle != o.handle)
    return false;
  // Order matters. The same pointer matches at once; otherwise both must be non-null and equal by
  // value.
  auto sameList = [](const std::vector<EntityPtr>& a, const std::vector<EntityPtr>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && (!a[i] || !b[i] || !(*a[i] == *b[i]))) return false;
    return true;
  };
  if (!sameList(entities, o.entities)) return false;
  // An absent model3d and an empty one count as different.
  if (model3d.has_value() != o.model3d.has_value()) return false;
  return !model3d || sameList(*model3d, *o.model3d);
}

namespace {
constexpr std::string_view kForbidden = "<>/\\\":;?*=`";
}

bool isValidLayerName(std::string_view name, bool xrefLayer) {
  // Trimming is just for this test: " A " passes with its spaces kept.
  if (text_util::trim(name).empty()) return false;
  if (name.find_first_of(kForbidden) != std::string_view::npos) return false;
  if (!xrefLayer && name.find('|') != std::string_view::npos) return false;
  return true;
}

bool isValidStyleName(std::string_view name) {
  return isValidLayerName(name, false);
}

}  // namespace tessaro
