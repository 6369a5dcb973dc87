// OBJECTS and ACDSDATA, the image pre-scan, and the steps that use them: layouts, draw
// order, groups and the extension data of inserts.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "decode/util.h"
#include "read/state.h"
#include "tessaro/base/i18n.h"
#include "tessaro/dxf/codepage.h"

namespace tessaro::dxfread {

using dxfdecode::integer;
using dxfdecode::upper;

namespace {

// Handles are map keys in the functions below, so a key and its lookup need the same spelling: "
// 1af" and "1AF" must name one entry.
std::string handleText(std::string_view v) { return upperAscii(trimView(v)); }

}  // namespace

// Walks the whole text with a stream of its own, so st.stream keeps its position, and fills
// st.imagePaths and the image frame setting. What was stored before a malformed pair stays,
// because each value is saved as soon as its object is read.
void prescanImages(State& st) {
  // Only files that name IMAGEDEF pay for a second pass.
  if (st.text.find("IMAGEDEF") == std::string_view::npos &&
      st.text.find("RASTERVARIABLES") == std::string_view::npos) {
    return;
  }
  try {
    DxfPairStream s(st.text);
    DxfObject o;
    while (!s.done()) {
      if (s.peek().code != 0) {
        s.advance();
        continue;
      }
      s.nextObject(o);
      if (o.type == "IMAGEDEF") {
        const DxfPairs after = afterMarker(o.pairs, "AcDbRasterImageDef");
        if (const DxfPairRef* path = findPair(after, 1)) {
          st.imagePaths[handleText(pairString(o.pairs, 5))] = std::string(trimView(path->raw));
        }
      } else if (o.type == "RASTERVARIABLES") {
        const DxfPairs after = afterMarker(o.pairs, "AcDbRasterVariables");
        if (hasCode(after, 70)) {
          const int f = integer(after, 70);
          if (f == 0 || f == 2) st.r.header.imageFrame = f;
        }
      }
    }
  } catch (const DocumentError&) {
    // The main pass reports the malformed pair.
  }
}

// Only collects: objects are stored as they come, since a dictionary may name an object that
// stands further on. The links are followed later by applySortTables, resolveLayouts,
// collectGroups and applyInsertExtensionData, which therefore need this to have run first.
void readObjects(State& st) {
  std::vector<std::string> programHandles;
  while (!st.stream.done()) {
    st.stream.nextObject(st.obj);
    const std::string& t = st.obj.type;
    if (t == "EOF") st.eof = true;
    if (t == "ENDSEC" || t == "EOF") return;
    const DxfPairs ps = st.obj.pairs;
    const std::string handle = handleText(pairString(ps, 5));
    if (t == "DICTIONARY") {
      std::vector<std::pair<std::string, std::string>> entries;
      for (size_t i = 0; i + 1 < ps.size(); ++i) {
        if (ps[i].code == 3 && (ps[i + 1].code == 350 || ps[i + 1].code == 360)) {
          entries.emplace_back(valueString(ps[i].value), handleText(ps[i + 1].value));
        }
      }
      if (!st.rootSeen) {
        st.rootSeen = true;
        for (const auto& [name, h] : entries) {
          if (name.starts_with("TSRO_") || name == "ACAD_GROUP") st.rootEntries[name] = h;
        }
      }
      st.dicts[handle] = std::move(entries);
    } else if (t == "XRECORD") {
      bool program = false;
      // The root entries are known only once the first dictionary has been read; an XRECORD ahead
      // of it is kept just when extension data is kept.
      for (const auto& [name, h] : st.rootEntries) program = program || h == handle;
      if (program || st.keepsExtensionData()) st.xrecords[handle] = PairList(ps.begin(), ps.end());
    } else if (t == "SPATIAL_FILTER") {
      if (st.keepsExtensionData()) st.filters[handle] = PairList(ps.begin(), ps.end());
    } else if (t == "GROUP") {
      st.groupObjects[handle] = PairList(ps.begin(), ps.end());
    } else if (t == "LAYOUT") {
      LayoutInfo l;
      // The marker splits the record, because the same codes mean different things on each side:
      // code 1, for one, is the layout name only after it.
      size_t marker = 0;
      while (marker < ps.size() && !(ps[marker].code == 100 && trimView(ps[marker].value) == "AcDbLayout")) ++marker;
      const DxfPairs plot = ps.first(marker);
      // Without a marker, plot is the whole record and this part is empty: with 20 pairs marker
      // ends at 20, and the min keeps the start at 20 instead of 21.
      const DxfPairs after = ps.subspan(std::min(marker + 1, ps.size()));
      double w = pairNumber(plot, 44), h = pairNumber(plot, 45);
      const int rot = integer(plot, 73);
      // A quarter turn swaps the sides: a 210 by 297 sheet becomes 297 by 210.
      if (rot == 1 || rot == 3) std::swap(w, h);
      // Written as a negation so that NaN fails too. The size then comes from the two corner
      // points, for example 420 - 0 by 297 - 0.
      if (!(w > 0) || !(h > 0)) {
        w = pairNumber(after, 11) - pairNumber(after, 10);
        h = pairNumber(after, 21) - pairNumber(after, 20);
      }
      l.w = w;
      l.h = h;
      l.name = pairString(after, 1);
      for (const DxfPairRef& p : ps) {
        // The last 330 wins: the owner handle comes earlier in the record, and the layout's block
        // record later.
        if (p.code == 330) l.record = handleText(p.value);
      }
      l.tab = integer(after, 71);
      l.media = pairString(plot, 4);
      if (upper(l.name) != "MODEL") st.layouts.push_back(std::move(l));
    } else if (t == "SORTENTSTABLE") {
      const DxfPairs after = afterMarker(ps, "AcDbSortentsTable");
      SortTable table;
      if (const DxfPairRef* owner = findPair(after, 330)) table.owner = handleText(owner->value);
      for (size_t i = 0; i + 1 < after.size(); ++i) {
        if (after[i].code == 331 && after[i + 1].code == 5) {
          table.keys.emplace_back(handleText(after[i].value), hexNumber(after[i + 1].value));
        }
      }
      st.sortTables.push_back(std::move(table));
    }
  }
}

// Gathers the binary data of each record under the handle of the entity it belongs to. The two
// parts are picked up separately, so their order in the record does not matter.
void readAcdsData(State& st) {
  while (!st.stream.done()) {
    st.stream.nextObject(st.obj);
    const std::string& t = st.obj.type;
    if (t == "EOF") st.eof = true;
    if (t == "ENDSEC" || t == "EOF") return;
    if (t != "ACDSRECORD") continue;
    const DxfPairs ps = st.obj.pairs;
    std::string entity, data;
    bool ok = true;
    for (size_t i = 0; i < ps.size(); ++i) {
      if (ps[i].code == 2 && trimView(ps[i].value) == "AcDbDs::ID") {
        for (size_t j = i + 1; j < ps.size(); ++j) {
          if (ps[j].code == 320) {
            entity = handleText(ps[j].value);
            break;
          }
        }
      } else if (ps[i].code == 2 && trimView(ps[i].value) == "ASM_Data") {
        std::string hex;
        // The hex digits may be split over several 310 pairs. They are joined up to the next code
        // 2, which begins another field, and only then decoded, so a byte may straddle two chunks.
        for (size_t j = i + 1; j < ps.size() && ps[j].code != 2; ++j) {
          if (ps[j].code == 310) hex += trimView(ps[j].value);
        }
        if (hex.size() % 2 != 0) ok = false;
        data.reserve(hex.size() / 2);
        for (size_t k = 0; ok && k + 1 < hex.size(); k += 2) {
          auto val = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
          };
          const int hi = val(hex[k]), lo = val(hex[k + 1]);
          if (hi < 0 || lo < 0) {
            ok = false;
            break;
          }
          data += static_cast<char>(hi * 16 + lo);
        }
      }
    }
    // One bad digit or an odd number of digits drops the whole record rather than storing part of
    // it. A later record for the same entity replaces an earlier one.
    if (ok && !entity.empty() && !data.empty()) st.acds[entity] = std::move(data);
  }
}

