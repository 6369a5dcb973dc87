/*
 * Replaces compound objects by the simpler ones they consist of. ExplodeKind sorts each selected
 * entity by type, and the routine then swaps it for its pieces or components, or counts it as
 * refused. All of this runs in a single transaction, with a PieceWriter that is told of every
 * replacement and finished at the end. Up to three messages follow, one for each outcome that
 * occurred.
 */
#include <cmath>

#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/commands/pieces.h"
#include "tessaro/core/tables.h"
#include "tessaro/geom/layout/block_expand.h"
#include "tessaro/geom/layout/explode.h"
#include "tessaro/geom/matrix2d.h"
#include "tessaro/geom/vec.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(
    modifyExplode,
    {
        {"descomponer", "explode"},
        {"{n} objetos descompuestos.", "{n} objects exploded."},
        {"{n} objeto descompuesto.", "{n} object exploded."},
        {"{n} objetos no se pueden descomponer.", "{n} objects cannot be exploded."},
        {"{n} objeto no se puede descomponer.", "{n} object cannot be exploded."},
        {"{n} referencias a bloque no se descomponen porque contienen objetos no compatibles, "
         "que no se pueden mover.",
         "{n} block references are not exploded because they hold unsupported objects, which "
         "cannot be moved."},
        {"{n} referencia a bloque no se descompone porque contiene objetos no compatibles, que "
         "no se pueden mover.",
         "{n} block reference is not exploded because it holds unsupported objects, which "
         "cannot be moved."},
    });

namespace {

// Pieces go through PieceWriter's replace, while Components are added one by one. The last two
// values leave the entity as it is and differ only in the message the user gets.
enum class Explodes { Pieces, Components, No, UnsupportedBlock };

// One overload per entity type: what EXPLODE does with it.
struct ExplodeKind {
  Explodes operator()(const LwPolyline&) const { return Explodes::Pieces; }
  Explodes operator()(const Hatch&) const { return Explodes::Components; }
  Explodes operator()(const Leader&) const { return Explodes::Components; }
  Explodes operator()(const MLeader&) const { return Explodes::Components; }
  Explodes operator()(const Table&) const { return Explodes::Components; }
  Explodes operator()(const Tolerance&) const { return Explodes::Components; }
  Explodes operator()(const Dimension&) const { return Explodes::Components; }
  // Raw entities cannot be moved, so a block holding one is exploded only if its placement leaves
  // everything where it is. A placement that shifts by 5 is refused, and an identity placement is
  // accepted. An insert without a block counts as having no raw entities.
  Explodes operator()(const Insert& in) const {
    bool raw = false;
    if (in.block)
      for (const EntityPtr& e : in.block->entities)
        if (e && e->is<Raw>()) raw = true;
    return raw && !isIdentity(layout::insertPlacement(in)) ? Explodes::UnsupportedBlock
                                                           : Explodes::Components;
  }
  Explodes operator()(const Line&) const { return Explodes::No; }
  Explodes operator()(const Circle&) const { return Explodes::No; }
  Explodes operator()(const Arc&) const { return Explodes::No; }
  Explodes operator()(const Point&) const { return Explodes::No; }
  Explodes operator()(const XLine&) const { return Explodes::No; }
  Explodes operator()(const Ellipse&) const { return Explodes::No; }
  Explodes operator()(const Text&) const { return Explodes::No; }
  Explodes operator()(const MText&) const { return Explodes::No; }
  Explodes operator()(const AttDef&) const { return Explodes::No; }
  Explodes operator()(const Spline&) const { return Explodes::No; }
  Explodes operator()(const Image&) const { return Explodes::No; }
  Explodes operator()(const Viewport&) const { return Explodes::No; }
  Explodes operator()(const Polyline3D&) const { return Explodes::No; }
  Explodes operator()(const Face3D&) const { return Explodes::No; }
  Explodes operator()(const Solid3D&) const { return Explodes::No; }
  Explodes operator()(const Region&) const { return Explodes::No; }
  Explodes operator()(const Mesh&) const { return Explodes::No; }
  Explodes operator()(const SectionPlane&) const { return Explodes::No; }
  Explodes operator()(const Raw&) const { return Explodes::No; }
  Explodes operator()(const Attrib&) const { return Explodes::No; }

