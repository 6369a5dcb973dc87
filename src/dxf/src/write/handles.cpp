#include <algorithm>

#include "decode/util.h"
#include "encode/pieces.h"
#include "tessaro/core/text_case.h"
#include "write/handle_allocator.h"
#include "write/plan.h"

namespace tessaro::dxfwrite {

namespace {

bool isContinuous(const Linetype& l) {
  return sameName(l.name, "Continuous");
}

bool isPointerCode(int code) {
  return (code >= 320 && code <= 369) || (code >= 390 && code <= 399) || code == 480 ||
         code == 481 || code == 1005;
}

// A preserved object is written with its pairs as they were read, pointers included: no new
// object may take a handle one of them names, or the pointer would name the wrong object.
void reservePointers(HandleAllocator& h, const Entity& e) {
  const Raw* r = e.as<Raw>();
  if (!r) return;
  // The owner (330) and the pointer groups (102) are the writer's own, not written again.
  auto scan = [&h](const RawPairs& ps) {
    bool inGroup = false;
    for (const RawPair& p : ps) {
      if (p.code == 102)
        inGroup = !p.value.empty() && p.value[0] == '{';
      else if (!inGroup && p.code != 330 && isPointerCode(p.code))
        h.reserve(dxfdecode::readHandle(p.value));
    }
  };
  scan(r->pairs.get());
  if (r->children)
    for (const RawPairs& c : r->children->get()) scan(c);
}

// The handles of the records read from a file, claimed before any other object gets one.
struct KeptHandles {
  std::string continuous;
  std::vector<std::string> linetypes, layers, dimStyles, textStyles;
};

// Entity handles and the handles preserved objects point to are never handed out.
void takeUsedHandles(const Plan& plan, HandleAllocator& h) {
  const Source& src = plan.src;
  for (const EntityPtr& e : src.entities) h.take(e->handle);
  if (plan.survey.has(EntityType::Raw))
    for (const EntityPtr& e : src.entities) reservePointers(h, *e);
  for (const BlockPlan& b : plan.blocks)
    for (const BlockItem& it : b.items)
      if (it.entity) reservePointers(h, *it.entity);
}

// Records read from a file keep their handles. They are claimed in the order of the tables,
// so that of two records with the same handle the first keeps it.
KeptHandles claimKeptHandles(Plan& plan, HandleAllocator& h) {
  const Source& src = plan.src;
  KeptHandles kept;
  for (const LinetypePtr& l : src.linetypes)
    if (isContinuous(*l)) {
      kept.continuous = h.claim(l->handle);
      break;
    }
  for (const LinetypePtr& l : src.linetypes)
    if (!isContinuous(*l)) kept.linetypes.push_back(h.claim(l->handle));
  for (const LayerPtr& l : src.layers) kept.layers.push_back(h.claim(l->handle));
  for (BlockPlan& b : plan.blocks) b.record = h.claim(b.kept);
  for (const DimStylePtr& s : plan.dimStyles) kept.dimStyles.push_back(h.claim(s->handle));
  for (const TextStylePtr& s : plan.textStyles) kept.textStyles.push_back(h.claim(s->handle));
  return kept;
}

// The tables, the named views and UCSs, model space and the first paper space, the
// dictionaries and the first layouts, the section plane record and the wipeout objects.
void allocateHeaderObjects(Plan& plan, HandleAllocator& h) {
  const Source& src = plan.src;
  // 1. The nine tables.
  for (const char* t :
       {"VPORT", "LTYPE", "LAYER", "STYLE", "VIEW", "UCS", "APPID", "DIMSTYLE", "BLOCK_RECORD"})
    plan.symbolTables[t] = h.next();
  // 2. Views and UCSs.
  if (src.header.views && src.header.views->is_array())
    for (size_t i = 0; i < src.header.views->size(); ++i) plan.viewHandles.push_back(h.next());
  if (src.header.ucss && src.header.ucss->is_array())
    for (size_t i = 0; i < src.header.ucss->size(); ++i) plan.ucsHandles.push_back(h.next());
  // 3. Model space and the first paper space.
  LayoutPlan& first = plan.layouts.front();
  plan.modelRecord = h.next();
  first.record = h.next();
  plan.modelBegin = h.next();
  plan.modelEnd = h.next();
  first.begin = h.next();
  first.end = h.next();
  // 4. Dictionaries and the first layouts.
  plan.root = h.next();
  plan.groupDict = h.next();
  plan.layoutDict = h.next();
  plan.plotStyleDict = h.next();
  plan.placeholder = h.next();
  plan.modelLayout = h.next();
  first.layout = h.next();
  // 5. Section planes and wipeouts.
  if (!plan.sectionPlanes.empty()) plan.sectionRecord = h.next();
  if (plan.hasWipeout) {
    plan.wipeoutDict = h.next();
    plan.wipeoutVars = h.next();
  }
}

// The groups of the header whose members exist.
void allocateGroups(Plan& plan, HandleAllocator& h) {
  const Source& src = plan.src;
  if (!src.header.groups || !src.header.groups->is_array()) return;
  for (const auto& g : *src.header.groups) {
    if (!g.is_object()) continue;
    Plan::Group group;
    if (auto it = g.find("name"); it != g.end() && it->is_string()) group.name = *it;
    if (auto it = g.find("description"); it != g.end() && it->is_string()) group.description = *it;
    if (auto it = g.find("selectable"); it != g.end() && it->is_boolean()) group.selectable = *it;
    if (auto it = g.find("handles"); it != g.end() && it->is_array())
      for (const auto& m : *it)
        if (m.is_string() && plan.hasEntity(Handle(m.get<std::string>())))
          group.members.push_back(Handle(m.get<std::string>()).str());
    if (group.name.empty() || group.members.empty()) continue;
    group.handle = h.next();
    plan.groups.push_back(std::move(group));
  }
}

// The records of the other layouts and each layout's paper viewport.
void allocateLayouts(Plan& plan, HandleAllocator& h) {
  for (size_t i = 0; i < plan.layouts.size(); ++i) {
    LayoutPlan& l = plan.layouts[i];
    if (i > 0) {
      l.record = h.next();
      l.begin = h.next();
      l.end = h.next();
      l.layout = h.next();
    }
    l.viewport = h.next();
  }
}

// The sort table of model space, when its draw order does not follow the handles.
void allocateDrawOrder(Plan& plan, HandleAllocator& h) {
  if (plan.survey.modelInHandleOrder) return;
  std::vector<unsigned long long> numbers;
  for (const EntityPtr& e : plan.model)
    if (e->handle.isNumber()) numbers.push_back(e->handle.number());
  std::sort(numbers.begin(), numbers.end());
  size_t k = 0;
  for (const EntityPtr& e : plan.model) {
    if (!e->handle.isNumber()) continue;
    unsigned long long assigned = numbers[k++];
    if (assigned != e->handle.number())
      plan.sortPairs.emplace_back(e->handle.str(), dxfenc::hexHandle(assigned));
  }
  if (!plan.sortPairs.empty()) {
    plan.sortDict = h.next();
    plan.sortTable = h.next();
  }
}

// The kept handle, or the next free one.
std::string keptOrNext(HandleAllocator& h, const std::string& handle) {
  return handle.empty() ? h.next() : handle;
}

// The model viewports, the application ids, the linetypes and the layers.
void allocateTableRecords(Plan& plan, HandleAllocator& h, const KeptHandles& kept) {
  const Source& src = plan.src;
  // 9. Model viewports.
  size_t vports = plan.options.modelViewports.size() >= 2 ? plan.options.modelViewports.size() : 1;
  for (size_t i = 0; i < vports; ++i) plan.vportHandles.push_back(h.next());
  // 10. Application ids, linetypes, layers.
  plan.appAcad = h.next();
  plan.appTsro = h.next();
  plan.ltByBlock = h.next();
  plan.ltByLayer = h.next();
  plan.linetypes.emplace_back(nullptr, keptOrNext(h, kept.continuous));
  size_t k = 0;
  for (const LinetypePtr& l : src.linetypes)
    if (!isContinuous(*l)) plan.linetypes.emplace_back(l, keptOrNext(h, kept.linetypes[k++]));
  for (size_t i = 0; i < src.layers.size(); ++i)
    plan.layers.emplace_back(src.layers[i], keptOrNext(h, kept.layers[i]));
}

// BLOCK, ENDBLK and the entities of a block definition.
void allocateBlockContent(BlockPlan& b, HandleAllocator& h) {
  b.begin = h.next();
  b.end = h.next();
  for (size_t i = 0; i < b.items.size(); ++i) b.itemHandles.push_back(h.next());
}

// The block definitions, the program records, the dimension blocks and the table blocks.
void allocateBlocks(Plan& plan, HandleAllocator& h) {
  // 11. Block definitions.
  for (BlockPlan& b : plan.blocks) {
    b.record = keptOrNext(h, b.record);
    allocateBlockContent(b, h);
  }
  // 12. Program records.
  plan.records = programRecords(plan);
  for (Plan::Record& r : plan.records) r.handle = h.next();
  // 13. Dimension blocks.
  for (BlockPlan& b : plan.dimBlocks) {
    b.record = h.next();
    allocateBlockContent(b, h);
  }
  for (Plan::TablePlan& t : plan.tables) {
    BlockPlan& b = t.block;
    b.record = h.next();
    allocateBlockContent(b, h);
    t.dict = h.next();
    t.record = h.next();
  }
}

// One image definition a path and one reactor an image.
void allocateImages(Plan& plan, HandleAllocator& h) {
  plan.imageDict = h.next();
  plan.imageVars = h.next();
  std::map<std::string, size_t> byPath;
  for (const EntityPtr& e : plan.src.entities) {
    const Image* img = e->as<Image>();
    if (!img) continue;
    auto [it, added] = byPath.emplace(img->path, plan.imageDefs.size());
    if (added) {
      Plan::ImageDef def;
      def.path = img->path;
      def.w = img->size.w;
      def.h = img->size.h;
      def.handle = h.next();
      plan.imageDefs.push_back(std::move(def));
    }
    std::string reactor = h.next();
    plan.imageDefs[it->second].reactors.push_back(reactor);
    plan.imageHandles[e.get()] = {plan.imageDefs[it->second].handle, reactor};
  }
}

// Block records by name, for the lookups of entities.
void indexBlockRecords(Plan& plan) {
  plan.blockRecordByName[upperName("*Model_Space")] = plan.modelRecord;
  for (const LayoutPlan& l : plan.layouts)
    plan.blockRecordByName[upperName(l.blockName)] = l.record;
  for (const BlockPlan& b : plan.blocks) plan.blockRecordByName[upperName(b.name)] = b.record;
  for (const BlockPlan& b : plan.dimBlocks) plan.blockRecordByName[upperName(b.name)] = b.record;
  for (const Plan::TablePlan& t : plan.tables)
    plan.blockRecordByName[upperName(t.block.name)] = t.block.record;
}

}  // namespace

void allocateHandles(Plan& plan) {
  HandleAllocator h;
  takeUsedHandles(plan, h);
  const KeptHandles kept = claimKeptHandles(plan, h);
  h.seal();
  // Steps 1 to 5.
  allocateHeaderObjects(plan, h);
  // 6. Groups whose members exist.
  allocateGroups(plan, h);
  // 7. Layouts.
  allocateLayouts(plan, h);
  // 8. Draw order.
  allocateDrawOrder(plan, h);
  // Steps 9 and 10.
  allocateTableRecords(plan, h, kept);
  // Steps 11 to 13.
  allocateBlocks(plan, h);
  // 14. Styles.
  for (const std::string& s : kept.dimStyles) plan.dimStyleHandles.push_back(keptOrNext(h, s));
  for (const std::string& s : kept.textStyles) plan.textStyleHandles.push_back(keptOrNext(h, s));
  // 15. The multileader style.
  if (plan.hasMLeader) {
    plan.mleaderDict = h.next();
    plan.mleaderStyle = h.next();
  }
  // 16. The pool of sub-object handles.
  size_t count = plan.survey.poolHandles;
  for (const BlockPlan& b : plan.blocks)
    for (const BlockItem& it : b.items)
      if (it.entity) count += dxfenc::poolHandlesOf(*it.entity);
  plan.pool = dxfenc::HandlePool(h.run(count), count);
  // 17. Images.
  if (plan.hasImage) allocateImages(plan, h);
  // 18. The next free handle.
  plan.handSeed = dxfenc::hexHandle(h.seed(plan.src.handleSeed));
  indexBlockRecords(plan);
}

}  // namespace tessaro::dxfwrite
