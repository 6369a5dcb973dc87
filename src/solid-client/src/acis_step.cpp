// ACIS records to STEP AP214 text.
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "vec3.h"
#include "tessaro/base/i18n.h"
#include "tessaro/solid-client/acis.h"

namespace tessaro {

// Converts the records of an ACIS body into the text of a STEP AP214 file. Converter::run finds
// the body, reads its transform before writing geometry, then walks lumps, shells, faces, loops
// and coedges, reading their records in field order through a Fields cursor. Geometry is mapped
// through the transform as it is written, and add numbers the STEP lines, so an entity comes after
// those it refers to. Surfaces, curves, vertices and edges are cached by record index, which lets
// neighbouring faces share one entity. Missing fields, wrong record types and geometry with no
// conversion end the run with an AcisError.
TESSARO_TRANSLATIONS(
    acisStep,
    {
        {"Faltan datos en un objeto ACIS ({type}).", "Data is missing in an ACIS object ({type})."},
        {"Datos ACIS inesperados en {type}.", "Unexpected ACIS data in {type}."},
        {"Un puntero de los datos ACIS no lleva a ningún objeto.",
         "A pointer in the ACIS data leads to no object."},
        {"Se esperaba {types} en los datos ACIS y hay {type}.",
         "{types} was expected in the ACIS data and there is {type}."},
        {"Los datos ACIS no contienen ningún cuerpo.", "The ACIS data contains no body."},
        {"La transformación de los datos ACIS no es válida.",
         "The transform of the ACIS data is not valid."},
        {"Una dirección de los datos ACIS es nula.", "A direction in the ACIS data is zero."},
        {"Los conos y cilindros elípticos de ACIS todavía no se convierten.",
         "Elliptic ACIS cones and cylinders are not converted yet."},
        {"Los toroides de ACIS sin agujero todavía no se convierten.",
         "ACIS tori without a hole are not converted yet."},
        {"Las superficies spline de ACIS todavía no se convierten.",
         "ACIS spline surfaces are not converted yet."},
        {"Las superficies de ACIS del tipo {type} todavía no se convierten.",
         "ACIS surfaces of type {type} are not converted yet."},
        {"Las curvas spline de ACIS todavía no se convierten.",
         "ACIS spline curves are not converted yet."},
        {"Las curvas de ACIS del tipo {type} todavía no se convierten.",
         "ACIS curves of type {type} are not converted yet."},
        {"Una cara de los datos ACIS no tiene superficie.",
         "A face of the ACIS data has no surface."},
        {"Los datos ACIS no contienen caras.", "The ACIS data contains no faces."},
        {"Los datos ACIS mezclan sólidos y superficies.",
         "The ACIS data mixes solids and surfaces."},
        {"Los datos ACIS tienen un número no válido.", "The ACIS data has an invalid number."},
        {" o ", " or "},
    });

namespace {

using Kind = AcisToken::Kind;
using namespace acis;

// Numbers with 16 significant digits, always with a decimal point.
std::string stepNumber(double v) {
  if (!std::isfinite(v)) throw AcisError(t("Los datos ACIS tienen un número no válido."));
  // Tiny values, negative zero included, become a plain zero, which keeps exponents such as E-310
  // out of the file.
  if (std::abs(v) < 1e-300) return "0.";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.16G", v);
  const std::string s = buf;
  if (s.find('.') != std::string::npos) return s;
  const auto e = s.find('E');
  if (e == std::string::npos) return s + '.';
  // The point goes before the exponent: 1e20 prints as 1E+20 and becomes 1.E+20. A value without
  // an exponent, such as 100, has already returned as "100.".
  std::string out(s, 0, e);
  out += '.';
  out.append(s, e, std::string::npos);
  return out;
}

std::string stepString(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    // STEP writes a quote inside a string twice, so 5' bar becomes '5'' bar'. Other characters
    // pass through unchanged.
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Cursor over the tokens of one record. Reads move it forward, so they must follow the field order
// of the record; a missing token or one of the wrong kind throws with the record type in the
// message. It borrows the record, so the AcisData must outlive it.
class Fields {
 public:
  Fields(const AcisData& data, const AcisRecord& rec) : rec_(rec) {
    // From version 700 on, a number and a pointer may stand before the record's own fields, and
    // each is skipped if its kind fits. With tokens $-1 -1 $-1 $5, reading starts at $5; in
    // version 400 it starts at the second token.
    if (data.version >= 700) {
      if (i_ < rec.tokens.size() && rec.tokens[i_].k == Kind::Num) ++i_;
      if (i_ < rec.tokens.size() && rec.tokens[i_].k == Kind::Ptr) ++i_;
    }
  }
  bool more() const { return i_ < rec_.tokens.size(); }
  const AcisToken& peek() const {
    if (!more())
      throw AcisError(t("Faltan datos en un objeto ACIS ({type}).", {{"type", rec_.type}}));
    return rec_.tokens[i_];
  }
  const AcisToken& next() {
    const AcisToken& tk = peek();
    ++i_;
    return tk;
  }
  [[noreturn]] void unexpected() const {
    throw AcisError(t("Datos ACIS inesperados en {type}.", {{"type", rec_.type}}));
  }
  long ptr() {
    const AcisToken& tk = next();
    if (tk.k != Kind::Ptr) unexpected();
    return tk.ptr;
  }
  double num() {
    const AcisToken& tk = next();
    if (tk.k != Kind::Num) unexpected();
    return tk.num;
  }
  V vec() {
    if (peek().k == Kind::Vec) return next().vec;
    // The braces fix the order of the three reads from left to right. As arguments of an ordinary
    // function call they could run in any order and mix up the coordinates.
    return {num(), num(), num()};
  }
  // Takes a two-way choice in three forms: a boolean token, a number that is true unless 0, or a
  // word that is true if listed. With {"reversed"}, "forward" and any unlisted word give false.
  bool flag(std::initializer_list<const char*> words) {
    const AcisToken& tk = next();
    if (tk.k == Kind::Bool) return tk.flag;
    if (tk.k == Kind::Num) return tk.num != 0;
    if (tk.k == Kind::Str) {
      for (const char* w : words)
        if (tk.str == w) return true;
      return false;
    }
    unexpected();
  }
  // An optional flag: false when the record ends here.
  bool optionalFlag(std::initializer_list<const char*> words) {
    // A pointer here also means that the flag was left out; it stays unread for the next field.
    return more() && peek().k != Kind::Ptr ? flag(words) : false;
  }
  void bound() {
    const AcisToken& tk = next();
    if (tk.k == Kind::Str && tk.str == "I") return;
    if (tk.k == Kind::Str && tk.str == "F") {
      num();
      return;
    }
    if (tk.k == Kind::Bool) {
      if (tk.flag) num();
      return;
    }
    unexpected();
  }
  void skipOptionalNumber() {
    if (more() && peek().k == Kind::Num) ++i_;
  }
  void skipToPointer() {
    while (more() && peek().k != Kind::Ptr) ++i_;
  }

 private:
  const AcisRecord& rec_;
  // Starts at 1 because the first token of a record is passed over in all versions.
  std::size_t i_ = 1;
};

// A derived type ends in a hyphen and its base type, so plane-surface matches surface. The test
// for the hyphen keeps subshell from matching shell.
bool typeMatches(const std::string& type, const std::string& want) {
  if (type == want) return true;
  return type.size() > want.size() &&
         type.compare(type.size() - want.size(), want.size(), want) == 0 &&
         type[type.size() - want.size() - 1] == '-';
}

// Good for one run: the transform, the output lines and the caches fill up as it goes and are not
// reset.
class Converter {
 public:
  explicit Converter(const AcisData& data) : d_(data) {}

  AcisStep run(const std::string& name) {
    long bodyIndex = -1;
    for (std::size_t i = 0; i < d_.records.size(); ++i)
      if (d_.records[i].type == "body") {
        bodyIndex = long(i);
        break;
      }
    if (bodyIndex < 0) throw AcisError(t("Los datos ACIS no contienen ningún cuerpo."));
    Fields body = fields(bodyIndex);
    const long lump = body.ptr();
    body.ptr();  // wire
    // The record may end before this field; -1 then leaves the identity transform in place.
    const long transform = body.more() ? body.ptr() : -1;
    // Has to come before any geometry, because points, directions and radii are mapped when first
    // written and then cached.
    readTransform(transform);

    std::vector<int> items;
    int solids = 0, sheets = 0;
    std::set<long> seenLumps;
    // A negative pointer ends the chain. insert fails for a lump already visited, so a chain that
    // loops back ends as well; the shell, loop, coedge and face walks use the same test.
    for (long l = lump; l >= 0 && seenLumps.insert(l).second;) {
      Fields lf = fields(at(l, {"lump"}));
      const long next = lf.ptr();
      const long shell = lf.ptr();
      std::vector<std::vector<long>> shells;
      std::set<long> seenShells;
      for (long s = shell; s >= 0 && seenShells.insert(s).second;) {
        Fields sf = fields(at(s, {"shell"}));
        const long sNext = sf.ptr();
        const long subshell = sf.ptr();
        const long face = sf.ptr();
        std::vector<long> faces;
        collectFaces(face, faces);
        collectSubshells(subshell, faces, 0);
        if (!faces.empty()) shells.push_back(std::move(faces));
        s = sNext;
      }
      // Moves on before the continue below. Without this, a lump with no faces would end the walk
      // and drop the lumps after it.
      l = next;
      if (shells.empty()) continue;
      // One face that is not double makes the whole lump a solid. All faces are looked at before
      // any shell is written, because the answer picks the entity for every shell of the lump.
      // Lumps without faces have already been skipped, so the initial true does not decide for
      // them.
      bool allDouble = true;
      for (const auto& sh : shells)
        for (long f : sh) allDouble = allDouble && faceIsDouble(f);
      std::vector<int> shellIds;
      for (const auto& sh : shells) {
        std::vector<int> faceIds;
        for (long f : sh) faceIds.push_back(face(f));
        shellIds.push_back(add(std::string(allDouble ? "OPEN_SHELL" : "CLOSED_SHELL") + "(''," +
                               list(faceIds) + ")"));
      }
      if (allDouble) {
        ++sheets;
        items.push_back(add("SHELL_BASED_SURFACE_MODEL(''," + list(shellIds) + ")"));
      } else {
        ++solids;
        if (shellIds.size() == 1) {
          items.push_back(add("MANIFOLD_SOLID_BREP(''," + ref(shellIds[0]) + ")"));
        } else {
          // The first shell in the data is taken as the outer one and the others as cavities:
          // three shells give one outer shell and two voids.
          std::vector<int> voids;
          for (std::size_t i = 1; i < shellIds.size(); ++i)
            voids.push_back(add("ORIENTED_CLOSED_SHELL('',*," + ref(shellIds[i]) + ",.F.)"));
          items.push_back(add("BREP_WITH_VOIDS(''," + ref(shellIds[0]) + "," + list(voids) + ")"));
        }
      }
    }
    if (items.empty()) throw AcisError(t("Los datos ACIS no contienen caras."));
    // context writes a single representation of one kind for all the items, so the two kinds
    // cannot go together.
    if (solids && sheets) throw AcisError(t("Los datos ACIS mezclan sólidos y superficies."));
    // Adds its lines to out_, so it must run after the items exist and before the lines are joined
    // into the text below.
    context(name, items, sheets > 0);
    std::string text = "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('ACIS'),'2;1');\nFILE_NAME(" +
                       stepString(name) +
                       ",'',(''),(''),'Tessaro','','');\nFILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 "
                       "10303 214 1 1 1 1 }'));\nENDSEC;\nDATA;\n";
    for (const auto& l : out_) text += l + "\n";
    text += "ENDSEC;\nEND-ISO-10303-21;\n";
    return {text, sheets ? "sheet" : "solid", int(items.size())};
  }

 private:
  // Follows a pointer and checks what it leads to. A negative index throws as well, so callers
  // whose pointer may be null test it first. With several types, one match is enough.
  const AcisRecord& at(long index, std::initializer_list<const char*> types) {
    if (index < 0 || index >= long(d_.records.size()))
      throw AcisError(t("Un puntero de los datos ACIS no lleva a ningún objeto."));
    const AcisRecord& r = d_.records[std::size_t(index)];
    for (const char* want : types)
      if (typeMatches(r.type, want)) return r;
    std::string names;
    for (const char* want : types) {
      if (!names.empty()) names += t(" o ");
      names += want;
    }
    throw AcisError(t("Se esperaba {types} en los datos ACIS y hay {type}.",
                      {{"types", names}, {"type", r.type}}));
  }
  Fields fields(const AcisRecord& r) { return Fields(d_, r); }
  Fields fields(long index) { return Fields(d_, d_.records.at(std::size_t(index))); }

  // An id is the line's position in out_ counted from 1, so lines may be appended but not removed
  // or reordered. 0 is never given out, which lets edge use it for "none".
  int add(const std::string& body) {
    out_.push_back("#" + std::to_string(out_.size() + 1) + "=" + body + ";");
    return int(out_.size());
  }
  static std::string ref(int id) { return "#" + std::to_string(id); }
  static std::string list(const std::vector<int>& ids) {
    std::string s = "(";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i) s += ',';
      s += ref(ids[i]);
    }
    return s + ")";
  }

