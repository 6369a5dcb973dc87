// The reduced release 12 file: no handles, owners, subclass markers, classes or objects.
#include <cmath>
#include <functional>
#include <set>

#include "encode/basic_color.h"
#include "encode/entity_batch.h"
#include "tessaro/core/text_case.h"
#include "tessaro/geom/angle.h"
#include "write/plan.h"

namespace tessaro::dxfwrite {

void writeR12(const Source& src, DxfWriter& w, DxfR12Report* report, unsigned threads) {
  std::vector<EntityPtr> model;
  model.reserve(src.entities.size());
  for (const EntityPtr& e : src.entities)
    if (!e->layout() && e->type() != EntityType::SectionPlane) model.push_back(e);
  const Bounds ext = extentsOf(model, threads);

  // HEADER
  w.w(0, "SECTION");
  w.w(2, "HEADER");
  w.w(9, "$ACADVER");
  w.w(1, "AC1009");
  w.w(9, "$EXTMIN");
  w.point(10, ext.minX, ext.minY);
  w.w(9, "$EXTMAX");
  w.point(10, ext.maxX, ext.maxY);
  w.w(9, "$LTSCALE");
  w.w(40, src.header.ltscale);
  w.w(9, "$INSUNITS");
  w.w(70, src.header.insunits);
  w.w(0, "ENDSEC");

  // TABLES
  w.w(0, "SECTION");
  w.w(2, "TABLES");
  {
    std::vector<LinetypePtr> others;
    for (const LinetypePtr& l : src.linetypes)
      if (!sameName(l->name, "Continuous") && !sameName(l->name, "ByLayer") &&
          !sameName(l->name, "ByBlock"))
        others.push_back(l);
    w.w(0, "TABLE");
    w.w(2, "LTYPE");
    w.w(70, others.size() + 1);
    auto ltype = [&](const std::string& name, const std::string& desc,
                     const std::vector<double>& pattern) {
      w.w(0, "LTYPE");
      w.w(2, name);
      w.w(70, 0);
      w.w(3, desc);
      w.w(72, 65);
      w.w(73, pattern.size());
      double total = 0;
      for (double d : pattern) total += std::fabs(d);
      w.w(40, total);
      for (double d : pattern) w.w(49, d);
    };
    ltype("Continuous", "Solid line", {});
    for (const LinetypePtr& l : others) ltype(l->name, l->description, l->pattern);
    w.w(0, "ENDTAB");
  }
  {
    std::vector<TextStylePtr> styles = src.textStyles;
    bool standard = false;
    for (const TextStylePtr& s : styles) standard = standard || sameName(s->name, "Standard");
    if (!standard) styles.insert(styles.begin(), standardTextStyle());
    w.w(0, "TABLE");
    w.w(2, "STYLE");
    w.w(70, styles.size());
    for (const TextStylePtr& s : styles) {
      w.w(0, "STYLE");
      w.w(2, s->name);
      w.w(70, 0);
      w.w(40, s->height);
      w.w(41, s->widthFactor);
      w.w(50, geom::radToDeg(s->oblique));
      w.w(71, 0);
      w.w(42, 2.5);
      w.w(3, s->font);
      w.w(4, "");
    }
    w.w(0, "ENDTAB");
  }
  {
    std::vector<LayerPtr> layers;
    for (const LayerPtr& l : src.layers)
      if (!l->xref) layers.push_back(l);
    w.w(0, "TABLE");
    w.w(2, "LAYER");
    w.w(70, layers.size());
    for (const LayerPtr& l : layers) {
      w.w(0, "LAYER");
      w.w(2, l->name);
      w.w(70, (l->frozen ? 1 : 0) + (l->locked ? 4 : 0));
      int aci = l->color.isAci()   ? l->color.i()
                : l->color.isRgb() ? dxfenc::nearestBasicColor(l->color.v())
                                   : 7;
      if (aci == 0) aci = 7;
      w.w(62, l->on ? aci : -aci);
      w.w(6, l->linetype);
    }
    w.w(0, "ENDTAB");
  }
  w.w(0, "ENDSEC");

  dxfenc::EncodeContext ctx;
  ctx.w = &w;
  ctx.variant = dxfenc::Variant::R12;

  // BLOCKS: the blocks the written entities use, nested.
  std::vector<BlockPtr> used;
  std::set<std::string> seen;
  std::function<void(const std::vector<EntityPtr>&, int)> reach =
      [&](const std::vector<EntityPtr>& ents, int depth) {
        for (const EntityPtr& e : ents)
          if (const Insert* ins = e->as<Insert>(); ins && ins->block) {
            if (!seen.insert(upperName(ins->block->name)).second) continue;
            used.push_back(ins->block);
            if (depth < 16) reach(ins->block->entities, depth + 1);
          }
      };
  reach(model, 0);
  if (!used.empty()) {
    w.w(0, "SECTION");
    w.w(2, "BLOCKS");
    for (const BlockPtr& b : used) {
      w.w(0, "BLOCK");
      w.w(8, "0");
      w.w(2, b->name);
      w.w(70, 0);
      w.point(10, b->base.x, b->base.y);
      w.w(3, b->name);
      ctx.inBlock = true;
      if (!b->xref)
        for (const EntityPtr& e : b->entities) dxfenc::encodeEntity(ctx, *e, "");
      w.w(0, "ENDBLK");
      w.w(8, "0");
    }
    w.w(0, "ENDSEC");
  }

  // ENTITIES
  ctx.inBlock = false;
  w.w(0, "SECTION");
  w.w(2, "ENTITIES");
  dxfenc::encodeEntitiesInOrder(ctx, model, threads);
  w.w(0, "ENDSEC");
  w.w(0, "EOF");
  if (report) {
    report->xlines = ctx.r12.xlines;
    report->ellipses = ctx.r12.ellipses;
    report->unsupported = ctx.r12.unsupported;
    report->solids = ctx.r12.solids;
  }
}

}  // namespace tessaro::dxfwrite