  // Each of a, b, c, d, e, f within 1e-9 × max(1, |expected|) of the identity's.
  static bool isIdentity(const Matrix2D& m) {
    // The wanted values are only 0 and 1, so the tolerance is 1e-9 for both: 1 + 5e-10 still
    // counts as 1, and 1 + 2e-9 does not.
    auto near = [](double v, double want) {
      return std::fabs(v - want) <= 1e-9 * std::max(1.0, std::fabs(want));
    };
    return near(m.a, 1) && near(m.b, 0) && near(m.c, 0) && near(m.d, 1) && near(m.e, 0) &&
           near(m.f, 0);
  }
};

// The straight and curved pieces of a polyline, LINEs and ARCs; straight pieces not longer
// than 1e-9 are dropped.
std::vector<Entity> polylinePieces(const Entity& e) {
  std::vector<Entity> out;
  // The entities are moved out of a temporary list, which is not used afterwards.
  for (layout::Component& c : layout::explodeComponents(e)) out.push_back(std::move(c.entity));
  return out;
}

}  // namespace

Task<void> explode(CommandContext& ctx) {
  const std::vector<Handle> chosen = co_await ctx.getSelection();
  std::size_t exploded = 0, refused = 0, unsupported = 0;
  ctx.doc().transact("descomponer", [&](UcsTransaction& tx) {
    PieceWriter pieces(ctx, tx);
    for (const Handle& h : chosen) {
      // Objects that cannot be edited are skipped and appear in none of the three counts.
      const EntityPtr e = editable(ctx, h);
      if (!e) continue;
      // Inside this switch, continue goes on to the next object, while break falls through to the
      // count of exploded ones. A new case must choose between them accordingly.
      switch (e->visit(ExplodeKind{})) {
        case Explodes::No:
          ++refused;
          continue;
        case Explodes::UnsupportedBlock:
          ++unsupported;
          continue;
        case Explodes::Pieces:
          pieces.replace(*e, polylinePieces(*e));
          break;
        case Explodes::Components: {
          // The components of a block reference keep their own properties; those of other objects,
          // such as a dimension or a hatch, take the display properties of the object they came
          // from.
          const bool ownProps = e->is<Insert>();
          ctx.heightFrom(h);  // the components lie in the plane of the exploded entity
          std::vector<Handle> added;
          for (layout::Component& c : layout::explodeComponents(*e)) {
            Entity part =
                ownProps ? std::move(c.entity) : withDisplayProps(std::move(c.entity), *e);
            // The handle is cleared before the part is added, and the one collected is read from
            // the entity that add returns.
            part.handle = Handle();
            added.push_back(tx.add(std::move(part))->handle);
          }
          // The new handles are given the place of h, so this comes before h is removed.
          pieces.placeAt(h, std::move(added));
          tx.remove(h);
          break;
        }
      }
      ++exploded;
    }
    // Runs once, after the last replacement but still inside the transaction, because the writer
    // works on tx.
    pieces.finish();
  });
  // Each message appears only when its count is above zero, so a mixed selection can give several
  // and an empty one gives none.
  if (exploded > 0)
    ctx.log(counted(exploded, "{n} objetos descompuestos.", "{n} objeto descompuesto."));
  if (refused > 0)
    ctx.log(counted(refused, "{n} objetos no se pueden descomponer.",
                    "{n} objeto no se puede descomponer."));
  if (unsupported > 0)
    ctx.log(counted(unsupported,
                    "{n} referencias a bloque no se descomponen porque contienen objetos no "
                    "compatibles, que no se pueden mover.",
                    "{n} referencia a bloque no se descompone porque contiene objetos no "
                    "compatibles, que no se pueden mover."));
}

}  // namespace tessaro::modify