  void readTransform(long index) {
    if (index < 0) return;
    Fields f = fields(at(index, {"transform"}));
    // The record holds three axis vectors, then the translation, then a scale that counts as 1 if
    // absent.
    a_ = f.vec();
    b_ = f.vec();
    c_ = f.vec();
    t_ = f.vec();
    s_ = f.more() && f.peek().k == Kind::Num ? f.num() : 1.0;
    const double det = dot(a_, cross(b_, c_));
    // The negated comparison also refuses a determinant that is not a number, which a plain "less
    // than" would let through.
    if (!(std::abs(det) > 1e-12))
      throw AcisError(t("La transformación de los datos ACIS no es válida."));
    mirror_ = det < 0;
    // The cube root turns the volume factor into a length factor: perpendicular axes of length 2
    // give a determinant of 8 and a factor of 2, which is then multiplied by the size of s_.
    lengthScale_ = std::abs(s_) * std::cbrt(std::abs(det));
  }
  // Leaves out s_ and the translation. Directions are normalised afterwards and radii go through
  // length, so a size must not be taken from this result.
  V linear(const V& v) const { return plus(plus(mul(a_, v[0]), mul(b_, v[1])), mul(c_, v[2])); }
  V point(const V& p) const { return plus(mul(linear(p), s_), t_); }
  V direction(const V& v) const {
    const V m = linear(v);
    const double l = len(m);
    if (!(l > 0)) throw AcisError(t("Una dirección de los datos ACIS es nula."));
    return mul(m, 1 / l);
  }
  double length(double l) const { return l * lengthScale_; }