// Puts entities into their drawing order. Other parts of the state refer to entities by index, so
// each reorder is followed by a translation of those indexes; a new list of indexes would need the
// same.
void applySortTables(State& st) {
  std::string modelRecord;
  for (const auto& [h, name] : st.blockRecords) {
    if (upper(name) == "*MODEL_SPACE") modelRecord = h;
  }
  for (const SortTable& table : st.sortTables) {
    std::unordered_map<Handle, std::uint64_t> keys;
    for (const auto& [h, k] : table.keys) keys[dxfdecode::readHandle(h)] = k;
    auto keyOf = [&](const Entity& e) -> std::uint64_t {
      auto it = keys.find(e.handle);
      if (it != keys.end()) return it->second;
      // An entity the table does not list sorts by its own handle number, so listed and unlisted
      // ones fall into one sequence; a handle that is not a number sorts as 0.
      return e.handle.isNumber() ? e.handle.number() : 0;
    };
    auto recordIt = st.blockRecords.find(table.owner);
    const std::string owner = recordIt != st.blockRecords.end() ? recordIt->second : "";
    if (upper(owner) == "*MODEL_SPACE" || (!modelRecord.empty() && table.owner == modelRecord)) {
      std::vector<std::pair<std::uint64_t, size_t>> order;
      order.reserve(st.entities.size());
      for (size_t i = 0; i < st.entities.size(); ++i) order.emplace_back(keyOf(*st.entities[i]), i);
      std::stable_sort(order.begin(), order.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<EntityPtr> sorted;
      std::vector<size_t> position(st.entities.size());
      sorted.reserve(order.size());
      for (size_t k = 0; k < order.size(); ++k) {
        // position maps old index to new. With handles 10, 11 and 12, and a table that gives 10
        // the key 13, the order becomes 11, 12, 10 and position is {2, 0, 1}.
        position[order[k].second] = k;
        sorted.push_back(std::move(st.entities[order[k].second]));
      }
      st.entities = std::move(sorted);
      // resolveLayouts reads st.entities through these indexes; left as they were, they would put
      // the wrong entities on a sheet.
      for (auto& [i, o] : st.paperOwners) i = position[i];
      for (NotedSolid& s : st.solids) {
        if (s.block == -1) s.index = position[s.index];
      }
      continue;
    }
    for (size_t bi = 0; bi < st.blocks.size(); ++bi) {
      BlockDef& b = st.blocks[bi];
      // An owner with no known block record gives an empty name and must match nothing, not even a
      // block without a name.
      if (upper(b.name) != upper(owner) || owner.empty()) continue;
      std::vector<std::pair<std::uint64_t, size_t>> order;
      for (size_t i = 0; i < b.entities.size(); ++i) order.emplace_back(keyOf(b.entities[i]), i);
      std::stable_sort(order.begin(), order.end(),
                       [](const auto& a, const auto& c) { return a.first < c.first; });
      std::vector<Entity> sorted;
      std::vector<size_t> position(b.entities.size());
      for (size_t k = 0; k < order.size(); ++k) {
        position[order[k].second] = k;
        sorted.push_back(std::move(b.entities[order[k].second]));
      }
      b.entities = std::move(sorted);
      for (NotedSolid& s : st.solids) {
        if (s.block == static_cast<int>(bi)) s.index = position[s.index];
      }
    }
  }
}

// ---- Layouts -------------------------------------------------------------------------------

namespace {

// Takes the standard size from the media name, so "ISO_A4_(210.00_x_297.00_MM)" gives "A4".
// Otherwise the sides are rounded to whole numbers, 215.9 by 279.4 giving "216×279", and without a
// usable size the answer is "A3".
std::string paperName(const LayoutInfo& l, double w, double h) {
  const std::string media = upper(l.media);
  for (size_t i = 0; i + 1 < media.size(); ++i) {
    if (media[i] == 'A' && media[i + 1] >= '0' && media[i + 1] <= '9') {
      return std::string("A") + media[i + 1];
    }
  }
  if (w > 0 && h > 0) {
    return std::to_string(std::lround(w)) + "×" + std::to_string(std::lround(h));
  }
  return "A3";
}

}  // namespace

// Gives each paper entity the name of its layout and lists in the header only the layouts that
// were used, so one without entities does not appear there.
void resolveLayouts(State& st) {
  if (st.paperOwners.empty()) {
    // Paper-space views without any layout are removed.
    if (st.r.header.views) {
      nlohmann::json kept = nlohmann::json::array();
      for (const nlohmann::json& v : *st.r.header.views) {
        if (!v.contains("layout")) kept.push_back(v);
      }
      if (kept.empty()) st.r.header.views.reset();
      else st.r.header.views = std::move(kept);
    }
    return;
  }
  std::string paperRecord;
  for (const auto& [h, name] : st.blockRecords) {
    if (upper(name) == "*PAPER_SPACE") paperRecord = h;
  }
  // Entities whose owner matches no layout go to the layout of the *Paper_Space record or, failing
  // that, to the one with the lowest tab. This stays null only when st.layouts is empty.
  const LayoutInfo* fallback = nullptr;
  for (const LayoutInfo& l : st.layouts) {
    if (!paperRecord.empty() && l.record == paperRecord) fallback = &l;
  }
  if (!fallback) {
    for (const LayoutInfo& l : st.layouts) {
      if (!fallback || l.tab < fallback->tab) fallback = &l;
    }
  }
  std::set<const LayoutInfo*> usedLayouts;
  bool usedDefault = false;
  std::map<std::string, Name> names;
  for (auto& [index, owner] : st.paperOwners) {
    const LayoutInfo* found = nullptr;
    for (const LayoutInfo& l : st.layouts) {
      if (l.record == owner) found = &l;
    }
    if (!found) found = fallback;
    // The fixed name is used only when there is no layout at all. The entry added to the header
    // below repeats it, so the two texts must stay equal.
    std::string name = found ? found->name : "Presentación 1";
    if (found) usedLayouts.insert(found);
    else usedDefault = true;
    auto it = names.find(name);
    if (it == names.end()) it = names.emplace(name, Name(name)).first;
    // Entities are shared as const, so a change means editing a copy and replacing the pointer.
    Entity e = *st.entities[index];
    e.setLayout(it->second);
    st.entities[index] = std::make_shared<const Entity>(std::move(e));
  }
  std::vector<const LayoutInfo*> listed(usedLayouts.begin(), usedLayouts.end());
  std::stable_sort(listed.begin(), listed.end(),
                   [](const LayoutInfo* a, const LayoutInfo* b) { return a->tab < b->tab; });
  nlohmann::json layouts = nlohmann::json::array();
  for (const LayoutInfo* l : listed) {
    const double w = l->w > 0 ? l->w : 420, h = l->h > 0 ? l->h : 297;
    layouts.push_back({{"name", l->name}, {"paper", paperName(*l, l->w, l->h)}, {"w", w}, {"h", h}});
  }
  if (usedDefault && listed.empty()) {
    layouts.push_back({{"name", "Presentación 1"}, {"paper", "A3"}, {"w", 420}, {"h", 297}});
  } else if (usedDefault) {
    layouts.push_back({{"name", "Presentación 1"}, {"paper", "A3"}, {"w", 420}, {"h", 297}});
  }
  st.r.header.layouts = std::move(layouts);
}

// ---- Groups --------------------------------------------------------------------------------

void collectGroups(State& st) {
  // Three steps lead to a group: the root entry gives the handle of the group dictionary, that
  // dictionary gives names and handles, and each handle leads to a GROUP object. A missing
  // dictionary ends the work; a missing object skips that group.
  auto root = st.rootEntries.find("ACAD_GROUP");
  if (root == st.rootEntries.end()) return;
  auto dict = st.dicts.find(root->second);
  if (dict == st.dicts.end()) return;
  HandleSet present;
  // Reads st.r.entities, not st.entities, so the final list has to be in the result before this is
  // called.
  for (const EntityPtr& e : st.r.entities) present.insert(e->handle);
  nlohmann::json groups = nlohmann::json::array();
  for (const auto& [name, h] : dict->second) {
    auto g = st.groupObjects.find(h);
    if (g == st.groupObjects.end()) continue;
    const DxfPairs after = afterMarker(g->second, "AcDbGroup");
    nlohmann::json handles = nlohmann::json::array();
    for (const DxfPairRef& p : after) {
      if (p.code != 340) continue;
      const Handle member = dxfdecode::readHandle(p.value);
      if (present.contains(member)) handles.push_back(member.str());
    }
    if (handles.empty()) continue;
    nlohmann::json group = {{"name", name}, {"handles", handles}};
    const std::string description = pairString(after, 300);
    if (!description.empty()) group["description"] = description;
    if (pairNumber(after, 71, 1) == 0) group["selectable"] = false;
    groups.push_back(std::move(group));
  }
  if (!groups.empty()) st.r.header.groups = std::move(groups);
}

// ---- Insert extension data -------------------------------------------------------------------

namespace {

std::optional<std::string> dictEntry(const State& st, const std::string& dict, std::string_view name) {
  auto d = st.dicts.find(dict);
  if (d == st.dicts.end()) return std::nullopt;
  for (const auto& [n, h] : d->second) {
    if (n == name) return h;
  }
  return std::nullopt;
}

std::vector<Point2> mapPoints(const std::vector<Point2>& pts, const std::vector<double>& m40) {
  // The first of the two 3x4 matrices held in the last 24 code-40 values, row-major.
  double a = 1, b = 0, tx = 0, c = 0, d = 1, ty = 0;
  if (m40.size() >= 24) {
    // Counting from the end skips code 40 values ahead of the matrices: with 25 values m starts at
    // index 1. Entries 2 and 6, the z factors, are not needed for flat points.
    const double* m = m40.data() + (m40.size() - 24);
    a = m[0], b = m[1], tx = m[3], c = m[4], d = m[5], ty = m[7];
  }
  std::vector<Point2> out;
  for (const Point2& p : pts) out.push_back({a * p.x + b * p.y + tx, c * p.x + d * p.y + ty});
  return out;
}

// Two points are opposite corners and become four, counterclockwise from the lower left: (4,1) and
// (0,3) give (0,1), (4,1), (4,3), (0,3). Any other number of points is returned unchanged.
std::vector<Point2> rectangle(const std::vector<Point2>& pts) {
  if (pts.size() != 2) return pts;
  const Point2 p = pts[0], q = pts[1];
  return {{std::min(p.x, q.x), std::min(p.y, q.y)}, {std::max(p.x, q.x), std::min(p.y, q.y)},
          {std::max(p.x, q.x), std::max(p.y, q.y)}, {std::min(p.x, q.x), std::max(p.y, q.y)}};
}

double boxArea(const std::vector<Point2>& pts) {
  if (pts.empty()) return 0;
  double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (const Point2& p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return (x1 - x0) * (y1 - y0);
}

// Follows the insert's extension dictionary to ACAD_FILTER, from there to SPATIAL, and then to the
// stored filter; a missing link means no clip.
std::optional<InsertClip> readClip(const State& st, const std::string& xdict) {
  const auto filterDict = dictEntry(st, xdict, "ACAD_FILTER");
  if (!filterDict) return std::nullopt;
  const auto filterHandle = dictEntry(st, *filterDict, "SPATIAL");
  if (!filterHandle) return std::nullopt;
  auto f = st.filters.find(*filterHandle);
  if (f == st.filters.end()) return std::nullopt;
  const PairList& ps = f->second;
  std::vector<Point2> pts;
  std::vector<double> m40;
  for (size_t i = 0; i < ps.size(); ++i) {
    if (ps[i].code == 10) {
      Point2 p{valueNumber(ps[i].value), 0};
      if (i + 1 < ps.size() && ps[i + 1].code == 20) p.y = valueNumber(ps[i + 1].value);
      pts.push_back(p);
    } else if (ps[i].code == 40) {
      m40.push_back(valueNumber(ps[i].value));
    }
  }
  InsertClip clip;
  // The corners are expanded before mapping, because a matrix with a rotation would turn two
  // corners into points that no longer span the same rectangle.
  clip.boundary = mapPoints(rectangle(pts), m40);
  // The inverted-clip round trip of the filter's own extension dictionary.
  for (size_t i = 0; i + 1 < ps.size(); ++i) {
    if (ps[i].code == 102 && ps[i].value == "{ACAD_XDICTIONARY" && ps[i + 1].code == 360) {
      const auto rec = dictEntry(st, handleText(ps[i + 1].value), "ACAD_XREC_ROUNDTRIP");
      if (!rec) break;
      auto x = st.xrecords.find(*rec);
      if (x == st.xrecords.end()) break;
      const PairList& xs = x->second;
      for (size_t k = 0; k < xs.size(); ++k) {
        if (xs[k].code == 102 && trimView(xs[k].value) == "ACAD_INVERTEDCLIP_ROUNDTRIP") {
          std::vector<Point2> inner;
          for (size_t j = k + 1; j < xs.size() && xs[j].code != 102; ++j) {
            if (xs[j].code == 10) {
              Point2 p{valueNumber(xs[j].value), 0};
              if (j + 1 < xs.size() && xs[j + 1].code == 20) p.y = valueNumber(xs[j + 1].value);
              inner.push_back(p);
            }
          }
          inner = mapPoints(inner, m40);
          // The record's polygon takes over only with at least 3 points and a smaller box than the
          // filter's boundary; the clip is marked inverted in either case.
          if (inner.size() >= 3 && boxArea(inner) < boxArea(clip.boundary)) clip.boundary = inner;
          clip.inverted = true;
          break;
        }
      }
      break;
    }
  }
  if (integer(afterMarker(ps, "AcDbSpatialFilter"), 71, 1) == 0) clip.off = true;
  // Repeated neighbours and a closing point equal to the first are removed: A, A, B, C, A becomes
  // A, B, C.
  std::vector<Point2> clean;
  for (const Point2& p : clip.boundary) {
    if (clean.empty() || !(clean.back() == p)) clean.push_back(p);
  }
  while (clean.size() > 1 && clean.front() == clean.back()) clean.pop_back();
  clip.boundary = std::move(clean);
  if (clip.boundary.empty()) return std::nullopt;
  return clip;
}

// The TABLE written by the program into an insert's TSRO_TABLA record.
std::optional<Table> readTable(const PairList& xs) {
  const DxfPairs after = afterMarker(xs, "AcDbXrecord");
  size_t i = 0;
  while (i < after.size() && after[i].code == 280) ++i;
  const DxfPairs ps = after.subspan(i);
  if (dxfdecode::integer(ps, 70) != 1) return std::nullopt;
  Table t;
  const long long rows = dxfdecode::integer(ps, 90), cols = dxfdecode::integer(ps, 91);
  if (rows <= 0 || cols <= 0 || rows * cols > 1000000) return std::nullopt;
  t.height = pairNumber(ps, 40, 2.5);
  t.style = Name(pairString(ps, 7, "Standard"));
  t.title = pairNumber(ps, 290) != 0;
  t.p = {pairNumber(ps, 10), pairNumber(ps, 20)};
  if (hasCode(ps, 50)) t.hdir = dxfdecode::normSigned(dxfdecode::deg(pairNumber(ps, 50)));
  std::vector<std::string> cells;
  for (const DxfPairRef& p : ps) {
    if (p.code == 141) t.rows.push_back(valueNumber(p.value));
    else if (p.code == 142) t.cols.push_back(valueNumber(p.value));
    else if (p.code == 300) cells.push_back(decodeUnicodeEscapes(p.raw));
    else if (p.code == 303 && !cells.empty()) cells.back() += decodeUnicodeEscapes(p.raw);
  }
  if (t.rows.size() != static_cast<size_t>(rows) || t.cols.size() != static_cast<size_t>(cols)) return std::nullopt;
  // Missing cells become empty and extra ones are cut: a 2 by 3 table with 4 texts gets 6 cells,
  // the last two empty. The row with r = 1 then takes cells 3 to 5.
  cells.resize(static_cast<size_t>(rows * cols));
  for (long long r = 0; r < rows; ++r) {
    t.cells.emplace_back(cells.begin() + r * cols, cells.begin() + (r + 1) * cols);
  }
  return t;
}

}  // namespace

// Turns inserts into tables or gives them their clip, for the entities in st.entities only. A
// readable table replaces the insert, so its clip is not looked at; an unreadable one leaves the
// insert in place and the clip is still tried.
void applyInsertExtensionData(State& st) {
  if (st.insertXdicts.empty()) return;
  for (EntityPtr& ptr : st.entities) {
    if (!ptr->is<Insert>()) continue;
    auto x = st.insertXdicts.find(ptr->handle);
    if (x == st.insertXdicts.end()) continue;
    if (const auto tableRec = dictEntry(st, x->second, "TSRO_TABLA")) {
      auto rec = st.xrecords.find(*tableRec);
      if (rec != st.xrecords.end()) {
        if (std::optional<Table> table = readTable(rec->second)) {
          Entity e = *ptr;
          e.set(std::move(*table));
          ptr = std::make_shared<const Entity>(std::move(e));
          continue;
        }
      }
    }
    if (std::optional<InsertClip> clip = readClip(st, x->second)) {
      Entity e = *ptr;
      e.edit<Insert>().clip = std::move(*clip);
      ptr = std::make_shared<const Entity>(std::move(e));
    }
  }
}

}  // namespace tessaro::dxfread
