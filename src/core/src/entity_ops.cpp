/*
 * Makes changed copies of drawing entities: annotation sizes fitted to a scale, text records
 * turned into attributes and back, and block members completed from their insert. The entity
 * functions read their source by const reference and return a new value, so the source stays as it
 * was; input of the wrong kind comes back as a plain copy. The conversions copy the whole entity
 * first and then swap the type record with set, carrying the common text data across through the
 * TextFields base. Two helpers turn alignment codes into translated names.
 */
#include "tessaro/core/entity_ops.h"

#include "tessaro/base/i18n.h"
#include "text_util.h"

namespace tessaro {

// The Spanish strings are the keys that the name functions below hand to t(), so a wording changed
// here must change there too.
TESSARO_TRANSLATIONS(coreJustification, {
                                            {"Izquierda", "Left"},
                                            {"Centro", "Center"},
                                            {"Derecha", "Right"},
                                            {"Alineado", "Aligned"},
                                            {"Medio", "Middle"},
                                            {"Ajustado", "Fit"},
                                            {"Medio izquierda", "Middle left"},
                                            {"Medio centro", "Middle center"},
                                            {"Medio derecha", "Middle right"},
                                            {"Inferior izquierda", "Bottom left"},
                                            {"Inferior centro", "Bottom center"},
                                            {"Inferior derecha", "Bottom right"},
                                            {"Superior izquierda", "Top left"},
                                            {"Superior centro", "Top center"},
                                            {"Superior derecha", "Top right"},
                                        });

namespace {

// A copy of an embedded dimension style with its overall scale multiplied by f.
DimStylePtr scaledStyle(const DimStylePtr& style, double f) {
  DimStyle st = style ? *style : DimStyle{};
  // A scale of zero or less counts as 1, so the factor still takes effect: 0 with f = 50 gives 50,
  // and 2 gives 100.
  st.dimscale = (st.dimscale > 0 ? st.dimscale : 1) * f;
  // The result is a new object, so other records that hold the old style keep their size.
  return std::make_shared<const DimStyle>(std::move(st));
}

// Multiplies the annotation sizes of a record by f (MTEXT width only when withWidth).
void scaleSizes(Entity& e, double f, bool withWidth) {
  switch (e.type()) {
    case EntityType::Text:
      e.edit<Text>().height *= f;
      break;
    case EntityType::MText: {
      auto& m = e.edit<MText>();
      m.height *= f;
      // Wrapped text breaks at the same words only if its column grows with the letters.
      // makeAnnotative passes false and leaves the column alone.
      if (withWidth) m.width *= f;
      break;
    }
    case EntityType::Dimension: {
      auto& d = e.edit<Dimension>();
      d.style = scaledStyle(d.style, f);
      break;
    }
    case EntityType::Leader: {
      auto& l = e.edit<Leader>();
      l.style = scaledStyle(l.style, f);
      break;
    }
    case EntityType::MLeader: {
      auto& m = e.edit<MLeader>();
      m.height *= f;
      m.arrowSize *= f;
      m.dogleg *= f;
      m.gap *= f;
      break;
    }
    case EntityType::Table: {
      auto& t = e.edit<Table>();
      t.height *= f;
      for (double& c : t.cols) c *= f;
      for (double& r : t.rows) r *= f;
      break;
    }
    case EntityType::Tolerance:
      e.edit<Tolerance>().height *= f;
      break;
    // These kinds are listed instead of using a default label, so a compiler that checks enum
    // switches can report a kind added later.
    case EntityType::Line:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Point:
    case EntityType::XLine:
    case EntityType::Ellipse:
    case EntityType::Insert:
    case EntityType::AttDef:
    case EntityType::Hatch:
    case EntityType::Spline:
    case EntityType::Image:
    case EntityType::Viewport:
    case EntityType::Polyline3D:
    case EntityType::Face3D:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
    case EntityType::Raw:
    case EntityType::Attrib:
      break;
  }
}

}  // namespace

// Moves an entity from its present annotation scale to a new one by multiplying its sizes by
// new/old: from 50 to 100, a height of 125 becomes 250. Entities without a scale are left to
// makeAnnotative. The test !(scale > 0) also stops NaN.
Entity rescaleAnnotative(const Entity& e, double scale) {
  Entity r = e;
  if (!isAnnotationKind(e.type()) || !e.anno() || !(scale > 0)) return r;
  const double from = *e.anno();
  // A stored scale of zero or less gives no usable ratio, so the sizes stay and just the scale is
  // replaced.
  if (from > 0 && from != scale) scaleSizes(r, scale / from, true);
  r.setAnno(scale);
  return r;
}

// Takes the present sizes as meant for scale 1: a height of 2.5 at scale 50 becomes 125. An entity
// that already has a scale is returned unchanged, so a second call cannot enlarge it twice.
Entity makeAnnotative(const Entity& e, double scale) {
  Entity r = e;
  if (!isAnnotationKind(e.type()) || e.anno() || !(scale > 0)) return r;
  if (scale != 1) scaleSizes(r, scale, false);
  r.setAnno(scale);
  return r;
}

// Changes the scale mark alone and leaves the sizes as they are. Switching off works on any kind,
// switching on just for annotation kinds.
Entity tagAnnotative(const Entity& e, bool on, double scale) {
  Entity r = e;
  if (!on) {
    r.setAnno(std::nullopt);
  } else if (isAnnotationKind(e.type())) {
    r.setAnno(scale);
  }
  return r;
}

Entity attdefToText(const Entity& attdef, std::optional<std::string> value) {
  const AttDef* a = attdef.as<AttDef>();
  if (!a) return attdef;
  Entity r = attdef;
  Text t;
  // Assigning through the base copies the shared text fields and leaves out what belongs to the
  // definition, such as its tag and flags.
  static_cast<TextFields&>(t) = *a;
  // Without a value the tag is shown; a value that is present but empty is used as it is.
  t.text = value ? *value : a->tag;
  r.set(std::move(t));
  return r;
}

Entity attribToText(const Entity& attrib) {
  const Attrib* a = attrib.as<Attrib>();
  if (!a) return attrib;
  Entity r = attrib;
  Text t;
  static_cast<TextFields&>(t) = *a;
  r.set(std::move(t));
  return r;
}

// Goes the other way from attribToText. A text record has no tag or flags, so the caller has to
// supply them.
Entity textToAttrib(const Entity& text, std::string tag, int flags) {
  const TextFields* f = textFields(text);
  if (!f) return text;
  Entity r = text;
  Attrib a;
  static_cast<TextFields&>(a) = *f;
  a.tag = std::move(tag);
  a.flags = flags;
  r.set(std::move(a));
  return r;
}

// Either flag alone is enough to suppress the question.
bool attdefAsksUser(const AttDef& a) {
  return !(a.flags & attflag::kConstant) && !(a.flags & attflag::kPreset);
}

// Builds the attributes of a new insert in the order of the block's definitions, leaving out
// constant ones. The lookup in values is by exact tag, so upper and lower case must match; a tag
// that is not found takes the definition's own text.
std::vector<Entity> defaultAttributes(const Block& block,
                                      const std::map<std::string, std::string>& values) {
  std::vector<Entity> out;
  for (const auto& ep : block.entities) {
    if (!ep) continue;
    const AttDef* a = ep->as<AttDef>();
    if (!a || (a->flags & attflag::kConstant)) continue;
    Entity r = *ep;
    // The definition inside the block still owns the old handle, so the copy starts with an empty
    // one.
    r.handle = Handle();
    Attrib at;
    static_cast<TextFields&>(at) = *a;
    auto it = values.find(a->tag);
    at.text = it != values.end() ? it->second : a->text;
    at.tag = a->tag;
    at.flags = a->flags & ~attflag::kConstant;
    r.set(std::move(at));
    out.push_back(std::move(r));
  }
  return out;
}

// With v = 0, h picks from six names; with v from 1 to 3, h picks a column from 0 to 2. For
// example h = 1, v = 3 gives "Superior centro". Other pairs fall back to "Izquierda".
std::string justificationName(int h, int v) {
  const char* name = "Izquierda";
  if (v == 0) {
    static const char* const row[] = {"Izquierda", "Centro", "Derecha",
                                      "Alineado",  "Medio",  "Ajustado"};
    if (h >= 0 && h <= 5) name = row[h];
  } else if (h >= 0 && h <= 2) {
    // Row 0 is a filler that lets v index the table directly; v = 0 was handled above.
    static const char* const rows[4][3] = {
        {"", "", ""},
        {"Inferior izquierda", "Inferior centro", "Inferior derecha"},
        {"Medio izquierda", "Medio centro", "Medio derecha"},
        {"Superior izquierda", "Superior centro", "Superior derecha"},
    };
    if (v >= 1 && v <= 3) name = rows[v][h];
  }
  return t(name);
}

std::string attachmentName(int attach) {
  static const char* const names[] = {"Superior izquierda", "Superior centro", "Superior derecha",
                                      "Medio izquierda",    "Medio centro",    "Medio derecha",
                                      "Inferior izquierda", "Inferior centro", "Inferior derecha"};
  // Codes run from 1 to 9 in reading order, so 5 reads names[4], the middle centre. Anything
  // outside counts as 1.
  if (attach < 1 || attach > 9) attach = 1;
  return t(names[attach - 1]);
}

// Fills in what a block member leaves to its insert: layer "0" and by-block values come from the
// insert, other values stay. The handle is built from the insert's, so insert 2A with index 3
// gives "2A:3".
Entity inheritFromInsert(const Entity& blockEntity, const Entity& insert, std::size_t index) {
  Entity r = blockEntity;
  if (r.layer == "0") r.layer = insert.layer;
  if (r.color.isByBlock()) r.color = insert.color;
  if (text_util::asciiLower(r.linetype.str()) == "byblock") r.linetype = insert.linetype;
  if (r.lineweight == -2) r.lineweight = insert.lineweight;
  r.handle = insert.handle.sub(index);
  return r;
}

}  // namespace tessaro