  int cartesian(const V& p) {
    return add("CARTESIAN_POINT(''," + std::string("(") + stepNumber(p[0]) + "," +
               stepNumber(p[1]) + "," + stepNumber(p[2]) + "))");
  }
  int dir(const V& v) {
    return add("DIRECTION('',(" + stepNumber(v[0]) + "," + stepNumber(v[1]) + "," +
               stepNumber(v[2]) + "))");
  }
  // Placement from mapped values: origin, unit axis, reference direction.
  int placement(const V& origin, const V& axis, V refDir) {
    // Removes the part of refDir that runs along axis, which is right only if axis has length 1.
    // With axis (0, 0, 1), the reference (3, 0, 4) becomes (3, 0, 0) and then (1, 0, 0).
    refDir = sub(refDir, mul(axis, dot(refDir, axis)));
    // A zero or parallel reference leaves nothing to normalise, so a perpendicular one is made
    // from a coordinate axis. The choice at 0.9 avoids crossing axis with a direction nearly
    // parallel to it.
    if (len(refDir) < 1e-12)
      refDir = std::abs(axis[0]) > 0.9 ? cross(axis, {0, 1, 0}) : cross(axis, {1, 0, 0});
    refDir = mul(refDir, 1 / len(refDir));
    const int p = cartesian(origin), z = dir(axis), x = dir(refDir);
    return add("AXIS2_PLACEMENT_3D(''," + ref(p) + "," + ref(z) + "," + ref(x) + ")");
  }

