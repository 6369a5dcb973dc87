// BLOCKS, ENTITIES and OBJECTS of a release 2000 file.
#include <cmath>

#include "encode/entity_batch.h"
#include "encode/entity_common.h"
#include "encode/pieces.h"
#include "tessaro/core/text_case.h"
#include "write/objects_common.h"
#include "write/plan.h"

namespace tessaro::dxfwrite {

// Writes the BLOCKS, ENTITIES and OBJECTS sections from a finished plan, with header and tables
// sent ahead of them to the same writer. One encode context runs through the three sections: it
// answers the encoders' questions about handles and names, holds the current owner, and gathers
// notes on solids and clips. The objects section turns those notes into dictionaries and records,
// so it has to come after both passes over the entities. Each record written here takes its
// handles from the plan or the notes, which is how a reference can precede the object it names.
void writeHeaderAndTables(const Plan& plan, DxfWriter& w);

namespace {

// The lambdas capture the plan by reference and look things up when called, so both the plan and
// the writer must outlive the returned context. Where a handle is asked for and none is found they
// answer "0", the null handle in DXF.
dxfenc::EncodeContext makeContext(Plan& plan, DxfWriter& w) {
  dxfenc::EncodeContext ctx;
  ctx.w = &w;
  ctx.variant = dxfenc::Variant::R2000;
  ctx.pool = &plan.pool;
  ctx.textStyleHandle = [&plan](std::string_view name) -> std::string {
    // Two passes: the first looks for the requested style, the second falls back to "Standard"
    // wherever it stands in the list. Names and handles are parallel vectors, so index i must mean
    // the same style in both.
    for (size_t i = 0; i < plan.textStyles.size(); ++i)
      if (sameName(plan.textStyles[i]->name, name)) return plan.textStyleHandles[i];
    for (size_t i = 0; i < plan.textStyles.size(); ++i)
      if (sameName(plan.textStyles[i]->name, "Standard")) return plan.textStyleHandles[i];
    return "0";
  };
  ctx.mleaderStyleHandle = plan.mleaderStyle.empty() ? "0" : plan.mleaderStyle;
  ctx.byLayerLinetypeHandle = plan.ltByLayer;
  ctx.arrowBlockRecord = [&plan](std::string_view arrow) -> std::string {
    // Only "dot" maps to "_DOT"; any other arrow name, "oblique" for instance, asks for "_NONE".
    // The map is searched with upper-case keys.
    auto it = plan.blockRecordByName.find(upperName(arrow == "dot" ? "_DOT" : "_NONE"));
    return it == plan.blockRecordByName.end() ? "0" : it->second;
  };
  ctx.imageDefHandle = [&plan](const Entity& e) -> std::string {
    // The key is the entity's address, so a copy of the entity would not be found. The pair holds
    // the IMAGEDEF handle first and the IMAGEDEF_REACTOR handle second.
    auto it = plan.imageHandles.find(&e);
    return it == plan.imageHandles.end() ? "0" : it->second.first;
  };
  ctx.imageReactorHandle = [&plan](const Entity& e) -> std::string {
    auto it = plan.imageHandles.find(&e);
    return it == plan.imageHandles.end() ? "0" : it->second.second;
  };
  ctx.dimensionBlockName = [&plan](const Entity& e) -> std::string {
    auto it = plan.dimBlockNames.find(&e);
    // The generated "*D{n}" names are written as they are: cleaning would turn the "*" into
    // "-" and the reference would no longer name its block.
    return it == plan.dimBlockNames.end() ? "" : it->second;
  };
  ctx.insertBlockName = [&plan](const Entity& e) -> std::string {
    // A name chosen by the plan wins over the block's own name. An insert with neither gives an
    // empty string.
    auto it = plan.insertBlockNames.find(&e);
    if (it != plan.insertBlockNames.end()) return it->second;
    const Insert& ins = e.get<Insert>();
    return ins.block ? ins.block->name : std::string();
  };
  ctx.viewportId = [&plan](const Entity& e) {
    auto it = plan.viewportIds.find(&e);
    // The fallback is 2 because id 1 belongs to the overall viewport of each layout.
    return it == plan.viewportIds.end() ? 2 : it->second;
  };
  ctx.tableBlock = [&plan](const Entity& e) -> std::pair<std::string, std::string> {
    // A linear search by address. The pair is the block's name and the handle of the dictionary
    // that writeObjects later hangs on the table; an empty pair means the table was not planned.
    for (const Plan::TablePlan& t : plan.tables)
      if (t.entity == &e) return {t.block.name, t.dict};
    return {};
  };
  // Cleaned in the same way as the names in the DIMSTYLE table, so that the reference still
  // matches its record.
  ctx.toleranceStyle = dxfenc::cleanDxfName(plan.toleranceStyle);
  ctx.handleExists = [&plan](const Handle& h) { return plan.hasEntity(h); };
  ctx.solidAcis = plan.options.solidAcis;
  return ctx;
}

// Opens a block; blockEnd must close it with the same record and paper flag. The name goes out
// twice, under 2 and 3, and group 67 appears only for paper space.
void blockBegin(DxfWriter& w, const std::string& handle, const std::string& record, bool paper,
                const std::string& name, int flags, Point2 base, const std::string& xref) {
  w.w(0, "BLOCK");
  w.w(5, handle);
  w.w(330, record);
  w.w(100, "AcDbEntity");
  if (paper) w.w(67, 1);
  w.w(8, "0");
  w.w(100, "AcDbBlockBegin");
  w.w(2, name);
  w.w(70, flags);
  w.point(10, base.x, base.y, 0);
  w.w(3, name);
  w.w(1, xref);
}

void blockEnd(DxfWriter& w, const std::string& handle, const std::string& record, bool paper) {
  w.w(0, "ENDBLK");
  w.w(5, handle);
  w.w(330, record);
  w.w(100, "AcDbEntity");
  if (paper) w.w(67, 1);
  w.w(8, "0");
  w.w(100, "AcDbBlockEnd");
}

// The overall paper viewport of a layout.
void writeOverallViewport(dxfenc::EncodeContext& ctx, const LayoutPlan& l) {
  // The viewport is centred on the sheet and a fifth larger: a 420 x 297 sheet gets 504 x 356.4
  // around (210, 148.5). This temporary entity only feeds the common groups; the geometry itself
  // is written from the codes below. Callers set ctx.owner to the layout's record first.
  Entity vp(Viewport{{l.w / 2, l.h / 2}, 1.2 * l.w, 1.2 * l.h, {l.w / 2, l.h / 2}, 1, {}});
  vp.layer = "0";
  vp.setLayout(Name(l.name));
  DxfWriter& w = *ctx.w;
  dxfenc::writeCommon(ctx, vp, "VIEWPORT", l.viewport);
  ViewportCodes codes;
  codes.cx = l.w / 2;
  codes.cy = l.h / 2;
  codes.w = 1.2 * l.w;
  codes.h = 1.2 * l.h;
  codes.viewX = l.w / 2;
  codes.viewY = l.h / 2;
  // Equal to the viewport's own height, so the sheet is seen at a scale of 1:1.
  codes.viewHeight = 1.2 * l.h;
  codes.id = 1;
  writeViewportCodes(w, codes);
}

void writeBlockItems(dxfenc::EncodeContext& ctx, const BlockPlan& b) {
  // Items and handles run in parallel. An item with neither entity nor solid writes nothing but
  // still occupies its index, and one with both is written as the entity.
  for (size_t i = 0; i < b.items.size(); ++i) {
    const BlockItem& it = b.items[i];
    if (it.entity) {
      dxfenc::encodeEntity(ctx, *it.entity, b.itemHandles[i]);
    } else if (it.solid) {
      dxfenc::writeSolidPart(ctx, b.itemHandles[i], it.solid->layer.str(), it.solid->color,
                             it.solid->a, it.solid->b, it.solid->c, 0, std::nullopt);
    }
  }
}

void writeBlocks(Plan& plan, dxfenc::EncodeContext& ctx) {
  DxfWriter& w = *ctx.w;
  w.w(0, "SECTION");
  w.w(2, "BLOCKS");
  // Model space stays empty here because its entities go in the ENTITIES section.
  blockBegin(w, plan.modelBegin, plan.modelRecord, false, "*Model_Space", 0, {}, "");
  blockEnd(w, plan.modelEnd, plan.modelRecord, false);
  for (size_t i = 0; i < plan.layouts.size(); ++i) {
    const LayoutPlan& l = plan.layouts[i];
    blockBegin(w, l.begin, l.record, true, l.blockName, 0, {}, "");
    // The first layout's content is also left to writeEntities; writing it here too would repeat
    // the same handles. The other layouts have no other place for theirs.
    if (i > 0) {
      ctx.owner = l.record;
      ctx.inBlock = false;
      writeOverallViewport(ctx, l);
      for (const EntityPtr& e : l.entities) dxfenc::encodeEntity(ctx, *e, e->handle.str());
    }
    blockEnd(w, l.end, l.record, true);
  }
  // Blocks, dimension blocks and then table blocks, the same order as the BLOCK_RECORD table. The
  // owner must change with each block before its items are encoded.
  for (const auto* list : {&plan.blocks, &plan.dimBlocks})
    for (const BlockPlan& b : *list) {
      blockBegin(w, b.begin, b.record, false, b.name, b.flags, b.base, b.xrefPath);
      ctx.owner = b.record;
      ctx.inBlock = true;
      writeBlockItems(ctx, b);
      blockEnd(w, b.end, b.record, false);
    }
  for (const Plan::TablePlan& t : plan.tables) {
    const BlockPlan& b = t.block;
    blockBegin(w, b.begin, b.record, false, b.name, b.flags, b.base, b.xrefPath);
    ctx.owner = b.record;
    ctx.inBlock = true;
    writeBlockItems(ctx, b);
    blockEnd(w, b.end, b.record, false);
  }
  // writeEntities does not set this flag, so it has to be cleared before leaving.
  ctx.inBlock = false;
  w.w(0, "ENDSEC");
}

void writeEntities(Plan& plan, dxfenc::EncodeContext& ctx) {
  DxfWriter& w = *ctx.w;
  w.w(0, "SECTION");
  w.w(2, "ENTITIES");
  ctx.owner = plan.modelRecord;
  dxfenc::encodeEntitiesInOrder(ctx, plan.model, plan.threads);
  // The plan must hold at least one layout, since front() on an empty vector is undefined. The
  // owner switches from model space to this layout's record before its viewport and entities.
  const LayoutPlan& first = plan.layouts.front();
  ctx.owner = first.record;
  writeOverallViewport(ctx, first);
  for (const EntityPtr& e : first.entities) dxfenc::encodeEntity(ctx, *e, e->handle.str());
  w.w(0, "ENDSEC");
}

// Derives a unique dictionary key from an image path: "img/site.v2.png" gives "site.v2", and a
// second image of that name gives "site.v2_2". The caller passes the same set for all images, and
// this function adds to it.
std::string imageDictName(const std::string& path, std::set<std::string>& taken) {
  std::string name = path;
  if (size_t p = name.find_last_of("/\\"); p != std::string::npos) name = name.substr(p + 1);
  // A dot in first position is kept, so ".png" does not become an empty name.
  if (size_t p = name.rfind('.'); p != std::string::npos && p > 0) name = name.substr(0, p);
  for (char& c : name)
    if (std::string_view("<>/\\\":;?*|=`").find(c) != std::string_view::npos) c = '_';
  if (name.empty()) name = "Imagen";
  std::string candidate = name;
  // Uniqueness ignores case: "Plan" after "plan" becomes "Plan_2". The number keeps rising while
  // the candidate is taken.
  for (int k = 2; taken.count(upperName(candidate)); ++k)
    candidate = name + "_" + std::to_string(k);
  taken.insert(upperName(candidate));
  return candidate;
}

// Writes only the head; the caller must add the data pairs straight after it, before another
// object starts. The owner is also listed as a reactor.
void xrecordHead(DxfWriter& w, const std::string& handle, const std::string& owner) {
  w.w(0, "XRECORD");
  w.w(5, handle);
  writeReactors(w, owner);
  w.w(330, owner);
  w.w(100, "AcDbXrecord");
  w.w(280, 1);
}

void writeObjects(Plan& plan, dxfenc::EncodeContext& ctx) {
  DxfWriter& w = *ctx.w;
  w.w(0, "SECTION");
  w.w(2, "OBJECTS");
  // 1. Root dictionary.
  {
    // Each optional entry depends on the same condition as the object written further down. Change
    // both together, or the root will point to a handle that no object carries.
    std::vector<DictEntry> entries = {{"ACAD_GROUP", plan.groupDict},
                                      {"ACAD_LAYOUT", plan.layoutDict},
                                      {"ACAD_PLOTSTYLENAME", plan.plotStyleDict}};
    if (plan.hasMLeader) entries.push_back({"ACAD_MLEADERSTYLE", plan.mleaderDict});
    if (plan.hasWipeout) entries.push_back({"ACAD_WIPEOUT_VARS", plan.wipeoutDict});
    if (plan.hasImage) {
      entries.push_back({"ACAD_IMAGE_DICT", plan.imageDict});
      entries.push_back({"ACAD_IMAGE_VARS", plan.imageVars});
    }
    if (!plan.sectionRecord.empty()) entries.push_back({"TSRO_SECCIONES", plan.sectionRecord});
    for (const Plan::Record& r : plan.records) entries.push_back({r.name, r.handle});
    writeDictionary(w, plan.root, "0", entries, false, false, false);
  }
  // 2. Multileader style.
  if (plan.hasMLeader) {
    writeDictionary(w, plan.mleaderDict, plan.root, {{"Standard", plan.mleaderStyle}}, true, false);
    writeMLeaderStyle(w, plan.mleaderStyle, plan.mleaderDict, ctx.textStyleHandle("Standard"));
  }
  // 3. Wipeout variables.
  if (plan.hasWipeout) {
    writeDictionary(w, plan.wipeoutDict, plan.root, {{"WIPEOUTVARIABLES", plan.wipeoutVars}}, true,
                    false);
    w.w(0, "WIPEOUTVARIABLES");
    w.w(5, plan.wipeoutVars);
    w.w(330, plan.wipeoutDict);
    w.w(100, "AcDbWipeoutVariables");
    w.w(70, 1);
  }
  // 4. Images.
  if (plan.hasImage) {
    std::set<std::string> taken;
    std::vector<DictEntry> entries;
    for (Plan::ImageDef& d : plan.imageDefs) {
      // The name is stored in the plan, which is one reason the plan is not const here.
      d.name = imageDictName(d.path, taken);
      entries.push_back({d.name, d.handle});
    }
    writeDictionary(w, plan.imageDict, plan.root, entries, true, false);
    for (const Plan::ImageDef& d : plan.imageDefs) {
      w.w(0, "IMAGEDEF");
      w.w(5, d.handle);
      w.w(102, "{ACAD_REACTORS");
      w.w(330, plan.imageDict);
      // The dictionary comes first in the reactor group, followed by the reactor objects tied to
      // this definition.
      for (const std::string& r : d.reactors) w.w(330, r);
      w.w(102, "}");
      w.w(330, plan.imageDict);
      w.w(100, "AcDbRasterImageDef");
      w.w(90, 0);
      w.w(1, d.path);
      w.point(10, d.w, d.h);
      w.point(11, 1, 1);
      w.w(280, 1);
      w.w(281, 0);
    }
    // Walks the source entities rather than the map: the map's keys are addresses, and their order
    // could differ between runs.
    for (const EntityPtr& e : plan.src.entities) {
      auto it = plan.imageHandles.find(e.get());
      if (it == plan.imageHandles.end()) continue;
      w.w(0, "IMAGEDEF_REACTOR");
      w.w(5, it->second.second);
      w.w(330, e->handle.str());
      w.w(100, "AcDbRasterImageDefReactor");
      w.w(90, 2);
      w.w(330, e->handle.str());
    }
    w.w(0, "RASTERVARIABLES");
    w.w(5, plan.imageVars);
    writeReactors(w, plan.root);
    w.w(330, plan.root);
    w.w(100, "AcDbRasterVariables");
    w.w(90, 0);
    int frame = 1;
    // Only an integer replaces the default of 1; an absent value or another JSON type leaves it.
    if (plan.src.header.imageFrame && plan.src.header.imageFrame->is_number_integer())
      frame = plan.src.header.imageFrame->get<int>();
    w.w(70, frame);
    w.w(71, 1);
    w.w(72, 0);
  }
  // 5. Groups.
  {
    std::vector<DictEntry> entries;
    for (const Plan::Group& g : plan.groups) entries.push_back({g.name, g.handle});
    // Written even without groups, because the root dictionary names it unconditionally.
    writeDictionary(w, plan.groupDict, plan.root, entries, false, false);
    for (const Plan::Group& g : plan.groups) {
      w.w(0, "GROUP");
      w.w(5, g.handle);
      writeReactors(w, plan.groupDict);
      w.w(330, plan.groupDict);
      w.w(100, "AcDbGroup");
      w.w(300, g.description);
      // A leading asterisk marks an unnamed group: "*A1" gives 1, while "WALLS" or an empty name
      // gives 0.
      w.w(70, !g.name.empty() && g.name[0] == '*' ? 1 : 0);
      w.w(71, g.selectable ? 1 : 0);
      for (const std::string& m : g.members) w.w(340, m);
    }
  }
  // 6. Layout dictionary.
  {
    std::vector<DictEntry> entries;
    for (const LayoutPlan& l : plan.layouts) entries.push_back({l.name, l.layout});
    entries.push_back({"Model", plan.modelLayout});
    writeDictionary(w, plan.layoutDict, plan.root, entries, false, false);
  }
  // 7. Plot styles.
  w.w(0, "ACDBDICTIONARYWDFLT");
  // The single entry "Normal" and the default below both lead to the placeholder, the same handle
  // each layer gives as its plot style.
  w.w(5, plan.plotStyleDict);
  w.w(330, plan.root);
  w.w(100, "AcDbDictionary");
  w.w(281, 1);
  w.w(3, "Normal");
  w.w(350, plan.placeholder);
  w.w(100, "AcDbDictionaryWithDefault");
  w.w(340, plan.placeholder);
  w.w(0, "ACDBPLACEHOLDER");
  w.w(5, plan.placeholder);
  w.w(330, plan.plotStyleDict);
  // 8. Layouts.
  writeLayout(w, {plan.modelLayout, "Model", 420, 297, 0, 1712, plan.modelRecord}, plan.layoutDict);
  for (size_t i = 0; i < plan.layouts.size(); ++i) {
    const LayoutPlan& l = plan.layouts[i];
    // The tab order starts at 1 because the Model layout above takes 0.
    writeLayout(w, {l.layout, l.name, l.w, l.h, static_cast<int>(i + 1), 688, l.record},
                plan.layoutDict);
  }
  // 9. Draw order.
  if (!plan.sortDict.empty()) {
    // Model space owns this dictionary, and its BLOCK_RECORD refers back to it under the same
    // condition.
    writeDictionary(w, plan.sortDict, plan.modelRecord, {{"ACAD_SORTENTS", plan.sortTable}}, false,
                    true);
    w.w(0, "SORTENTSTABLE");
    w.w(5, plan.sortTable);
    writeReactors(w, plan.sortDict);
    w.w(330, plan.sortDict);
    w.w(100, "AcDbSortentsTable");
    w.w(330, plan.modelRecord);
    for (const auto& [entity, assigned] : plan.sortPairs) {
      // Within this table, group 5 after each 331 is the sort handle assigned to that entity, not
      // an identity of the table.
      w.w(331, entity);
      w.w(5, assigned);
    }
  }
  // 10. Solids.
  for (const dxfenc::SolidNote& s : ctx.solids) {
    // These notes exist only once BLOCKS and ENTITIES have been encoded. The dictionary belongs to
    // the solid's entity and leads to its record.
    writeDictionary(w, s.dict, s.entity, {{"TSRO_BREP", s.record}}, false, true);
    xrecordHead(w, s.record, s.dict);
    writeBrepRecord(w, s);
  }
  // 12. Clips.
  for (const dxfenc::ClipNote& c : ctx.clips) {
    // Ownership runs from the insert to its dictionary, then the filter dictionary, then the
    // filter; each link needs the handle of the one before. The insert must have a clip, as it is
    // read without a test.
    writeDictionary(w, c.dict, c.entity, {{"ACAD_FILTER", c.filterDict}}, false, true);
    writeDictionary(w, c.filterDict, c.dict, {{"SPATIAL", c.filter}}, true, true);
    w.w(0, "SPATIAL_FILTER");
    w.w(5, c.filter);
    writeReactors(w, c.filterDict);
    w.w(330, c.filterDict);
    w.w(100, "AcDbFilter");
    w.w(100, "AcDbSpatialFilter");
    const auto& pts = c.insert->clip->boundary;
    w.w(70, pts.size());
    for (Point2 p : pts) w.point(10, p.x, p.y);
    w.point(210, 0, 0, 1);
    w.point(11, 0, 0, 0);
    // A clip with no "off" value counts as on and writes 1.
    w.w(71, c.insert->clip->off.value_or(false) ? 0 : 1);
    w.w(72, 0);
    w.w(73, 0);
    // Two identity matrices of 4 x 3, 24 values in all, so the boundary undergoes no
    // transformation.
    for (int m = 0; m < 2; ++m)
      for (double v : {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}) w.w(40, v);
  }
  // 13. Tables.
  for (const Plan::TablePlan& t : plan.tables) {
    // The same dictionary handle that ctx.tableBlock gave the encoder for this table.
    writeDictionary(w, t.dict, t.entity->handle.str(), {{"TSRO_TABLA", t.record}}, false, true);
    xrecordHead(w, t.record, t.dict);
    writeTableRecord(w, t.entity->get<Table>());
  }
  // 14. Section planes.
  if (!plan.sectionRecord.empty()) {
    xrecordHead(w, plan.sectionRecord, plan.root);
    writeSectionsRecord(w, plan.sectionPlanes);
  }
  // 15. Program records.
  for (const Plan::Record& r : plan.records) {
    xrecordHead(w, r.handle, plan.root);
    // The pairs go out unchanged and in order; the root dictionary already lists the record by
    // name.
    for (const DxfPair& p : r.pairs) w.w(p);
  }
  w.w(0, "ENDSEC");
}

}  // namespace

// The order matters: the encoders fill the context during blocks and entities, and objects consume
// it. EOF closes the file once every section is out.
void writeR2000(Plan& plan, DxfWriter& w) {
  writeHeaderAndTables(plan, w);
  dxfenc::EncodeContext ctx = makeContext(plan, w);
  writeBlocks(plan, ctx);
  writeEntities(plan, ctx);
  writeObjects(plan, ctx);
  w.w(0, "EOF");
  auto* warnings = plan.options.warnings;
  // Tested at the end because encoding is what sets these values. Without a warnings list nothing
  // is reported.
  if (warnings && ctx.largeAcis) warnings->push_back(largeAcisWarning(ctx.largeAcis));
  if (warnings && ctx.missingAcis) warnings->push_back(missingAcisWarning(ctx.missingAcis));
}

}  // namespace tessaro::dxfwrite
