// The program's own records (root-dictionary XRECORDs whose names begin "TSRO_").
#include <algorithm>
#include <cmath>
#include <functional>

#include "decode/util.h"
#include "read/state.h"
#include "tessaro/base/i18n.h"
#include "tessaro/dxf/codepage.h"

namespace tessaro {

// Turns the program's own records into header fields, edits of entities already read, and new
// section plane entities. interpretRecords drives it: gatherRecords collects the pairs by name,
// takeRecord hands each known one out once, and a reader checks its JSON and stores what passes.
// Everything meets in the shared State, so the entities, the header's views, layouts and UCSs, and
// the root entries must be filled in beforehand. A record whose JSON is unreadable or has the
// wrong outer shape costs one warning and the open goes on; records that are not taken stay in the
// result.
TESSARO_TRANSLATIONS(dxfReaderRecords, {
    {"Las relaciones paramétricas guardadas en el archivo no se han podido leer.",
     "The parametric relations saved in the file could not be read."},
    {"Los estados de capa guardados en el archivo no se han podido leer.",
     "The layer states saved in the file could not be read."},
    {"Los materiales, luces y cámaras del render guardados en el archivo no se han podido leer.",
     "The render materials, lights and cameras saved in the file could not be read."},
    {"El conjunto de planos guardado en el archivo no se ha podido leer.",
     "The sheet set saved in the file could not be read."},
    {"Los planos, ejes y puntos de referencia guardados en el archivo no se han podido leer.",
     "The reference planes, axes and points saved in the file could not be read."},
    {"Los recintos guardados en el archivo no se han podido leer.",
     "The rooms saved in the file could not be read."},
    {"Las delimitaciones invertidas guardadas en el archivo no se han podido leer.",
     "The inverted clips saved in the file could not be read."},
    {"Los datos de SIG guardados en el archivo no se han podido leer.",
     "The GIS data saved in the file could not be read."},
    {"Los cortes de cota guardados en el archivo no se han podido leer.",
     "The dimension breaks saved in the file could not be read."},
    {"Las cotas asociativas guardadas en el archivo no se han podido leer: quedan como cotas "
     "normales.",
     "The associative dimensions saved in the file could not be read: they stay as plain "
     "dimensions."},
    {"Las configuraciones de página guardadas en el archivo no se han podido leer.",
     "The page setups saved in the file could not be read."},
    {"Los filtros de capas guardados en el archivo no se han podido leer.",
     "The layer filters saved in the file could not be read."},
});

namespace dxfread {

using nlohmann::json;

namespace {

// The JSON text of a record: its code 1 and 3 values in order.
std::string recordText(const std::vector<DxfPair>& pairs, bool escapes) {
  // Long text is spread over several pairs, so the values are joined with nothing between them.
  std::string text;
  for (const DxfPair& p : pairs) {
    if (p.code == 1 || p.code == 3) text += p.rawValue();
  }
  // Decoding runs on the joined text, so an escape cut in two by a pair boundary is whole again by
  // then, and it runs before the JSON parser sees the text.
  return escapes ? decodeUnicodeEscapes(text) : text;
}

// The last argument of parse turns exceptions off: malformed text, or a record with no code 1 or 3
// at all, comes back as a discarded value and becomes nullopt. Only the syntax is checked here;
// each caller still has to test for an object or array.
std::optional<json> parseRecord(const std::vector<DxfPair>& pairs, bool escapes) {
  json j = json::parse(recordText(pairs, escapes), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// Only the first two elements count, so a third coordinate is accepted and ignored. The type tests
// come first because get<double> throws on a value that is not a number.
bool isFinitePoint(const json& p) {
  return p.is_array() && p.size() >= 2 && p[0].is_number() && p[1].is_number() &&
         std::isfinite(p[0].get<double>()) && std::isfinite(p[1].get<double>());
}

// One bad point throws and fails the whole list, so callers must catch and give their warning. An
// empty array is valid and gives an empty list; [[0,0],[5,0,9]] gives two points and drops the 9.
std::vector<Point2> pointList(const json& a) {
  std::vector<Point2> out;
  if (!a.is_array()) throw std::runtime_error("points");
  for (const json& p : a) {
    if (!isFinitePoint(p)) throw std::runtime_error("point");
    out.push_back({p[0].get<double>(), p[1].get<double>()});
  }
  return out;
}

// Applies `fn` to the drawing entity with the handle (in place).
void editEntity(State& st, const std::string& handle, const std::function<void(Entity&)>& fn) {
  // Searches from the start and stops at the first match. A handle that no entity has is ignored
  // without a warning.
  const Handle h = dxfdecode::readHandle(handle);
  for (EntityPtr& ptr : st.r.entities) {
    if (ptr->handle == h) {
      // Entities are shared as const, so the edit is made on a copy and the pointer is swapped.
      // Another holder of the old pointer keeps seeing the old entity.
      Entity e = *ptr;
      fn(e);
      ptr = std::make_shared<const Entity>(std::move(e));
      return;
    }
  }
}

// Reads one anchor of an associative dimension. A malformed anchor, an unlisted snap name or a
// handle not in `present` gives nullopt, so no returned reference points at an entity that is
// missing from the set.
std::optional<SnapRef> snapRef(const json& j, const HandleSet& present) {
  if (!j.is_object() || !j.contains("h") || !j["h"].is_string() || !j.contains("snap") ||
      !j["snap"].is_string()) {
    return std::nullopt;
  }
  const std::string snap = j["snap"].get<std::string>();
  // This list guards the unchecked dereference of parseSnapKind below: a name added here must also
  // be one that parseSnapKind accepts.
  static const char* kAllowed[] = {"end", "mid", "cen", "node", "ins", "quad", "int", "curve"};
  if (std::find_if(std::begin(kAllowed), std::end(kAllowed), [&](const char* s) { return snap == s; }) ==
      std::end(kAllowed)) {
    return std::nullopt;
  }
  SnapRef r;
  r.h = dxfdecode::readHandle(j["h"].get<std::string>());
  if (!present.contains(r.h)) return std::nullopt;
  r.snap = *parseSnapKind(snap);
  // The index is optional; without an integer the default of SnapRef stays.
  if (j.contains("i") && j["i"].is_number_integer()) r.i = j["i"].get<int>();
  // An intersection needs two entities, so without a second handle that is also present the whole
  // reference is refused.
  if (snap == "int") {
    if (!j.contains("h2") || !j["h2"].is_string()) return std::nullopt;
    const Handle h2 = dxfdecode::readHandle(j["h2"].get<std::string>());
    if (!present.contains(h2)) return std::nullopt;
    r.h2 = h2;
  }
  return r;
}

// Builds one entity per plane in the record and appends it to the drawing. Handles are settled in
// two passes: saved ones are claimed first, and the remaining planes are numbered only when every
// saved handle is known.
void sectionPlanes(State& st, const PairList& xs) {
  DxfPairs ps = afterMarker(xs, "AcDbXrecord");
  size_t i = 0;
  while (i < ps.size() && ps[i].code == 280) ++i;
  ps = ps.subspan(i);
  // Only layout 1 of the record is understood; another value, or none, adds no planes and gives no
  // warning.
  if (dxfdecode::integer(ps, 70) != 1) return;
  std::uint64_t next = st.r.handleSeed;
  std::vector<std::uint64_t> above;  // one above each kept handle
  std::vector<size_t> planes;        // entities still to number
  // A code 8 pair opens a plane and its group runs to the next code 8. Pairs before the first one
  // belong to no plane and are skipped.
  for (size_t g = 0; g < ps.size(); ++g) {
    if (ps[g].code != 8) continue;
    size_t e = g + 1;
    while (e < ps.size() && ps[e].code != 8) ++e;
    const DxfPairs grp = ps.subspan(g, e - g);
    Entity ent;
    ent.layer = Name(pairString(grp, 8, "0"));
    ent.linetype = Name(pairString(grp, 6, "ByLayer"));
    // A true colour in code 90 wins over the index in code 62; the mask keeps its low 24 bits.
    if (hasCode(grp, 90)) {
      ent.color = Color::rgb(static_cast<std::uint32_t>(dxfdecode::integer64(grp, 90) & 0xFFFFFF));
    } else {
      // A missing index reads as 256, which means by layer, as do larger and negative values. 0
      // means by block, and 1 to 255 are palette colours.
      const int c = dxfdecode::integer(grp, 62, 256);
      ent.color = c == 0 ? Color::byBlock() : (c >= 256 || c < 0) ? Color::byLayer() : Color::aci(c);
    }
    // The clamp also keeps the value within int16_t before the narrowing cast.
    ent.lineweight = static_cast<std::int16_t>(std::clamp(dxfdecode::integer(grp, 92, -1), -3, 211));
    ent.ltscale = pairNumber(grp, 40, 1);
    SectionPlane sp;
    bool finite = true;
    for (int col = 0; col < 4; ++col) {
      for (int row = 0; row < 3; ++row) {
        // The code gives the cell: tens step by row and units by column. Column 2, row 1 is code
        // 10 + 2 + 10 = 22 and lands in m[4 * 2 + 1] = m[9]. A missing pair takes the identity's
        // value, while one that does not parse becomes NaN and rejects the plane.
        const DxfPairRef* p = findPair(grp, 10 + col + 10 * row);
        const double v = p ? parseDxfReal(p->value).value_or(std::nan("")) : (col == row ? 1.0 : 0.0);
        if (!std::isfinite(v)) finite = false;
        sp.m[4 * col + row] = v;
      }
      // The bottom row is not read from the record: it is fixed at 0, 0, 0, 1.
      sp.m[4 * col + 3] = col == 3 ? 1 : 0;
    }
    // Leaves before a handle is claimed, so a rejected plane uses up none.
    if (!finite) continue;
    sp.live = dxfdecode::integer(grp, 290) == 1;
    double w = pairNumber(grp, 41, 1), h = pairNumber(grp, 42, 1);
    // Written as a negated test so that NaN falls back to 1 as well as zero and negative sizes.
    if (!(w > 0)) w = 1;
    if (!(h > 0)) h = 1;
    // A closed rectangle around the local origin at z = 0, with the first corner repeated at the
    // end. For w = 4 and h = 2 it runs (-2,-1), (2,-1), (2,1), (-2,1), (-2,-1).
    sp.wire = Wire{{-w / 2, -h / 2, 0, w / 2, -h / 2, 0, w / 2, h / 2, 0, -w / 2, h / 2, 0, -w / 2, -h / 2, 0}};
    ent.set(std::move(sp));
    // The handle the plane was saved with, unless another entity has taken it.
    std::optional<Handle> kept = recordHandle(grp, 5);
    if (kept && st.usedHandles.insert(*kept)) {
      ent.handle = *kept;
      above.push_back(kept->number() + 1);
    } else {
      // The current size is the index the entity gets from the push_back below, so it must be
      // noted before that call.
      planes.push_back(st.r.entities.size());
    }
    st.r.entities.push_back(std::make_shared<const Entity>(std::move(ent)));
  }
  // Planes without a handle of their own count up from the seed, above every kept one.
  for (std::uint64_t n : above) next = std::max(next, n);
  // With a seed of 80 and one kept handle 100, counting starts at 101: two planes without a handle
  // get 101 and 102, and the seed ends at 103.
  for (size_t i : planes) {
    Entity ent = *st.r.entities[i];
    ent.handle = Handle::fromNumber(next++);
    st.usedHandles.insert(ent.handle);
    st.r.entities[i] = std::make_shared<const Entity>(std::move(ent));
  }
  st.r.handleSeed = next;
}

// A record that could not be read: the warning of the open.
void warnUnread(State& st, const char* text) {
  // Callers pass the Spanish sentence that is also the first string of a pair in the table above,
  // so the two have to be kept identical.
  st.r.warnings.push_back(t(text));
}

// The record of that name, taken out of the records that stay for their modules.
std::optional<std::vector<DxfPair>> takeRecord(State& st, const char* name) {
  // The pairs are moved out before the erase, which would destroy them. Asking for the same name
  // again finds nothing.
  auto& records = st.r.records;
  auto it = records.find(name);
  if (it == records.end()) return std::nullopt;
  std::vector<DxfPair> p = std::move(it->second);
  records.erase(it);
  return p;
}

// The records of the root dictionary whose names begin "TSRO_": pairs after the marker,
// without a first 280. The section planes become entities at once.
void gatherRecords(State& st) {
  for (const auto& [name, handle] : st.rootEntries) {
    if (!name.starts_with("TSRO_")) continue;
    // A root entry that does not lead to an XRECORD is passed over.
    auto x = st.xrecords.find(handle);
    if (x == st.xrecords.end()) continue;
    // Never stored in `records`, so there is nothing to take out later.
    if (name == "TSRO_SECCIONES") {
      sectionPlanes(st, x->second);
      continue;
    }
    DxfPairs ps = afterMarker(x->second, "AcDbXrecord");
    if (!ps.empty() && ps[0].code == 280) ps = ps.subspan(1);
    std::vector<DxfPair> pairs;
    for (const DxfPairRef& p : ps) pairs.push_back(p.toPair());
    // If a name comes up twice, the later record replaces the earlier one.
    st.r.records[name] = std::move(pairs);
  }
}

// Plain pairs, not JSON. With several code 40 pairs the last usable scale wins.
void readAnnotationRecord(Header& h, const std::vector<DxfPair>& r) {
  for (const DxfPair& p : r) {
    if (p.code == 40) {
      const double s = parseDxfReal(p.value).value_or(0);
      // A value that does not parse counts as 0 and fails this test. A scale of 1 is not stored
      // either, so an unset cannoscale covers it.
      if (s > 0 && s != 1) h.cannoscale = s;
    } else if (p.code == 290 && p.value == "1") {
      h.annoNew = true;
    }
  }
}

// Rebuilds the set key by key instead of storing the parsed JSON, so unknown keys and wrongly
// typed values do not reach the header. A damaged sheet is skipped or filled in; only a bad outer
// shape, or "sheets" that is not an array, fails the record.
void readSheetSet(State& st, const std::vector<DxfPair>& r) {
  Header& h = st.r.header;
  auto j = parseRecord(r, true);
  bool ok = j && j->is_object();
  json out = {{"props", json::object()}, {"sheets", json::array()}};
  if (ok && j->contains("props") && (*j)["props"].is_object()) {
    for (auto& [k, v] : (*j)["props"].items()) {
      if (v.is_string()) out["props"][k] = v;
    }
  }
  if (ok && j->contains("sheets")) {
    if (!(*j)["sheets"].is_array())
      ok = false;
    else {
      for (const json& s : (*j)["sheets"]) {
        // The layout name is the one thing a sheet cannot do without. An entry {"layout": "A1"}
        // becomes number "", title "A1", include true.
        if (!s.is_object() || !s.contains("layout") || !s["layout"].is_string()) continue;
        json sheet = {{"layout", s["layout"]}};
        sheet["number"] = s.contains("number") && s["number"].is_string() ? s["number"] : json("");
        sheet["title"] = s.contains("title") && s["title"].is_string() ? s["title"] : s["layout"];
        // Only a literal false leaves a sheet out; a missing key or another type counts as
        // included.
        sheet["include"] = !(s.contains("include") && s["include"] == false);
        if (s.contains("revision") && s["revision"].is_string()) sheet["revision"] = s["revision"];
        out["sheets"].push_back(std::move(sheet));
      }
    }
  }
  // On failure the header keeps what it had. A readable record without sheets still sets sheetSet,
  // with an empty list.
  if (!ok)
    warnUnread(st, "El conjunto de planos guardado en el archivo no se ha podido leer.");
  else
    h.sheetSet = std::move(out);
}

// The reference planes (shown on the UCSs), axes and points.
void readReferences(State& st, const std::vector<DxfPair>& r) {
  Header& h = st.r.header;
  auto j = parseRecord(r, true);
  if (!j || !j->is_object()) {
    warnUnread(
        st,
        "Los planos, ejes y puntos de referencia guardados en el archivo no se han podido leer.");
  } else {
    // Planes add to UCSs that exist already and never create one, so the header's UCSs must be
    // read before this.
    if (j->contains("planes") && (*j)["planes"].is_array() && h.ucss) {
      for (const json& p : (*j)["planes"]) {
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) continue;
        // There is no break: every UCS of that name is updated.
        for (json& u : *h.ucss) {
          if (u["name"] == p["name"]) {
            if (p.contains("shown")) u["shown"] = p["shown"];
            if (p.contains("from") && p["from"].is_object()) u["from"] = p["from"];
          }
        }
      }
    }
    json axes = json::array(), points = json::array();
    if (j->contains("axes") && (*j)["axes"].is_array()) {
      for (const json& a : (*j)["axes"]) {
        // Only the presence of "p" and "dir" is checked, not their shape, so users of refAxes
        // cannot rely on valid coordinates. The same goes for "p" in the points below.
        if (a.is_object() && a.contains("name") && a["name"].is_string() && a.contains("p") &&
            a.contains("dir"))
          axes.push_back(a);
      }
    }
    if (j->contains("points") && (*j)["points"].is_array()) {
      for (const json& p : (*j)["points"]) {
        if (p.is_object() && p.contains("name") && p["name"].is_string() && p.contains("p"))
          points.push_back(p);
      }
    }
    // Empty lists are not stored: the field stays as it was, so absent and empty look the same to
    // readers of the header.
    if (!axes.empty()) h.refAxes = std::move(axes);
    if (!points.empty()) h.refPoints = std::move(points);
  }
}

// The rooms are stored as they come, without a check of the single entries. An empty room list is
// left out, while an empty settings object is stored.
void readRooms(State& st, const std::vector<DxfPair>& r) {
  Header& h = st.r.header;
  auto j = parseRecord(r, true);
  if (!j || !j->is_object()) {
    warnUnread(st, "Los recintos guardados en el archivo no se han podido leer.");
  } else {
    if (j->contains("rooms") && (*j)["rooms"].is_array() && !(*j)["rooms"].empty())
      h.rooms = (*j)["rooms"];
    if (j->contains("settings") && (*j)["settings"].is_object()) h.roomSettings = (*j)["settings"];
  }
}

// The keys are entity handles. Each clip is applied as soon as it is read, so a later failure does
// not undo earlier ones: with "1F" good and a bad point in "2A", 1F keeps its clip, reading stops
// at 2A and the warning is given.
void readInvertedClips(State& st, const std::vector<DxfPair>& r) {
  auto j = parseRecord(r, false);
  try {
    if (!j || !j->is_object()) throw std::runtime_error("record");
    for (auto& [handle, v] : j->items()) {
      if (!v.is_object() || !v.contains("boundary")) throw std::runtime_error("clip");
      InsertClip clip;
      clip.boundary = pointList(v["boundary"]);
      clip.inverted = true;
      if (v.contains("off") && v["off"] == true) clip.off = true;
      editEntity(st, handle, [&](Entity& e) {
        // The handle may now belong to another kind of entity, which is left as it is.
        if (e.is<Insert>()) e.edit<Insert>().clip = clip;
      });
    }
  } catch (const std::exception&) {
    warnUnread(st, "Las delimitaciones invertidas guardadas en el archivo no se han podido leer.");
  }
}

// The GIS record: the coordinate system and the attribute data of the entities.
void readGis(State& st, const std::vector<DxfPair>& r) {
  Header& h = st.r.header;
  // Parsed keeping the order of the keys: the attribute data keeps its field order.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(recordText(r, true), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    warnUnread(st, "Los datos de SIG guardados en el archivo no se han podido leer.");
  } else {
    // Tested as long long before the cast, so a code beyond 32 bits is ignored instead of being
    // cut to a different number.
    if (j.contains("epsg") && j["epsg"].is_number_integer() && j["epsg"].get<long long>() > 0 &&
        j["epsg"].get<long long>() <= INT32_MAX)
      h.epsg = static_cast<int>(j["epsg"].get<long long>());
    if (j.contains("data") && j["data"].is_object())
      for (auto& [handle, v] : j["data"].items()) {
        if (!v.is_object()) continue;
        // Nulls are kept as fields without a value and integers become doubles. Nested arrays and
        // objects have no counterpart in ObjectData and are dropped.
        ObjectData data;
        for (auto& [key, value] : v.items()) {
          if (value.is_null())
            data.emplace_back(key, std::monostate{});
          else if (value.is_boolean())
            data.emplace_back(key, value.get<bool>());
          else if (value.is_number())
            data.emplace_back(key, value.get<double>());
          else if (value.is_string())
            data.emplace_back(key, value.get<std::string>());
        }
        // When nothing usable is left, data the entity already has is not overwritten by an empty
        // list.
        if (data.empty()) continue;
        editEntity(st, handle, [&](Entity& e) { e.setObjectData(data); });
      }
  }
}

void readDimensionBreaks(State& st, const std::vector<DxfPair>& r) {
  auto j = parseRecord(r, false);
  try {
    if (!j || !j->is_object()) throw std::runtime_error("record");
    for (auto& [handle, v] : j->items()) {
      // Parsed before the entity is touched, so a bad list leaves that dimension unchanged. As
      // with the clips, dimensions handled earlier in the loop keep their breaks.
      const std::vector<Point2> pts = pointList(v);
      editEntity(st, handle, [&](Entity& e) {
        if (e.is<Dimension>()) e.edit<Dimension>().breaks = pts;
      });
    }
  } catch (const std::exception&) {
    warnUnread(st, "Los cortes de cota guardados en el archivo no se han podido leer.");
  }
}

void readAssociativeDimensions(State& st, const std::vector<DxfPair>& r) {
  HandleSet present;
  auto j = parseRecord(r, false);
  if (!j || !j->is_object()) {
    warnUnread(st,
               "Las cotas asociativas guardadas en el archivo no se han podido leer: quedan como "
               "cotas normales.");
  } else {
    // Collected before any anchor is checked. gatherRecords has already run, so section planes are
    // in the set too.
    for (const EntityPtr& e : st.r.entities) present.insert(e->handle);
    for (auto& [handle, v] : j->items()) {
      if (!v.is_object()) continue;
      DimAssoc a;
      if (v.contains("p1")) a.p1 = snapRef(v["p1"], present);
      if (v.contains("p2")) a.p2 = snapRef(v["p2"], present);
      if (v.contains("center")) a.center = snapRef(v["center"], present);
      // If no anchor could be resolved the dimension stays a plain one; a single good anchor is
      // enough to keep the association.
      if (a.empty()) continue;
      editEntity(st, handle, [&](Entity& e) {
        if (e.is<Dimension>()) e.edit<Dimension>().assoc = a;
      });
    }
  }
}

// The page setups; returns the layouts named for the paper-space views.
std::optional<json> readPageSetups(State& st, const std::vector<DxfPair>& r) {
  // viewLayouts goes back to the caller because it serves only to place the views and is not
  // stored in the header. It is returned even when no setup passes the checks.
  Header& h = st.r.header;
  std::optional<json> viewLayouts;
  auto j = parseRecord(r, true);
  if (!j || !j->is_object()) {
    warnUnread(st, "Las configuraciones de página guardadas en el archivo no se han podido leer.");
  } else {
    json setups = json::array();
    if (j->contains("setups") && (*j)["setups"].is_array()) {
      for (const json& s : (*j)["setups"]) {
        if (s.is_object() && s.contains("name") && s["name"].is_string() &&
            s.contains("settings") && s["settings"].is_object())
          setups.push_back(s);
      }
    }
    if (!setups.empty()) h.pageSetups = std::move(setups);
    if (j->contains("viewLayouts") && (*j)["viewLayouts"].is_object())
      viewLayouts = (*j)["viewLayouts"];
  }
  return viewLayouts;
}

// Paper-space views take the layout named for them, else the first listed layout.
void placePaperViews(Header& h, const std::optional<json>& viewLayouts) {
  // Only views with a "layout" key are changed, and whatever value that key held is replaced. With
  // {"Detail": "A1"} and a first layout "Layout1", the view Detail goes to A1 and other paper
  // views go to Layout1.
  if (!h.views) return;
  std::string first;
  if (h.layouts && !h.layouts->empty()) first = (*h.layouts)[0].value("name", "");
  json kept = json::array();
  for (json v : *h.views) {
    if (v.contains("layout")) {
      std::string layout;
      const std::string name = v.value("name", "");
      if (viewLayouts && viewLayouts->contains(name) && (*viewLayouts)[name].is_string())
        layout = (*viewLayouts)[name];
      if (layout.empty()) layout = first;
      // With neither a named nor a first layout there is nowhere to put the view, so it is
      // dropped.
      if (layout.empty()) continue;
      v["layout"] = layout;
    }
    kept.push_back(std::move(v));
  }
  if (kept.empty())
    h.views.reset();
  else
    h.views = std::move(kept);
}

// Unlike most records, the top level is an array. A filter of an unknown kind or without a name is
// skipped silently.
void readLayerFilters(State& st, const std::vector<DxfPair>& r) {
  Header& h = st.r.header;
  auto j = parseRecord(r, true);
  if (!j || !j->is_array()) {
    warnUnread(st, "Los filtros de capas guardados en el archivo no se han podido leer.");
  } else {
    json filters = json::array();
    for (const json& f : *j) {
      if (f.is_object() && f.contains("name") && f["name"].is_string() && f.contains("kind") &&
          (f["kind"] == "property" || f["kind"] == "group")) {
        filters.push_back(f);
      }
    }
    if (!filters.empty()) h.layerFilters = std::move(filters);
  }
}

}  // namespace

// gatherRecords has to come first, since takeRecord looks only at what it collected. The readers
// that look up handles work on st.r.entities, so the drawing's entities must be there by now.
void interpretRecords(State& st) {
  gatherRecords(st);
  Header& h = st.r.header;
  if (auto r = takeRecord(st, "TSRO_ANOTACION")) readAnnotationRecord(h, *r);
  // Title blocks, dynamic blocks, 3D models and fields stay in `records` for the modules
  // that own them.
  if (auto r = takeRecord(st, "TSRO_RELACIONES")) {
    auto j = parseRecord(*r, true);
    if (!j || !j->is_array())
      warnUnread(st, "Las relaciones paramétricas guardadas en el archivo no se han podido leer.");
    else if (!j->empty())
      h.relations = std::move(*j);
  }
  // An empty list of layer states is stored, whereas empty relations above leave their field
  // unset.
  if (auto r = takeRecord(st, "TSRO_ESTADOSCAPA")) {
    auto j = parseRecord(*r, true);
    if (!j || !j->is_array())
      warnUnread(st, "Los estados de capa guardados en el archivo no se han podido leer.");
    else
      h.layerStates = std::move(*j);
  }
  // Only the outer object is checked; the contents go to the header as they are.
  if (auto r = takeRecord(st, "TSRO_RENDER")) {
    auto j = parseRecord(*r, true);
    if (!j || !j->is_object())
      warnUnread(st,
                 "Los materiales, luces y cámaras del render guardados en el archivo no se han "
                 "podido leer.");
    else
      h.render = std::move(*j);
  }
  if (auto r = takeRecord(st, "TSRO_CONJUNTOPLANOS")) readSheetSet(st, *r);
  if (auto r = takeRecord(st, "TSRO_REFERENCIAS")) readReferences(st, *r);
  if (auto r = takeRecord(st, "TSRO_RECINTOS")) readRooms(st, *r);
  if (auto r = takeRecord(st, "TSRO_DELIMITAR")) readInvertedClips(st, *r);
  if (auto r = takeRecord(st, "TSRO_SIG")) readGis(st, *r);
  if (auto r = takeRecord(st, "TSRO_CORTESCOTA")) readDimensionBreaks(st, *r);
  if (auto r = takeRecord(st, "TSRO_COTASASOC")) readAssociativeDimensions(st, *r);
  std::optional<json> viewLayouts;
  if (auto r = takeRecord(st, "TSRO_CONFIGPAGINA")) viewLayouts = readPageSetups(st, *r);
  // Runs whether or not the file has page setups, because paper-space views need the fallback
  // layout in either case.
  placePaperViews(h, viewLayouts);
  if (auto r = takeRecord(st, "TSRO_FILTROSCAPA")) readLayerFilters(st, *r);
}

}  // namespace dxfread
}  // namespace tessaro