  // reversed records that the ACIS normal runs against the normal of the STEP surface; face
  // combines it with the face's own sense.
  struct Surface {
    int id;
    bool reversed;
  };

  Surface surface(long index) {
    if (const auto it = surfaces_.find(index); it != surfaces_.end()) return it->second;
    const AcisRecord& r = at(index, {"surface"});
    Fields f = fields(r);
    Surface s{0, false};
    if (r.type == "plane-surface") {
      // Declarators in one statement are evaluated from left to right, so these reads follow the
      // field order. Swapping the names would swap the data.
      const V root = f.vec(), normal = f.vec();
      V u = {0, 0, 0};
      // The reference direction may be missing. It then stays zero and placement picks one.
      if (f.more() && (f.peek().k == Kind::Num || f.peek().k == Kind::Vec)) u = f.vec();
      const V n = direction(normal);
      const V uu = len(u) > 0 ? linear(u) : V{0, 0, 0};
      s.id = add("PLANE(''," + ref(placement(point(root), n, uu)) + ")");
    } else if (r.type == "cone-surface") {
      const V centre = f.vec(), axis = f.vec(), major = f.vec();
      const double ratio = f.num();
      f.bound();
      f.bound();
      const double sine = f.num(), cosine = f.num();
      if (std::abs(ratio - 1) > 1e-12)
        throw AcisError(t("Los conos y cilindros elípticos de ACIS todavía no se convierten."));
      const V c = point(centre), ax = direction(axis), mj = linear(major);
      const double radius = length(len(major));
      if (sine == 0) {
        s.id = add("CYLINDRICAL_SURFACE(''," + ref(placement(c, ax, mj)) + "," +
                   stepNumber(radius) + ")");
      } else {
        // A STEP cone widens along its axis. If sine and cosine differ in sign, the ACIS cone
        // narrows along its axis, so the axis is turned round and the half angle comes from the
        // absolute values: sine -0.5 and cosine 0.866 give a flipped axis and about 0.5236
        // radians.
        const V a2 = sine * cosine > 0 ? ax : mul(ax, -1);
        s.id = add("CONICAL_SURFACE(''," + ref(placement(c, a2, mj)) + "," + stepNumber(radius) +
                   "," + stepNumber(std::atan2(std::abs(sine), std::abs(cosine))) + ")");
      }
      // The sign of the cosine says which side the normal is on, for cylinders too, and has no
      // place in the STEP surface itself.
      s.reversed = cosine < 0;
    } else if (r.type == "sphere-surface") {
      const V centre = f.vec();
      const double radius = f.num();
      const V u = f.vec(), pole = f.vec();
      s.id =
          add("SPHERICAL_SURFACE(''," + ref(placement(point(centre), direction(pole), linear(u))) +
              "," + stepNumber(length(std::abs(radius))) + ")");
      // A negative radius marks a normal that points inwards. The size is written without its
      // sign, so -5 gives radius 5, before scaling, and a reversed surface.
      s.reversed = radius < 0;
    } else if (r.type == "torus-surface") {
      const V centre = f.vec(), axis = f.vec();
      const double major = f.num(), minor = f.num();
      const V u = f.vec();
      if (std::abs(minor) >= std::abs(major))
        throw AcisError(t("Los toroides de ACIS sin agujero todavía no se convierten."));
      s.id = add(
          "TOROIDAL_SURFACE(''," + ref(placement(point(centre), direction(axis), linear(u))) + "," +
          stepNumber(length(std::abs(major))) + "," + stepNumber(length(std::abs(minor))) + ")");
      s.reversed = minor < 0;
    } else if (r.type == "spline-surface") {
      throw AcisError(t("Las superficies spline de ACIS todavía no se convierten."));
    } else {
      throw AcisError(t("Las superficies de ACIS del tipo {type} todavía no se convierten.",
                        {{"type", r.type}}));
    }
    surfaces_[index] = s;
    return s;
  }

