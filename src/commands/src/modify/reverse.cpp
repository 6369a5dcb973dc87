/*
 * Reverses the direction of the selected lines, polylines and splines. Each editable entity is
 * copied and visited by a functor that flips the copy in place and tells whether its kind has a
 * direction. Copies that were flipped are collected and written together in one transaction, so a
 * selection with nothing to reverse leaves the drawing untouched. Other kinds in the selection are
 * skipped without a message of their own.
 */
#include <algorithm>

#include "modify/join_chain.h"
#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/base/counted.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(
    modifyReverse,
    {
        {"Designe líneas, polilíneas o splines", "Select lines, polylines or splines"},
        {"invertir", "reverse"},
        {"{n} objetos invertidos.", "{n} objects reversed."},
        {"{n} objeto invertido.", "{n} object reversed."},
        {"Ninguno de los objetos tiene sentido que invertir (líneas, polilíneas o splines).",
         "None of the objects has a direction to reverse (lines, polylines or splines)."},
    });

namespace {

// One overload per entity type: reverses the direction of the kinds that have one.
struct Reverser {
  bool operator()(Line& l) const {
    std::swap(l.a, l.b);
    // Each z belongs to the end with the same position, so both must swap together. Swapping the
    // points alone would make a line rising from 0 to 5 fall instead.
    if (l.z) std::swap((*l.z)[0], (*l.z)[1]);
    return true;
  }
  bool operator()(LwPolyline& pl) const {
    // A bulge describes the segment that starts at its vertex and its sign depends on the
    // direction, so reversing the list alone, as for Polyline3D below, would bend the wrong
    // segments.
    pl.vertices = reversedPolyline(pl.vertices, pl.closed);
    return true;
  }
  bool operator()(Spline& s) const {
    std::reverse(s.ctrl.begin(), s.ctrl.end());
    // Weights pair with control points by index and must follow the same order, or the curve would
    // change shape.
    if (s.weights) std::reverse(s.weights->begin(), s.weights->end());
    if (s.fit) std::reverse(s.fit->begin(), s.fit->end());
    // Knots must stay in ascending order over the same range, so each is mirrored and the list is
    // then reversed: 0 0 0 1 3 3 3 mirrors to 3 3 3 2 0 0 0 and ends as 0 0 0 2 3 3 3. The guard
    // is needed because front and back are undefined on an empty list.
    if (!s.knots.empty()) {
      const double first = s.knots.front(), last = s.knots.back();
      for (double& k : s.knots) k = first + last - k;
      std::reverse(s.knots.begin(), s.knots.end());
    }
    return true;
  }
  bool operator()(Polyline3D& p) const {
    std::reverse(p.vertices.begin(), p.vertices.end());
    return true;
  }
  // From here on false means that the kind is left alone: the entity is neither written nor
  // counted.
  bool operator()(Circle&) const { return false; }
  bool operator()(Arc&) const { return false; }
  bool operator()(Point&) const { return false; }
  bool operator()(XLine&) const { return false; }
  bool operator()(Ellipse&) const { return false; }
  bool operator()(Insert&) const { return false; }
  bool operator()(Text&) const { return false; }
  bool operator()(MText&) const { return false; }
  bool operator()(AttDef&) const { return false; }
  bool operator()(Dimension&) const { return false; }
  bool operator()(Leader&) const { return false; }
  bool operator()(Hatch&) const { return false; }
  bool operator()(MLeader&) const { return false; }
  bool operator()(Table&) const { return false; }
  bool operator()(Tolerance&) const { return false; }
  bool operator()(Image&) const { return false; }
  bool operator()(Viewport&) const { return false; }
  bool operator()(Face3D&) const { return false; }
  bool operator()(Solid3D&) const { return false; }
  bool operator()(Region&) const { return false; }
  bool operator()(Mesh&) const { return false; }
  bool operator()(SectionPlane&) const { return false; }
  bool operator()(Raw&) const { return false; }
  bool operator()(Attrib&) const { return false; }
};

}  // namespace

Task<void> reverse(CommandContext& ctx) {
  const std::vector<Handle> chosen =
      co_await ctx.getSelection("Designe líneas, polilíneas o splines");
  std::vector<Entity> targets;
  for (const Handle& h : chosen) {
    const EntityPtr e = editable(ctx, h);
    if (!e) continue;
    Entity reversed = *e;
    if (reversed.visitEdit(Reverser{})) targets.push_back(std::move(reversed));
  }
  if (targets.empty()) {
    ctx.log("Ninguno de los objetos tiene sentido que invertir (líneas, polilíneas o splines).");
    co_return;
  }
  ctx.doc().transact("invertir", [&](UcsTransaction& tx) {
    for (Entity& e : targets) tx.put(std::move(e));
  });
  // Moving the entities out did not shorten the vector, so its size is still the number reversed.
  ctx.log(counted(targets.size(), "{n} objetos invertidos.", "{n} objeto invertido."));
}

}  // namespace tessaro::modify
