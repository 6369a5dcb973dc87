/*
 * Checks a drawing for records that cannot be used as they stand and, when asked, mends them in
 * one transaction. The audit first only reads: it walks the drawing's entities and then those
 * inside each block definition, sorting what it finds into lists. Entities with unusable geometry
 * are set apart for removal, while those with a bad style, linetype, height or scale get a
 * corrected copy. The report is written from these lists before anything changes, so a dry run and
 * a repair count the same things and differ only in wording. The lists are then applied together.
 */
#include "tessaro/core/text_case.h"
#include "tessaro/upkeep/audit.h"

#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <set>

#include "tessaro/base/i18n.h"

namespace tessaro {

// The Spanish text is the key that the t() calls below pass, so a message reworded in one place
// must be reworded in the other too. Placeholders such as {n} and {names} must keep the names
// given in those calls.
TESSARO_TRANSLATIONS(upkeepAudit, {
    {"auditar", "audit"},
    {"coordenadas o medidas no válidas", "invalid coordinates or sizes"},
    {"radio nulo o negativo", "zero or negative radius"},
    {"polilíneas sin tramos", "polylines without segments"},
    {"sombreados sin contorno", "hatches without a boundary"},
    {"{n} objetos con {problem}: eliminados.", "{n} objects with {problem}: removed."},
    {"{n} objetos con {problem}: se eliminarán.", "{n} objects with {problem}: will be removed."},
    {"Capas que faltaban: {names} (creadas).", "Missing layers: {names} (created)."},
    {"Capas que faltaban: {names}.", "Missing layers: {names}."},
    {"{n} objetos con estilo, tipo de línea, altura o escala que no valen: corregidos.",
     "{n} objects with an invalid style, linetype, height or scale: corrected."},
    {"{n} objetos con estilo, tipo de línea, altura o escala que no valen.",
     "{n} objects with an invalid style, linetype, height or scale."},
    {"Bloques usados y no definidos: {names} (definidos de nuevo con lo que traía cada "
     "referencia).",
     "Blocks used but not defined: {names} (defined again from what each reference carried)."},
    {"Bloques usados y no definidos: {names}.", "Blocks used but not defined: {names}."},
    {"Bloques con objetos dañados: {names} (reparados).", "Blocks with damaged objects: {names} (repaired)."},
    {"Bloques con objetos dañados: {names}.", "Blocks with damaged objects: {names}."},
    {"La capa actual «{name}» no existe: la actual es ahora 0.",
     "The current layer «{name}» does not exist: the current one is now 0."},
    {"La capa actual «{name}» no existe.", "The current layer «{name}» does not exist."},
    {"El estilo de texto actual «{name}» no existe: el actual es ahora Standard.",
     "The current text style «{name}» does not exist: the current one is now Standard."},
    {"El estilo de texto actual «{name}» no existe.", "The current text style «{name}» does not exist."},
});

namespace {


// Values from 0 up index both kBrokenText and the four counters in auditDrawing, so a new kind
// needs a text at the same position and a larger counter array and loop. kNone is -1 to stay
// outside that range and must be tested before indexing.
enum Broken { kNone = -1, kNotFinite = 0, kRadius, kPolyline, kHatch };
const char* const kBrokenText[] = {"coordenadas o medidas no válidas", "radio nulo o negativo",
                                   "polilíneas sin tramos", "sombreados sin contorno"};

// This overload has to stay above the templates below: a plain double belongs to no namespace, so
// a template would not find an overload declared after it.
bool finite(double v) { return std::isfinite(v); }
bool finite(Point2 p) { return finite(p.x) && finite(p.y); }
bool finite(Point3 p) { return finite(p.x) && finite(p.y) && finite(p.z); }
bool finite(const BulgePoint& b) { return finite(b.x) && finite(b.y) && finite(b.bulge); }
template <class T>
bool finite(const std::optional<T>& o) {
  // An absent value counts as finite, so optional fields that were never set do not condemn an
  // entity.
  return !o || finite(*o);
}
template <class T>
bool finite(const std::vector<T>& v) {
  // Goes through the elements with whichever overload fits their type and stops at the first bad
  // one. An empty vector passes here; too few vertices is a separate matter, judged in brokenKind.
  for (const T& x : v) {
    if (!finite(x)) return false;
  }
  return true;
}
bool finite(const TextFields& t) {
  return finite(t.p) && finite(t.height) && finite(t.rot) && finite(t.widthFactor) && finite(t.oblique) && finite(t.p2);
}

// Declared ahead because the two functions call each other: an insert's attributes are entities
// themselves and go through the full check again.
bool entityFinite(const Entity& e, int depth);

// Checks the numbers particular to each entity type. A numeric field added to a type has to be
// added to its case as well, or a NaN or infinity in it will go unnoticed.
bool typeFinite(const Entity& e, int depth) {
  switch (e.type()) {
    case EntityType::Line: {
      const Line& l = e.get<Line>();
      // The pair of z values is optional, and its presence is tested before it is dereferenced.
      // The other optional parts in this switch follow the same pattern.
      return finite(l.a) && finite(l.b) && (!l.z || (finite((*l.z)[0]) && finite((*l.z)[1])));
    }
    case EntityType::Circle: {
      const Circle& c = e.get<Circle>();
      return finite(c.c) && finite(c.r);
    }
    case EntityType::Arc: {
      const Arc& a = e.get<Arc>();
      return finite(a.c) && finite(a.r) && finite(a.start) && finite(a.end);
    }
    case EntityType::LwPolyline: {
      const LwPolyline& p = e.get<LwPolyline>();
      return finite(p.vertices) && finite(p.width);
    }
    case EntityType::Point: {
      const Point& p = e.get<Point>();
      return finite(p.p) && finite(p.z);
    }
    case EntityType::XLine: {
      const XLine& x = e.get<XLine>();
      return finite(x.p) && finite(x.d) && finite(x.dir) && finite(x.z);
    }
    case EntityType::Ellipse: {
      const Ellipse& el = e.get<Ellipse>();
      return finite(el.c) && finite(el.major) && finite(el.ratio) && finite(el.start) &&
             finite(el.end);
    }
    case EntityType::Insert: {
      const Insert& i = e.get<Insert>();
      if (!(finite(i.p) && finite(i.sx) && finite(i.sy) && finite(i.rot))) return false;
      // The depth limit bounds the recursion through attributes. Counting starts at 0, so entities
      // at depths 0 to 5 have their attributes examined, and attributes hanging from one at depth
      // 6 are left unexamined.
      if (i.attribs && depth < 6) {
        for (const Entity& a : *i.attribs) {
          // One bad attribute makes the whole insert not finite, so the insert is removed along
          // with its attributes rather than losing just the bad one.
          if (!entityFinite(a, depth + 1)) return false;
        }
      }
      return !i.clip || finite(i.clip->boundary);
    }
    case EntityType::Text:
    case EntityType::AttDef:
    case EntityType::Attrib:
      // These three types are read through the same TextFields view, so one overload serves them
      // all.
      return finite(*textFields(e));
    case EntityType::MText: {
      const MText& m = e.get<MText>();
      return finite(m.p) && finite(m.height) && finite(m.width) && finite(m.rot) &&
             finite(m.lineSpacing);
    }
    case EntityType::Dimension: {
      const Dimension& d = e.get<Dimension>();
      return finite(d.p1) && finite(d.p2) && finite(d.line) && finite(d.rot) && finite(d.center) &&
             finite(d.textPos) && (!d.breaks || finite(*d.breaks)) && finite(d.hdir);
    }
    case EntityType::Leader:
      return finite(e.get<Leader>().vertices);
    case EntityType::Hatch: {
      const Hatch& h = e.get<Hatch>();
      for (const HatchLoop& loop : *h.loops) {
        if (!finite(loop)) return false;
      }
      for (const HatchLine& l : *h.lines) {
        if (!finite(l.angle) || !finite(l.base) || !finite(l.offset) || !finite(l.dashes))
          return false;
      }
      return finite(h.scale) && finite(h.angle);
    }
    case EntityType::Spline: {
      const Spline& s = e.get<Spline>();
      return finite(s.knots) && finite(s.ctrl) && (!s.weights || finite(*s.weights)) &&
             (!s.fit || finite(*s.fit));
    }
    case EntityType::MLeader: {
      const MLeader& m = e.get<MLeader>();
      for (const auto& l : m.leaders) {
        if (!finite(l)) return false;
      }
      return finite(m.landing) && finite(m.dogleg) && finite(m.gap) && finite(m.height) &&
             finite(m.arrowSize) && finite(m.hdir);
    }
    case EntityType::Table: {
      const Table& t = e.get<Table>();
      return finite(t.p) && finite(t.cols) && finite(t.rows) && finite(t.height) && finite(t.hdir);
    }
    case EntityType::Tolerance: {
      const Tolerance& t = e.get<Tolerance>();
      return finite(t.p) && finite(t.height) && finite(t.rot);
    }
    case EntityType::Image: {
      const Image& i = e.get<Image>();
      return finite(i.p) && finite(i.u) && finite(i.v) && finite(i.size.w) && finite(i.size.h) &&
             (!i.clip || finite(*i.clip));
    }
    case EntityType::Viewport: {
      const Viewport& v = e.get<Viewport>();
      return finite(v.c) && finite(v.w) && finite(v.h) && finite(v.view) && finite(v.scale);
    }
    case EntityType::Polyline3D:
      return finite(e.get<Polyline3D>().vertices);
    case EntityType::Face3D:
      for (const Point3& c : e.get<Face3D>().corners) {
        if (!finite(c)) return false;
      }
      return true;
    case EntityType::Mesh: {
      const Mesh& m = e.get<Mesh>();
      for (double v : m.m.m) {
        if (!finite(v)) return false;
      }
      return finite(*m.positions);
    }
    case EntityType::Solid3D:  // shape text and display wires, not checked
    case EntityType::Region:
    case EntityType::SectionPlane:
    case EntityType::Raw:
      break;
  }
  return true;
}

// Checks the fields shared by the entity types before the particular ones. Types whose case in
// typeFinite checks nothing can therefore still fail here, on linetype scale, annotation value,
// normal or elevation.
bool entityFinite(const Entity& e, int depth) {
  if (!finite(e.ltscale)) return false;
  if (e.anno() && !finite(*e.anno())) return false;
  if (e.ocs() && (!finite(e.ocs()->normal) || !finite(e.ocs()->elevation))) return false;
  return typeFinite(e, depth);
}

// Gives an entity at most one kind, the first that applies, so it is counted once. Finiteness
// comes first: a circle with a NaN radius is reported as kNotFinite, not as kRadius.
Broken brokenKind(const Entity& e) {
  if (!entityFinite(e, 0)) return kNotFinite;
  // Written as !(r > 0) so that zero and negative radii both fail; a radius of 0.001 passes.
  if (const Circle* c = e.as<Circle>(); c && !(c->r > 0)) return kRadius;
  if (const Arc* a = e.as<Arc>(); a && !(a->r > 0)) return kRadius;
  if (const LwPolyline* p = e.as<LwPolyline>(); p && p->vertices.size() < 2) return kPolyline;
  if (const Polyline3D* p = e.as<Polyline3D>(); p && p->vertices.size() < 2) return kPolyline;
  if (const Hatch* h = e.as<Hatch>()) {
    bool ok = false;
    // One usable loop is enough. A hatch with loops of 2 and 4 vertices is kept, one with loops of
    // 2 and 2 is broken, and so is one with no loops at all.
    for (const HatchLoop& l : *h->loops) ok = ok || l.size() >= 3;
    if (!ok) return kHatch;
  }
  return kNone;
}

// The repaired record, or nothing when it needs no repair.
std::optional<Entity> repaired(const Drawing& doc, const Entity& e) {
  // The work is done on a copy, so the drawing's own entity stays as it was until the transaction.
  // The copy is handed back only if something in it changed.
  Entity out = e;
  bool changed = false;
  const std::string lt = upperName(e.linetype.str());
  // The three built-in names are accepted without a lookup, whatever their case. Any other name
  // has to be found in the drawing, or the entity falls back to ByLayer.
  if (lt != "BYLAYER" && lt != "BYBLOCK" && lt != "CONTINUOUS" && !doc.linetype(e.linetype.str())) {
    out.linetype = Name("ByLayer");
    changed = true;
  }
  // Shared by single-line and multiline text. It changes the caller's fields through references
  // and raises the flag that decides whether the copy is returned. A height of 0 or -3 becomes
  // 2.5, while a positive height is kept however small.
  auto fixText = [&](Name& style, double& height) {
    if (!doc.textStyle(style.str())) {
      style = Name("Standard");
      changed = true;
    }
    if (!(height > 0)) {
      height = 2.5;
      changed = true;
    }
  };
  if (e.is<Text>() || e.is<AttDef>()) {
    TextFields& t = *editTextFields(out);
    fixText(t.style, t.height);
  } else if (e.is<MText>()) {
    // Edited as a separate value and written back only when something changed. A width of 0 is
    // accepted, and negative widths are brought up to it.
    MText m = e.get<MText>();
    fixText(m.style, m.height);
    if (m.width < 0) {
      m.width = 0;
      changed = true;
    }
    if (changed) out.edit<MText>() = m;
  } else if (const Insert* i = e.as<Insert>()) {
    // Only an exact zero is replaced, each axis on its own, and negative factors are left alone.
    // For example, sx = 0 with sy = -2 becomes 1 and -2.
    if (i->sx == 0 || i->sy == 0) {
      Insert& n = out.edit<Insert>();
      if (n.sx == 0) n.sx = 1;
      if (n.sy == 0) n.sy = 1;
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

std::string nameList(const std::vector<std::string>& names) {
  std::string out;
  // Shows at most eight names to keep the message short. Eight names are listed in full; with
  // nine, the first eight are followed by an ellipsis.
  for (size_t i = 0; i < names.size() && i < 8; ++i) out += (i ? ", " : "") + names[i];
  if (names.size() > 8) out += "…";
  return out;
}

}  // namespace

// Without repair the drawing is left untouched and only the report is filled. The count adds up
// different things: broken entities, corrected entities, distinct missing layers and blocks, and
// damaged blocks. Two broken entities plus forty on one missing layer give 3, not 42.
AuditReport auditDrawing(Drawing& doc, bool repair) {
  AuditReport report;
  std::array<int, 4> brokenCounts{};
  std::vector<Handle> toRemove;
  std::vector<Entity> toPut;
  std::vector<std::string> missingLayers;
  std::set<std::string> missingLayerKeys;
  std::map<std::string, EntityPtr> missingBlocks;  // upper name → first insert naming it
  std::vector<std::string> missingBlockNames;
  std::vector<Block> repairedBlocks;
  std::vector<std::string> damagedBlocks;

  auto noteLayer = [&](const Entity& e) {
    const std::string& name = e.layer.str();
    const std::string key = upperName(name);
    // The upper-case key makes names that differ only in case count once, while the message and
    // the new layer use the spelling met first.
    if (!doc.layer(name) && missingLayerKeys.insert(key).second) missingLayers.push_back(name);
  };
  auto noteInsert = [&](const EntityPtr& e) {
    const Insert* i = e->as<Insert>();
    // Anonymous blocks ("*U1", dimension and table blocks) live on their inserts only: the
    // table never holds them, and cannot (a name with "*" is refused).
    if (!i || !i->block || i->block->name.starts_with('*')) return;
    const std::string key = upperName(i->block->name);
    // Only the first insert naming a missing block is remembered, and its copy of the definition
    // is the one restored. Later inserts of that name add nothing, even if they carry a different
    // definition.
    if (!doc.block(i->block->name) && !missingBlocks.count(key)) {
      missingBlocks[key] = e;
      missingBlockNames.push_back(i->block->name);
    }
  };
  int repairedCount = 0;
  doc.forEachEntity([&](const EntityPtr& e) {
    // Layers and blocks are noted before the entity is judged, so one that is about to be removed
    // still contributes its layer and block names.
    noteLayer(*e);
    noteInsert(e);
    const Broken b = brokenKind(*e);
    if (b != kNone) {
      ++brokenCounts[static_cast<size_t>(b)];
      toRemove.push_back(e->handle);
      // Leaving here keeps the two lists apart: no handle is both removed and put back corrected.
      return;
    }
    if (std::optional<Entity> r = repaired(doc, *e)) {
      ++repairedCount;
      toPut.push_back(std::move(*r));
    }
  });
  for (const BlockPtr& b : doc.blocks()) {
    bool damaged = false;
    // The block's other properties are copied and its entity list is rebuilt from scratch, leaving
    // out broken entities and keeping the order of the rest. Entities without damage are shared
    // with the old block by pointer, not copied.
    Block fixed = *b;
    fixed.entities.clear();
    for (const EntityPtr& e : b->entities) {
      noteLayer(*e);
      noteInsert(e);
      // Damage inside a block does not touch brokenCounts or repairedCount. The block counts as
      // one problem however many of its entities are bad, and is reported by name.
      if (brokenKind(*e) != kNone) {
        damaged = true;
        continue;
      }
      if (std::optional<Entity> r = repaired(doc, *e)) {
        damaged = true;
        fixed.entities.push_back(std::make_shared<const Entity>(std::move(*r)));
      } else {
        fixed.entities.push_back(e);
      }
    }
    if (damaged) {
      damagedBlocks.push_back(b->name);
      repairedBlocks.push_back(std::move(fixed));
    }
  }
  const Header& h = doc.header();
  const bool layerMissing = !doc.layer(h.clayer);
  const bool styleMissing = !doc.textStyle(h.textstyle);

  // Gives one message for each kind that occurred. The kind's text is translated first and then
  // placed inside the translated sentence.
  for (size_t k = 0; k < 4; ++k) {
    if (brokenCounts[k] == 0) continue;
    report.problems.push_back(t(repair ? "{n} objetos con {problem}: eliminados." : "{n} objetos con {problem}: se eliminarán.",
                                {{"n", brokenCounts[k]}, {"problem", t(kBrokenText[k])}}));
  }
  if (!missingLayers.empty()) {
    report.problems.push_back(t(repair ? "Capas que faltaban: {names} (creadas)." : "Capas que faltaban: {names}.",
                                {{"names", nameList(missingLayers)}}));
  }
  if (repairedCount > 0) {
    report.problems.push_back(t(repair ? "{n} objetos con estilo, tipo de línea, altura o escala que no valen: corregidos."
                                       : "{n} objetos con estilo, tipo de línea, altura o escala que no valen.",
                                {{"n", repairedCount}}));
  }
  if (!missingBlockNames.empty()) {
    report.problems.push_back(t(repair ? "Bloques usados y no definidos: {names} (definidos de nuevo con lo que traía cada referencia)."
                                       : "Bloques usados y no definidos: {names}.",
                                {{"names", nameList(missingBlockNames)}}));
  }
  if (!damagedBlocks.empty()) {
    report.problems.push_back(t(repair ? "Bloques con objetos dañados: {names} (reparados)." : "Bloques con objetos dañados: {names}.",
                                {{"names", nameList(damagedBlocks)}}));
  }
  if (layerMissing) {
    report.problems.push_back(t(repair ? "La capa actual «{name}» no existe: la actual es ahora 0." : "La capa actual «{name}» no existe.",
                                {{"name", h.clayer}}));
  }
  if (styleMissing) {
    report.problems.push_back(t(repair ? "El estilo de texto actual «{name}» no existe: el actual es ahora Standard."
                                       : "El estilo de texto actual «{name}» no existe.",
                                {{"name", h.textstyle}}));
  }
  int broken = 0;
  for (int n : brokenCounts) broken += n;
  // The sizes are read here, before the transaction moves entities and blocks out of their lists.
  report.count = broken + static_cast<int>(missingLayers.size()) + repairedCount +
                 static_cast<int>(missingBlockNames.size()) + static_cast<int>(damagedBlocks.size()) +
                 (layerMissing ? 1 : 0) + (styleMissing ? 1 : 0);
  // Returning on a zero count also avoids opening a transaction that would change nothing.
  if (!repair || report.count == 0) return report;

  const std::string label = "auditar";  // translated when shown
  // All repairs go into a single transaction. Missing layers are created first, so they exist by
  // the time corrected entities and blocks that name them are stored.
  doc.transact(label, [&](Transaction& tx) {
    for (const std::string& name : missingLayers) tx.setLayer(newLayer(name));
    for (const Handle& hd : toRemove) tx.remove(hd);
    for (Entity& e : toPut) tx.put(std::move(e));
    for (const auto& [key, insert] : missingBlocks) tx.setBlock(*insert->get<Insert>().block);
    for (Block& b : repairedBlocks) tx.setBlock(std::move(b));
    if (layerMissing || styleMissing) {
      // Each header field is replaced only if its own lookup failed, so a valid text style
      // survives when just the layer is missing.
      tx.setHeader([&](Header& hh) {
        if (layerMissing) hh.clayer = "0";
        if (styleMissing) hh.textstyle = "Standard";
      });
    }
  });
  return report;
}

}  // namespace tessaro