  int curve(long index) {
    if (const auto it = curves_.find(index); it != curves_.end()) return it->second;
    const AcisRecord& r = at(index, {"curve"});
    Fields f = fields(r);
    int id = 0;
    if (r.type == "straight-curve") {
      const V p = f.vec(), d = f.vec();
      const int pt = cartesian(point(p));
      const int v = add("VECTOR(''," + ref(dir(direction(d))) + ",1.)");
      id = add("LINE(''," + ref(pt) + "," + ref(v) + ")");
    } else if (r.type == "ellipse-curve") {
      const V c = f.vec(), normal = f.vec(), major = f.vec();
      const double ratio = f.num();
      V n = direction(normal);
      // A mirroring transform turns the sense of rotation round. Flipping the normal makes the
      // curve run the same way as the mapped ACIS curve, which the sense flags of the edges rely
      // on.
      if (mirror_) n = mul(n, -1);
      const V mj = linear(major);
      const double R = length(len(major));
      if (std::abs(ratio - 1) <= 1e-12) {
        id = add("CIRCLE(''," + ref(placement(point(c), n, mj)) + "," + stepNumber(R) + ")");
      } else if (ratio < 1) {
        id = add("ELLIPSE(''," + ref(placement(point(c), n, mj)) + "," + stepNumber(R) + "," +
                 stepNumber(ratio * R) + ")");
      } else {
        // With a ratio above 1 the given axis is the shorter one, so the reference direction turns
        // by 90 degrees and the radii change places: R 5 and ratio 2 are written as 10 and 5.
        id = add("ELLIPSE(''," + ref(placement(point(c), n, cross(n, mj))) + "," +
                 stepNumber(ratio * R) + "," + stepNumber(R) + ")");
      }
    } else if (r.type == "intcurve-curve") {
      throw AcisError(t("Las curvas spline de ACIS todavía no se convierten."));
    } else {
      throw AcisError(
          t("Las curvas de ACIS del tipo {type} todavía no se convierten.", {{"type", r.type}}));
    }
    curves_[index] = id;
    return id;
  }

