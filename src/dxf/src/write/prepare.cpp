#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "encode/parallel_runs.h"
#include "encode/pieces.h"
#include "tessaro/core/text_case.h"
#include "write/plan.h"

#include "tessaro/geom/layout/explode.h"

namespace tessaro::dxfwrite {

namespace {

constexpr int kNestingDepth = 16;

double jsonNumber(const nlohmann::json& j, const char* key, double def) {
  if (!j.is_object()) return def;
  auto it = j.find(key);
  return it != j.end() && it->is_number() ? it->get<double>() : def;
}

std::string jsonString(const nlohmann::json& j, const char* key, std::string def = {}) {
  if (!j.is_object()) return def;
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : def;
}

bool isDynamicInsert(const Insert& ins) {
  return ins.dyn.has_value() || ins.visState.has_value();
}

std::string arrowOf(const DimStyle& s) {
  return s.dimblk;
}

}  // namespace

bool Plan::hasEntity(const Handle& h) const {
  std::call_once(entityHandlesBuilt_, [this] {
    entityHandles_.reserve(src.entities.size());
    for (const EntityPtr& e : src.entities) entityHandles_.insert(e->handle);
  });
  return entityHandles_.count(h) > 0;
}

Source sourceOf(const Drawing& doc) {
  Source s;
  s.entities = EntityList::own(doc.entitiesInDrawOrder());
  s.layers = doc.layers();
  s.linetypes = doc.linetypes();
  s.blocks = doc.blocks();
  s.textStyles = doc.textStyles();
  s.dimStyles = doc.dimStyles();
  s.header = doc.header();
  s.handleSeed = doc.nextHandleValue();
  return s;
}

Source sourceOf(const DrawingData& data) {
  Source s;
  s.entities = EntityList::refer(data.entities);
  s.layers = data.layers;
  s.linetypes = data.linetypes;
  s.blocks = data.blocks;
  s.textStyles = data.textStyles;
  s.dimStyles = data.dimStyles;
  if (data.header) s.header = *data.header;
  s.handleSeed = data.handleSeed.value_or(256);
  return s;
}

namespace {

// The layouts, the entities of each space and the numbers of the viewports.
void planSpaces(Plan& plan) {
  Source& src = plan.src;
  if (src.header.layouts && src.header.layouts->is_array())
    for (const auto& l : *src.header.layouts) {
      std::string name = jsonString(l, "name");
      if (name.empty()) continue;
      LayoutPlan lp;
      lp.name = name;
      lp.w = jsonNumber(l, "w", 420);
      lp.h = jsonNumber(l, "h", 297);
      plan.layouts.push_back(std::move(lp));
    }
  if (plan.layouts.empty()) plan.layouts.push_back(LayoutPlan{"Layout1", 420, 297});
  for (size_t i = 0; i < plan.layouts.size(); ++i)
    plan.layouts[i].blockName = i == 0 ? "*Paper_Space" : "*Paper_Space" + std::to_string(i - 1);

  std::map<std::string, size_t> layoutIndex;
  for (size_t i = 0; i < plan.layouts.size(); ++i)
    layoutIndex.emplace(upperName(plan.layouts[i].name), i);
  plan.threads = dxfenc::writerThreads(plan.options.threads);
  plan.survey = surveyEntities(src.entities, plan.threads, true);
  const EntitySurvey& survey = plan.survey;
  plan.extents = survey.extents;
  if (!survey.paperSpace && !survey.has(EntityType::SectionPlane)) {
    plan.model = EntityList::refer(src.entities);
  } else {
    std::vector<EntityPtr> model;
    model.reserve(src.entities.size());
    for (const EntityPtr& e : src.entities) {
      if (e->type() == EntityType::SectionPlane) {
        plan.sectionPlanes.push_back(e);
        continue;
      }
      if (!e->layout()) {
        model.push_back(e);
        continue;
      }
      auto it = layoutIndex.find(upperName(e->layout()->str()));
      plan.layouts[it == layoutIndex.end() ? 0 : it->second].entities.push_back(e);
    }
    plan.model = EntityList::own(std::move(model));
  }
  for (LayoutPlan& l : plan.layouts) {
    int id = 2;
    for (const EntityPtr& e : l.entities)
      if (e->type() == EntityType::Viewport) plan.viewportIds[e.get()] = id++;
  }
}

// The block definitions to write (the drawing's, then those reached through inserts) and the
// dynamic inserts, which get blocks of their own.
struct ReachedBlocks {
  std::vector<BlockPtr> defs;
  std::vector<const Entity*> dynamicInserts;
};

ReachedBlocks reachBlocks(const Plan& plan, std::set<std::string>& written) {
  const Source& src = plan.src;
  const EntitySurvey& survey = plan.survey;
  ReachedBlocks reached;
  std::vector<BlockPtr>& defs = reached.defs;
  std::function<void(std::span<const EntityPtr>, int)> reach;
  std::unordered_set<const Block*> offered;  // a block offered again changes nothing
  auto addBlock = [&](const BlockPtr& b, int depth) {
    if (!b || b->name.empty() || !offered.insert(b.get()).second) return;
    if (!written.insert(upperName(b->name)).second) return;
    defs.push_back(b);
    if (!b->xref && depth < kNestingDepth) reach(b->entities, depth + 1);
  };
  std::vector<const Entity*>& dynamicInserts = reached.dynamicInserts;
  auto reachFrom = [&](const EntityPtr& e, int depth) {
    const Insert* ins = e->as<Insert>();
    if (!ins) return;
    if (isDynamicInsert(*ins)) {
      dynamicInserts.push_back(e.get());
      if (ins->block && ins->block->entities.size() && depth < kNestingDepth)
        reach(ins->block->entities, depth + 1);
      return;
    }
    addBlock(ins->block, depth);
  };
  reach = [&](std::span<const EntityPtr> ents, int depth) {
    for (const EntityPtr& e : ents) reachFrom(e, depth);
  };
  for (const BlockPtr& b : src.blocks) addBlock(b, 0);
  for (size_t i : survey.styled) reachFrom(src.entities[i], 0);  // the others name no block
  return reached;
}

std::vector<BlockItem> entitiesAsItems(const std::vector<EntityPtr>& ents) {
  std::vector<BlockItem> items;
  items.reserve(ents.size());
  for (const EntityPtr& e : ents) items.push_back({e, std::nullopt});
  return items;
}

// Block definitions: the drawing's, then those reached through inserts, the 3D models of
// blocks and the blocks of dynamic inserts; `written` receives the upper-cased names of the
// block records.
void planBlocks(Plan& plan, std::set<std::string>& written) {
  const ReachedBlocks reached = reachBlocks(plan, written);
  const std::vector<BlockPtr>& defs = reached.defs;
  for (const BlockPtr& b : defs) {
    BlockPlan bp;
    bp.name = b->name;
    bp.base = b->base;
    bp.kept = b->handle;
    if (b->xref) {
      bp.flags = 4 + (b->xref->overlay.value_or(false) ? 8 : 0);
      bp.xrefPath = b->xref->path;
    } else {
      bp.flags = !b->name.empty() && b->name[0] == '*' ? 1 : 0;
      bp.items = entitiesAsItems(b->entities);
    }
    plan.blocks.push_back(std::move(bp));
  }
  // 3D models of blocks that are not parametric families.
  for (const BlockPtr& b : defs) {
    if (!b->model3d || b->model3d->empty() || b->family) continue;
    std::string name = b->name + "$3D";
    for (int k = 2; written.count(upperName(name)); ++k) name = b->name + "$3D" + std::to_string(k);
    written.insert(upperName(name));
    BlockPlan bp;
    bp.name = name;
    bp.base = b->base;
    bp.items = entitiesAsItems(*b->model3d);
    plan.modelBlocks[b->name] = name;
    plan.blocks.push_back(std::move(bp));
  }
  // Dynamic inserts: each gets an anonymous block of its own evaluated entities.
  int u = 1;
  for (const Entity* e : reached.dynamicInserts) {
    const Insert& ins = e->get<Insert>();
    std::string name;
    do name = "*U" + std::to_string(u++);
    while (written.count(upperName(name)));
    written.insert(upperName(name));
    BlockPlan bp;
    bp.name = name;
    bp.base = ins.block ? ins.block->base : Point2{};
    bp.flags = 1;
    if (ins.block) bp.items = entitiesAsItems(ins.block->entities);
    plan.insertBlockNames[e] = name;
    plan.blocks.push_back(std::move(bp));
  }
}

// The text and dimension styles the entities and blocks name, and the arrows they need.
void planStyles(Plan& plan) {
  const Source& src = plan.src;
  const EntitySurvey& survey = plan.survey;
  std::set<std::string> dimNames;
  plan.dimStyles = src.dimStyles;
  for (const DimStylePtr& s : plan.dimStyles) dimNames.insert(upperName(s->name));
  std::set<std::string> styleNames;
  plan.textStyles = src.textStyles;
  for (const TextStylePtr& s : plan.textStyles) styleNames.insert(upperName(s->name));
  auto useStyle = [&](std::string_view name) {
    if (name.empty() || styleNames.count(upperName(name))) return;
    styleNames.insert(upperName(name));
    TextStyle s = *standardTextStyle();
    s.name = std::string(name);
    plan.textStyles.push_back(std::make_shared<const TextStyle>(std::move(s)));
  };
  auto useDimStyle = [&](const DimStylePtr& s) {
    if (!s || dimNames.count(upperName(s->name))) return;
    dimNames.insert(upperName(s->name));
    plan.dimStyles.push_back(s);
  };
  if (!styleNames.count(upperName("Standard")))
    plan.textStyles.insert(plan.textStyles.begin(), standardTextStyle());
  styleNames.insert(upperName("Standard"));
  // Names are interned and most entities share a few styles and blocks: each is looked at
  // once.
  std::unordered_set<Name> seenStyles;
  std::unordered_set<const DimStyle*> seenDimensionStyles, seenLeaderStyles;
  auto useStyleName = [&](Name name) {
    if (seenStyles.insert(name).second) useStyle(name.str());
  };
  std::unordered_map<const Block*, int> blockScanDepth;  // the smallest depth scanned from
  std::function<void(const Entity&, int)> scan = [&](const Entity& e, int depth) {
    if (const TextFields* t = textFields(e)) useStyleName(t->style);
    if (const MText* m = e.as<MText>()) useStyleName(m->style);
    if (const MLeader* m = e.as<MLeader>()) {
      plan.hasMLeader = true;
      if (m->arrow == "dot") plan.needDot = true;
      if (m->arrow == "none") plan.needNone = true;
    }
    if (const Dimension* d = e.as<Dimension>(); d && d->style) {
      if (seenDimensionStyles.insert(d->style.get()).second) {
        useDimStyle(d->style);
        useStyle(d->style->dimtxsty);
      }
    }
    if (const Leader* l = e.as<Leader>(); l && l->style)
      if (seenLeaderStyles.insert(l->style.get()).second) useDimStyle(l->style);
    if (const Hatch* h = e.as<Hatch>(); h && h->wipeout.value_or(false)) plan.hasWipeout = true;
    if (const Insert* ins = e.as<Insert>()) {
      if (ins->attribs)
        for (const Entity& a : *ins->attribs) scan(a, depth);
      // A block scanned from this depth or a smaller one has nothing more to give.
      if (ins->block && depth < kNestingDepth) {
        auto [it, added] = blockScanDepth.emplace(ins->block.get(), depth + 1);
        if (added || depth + 1 < it->second) {
          it->second = depth + 1;
          for (const EntityPtr& c : ins->block->entities) scan(*c, depth + 1);
        }
      }
    }
  };
  for (size_t i : survey.styled) scan(*src.entities[i], 0);  // the others name no style
  plan.hasImage = survey.has(EntityType::Image);
  for (const BlockPlan& b : plan.blocks)
    for (const BlockItem& it : b.items)
      if (it.entity) scan(*it.entity, 1);
  if (!dimNames.count(upperName("Standard"))) {
    plan.dimStyles.push_back(standardDimStyle());
    dimNames.insert(upperName("Standard"));
  }
  for (const DimStylePtr& s : plan.dimStyles) {
    if (arrowOf(*s) == "dot") plan.needDot = true;
    if (arrowOf(*s) == "none") plan.needNone = true;
  }
}

// The blocks of the arrows that the styles and multileaders name.
void planArrowBlocks(Plan& plan, std::set<std::string>& written) {
  auto blockNamed = [&](std::string_view n) { return written.count(upperName(n)) > 0; };
  if (plan.needDot && !blockNamed("_DOT")) {
    LwPolyline dot;
    dot.vertices = {{-0.125, 0, 1}, {0.125, 0, 1}};
    dot.closed = true;
    dot.width = 0.25;
    Entity e(dot);
    e.layer = "0";
    e.color = Color::byBlock();
    e.linetype = "ByBlock";
    e.lineweight = -2;
    BlockPlan bp;
    bp.name = "_DOT";
    bp.items.push_back({std::make_shared<const Entity>(std::move(e)), std::nullopt});
    written.insert(upperName("_DOT"));
    plan.blocks.push_back(std::move(bp));
  }
  if (plan.needNone && !blockNamed("_NONE")) {
    BlockPlan bp;
    bp.name = "_NONE";
    written.insert(upperName("_NONE"));
    plan.blocks.push_back(std::move(bp));
  }
}

// One anonymous block a dimension, in the drawing and in the blocks.
void planDimensionBlocks(Plan& plan) {
  const Source& src = plan.src;
  const EntitySurvey& survey = plan.survey;
  int n = 1;
  auto addDimBlock = [&](const EntityPtr& e) {
    if (e->type() != EntityType::Dimension) return;
    BlockPlan bp;
    bp.name = "*D" + std::to_string(n++);
    bp.flags = 1;
    bp.items = dxfenc::dimensionBlockItems(*e);
    plan.dimBlockNames[e.get()] = bp.name;
    plan.dimBlocks.push_back(std::move(bp));
  };
  for (size_t i : survey.styled) addDimBlock(src.entities[i]);
  for (const BlockPlan& b : plan.blocks)
    for (const BlockItem& it : b.items)
      if (it.entity) addDimBlock(it.entity);
}

// Table blocks: the drawn lines and texts of each TABLE, with the table's properties.
void planTableBlocks(Plan& plan, std::set<std::string>& written) {
  const Source& src = plan.src;
  const EntitySurvey& survey = plan.survey;
  int k = 1;
  for (const EntityPtr& e : src.entities) {
    if (!survey.has(EntityType::Table)) break;
    if (e->type() != EntityType::Table) continue;
    Plan::TablePlan tp;
    tp.entity = e.get();
    std::string name;
    do name = "*T" + std::to_string(k++);
    while (written.count(upperName(name)));
    written.insert(upperName(name));
    tp.block.name = name;
    tp.block.flags = 1;
    for (layout::Component& c : layout::explodeComponents(*e)) {
      Entity part = std::move(c.entity);
      part.layer = e->layer;
      part.color = e->color;
      part.linetype = e->linetype;
      part.ltscale = e->ltscale;
      part.lineweight = e->lineweight;
      part.setOcs(e->ocs());
      tp.block.items.push_back({std::make_shared<const Entity>(std::move(part)), std::nullopt});
    }
    plan.tables.push_back(std::move(tp));
  }
}

// The dimension style of tolerances and the one the header names.
void planHeaderStyles(Plan& plan) {
  const Source& src = plan.src;
  plan.toleranceStyle = "Standard";
  if (!src.header.dimstyle.empty())
    plan.toleranceStyle = src.header.dimstyle;
  else if (!plan.dimStyles.empty())
    plan.toleranceStyle = plan.dimStyles.front()->name;
  // $DIMSTYLE names a written record as it is spelt there ("Standard" when the header's
  // style is not written).
  plan.headerDimStyle = "Standard";
  for (const std::string_view name :
       {std::string_view("Standard"), std::string_view(src.header.dimstyle)})
    for (const DimStylePtr& s : plan.dimStyles)
      if (sameName(s->name, name)) plan.headerDimStyle = dxfenc::cleanDxfName(s->name);
}

}  // namespace

void preparePlan(Plan& plan) {
  planSpaces(plan);
  std::set<std::string> written;
  planBlocks(plan, written);
  planStyles(plan);
  planArrowBlocks(plan, written);
  planDimensionBlocks(plan);
  planTableBlocks(plan, written);
  planHeaderStyles(plan);
  allocateHandles(plan);
}

}  // namespace tessaro::dxfwrite
