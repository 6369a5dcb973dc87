// The program's own records: XRECORDs of the root dictionary and of solids.
#include <cmath>

#include "encode/basic_color.h"
#include "encode/pieces.h"
#include "tessaro/base/i18n.h"
#include "tessaro/core/text_case.h"
#include "tessaro/geom/angle.h"
#include "write/plan.h"

namespace tessaro::dxfwrite {

TESSARO_TRANSLATIONS(
    dxfWriterWarnings,
    {
        {"{n} sólidos 3D o regiones ocupan más de 5 MB cada uno en ACIS facetado; para llevarlos a "
         "otro programa, mejor STEP.",
         "{n} 3D solids or regions take more than 5 MB each as faceted ACIS; to take them to "
         "another "
         "program, STEP is better."},
        {"{n} sólidos 3D o regiones se han guardado sin su versión ACIS: solo Tessaro podrá "
         "abrirlos.",
         "{n} 3D solids or regions were saved without their ACIS form: only Tessaro will be able "
         "to "
         "open them."},
    });

std::string largeAcisWarning(size_t n) {
  return t(
      "{n} sólidos 3D o regiones ocupan más de 5 MB cada uno en ACIS facetado; para "
      "llevarlos a otro programa, mejor STEP.",
      {{"n", Param(static_cast<unsigned long>(n))}});
}

std::string missingAcisWarning(size_t n) {
  return t(
      "{n} sólidos 3D o regiones se han guardado sin su versión ACIS: solo Tessaro podrá "
      "abrirlos.",
      {{"n", Param(static_cast<unsigned long>(n))}});
}

void writeBrepRecord(DxfWriter& w, const dxfenc::SolidNote& s) {
  w.w(70, 1);
  w.w(90, s.faces);
  w.point(10, s.min.x, s.min.y, s.min.z);
  w.point(11, s.max.x, s.max.y, s.max.z);
  for (double v : s.body->m.m) w.w(40, v);
  const Wire& wire = s.body->wire.get();
  w.w(91, wire.size());
  for (const auto& line : wire) {
    w.w(92, line.size() / 3);
    for (size_t i = 0; i + 2 < line.size(); i += 3) w.point(10, line[i], line[i + 1], line[i + 2]);
  }
  const std::string& brep = s.body->brep.get();
  size_t pos = 0;
  while (pos <= brep.size()) {
    size_t end = brep.find('\n', pos);
    if (end == std::string::npos) end = brep.size();
    std::string_view line(brep.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (end == brep.size() && line.empty() && pos > 0) break;  // the final line break
    dxfenc::writeBrepLine(w, line);
    pos = end + 1;
  }
}

void writeSectionsRecord(DxfWriter& w, const std::vector<EntityPtr>& planes) {
  w.w(70, 1);
  for (const EntityPtr& e : planes) {
    const SectionPlane& s = e->get<SectionPlane>();
    w.w(8, e->layer.str());
    // The plane's handle, so that it keeps it when the file is read again.
    if (e->handle.isNumber()) w.w(5, e->handle.str());
    w.w(6, e->linetype.str());
    w.w(62, dxfenc::colorNumber(e->color));
    if (e->color.isRgb()) w.w(90, static_cast<long long>(e->color.v()));
    w.w(92, static_cast<int>(e->lineweight));
    w.w(40, e->ltscale);
    for (int col = 0; col < 4; ++col)
      for (int row = 0; row < 3; ++row)
        w.w(10 + col + 10 * row, s.m.m[static_cast<size_t>(4 * col + row)]);
    double width = 1, height = 1;
    const Wire& wire = s.wire.get();
    if (!wire.empty() && wire.front().size() >= 3) {
      const auto& l = wire.front();
      double x0 = l[0], x1 = l[0], y0 = l[1], y1 = l[1];
      for (size_t i = 0; i + 2 < l.size(); i += 3) {
        x0 = std::min(x0, l[i]), x1 = std::max(x1, l[i]);
        y0 = std::min(y0, l[i + 1]), y1 = std::max(y1, l[i + 1]);
      }
      width = x1 - x0;
      height = y1 - y0;
    }
    w.w(41, width);
    w.w(42, height);
    w.w(290, s.live ? 1 : 0);
  }
}

void writeTableRecord(DxfWriter& w, const Table& t) {
  w.w(70, 1);
  w.w(90, t.rows.size());
  w.w(91, t.cols.size());
  w.w(40, t.height);
  w.w(7, t.style.str());
  w.w(290, t.title ? 1 : 0);
  w.w(10, t.p.x);
  w.w(20, t.p.y);
  if (t.hdir) w.w(50, geom::radToDeg(*t.hdir));
  for (double r : t.rows) w.w(141, r);
  for (double c : t.cols) w.w(142, c);
  for (const auto& row : t.cells)
    for (const std::string& cell : row)
      dxfenc::writePieces(w, dxfenc::replaceLineBreaks(cell, "\\P"), 300, 303);
}

namespace {

using Record = Plan::Record;

// A JSON record: (70, 1) and the compact JSON text in pieces of 250 characters, the first
// under 1 and the rest under 3.
template <class Json = nlohmann::json>
void jsonRecord(std::vector<Record>& out, const char* name, const Json& j) {
  Record r;
  r.name = name;
  r.pairs.push_back({70, "1", std::nullopt});
  const std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  size_t p = 0;
  do {
    size_t end = dxfenc::advanceChars(text, p, 250);
    r.pairs.push_back({p == 0 ? 1 : 3, text.substr(p, end - p), std::nullopt});
    p = end;
  } while (p < text.size());
  out.push_back(std::move(r));
}

bool nonEmpty(const std::optional<nlohmann::json>& j) {
  return j && !j->is_null() && !(j->is_array() && j->empty()) && !(j->is_object() && j->empty());
}

bool isReservedRecordName(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "TSRO_SECCIONES",      "TSRO_ANOTACION",   "TSRO_ESTADOSCAPA", "TSRO_FILTROSCAPA",
      "TSRO_CONFIGPAGINA",   "TSRO_CORTESCOTA",  "TSRO_COTASASOC",   "TSRO_MODELOS3D",
      "TSRO_CONJUNTOPLANOS", "TSRO_REFERENCIAS", "TSRO_CAMPOS",      "TSRO_RECINTOS",
      "TSRO_DELIMITAR",      "TSRO_RELACIONES",  "TSRO_BLOQUESDIN",  "TSRO_SIG",
      "TSRO_CAJETINES",      "TSRO_RENDER"};
  for (auto n : kNames)
    if (sameName(n, name)) return true;
  return false;
}

nlohmann::json snapJson(const SnapRef& s) {
  nlohmann::json j = {{"h", s.h.str()}, {"snap", std::string(snapKindName(s.snap))}};
  if (s.i) j["i"] = *s.i;
  if (s.h2) j["h2"] = s.h2->str();
  return j;
}

}  // namespace

std::vector<Record> programRecords(const Plan& plan) {
  std::vector<Record> out;
  const Header& h = plan.src.header;
  for (const DxfProgramRecord& r : plan.options.records)
    if (!isReservedRecordName(r.name)) out.push_back({r.name, "", r.pairs});

  if (h.cannoscale || h.annoNew) {
    Record r{"TSRO_ANOTACION", "", {}};
    r.pairs.push_back({40, formatDxfReal(h.cannoscale.value_or(1)), std::nullopt});
    r.pairs.push_back({290, h.annoNew.value_or(false) ? "1" : "0", std::nullopt});
    out.push_back(std::move(r));
  }
  if (nonEmpty(h.layerStates)) jsonRecord(out, "TSRO_ESTADOSCAPA", *h.layerStates);
  if (nonEmpty(h.layerFilters)) jsonRecord(out, "TSRO_FILTROSCAPA", *h.layerFilters);
  {
    nlohmann::json viewLayouts = nlohmann::json::object();
    if (h.views && h.views->is_array())
      for (const auto& v : *h.views)
        if (v.is_object() && v.contains("layout") && v["layout"].is_string() &&
            v.contains("name") && v["name"].is_string())
          viewLayouts[v["name"].get<std::string>()] = v["layout"];
    if (nonEmpty(h.pageSetups) || !viewLayouts.empty())
      jsonRecord(out, "TSRO_CONFIGPAGINA",
                 {{"setups", nonEmpty(h.pageSetups) ? *h.pageSetups : nlohmann::json::array()},
                  {"viewLayouts", viewLayouts}});
  }
  // One pass over the entities gathers what the entity-level records need.
  nlohmann::json breaks = nlohmann::json::object(), assoc = nlohmann::json::object();
  nlohmann::json clips = nlohmann::json::object(), dynInserts = nlohmann::json::object();
  nlohmann::ordered_json gisData = nlohmann::ordered_json::object();
  for (const EntityPtr& ep : plan.src.entities) {
    const Entity& e = *ep;
    if (e.objectData() && !e.objectData()->empty()) {
      nlohmann::ordered_json d = nlohmann::ordered_json::object();
      // Not a structured binding: clang 14 (the fuzz build) cannot capture one in a lambda.
      for (const auto& entry : *e.objectData()) {
        const auto& key = entry.first;
        std::visit(
            [&](const auto& v) {
              using V = std::decay_t<decltype(v)>;
              if constexpr (std::is_same_v<V, std::monostate>)
                d[key] = nullptr;
              else
                d[key] = v;
            },
            entry.second);
      }
      gisData[e.handle.str()] = std::move(d);
    }
    if (const Dimension* d = e.as<Dimension>()) {
      if (d->breaks && !d->breaks->empty()) {
        nlohmann::json pts = nlohmann::json::array();
        for (Point2 p : *d->breaks) pts.push_back({p.x, p.y});
        breaks[e.handle.str()] = pts;
      }
      if (d->assoc && !d->assoc->empty()) {
        nlohmann::json a = nlohmann::json::object();
        if (d->assoc->p1) a["p1"] = snapJson(*d->assoc->p1);
        if (d->assoc->p2) a["p2"] = snapJson(*d->assoc->p2);
        if (d->assoc->center) a["center"] = snapJson(*d->assoc->center);
        assoc[e.handle.str()] = a;
      }
    } else if (const Insert* ins = e.as<Insert>()) {
      if (ins->clip && ins->clip->inverted) {
        nlohmann::json pts = nlohmann::json::array();
        for (Point2 p : ins->clip->boundary) pts.push_back({p.x, p.y});
        nlohmann::json c = {{"boundary", pts}};
        if (ins->clip->off.value_or(false)) c["off"] = true;
        clips[e.handle.str()] = c;
      }
      if ((ins->dyn || ins->visState) && ins->block) {
        nlohmann::json j = {
            {"block", ins->block->name},
            {"values", ins->dyn ? nlohmann::json(*ins->dyn) : nlohmann::json::object()}};
        if (ins->visState) j["state"] = *ins->visState;
        dynInserts[e.handle.str()] = j;
      }
    }
  }
  {
    if (!breaks.empty()) jsonRecord(out, "TSRO_CORTESCOTA", breaks);
    if (!assoc.empty()) jsonRecord(out, "TSRO_COTASASOC", assoc);
  }
  if (!plan.modelBlocks.empty()) {
    nlohmann::json j = nlohmann::json::object();
    for (const auto& [block, model] : plan.modelBlocks) j[block] = model;
    jsonRecord(out, "TSRO_MODELOS3D", j);
  }
  if (nonEmpty(h.sheetSet)) jsonRecord(out, "TSRO_CONJUNTOPLANOS", *h.sheetSet);
  {
    nlohmann::json planes = nlohmann::json::array();
    if (h.ucss && h.ucss->is_array())
      for (const auto& u : *h.ucss) {
        if (!u.is_object() || !(u.contains("shown") || u.contains("from"))) continue;
        nlohmann::json p = {{"name", u.value("name", "")}};
        if (u.contains("shown")) p["shown"] = u["shown"];
        if (u.contains("from")) p["from"] = u["from"];
        planes.push_back(p);
      }
    if (!planes.empty() || nonEmpty(h.refAxes) || nonEmpty(h.refPoints))
      jsonRecord(out, "TSRO_REFERENCIAS",
                 {{"planes", planes},
                  {"axes", nonEmpty(h.refAxes) ? *h.refAxes : nlohmann::json::array()},
                  {"points", nonEmpty(h.refPoints) ? *h.refPoints : nlohmann::json::array()}});
  }
  if (nonEmpty(h.rooms) || nonEmpty(h.roomSettings))
    jsonRecord(out, "TSRO_RECINTOS",
               {{"settings", nonEmpty(h.roomSettings) ? *h.roomSettings : nlohmann::json()},
                {"rooms", nonEmpty(h.rooms) ? *h.rooms : nlohmann::json::array()}});
  if (!clips.empty()) jsonRecord(out, "TSRO_DELIMITAR", clips);

  if (nonEmpty(h.relations)) {
    const nlohmann::json live =
        liveRelations(*h.relations, [&plan](const Handle& e) { return plan.hasEntity(e); });
    if (nonEmpty(live)) jsonRecord(out, "TSRO_RELACIONES", live);
  }
  {
    nlohmann::json defs = nlohmann::json::object();
    for (const BlockPlan& b : plan.blocks) {
      BlockPtr src;
      for (const BlockPtr& x : plan.src.blocks)
        if (x->name == b.name) src = x;
      if (!src || !(src->isDynamic() || src->family)) continue;
      std::map<std::string, std::string> fileHandle;
      for (size_t i = 0; i < b.items.size() && i < b.itemHandles.size(); ++i)
        if (b.items[i].entity) fileHandle[b.items[i].entity->handle.str()] = b.itemHandles[i];
      nlohmann::json d = nlohmann::json::object();
      if (src->params) {
        nlohmann::json ps = nlohmann::json::array();
        for (const BlockParam& p : *src->params) {
          nlohmann::json pj = {
              {"name", p.name}, {"relation", p.relation}, {"default", p.defaultValue}};
          if (p.values) pj["values"] = *p.values;
          ps.push_back(pj);
        }
        d["params"] = ps;
      }
      if (src->relations) d["relations"] = *src->relations;
      if (src->visStates) {
        nlohmann::json vs = nlohmann::json::array();
        for (const VisibilityState& v : *src->visStates) {
          nlohmann::json show = nlohmann::json::array();
          for (const Handle& hh : v.show) {
            auto it = fileHandle.find(hh.str());
            show.push_back(it == fileHandle.end() ? hh.str() : it->second);
          }
          vs.push_back({{"name", v.name}, {"show", show}});
        }
        d["visStates"] = vs;
      }
      if (src->flip) d["flip"] = {{"x", src->flip->x}, {"y", src->flip->y}};
      if (src->family) d["family"] = *src->family;
      defs[b.name] = d;
    }
    nlohmann::json& inserts = dynInserts;
    if (!defs.empty() || !inserts.empty())
      jsonRecord(out, "TSRO_BLOQUESDIN", {{"defs", defs}, {"inserts", inserts}});
  }
  if (h.epsg || !gisData.empty()) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    if (h.epsg) j["epsg"] = *h.epsg;
    j["data"] = std::move(gisData);
    jsonRecord(out, "TSRO_SIG", j);
  }
  if (nonEmpty(h.render)) jsonRecord(out, "TSRO_RENDER", *h.render);
  return out;
}

}  // namespace tessaro::dxfwrite