  int vertex(long index) {
    if (const auto it = vertices_.find(index); it != vertices_.end()) return it->second;
    Fields f = fields(at(index, {"vertex"}));
    f.ptr();  // edge
    // A number may stand between the edge pointer and the point pointer, depending on the data.
    f.skipToPointer();
    const AcisRecord& p = at(f.ptr(), {"point"});
    std::vector<double> nums;
    for (const AcisToken& tk : p.tokens) {
      if (tk.k == Kind::Num) nums.push_back(tk.num);
      if (tk.k == Kind::Vec) nums.insert(nums.end(), tk.vec.begin(), tk.vec.end());
    }
    if (nums.size() < 3)
      throw AcisError(t("Faltan datos en un objeto ACIS ({type}).", {{"type", p.type}}));
    // The coordinates are the last three numbers, because a number that is not a coordinate may
    // come first in the record.
    const V xyz = {nums[nums.size() - 3], nums[nums.size() - 2], nums[nums.size() - 1]};
    const int id = add("VERTEX_POINT(''," + ref(cartesian(point(xyz))) + ")");
    vertices_[index] = id;
    return id;
  }

  // 0 when the edge has no curve (it is left out).
  int edge(long index) {
    if (const auto it = edges_.find(index); it != edges_.end()) return it->second;
    Fields f = fields(at(index, {"edge"}));
    const long v0 = f.ptr();
    // The vertex pointers may each be followed by a parameter value. It is dropped, since the
    // vertices already mark the ends of the curve.
    f.skipOptionalNumber();
    const long v1 = f.ptr();
    f.skipOptionalNumber();
    f.ptr();  // coedge
    const long c = f.ptr();
    const bool reversed = f.optionalFlag({"reversed"});
    int id = 0;
    if (c >= 0) {
      const int a = vertex(v0), b = vertex(v1), cu = curve(c);
      // The vertices keep the order of the edge; the flag alone says whether the curve runs
      // against it.
      id = add("EDGE_CURVE(''," + ref(a) + "," + ref(b) + "," + ref(cu) + "," +
               (reversed ? ".F." : ".T.") + ")");
    }
    // The 0 for an edge without a curve is stored too, so later coedges get the same answer
    // without reading the record again.
    edges_[index] = id;
    return id;
  }

