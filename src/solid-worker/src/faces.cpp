// Editing a solid by its faces: press/pull, shell, taper, delete, offset, move, imprint.
#include <cmath>
#include <set>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "registry.h"
#include "shape.h"

namespace tessaro::solid {
namespace {

// Shared by the operations that take a list of face indices.
constexpr const char* kFaceGone = "Una de las caras designadas ya no existe en el sólido.";

// Turns indices counted from 0 into faces, in the order given and without repeats. An index that
// is not an integer or is out of range is refused with `gone`. A value that is not a list gives no
// faces, and each caller decides whether that is acceptable.
std::vector<TopoDS_Face> facesAt(const TopTools_IndexedMapOfShape& faces, const Json& list,
                                 const char* gone) {
  std::vector<TopoDS_Face> out;
  std::set<int> seen;
  if (!list.is_array()) return out;
  for (const Json& j : list) {
    const long i = j.is_number_integer() ? j.get<long>() : -1;
    if (i < 0 || i >= faces.Extent()) refuse(gone);
    if (seen.insert(int(i)).second) out.push_back(TopoDS::Face(faces(int(i) + 1)));
  }
  return out;
}

// Sweeps the face along its normal into a prism and joins it to the solid for a positive distance,
// or cuts it away for a negative one. For d = -2 the sweep vector points into the solid, so the
// prism is exactly the material to remove.
Json pressPull(const Json& args) {
  const TopoDS_Shape solid = singleSolid(readShape(args.at(0)));
  const double d = num(args, 2, 0);
  if (std::abs(d) <= 1e-12) refuse("La distancia debe ser distinta de cero.");
  const TopTools_IndexedMapOfShape faces = subShapes(solid, TopAbs_FACE);
  const long i = args.at(1).is_number_integer() ? args[1].get<long>() : -1;
  if (i < 0 || i >= faces.Extent()) refuse("La cara designada ya no existe en el sólido.");
  const TopoDS_Face face = TopoDS::Face(faces(int(i) + 1));
  // The whole face is swept along one direction, which only a planar face defines.
  if (!isPlanar(face)) refuse("Solo se puede pulsar o tirar de caras planas.");
  const gp_Dir n = faceNormal(face);
  TopoDS_Shape out = kernel("El motor no ha podido pulsar o tirar de esa cara.", [&] {
    const TopoDS_Shape tool = BRepPrimAPI_MakePrism(face, gp_Vec(n) * d).Shape();
    const TopoDS_Shape r =
        d > 0 ? BRepAlgoAPI_Fuse(solid, tool).Shape() : BRepAlgoAPI_Cut(solid, tool).Shape();
    return oriented(unify(r));
  });
  // Checked before validity, because pushing a face through the full thickness, such as -10 on a
  // 10 thick box, leaves an empty result that deserves its own message.
  if (!hasSolid(out)) refuse("Con esa distancia no queda nada del sólido.");
  if (!isValid(out)) refuse("El resultado sale mal formado y no se aplica.");
  return writeShape(singleSolid(out));
}

// Offsets the faces of s by t, outward when positive, and opens the result at the removed faces.
// GeomAbs_Intersection extends neighbouring faces until they meet, which keeps corners sharp where
// an arc join would round them.
TopoDS_Shape thick(const TopoDS_Shape& s, const TopTools_ListOfShape& removed, double t) {
  BRepOffsetAPI_MakeThickSolid mk;
  mk.MakeThickSolidByJoin(s, removed, t, 1e-6, BRepOffset_Skin, Standard_True, Standard_False,
                          GeomAbs_Intersection);
  mk.Build();
  if (!mk.IsDone()) throw std::runtime_error("thick solid");
  return mk.Shape();
}

// Offsets the whole closed shape with the same tolerance and join as thick, so walls come out
// alike with and without removed faces. PerformByJoin does the computation itself, so no Build
// call follows.
TopoDS_Shape offsetShape(const TopoDS_Shape& s, double t) {
  BRepOffsetAPI_MakeOffsetShape mk;
  mk.PerformByJoin(s, t, 1e-6, BRepOffset_Skin, Standard_True, Standard_False,
                   GeomAbs_Intersection);
  if (!mk.IsDone()) throw std::runtime_error("offset");
  return mk.Shape();
}

// A positive thickness grows the wall inward from the present faces and a negative one outward.
// With faces to remove the kernel makes the open shell directly; without them the closed cavity is
// made by offsetting the solid and subtracting one shape from the other.
Json shell(const Json& args) {
  const TopoDS_Shape solid = singleSolid(readShape(args.at(0)));
  const double t = num(args, 2, 0);
  if (std::abs(t) <= 1e-12) refuse("El grosor debe ser distinto de cero.");
  const TopTools_IndexedMapOfShape faces = subShapes(solid, TopAbs_FACE);
  const std::vector<TopoDS_Face> chosen = facesAt(faces, args.at(1), kFaceGone);
  // The comparison works because facesAt has already dropped repeated indices.
  if (int(chosen.size()) >= faces.Extent())
    refuse("No se pueden quitar todas las caras del sólido.");
  const double v0 = volumeOf(solid);
  TopoDS_Shape out =
      kernel("No se puede vaciar con ese grosor: pruebe con uno menor (o quite otras caras).", [&] {
        if (!chosen.empty()) {
          TopTools_ListOfShape removed;
          for (const auto& f : chosen) removed.Append(f);
          // The expression equals -t: a thickness of 2 offsets by -2, into the solid, and a
          // thickness of -2 offsets by 2, away from it.
          return oriented(unify(thick(solid, removed, -std::abs(t) * (t > 0 ? 1 : -1))));
        }
        // The solid minus its own inward offset. A cube of side 10 with t = 2 loses an inner cube
        // of side 6, leaving 1000 - 216 = 784.
        if (t > 0) {
          const TopoDS_Shape inner = oriented(singleSolid(offsetShape(solid, -t)));
          return oriented(BRepAlgoAPI_Cut(solid, inner).Shape());
        }
        // Here -t is positive, so the offset is the larger shape and the original becomes the
        // cavity. For the same cube and t = -2 that is 2744 - 1000 = 1744.
        const TopoDS_Shape outer = oriented(singleSolid(offsetShape(solid, -t)));
        return oriented(BRepAlgoAPI_Cut(outer, solid).Shape());
      });
  if (!hasSolid(out) || !isValid(out))
    refuse("El vaciado sale mal formado: pruebe con un grosor menor.");
  const double v = volumeOf(out);
  // An inward wall must take material away, so a volume practically equal to the original means
  // that nothing was hollowed. The test is limited to t > 0 because an outward wall may well have
  // more volume than the solid.
  if (v <= 1e-9 || (t > 0 && v >= (1 - 1e-6) * v0))
    refuse("No se puede vaciar con ese grosor: es demasiado para el tamaño del sólido.");
  return writeShape(out);
}

// Tilts the chosen faces about a neutral plane. The arguments are the solid, the face indices, the
// angle in degrees, the pull direction and a plane given by origin and normal.
Json taper(const Json& args) {
  const TopoDS_Shape solid = singleSolid(readShape(args.at(0)));
  const double angle = num(args, 2, 0);
  // NaN fails both comparisons and is refused as well.
  if (!(std::abs(angle) > 1e-12 && std::abs(angle) < 89))
    refuse("El ángulo debe estar entre −89° y 89° y no ser cero.");
  const TopTools_IndexedMapOfShape faces = subShapes(solid, TopAbs_FACE);
  const std::vector<TopoDS_Face> chosen = facesAt(faces, args.at(1), "No hay caras que inclinar.");
  if (chosen.empty()) refuse("No hay caras que inclinar.");
  // gp_Dir normalises its vector and raises on one of zero length, so the direction, like the
  // plane's normal below, must not be zero.
  const gp_Dir pull(vec(args.at(3)));
  const Json& plane = args.at(4);
  // The line where a face crosses this plane stays where it is, and the rest of the face turns
  // about it.
  const gp_Pln neutral(pnt(plane.at("origin")), gp_Dir(vec(plane.at("normal"))));
  const char* fail =
      "No se pueden inclinar esas caras con ese ángulo (solo caras planas, cilíndricas o cónicas, "
      "y no las que son "
      "perpendiculares a la dirección).";
  TopoDS_Shape out = kernel(fail, [&] {
    BRepOffsetAPI_DraftAngle draft(solid);
    for (const auto& f : chosen) {
      draft.Add(f, pull, angle * M_PI / 180, neutral);
      // Tested after each Add, so a face that cannot be drafted ends the work before another Add
      // or Build runs on a failed builder.
      if (!draft.AddDone()) throw std::runtime_error("draft");
    }
    draft.Build();
    if (!draft.IsDone()) throw std::runtime_error("draft");
    return oriented(unify(draft.Shape()));
  });
  if (!hasSolid(out) || !isValid(out))
    refuse("La inclinación sale mal formada: pruebe con un ángulo menor.");
  return writeShape(out);
}

// Adds every face whose neighbours are all in the set, until nothing changes.
std::vector<int> completed(const TopoDS_Shape& solid, const TopTools_IndexedMapOfShape& faces,
                           std::set<int> set, int& added) {
  // Picking the four walls of a rectangular blind pocket pulls in its floor, whose neighbours are
  // all chosen, and sets added to 1. The face around the mouth stays out as long as it also
  // borders a face that was not picked.
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(solid, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  const std::size_t start = set.size();
  // Another pass is needed after a change, because a face just added may complete the
  // neighbourhood of one already looked at.
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i < faces.Extent(); ++i) {
      if (set.count(i)) continue;
      // `any` keeps out a face with no neighbour but itself, such as a full sphere, for which
      // `all` would hold with nothing to support it.
      bool all = true, any = false;
      for (TopExp_Explorer e(faces(i + 1), TopAbs_EDGE); e.More() && all; e.Next()) {
        for (const TopoDS_Shape& f : edgeFaces.FindFromKey(e.Current())) {
          const int j = faces.FindIndex(f) - 1;
          // A seam edge lists its own face, which says nothing about the neighbours.
          if (j == i) continue;
          any = true;
          if (!set.count(j)) all = false;
        }
      }
      if (all && any) {
        set.insert(i);
        changed = true;
      }
    }
  }
  // Counts only the faces that joined, not those the caller picked.
  added = int(set.size() - start);
  return {set.begin(), set.end()};
}

// Checks indices as facesAt does but keeps them as numbers from 0, the form in which completed
// grows the set.
std::set<int> indexSet(const TopTools_IndexedMapOfShape& faces, const Json& list,
                       const char* gone) {
  std::set<int> out;
  if (!list.is_array()) return out;
  for (const Json& j : list) {
    const long i = j.is_number_integer() ? j.get<long>() : -1;
    if (i < 0 || i >= faces.Extent()) refuse(gone);
    out.insert(int(i));
  }
  return out;
}

// Removes the faces and lets their neighbours extend to close the gap. The set holds indices from
// 0 into `faces`, which must have been built from this same solid. An unfinished or failed run
// throws, so callers invoke it inside kernel.
TopoDS_Shape defeatured(const TopoDS_Shape& solid, const TopTools_IndexedMapOfShape& faces,
                        const std::vector<int>& set) {
  BRepAlgoAPI_Defeaturing df;
  df.SetShape(solid);
  for (int i : set) df.AddFaceToRemove(faces(i + 1));
  df.SetRunParallel(Standard_False);
  df.Build();
  if (!df.IsDone() || df.HasErrors()) throw std::runtime_error("defeaturing");
  return df.Shape();
}

// Removes a whole feature, such as a hole or a boss, after completing the picked set, and returns
// the new solid with the number of faces that were added to the pick.
Json deleteFaces(const Json& args) {
  const TopoDS_Shape solid = singleSolid(readShape(args.at(0)));
  const TopTools_IndexedMapOfShape faces = subShapes(solid, TopAbs_FACE);
  const std::set<int> chosen = indexSet(faces, args.at(1), kFaceGone);
  if (chosen.empty()) refuse("No hay caras designadas.");
  const char* fail =
      "No se pueden quitar esas caras: las vecinas no llegan a cerrar el sólido. Elija todas las "
      "caras del agujero, "
      "del saliente o del redondeo.";
  int added = 0;
  const std::vector<int> set = completed(solid, faces, chosen, added);
  // Completion can reach the entire solid: with the four sides of a box picked, top and bottom
  // follow and all 6 faces are in the set, leaving nothing to extend.
  if (int(set.size()) >= faces.Extent()) refuse(fail);
  TopoDS_Shape out = kernel(fail, [&] { return oriented(unify(defeatured(solid, faces, set))); });
  const double v0 = volumeOf(solid), v = hasSolid(out) ? volumeOf(out) : 0;
  // The same face count together with the same volume means the kernel finished without removing
  // anything, which is refused instead of being returned as a success.
  if (!hasSolid(out) || !isValid(out) ||
      (countOf(out, TopAbs_FACE) == faces.Extent() && std::abs(v - v0) <= 1e-9 * std::abs(v0)))
    refuse(fail);
  return {{"brep", writeShape(out)}, {"added", added}};
}

// Faces of `solid` on the same surface as `like`, the one nearest `centre` when several.
std::optional<TopoDS_Face> sameSurface(const TopoDS_Shape& solid, const BRepAdaptor_Surface& like,
                                       const gp_Pnt& centre, double tol) {
  std::optional<TopoDS_Face> best;
  double bestDist = 0;
  for (TopExp_Explorer e(solid, TopAbs_FACE); e.More(); e.Next()) {
    const TopoDS_Face f = TopoDS::Face(e.Current());
    const BRepAdaptor_Surface s(f);
    // Must come first, because asking the adaptor for a Plane or Cylinder of another type raises
    // an error.
    if (s.GetType() != like.GetType()) continue;
    bool same = false;
    switch (s.GetType()) {
      case GeomAbs_Plane: {
        const gp_Pln a = s.Plane(), b = like.Plane();
        // IsParallel also accepts opposite directions, so two descriptions of one plane match even
        // when their normals are reversed.
        same = a.Axis().IsParallel(b.Axis(), 1e-9) && a.Distance(b.Location()) <= tol;
        break;
      }
      case GeomAbs_Cylinder: {
        const gp_Cylinder a = s.Cylinder(), b = like.Cylinder();
        // The distance is taken from the axis as an endless line, since two descriptions of one
        // cylinder may have their locations at different points along it.
        same = std::abs(a.Radius() - b.Radius()) <= tol && a.Axis().IsParallel(b.Axis(), 1e-9) &&
               gp_Lin(a.Axis()).Distance(b.Location()) <= tol;
        break;
      }
      case GeomAbs_Sphere:
        same = s.Sphere().Location().Distance(like.Sphere().Location()) <= tol &&
               std::abs(s.Sphere().Radius() - like.Sphere().Radius()) <= tol;
        break;
      case GeomAbs_Cone:
        same = s.Cone().Apex().Distance(like.Cone().Apex()) <= tol &&
               s.Cone().Axis().IsParallel(like.Cone().Axis(), 1e-9) &&
               std::abs(s.Cone().SemiAngle() - like.Cone().SemiAngle()) <= 1e-9;
        break;
      case GeomAbs_Torus:
        same = s.Torus().Location().Distance(like.Torus().Location()) <= tol &&
               std::abs(s.Torus().MajorRadius() - like.Torus().MajorRadius()) <= tol &&
               std::abs(s.Torus().MinorRadius() - like.Torus().MinorRadius()) <= tol;
        break;
      // Other surface types never match, so offsetFaces reports such a face as lost.
      default:
        break;
    }
    if (!same) continue;
    // Separate faces can share a surface, such as the tops of two equal pads, and the centroid
    // tells which one was meant.
    const double d = centroidOf(f).Distance(centre);
    if (!best || d < bestDist) {
      best = f;
      bestDist = d;
    }
  }
  return best;
}

// Moves each chosen face by d by thickening it into a slab, which is joined for a positive
// distance and cut away for a negative one. The faces are handled one after another on the growing
// result.
Json offsetFaces(const Json& args) {
  TopoDS_Shape solid = singleSolid(readShape(args.at(0)));
  const double d = num(args, 2, 0);
  if (std::abs(d) <= 1e-12) refuse("La distancia debe ser distinta de cero.");
  const TopTools_IndexedMapOfShape faces = subShapes(solid, TopAbs_FACE);
  const std::vector<TopoDS_Face> chosen = facesAt(faces, args.at(1), kFaceGone);
  // The tolerance follows the size of the solid: a size of 100 gives 1e-7.
  const double v0 = volumeOf(solid), tol = 1e-9 * sizeOf(solid);
  struct Memo {
    BRepAdaptor_Surface surface;
    gp_Pnt centre;
  };
  std::vector<Memo> memos;
  // Each boolean rebuilds the solid, so the chosen faces and their indices no longer apply to the
  // next one. The surface and centroid are noted beforehand and used to find each face again.
  for (const auto& f : chosen) memos.push_back({BRepAdaptor_Surface(f), centroidOf(f)});
  solid = kernel("No se puede desfasar tanto esa cara: pruebe con una distancia menor.", [&] {
    TopoDS_Shape cur = solid;
    for (const Memo& m : memos) {
      const auto face = sameSurface(cur, m.surface, m.centre, tol);
      if (!face) throw std::runtime_error("face lost");
      // Thicken the face into a slab between the face and its offset.
      BRepOffsetAPI_MakeThickSolid th;
      th.MakeThickSolidBySimple(*face, d);
      th.Build();
      if (!th.IsDone()) throw std::runtime_error("thicken");
      const TopoDS_Shape slab = oriented(th.Shape());
      cur = d > 0 ? BRepAlgoAPI_Fuse(cur, slab).Shape() : BRepAlgoAPI_Cut(cur, slab).Shape();
      // Reduced to a single solid before the next round, which searches its faces and uses it as
      // the base of the next boolean.
      cur = oriented(unify(singleSolid(cur)));
    }
    return cur;
  });
  if (!hasSolid(solid) || volumeOf(solid) <= 1e-9 * v0)
    refuse("Con esa distancia no queda nada del sólido.");
  if (!isValid(solid))
    refuse("El resultado sale mal formado y no se aplica: pruebe con una distancia menor.");
  return writeShape(solid);
}

// Moves a hole or boss in three stages: the feature is removed to get a plain solid, its material
// is found as the difference between the two solids, and that difference is applied again at the
// new place. The matrix is the third argument.
Json moveFaces(const Json& args) {
  const TopoDS_Shape solid = singleSolid(readShape(args.at(0)));
  const TopTools_IndexedMapOfShape faces = subShapes(solid, TopAbs_FACE);
  const char* notFeature =
      "Esas caras no forman un agujero ni un saliente que se pueda mover: elija todas sus caras "
      "(las paredes y el "
      "fondo). Para alejar una cara plana use DESFASARCARAS o PULSARTIRAR.";
  const std::set<int> chosen = indexSet(faces, args.at(1), kFaceGone);
  if (chosen.empty()) refuse(notFeature);
  int added = 0;
  const std::vector<int> set = completed(solid, faces, chosen, added);
  if (int(set.size()) >= faces.Extent()) refuse(notFeature);
  const double v0 = volumeOf(solid);
  const TopoDS_Shape plain =
      kernel(notFeature, [&] { return oriented(defeatured(solid, faces, set)); });
  // An unchanged face count and volume show that the faces did not come off, so there is no
  // feature to move.
  if (!hasSolid(plain) || (countOf(plain, TopAbs_FACE) == faces.Extent() &&
                           std::abs(volumeOf(plain) - v0) <= 1e-9 * std::abs(v0)))
    refuse(notFeature);
  TopoDS_Shape out = kernel("El motor no ha podido mover esas caras ahí.", [&] {
    // What the plain solid has and the original lacks is the hollow part. A box of 1000 with a
    // hole of 50 gives a difference of 50 here and nothing in the next line.
    const TopoDS_Shape removed = BRepAlgoAPI_Cut(plain, solid).Shape();
    const TopoDS_Shape addedMat = BRepAlgoAPI_Cut(solid, plain).Shape();
    TopoDS_Shape r = plain;
    // Differences below a billionth of the volume are numerical slivers; cutting or joining them
    // would only add stray faces.
    if (hasSolid(removed) && volumeOf(removed) > 1e-9 * v0)
      r = BRepAlgoAPI_Cut(r, transformed(removed, args.at(2))).Shape();
    // Joined after the cut, so that the moved hollow does not carve into the moved material.
    if (hasSolid(addedMat) && volumeOf(addedMat) > 1e-9 * v0)
      r = BRepAlgoAPI_Fuse(r, transformed(addedMat, args.at(2))).Shape();
    return oriented(unify(r));
  });
  if (!isValid(out)) refuse("El resultado sale mal formado y no se aplica.");
  // Material set down clear of the body would form one more solid than before.
  if (solidsOf(out).size() > solidsOf(solid).size())
    refuse("Ahí el saliente quedaría separado del sólido.");
  return {{"brep", writeShape(out)}, {"added", added}};
}

// Splits faces of the solid along curves without adding or removing material. The tools come from
// curve descriptions in the second argument and placed objects in the third; either may be absent.
Json imprint(const Json& args) {
  const TopoDS_Shape shape = readShape(args.at(0));
  if (!hasSolid(shape)) refuse("Solo se puede estampar en sólidos 3D.");
  const TopoDS_Shape solid = singleSolid(shape);
  const int before = countOf(solid, TopAbs_FACE);
  TopoDS_Shape out = kernel("El motor no ha podido estampar ese objeto en el sólido.", [&] {
    TopTools_ListOfShape tools;
    for (const auto& e : edgesFromSpecs(args.size() > 1 ? args[1] : Json())) tools.Append(e);
    for (const TopoDS_Shape& o : placedShapes(args.size() > 2 ? args[2] : Json())) {
      // A solid object leaves the curve where its surface crosses this one, while an object
      // without a solid contributes its own edges directly.
      if (hasSolid(o)) {
        tools.Append(BRepAlgoAPI_Section(solid, o).Shape());
      } else {
        for (TopExp_Explorer e(o, TopAbs_EDGE); e.More(); e.Next()) tools.Append(e.Current());
      }
    }
    // The solid is the argument and the curves are the tools: only arguments are kept in a
    // splitter's result, divided where the tools cross them.
    BRepAlgoAPI_Splitter split;
    TopTools_ListOfShape arguments;
    arguments.Append(solid);
    split.SetArguments(arguments);
    split.SetTools(tools);
    split.Build();
    if (!split.IsDone() || split.HasErrors()) throw std::runtime_error("split");
    return oriented(singleSolid(split.Shape()));
  });
  if (solidsOf(out).size() != 1 || !isValid(out))
    refuse("El estampado sale mal formado y no se aplica.");
  // Splitting must raise the face count. A circle lying on top of a box takes it from 6 to 7,
  // while one floating above leaves 6 and is refused.
  if (countOf(out, TopAbs_FACE) <= before)
    refuse(
        "El objeto no parte ninguna cara del sólido: tiene que estar sobre una cara y cruzarla o "
        "cerrarse en ella.");
  return writeShape(out);
}

}  // namespace

// Entry points for the table in dispatch.cpp, one for each method handled here.
template <>
Json operation<SolidMethod::PressPull>(const Json& args) {
  return pressPull(args);
}

template <>
Json operation<SolidMethod::Shell>(const Json& args) {
  return shell(args);
}

template <>
Json operation<SolidMethod::Taper>(const Json& args) {
  return taper(args);
}

template <>
Json operation<SolidMethod::DeleteFaces>(const Json& args) {
  return deleteFaces(args);
}

template <>
Json operation<SolidMethod::OffsetFaces>(const Json& args) {
  return offsetFaces(args);
}

template <>
Json operation<SolidMethod::MoveFaces>(const Json& args) {
  return moveFaces(args);
}

template <>
Json operation<SolidMethod::Imprint>(const Json& args) {
  return imprint(args);
}

}  // namespace tessaro::solid
