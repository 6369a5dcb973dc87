// One pass over the entities of a drawing, shared among a few threads: the extents for
// $EXTMIN and $EXTMAX and what the later steps need to know before they look at an entity.
#include <algorithm>
#include <cmath>

#include "encode/dimension_geometry.h"
#include "encode/parallel_runs.h"
#include "tessaro/geom/entity_bounds.h"
#include "write/insert_boxes.h"
#include "write/plan.h"

namespace tessaro::dxfwrite {

namespace {

// Entities per run: their boxes cost from a few nanoseconds (lines) to a text layout (texts,
// inserts).
constexpr size_t kRunSize = 2048;
constexpr size_t kInsertRunSize = 512;

bool finite(const Bounds& b) {
  return std::isfinite(b.minX) && std::isfinite(b.minY) && std::isfinite(b.maxX) &&
         std::isfinite(b.maxY);
}

void addBounds(Bounds& ext, const Bounds& b) {
  if (b.empty() || !finite(b)) return;
  ext.minX = std::min(ext.minX, b.minX), ext.minY = std::min(ext.minY, b.minY);
  ext.maxX = std::max(ext.maxX, b.maxX), ext.maxY = std::max(ext.maxY, b.maxY);
}

// What a run found; the handle numbers of its model-space entities as the first, the last
// and whether they never go down.
struct RunSurvey {
  EntitySurvey found;
  std::vector<size_t> inserts;  // boxed after every other entity
  bool anyModelHandle = false;
  unsigned long long firstModelHandle = 0, lastModelHandle = 0;
};

bool namesStylesOrBlocks(EntityType t) {
  switch (t) {
    case EntityType::Text:
    case EntityType::AttDef:
    case EntityType::Attrib:
    case EntityType::MText:
    case EntityType::MLeader:
    case EntityType::Dimension:
    case EntityType::Leader:
    case EntityType::Hatch:
    case EntityType::Insert:
      return true;
    case EntityType::Line:
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::LwPolyline:
    case EntityType::Point:
    case EntityType::XLine:
    case EntityType::Ellipse:
    case EntityType::Spline:
    case EntityType::Table:
    case EntityType::Tolerance:
    case EntityType::Image:
    case EntityType::Viewport:
    case EntityType::Polyline3D:
    case EntityType::Face3D:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::SectionPlane:
    case EntityType::Raw:
      break;
  }
  return false;
}

RunSurvey surveyRun(std::span<const EntityPtr> entities, size_t from, size_t to, bool handles) {
  RunSurvey run;
  EntitySurvey& s = run.found;
  for (size_t i = from; i < to; ++i) {
    const Entity& e = *entities[i];
    const EntityType type = e.type();
    s.types |= std::uint64_t(1) << static_cast<unsigned>(type);
    if (namesStylesOrBlocks(type)) s.styled.push_back(i);
    if (handles) s.poolHandles += dxfenc::poolHandlesOf(e);
    if (type == EntityType::Insert)
      run.inserts.push_back(i);
    else if (type == EntityType::Dimension)  // as written, like its codes and block
      addBounds(s.extents, geom::entityBounds(dxfenc::asWrittenDimension(e)));
    else if (type != EntityType::SectionPlane)
      addBounds(s.extents, geom::entityBounds(e));
    if (type == EntityType::SectionPlane) continue;
    if (e.layout()) {
      s.paperSpace = true;
      continue;
    }
    if (!e.handle.isNumber()) continue;
    const unsigned long long h = e.handle.number();
    if (run.anyModelHandle && h < run.lastModelHandle) s.modelInHandleOrder = false;
    if (!run.anyModelHandle) run.firstModelHandle = h;
    run.anyModelHandle = true;
    run.lastModelHandle = h;
  }
  return run;
}

}  // namespace

EntitySurvey surveyEntities(std::span<const EntityPtr> entities, unsigned threads, bool handles) {
  const size_t n = entities.size();
  const size_t runs = (n + kRunSize - 1) / kRunSize;
  std::vector<RunSurvey> parts(runs);
  dxfenc::forEachRun(runs, threads, [&](size_t r) {
    parts[r] = surveyRun(entities, r * kRunSize, std::min(n, (r + 1) * kRunSize), handles);
  });
  // Minima, maxima, sums and flags: the result does not depend on how the work was split.
  EntitySurvey all;
  std::vector<size_t> inserts;
  bool anyModelHandle = false;
  unsigned long long lastModelHandle = 0;
  for (const RunSurvey& run : parts) {
    const EntitySurvey& s = run.found;
    addBounds(all.extents, s.extents);
    inserts.insert(inserts.end(), run.inserts.begin(), run.inserts.end());
    all.types |= s.types;
    all.paperSpace = all.paperSpace || s.paperSpace;
    all.poolHandles += s.poolHandles;
    all.styled.insert(all.styled.end(), s.styled.begin(), s.styled.end());
    if (!s.modelInHandleOrder ||
        (anyModelHandle && run.anyModelHandle && run.firstModelHandle < lastModelHandle))
      all.modelInHandleOrder = false;
    if (run.anyModelHandle) {
      anyModelHandle = true;
      lastModelHandle = run.lastModelHandle;
    }
  }
  // Inserts expand their block to find their box; those that surely lie inside what is
  // known already add nothing and are not expanded.
  const Bounds known = all.extents;
  const size_t insertRuns = (inserts.size() + kInsertRunSize - 1) / kInsertRunSize;
  std::vector<Bounds> insertParts(insertRuns);
  dxfenc::forEachRun(insertRuns, threads, [&](size_t r) {
    InsertBoxes boxes;
    Bounds seen = known;
    for (size_t k = r * kInsertRunSize; k < std::min(inserts.size(), (r + 1) * kInsertRunSize);
         ++k) {
      const Entity& e = *entities[inserts[k]];
      if (boxes.inside(e, seen)) continue;
      const Bounds b = geom::entityBounds(e);
      addBounds(insertParts[r], b);
      addBounds(seen, b);
    }
  });
  for (const Bounds& b : insertParts) addBounds(all.extents, b);
  if (all.extents.empty()) all.extents = Bounds{0, 0, 420, 297};
  return all;
}

Bounds extentsOf(std::span<const EntityPtr> entities, unsigned threads) {
  return surveyEntities(entities, threads, false).extents;
}

}  // namespace tessaro::dxfwrite