  bool faceIsDouble(long index) {
    Fields f = fields(at(index, {"face"}));
    // Passes the same five pointers and the sense flag that face reads, to reach the flag after
    // them. The two methods must agree on this layout.
    f.ptr(), f.ptr(), f.ptr(), f.ptr(), f.ptr();
    f.optionalFlag({"reversed"});
    return f.optionalFlag({"double"});
  }

  int face(long index) {
    Fields f = fields(at(index, {"face"}));
    f.ptr();  // next
    const long loop = f.ptr();
    f.ptr();  // shell
    f.ptr();  // subshell
    const long surf = f.ptr();
    const bool reversed = f.optionalFlag({"reversed"});
    if (surf < 0) throw AcisError(t("Una cara de los datos ACIS no tiene superficie."));
    const Surface s = surface(surf);
    std::vector<int> bounds;
    std::set<long> seenLoops;
    for (long l = loop; l >= 0 && seenLoops.insert(l).second;) {
      Fields lf = fields(at(l, {"loop"}));
      const long next = lf.ptr();
      const long first = lf.ptr();
      std::vector<int> oriented;
      std::set<long> seen;
      for (long c = first; c >= 0 && seen.insert(c).second;) {
        Fields cf = fields(at(c, {"coedge"}));
        const long cNext = cf.ptr();
        cf.ptr();  // previous
        cf.ptr();  // partner
        const long e = cf.ptr();
        const bool cReversed = cf.optionalFlag({"reversed"});
        // Each coedge gets its own oriented edge around the shared EDGE_CURVE, so two faces can
        // use one edge in opposite directions.
        if (const int id = edge(e))
          oriented.push_back(
              add("ORIENTED_EDGE('',*,*," + ref(id) + "," + (cReversed ? ".F." : ".T.") + ")"));
        c = cNext;
      }
      // A loop whose edges all lack curves gives no bound, and a face may end up with an empty
      // list of bounds.
      if (!oriented.empty()) {
        const int el = add("EDGE_LOOP(''," + list(oriented) + ")");
        // Seen from the mapped normal, a mirrored loop runs the other way round, so its bound is
        // reversed to keep the material on the correct side.
        bounds.push_back(add("FACE_BOUND(''," + ref(el) + "," + (mirror_ ? ".F." : ".T.") + ")"));
      }
      l = next;
    }
    // Two reversals cancel out: a reversed face on a reversed surface is written as .T., and .F.
    // appears when just one of them is reversed.
    return add("ADVANCED_FACE(''," + list(bounds) + "," + ref(s.id) + "," +
               (reversed == s.reversed ? ".T." : ".F.") + ")");
  }

  void collectFaces(long first, std::vector<long>& faces) {
    std::set<long> seen;
    for (long f = first; f >= 0 && seen.insert(f).second;) {
      faces.push_back(f);
      Fields ff = fields(at(f, {"face"}));
      // The first pointer in a face record is the next face of the list, so the order of the data
      // is kept.
      f = ff.ptr();
    }
  }

  void collectSubshells(long first, std::vector<long>& faces, int depth) {
    // seen covers siblings at one level only, so a child that points back to an ancestor is
    // stopped by this limit on depth.
    if (depth >= 64) return;
    std::set<long> seen;
    for (long s = first; s >= 0 && seen.insert(s).second;) {
      Fields sf = fields(at(s, {"subshell"}));
      sf.ptr();  // parent
      const long next = sf.ptr();
      const long child = sf.ptr();
      const long face = sf.ptr();
      collectFaces(face, faces);
      collectSubshells(child, faces, depth + 1);
      s = next;
    }
  }

  // Writes the units, the shape representation and the product entries that tie the items to a
  // named part. No units are taken from the ACIS data: lengths count as millimetres after the
  // transform, and angles are radians, which matches the cone angle from atan2.
  void context(const std::string& name, const std::vector<int>& items, bool sheet) {
    const int app = add("APPLICATION_CONTEXT('automotive design')");
    add("APPLICATION_PROTOCOL_DEFINITION('international standard','automotive_design',2000," +
        ref(app) + ")");
    const int len = add("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))");
    const int ang = add("(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))");
    const int sol = add("(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT())");
    const int unc = add("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-06)," + ref(len) +
                        ",'distance_accuracy_value','')");
    const int ctx =
        add("(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((" + ref(unc) +
            "))GLOBAL_UNIT_ASSIGNED_CONTEXT((" + ref(len) + "," + ref(ang) + "," + ref(sol) +
            "))REPRESENTATION_CONTEXT('',''))");
    const bool saveMirror = mirror_;
    const int world = [&] {
      const int p = cartesian({0, 0, 0}), z = dir({0, 0, 1}), x = dir({1, 0, 0});
      return add("AXIS2_PLACEMENT_3D(''," + ref(p) + "," + ref(z) + "," + ref(x) + ")");
    }();
    mirror_ = saveMirror;
    // The world placement goes first in the representation, followed by the solids or surface
    // models.
    std::vector<int> all{world};
    all.insert(all.end(), items.begin(), items.end());
    const int rep = add(std::string(sheet ? "MANIFOLD_SURFACE_SHAPE_REPRESENTATION"
                                          : "ADVANCED_BREP_SHAPE_REPRESENTATION") +
                        "(''," + list(all) + "," + ref(ctx) + ")");
    const int pctx = add("PRODUCT_CONTEXT(''," + ref(app) + ",'mechanical')");
    const int product = add("PRODUCT(" + stepString(name) + "," + stepString(name) + ",''," + "(" +
                            ref(pctx) + "))");
    const int formation = add("PRODUCT_DEFINITION_FORMATION('',''," + ref(product) + ")");
    const int dctx = add("PRODUCT_DEFINITION_CONTEXT('part definition'," + ref(app) + ",'design')");
    const int def = add("PRODUCT_DEFINITION('design',''," + ref(formation) + "," + ref(dctx) + ")");
    const int shape =
        add("PRODUCT_DEFINITION_SHAPE(''," + std::string("''") + "," + ref(def) + ")");
    add("SHAPE_DEFINITION_REPRESENTATION(" + ref(shape) + "," + ref(rep) + ")");
  }

  const AcisData& d_;
  // The identity, so a body without a transform keeps its coordinates.
  V a_{1, 0, 0}, b_{0, 1, 0}, c_{0, 0, 1}, t_{0, 0, 0};
  double s_ = 1, lengthScale_ = 1;
  bool mirror_ = false;
  std::vector<std::string> out_;
  // Keyed by record index. Sharing is more than a saving: faces are joined by referring to the
  // same edge and vertex entities, and separate copies would leave them unconnected.
  std::map<long, Surface> surfaces_;
  std::map<long, int> curves_, vertices_, edges_;
};

}  // namespace

// The converter borrows data and lives for this one call, so each conversion starts with empty
// caches and ids from 1.
AcisStep acisToStep(const AcisData& data, const std::string& name) {
  return Converter(data).run(name);
}

}  // namespace tessaro
