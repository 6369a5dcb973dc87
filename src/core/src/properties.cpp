/*
 * Describes entity types as lists of properties, each with a key, a label, a kind, a getter and
 * perhaps a setter. The build functions make one list per type, and the catalogue gathers them on
 * first use and keeps them for the rest of the run. propertyValue and applyProperty look a key up
 * there and call the getter or setter. A setter works on a copy and returns it, or nothing when it
 * refuses the value, so the entity passed in does not change. Records hold angles in radians,
 * while callers see degrees.
 */
#include "tessaro/core/properties.h"

#include <array>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "tessaro/base/i18n.h"
#include "tessaro/core/entity_ops.h"
#include "tessaro/core/tables.h"
#include "tessaro/core/text_case.h"
#include "tessaro/core/units.h"
#include "text_util.h"

namespace tessaro {

// These Spanish strings also serve as the labels in the property definitions. The definitions hold
// them untranslated; the values "Sí", "No" and "Sólido" go through t() when they are read.
TESSARO_TRANSLATIONS(coreProperties, {
                                         {"Inicio X", "Start X"},
                                         {"Inicio Y", "Start Y"},
                                         {"Fin X", "End X"},
                                         {"Fin Y", "End Y"},
                                         {"Longitud", "Length"},
                                         {"Ángulo", "Angle"},
                                         {"Centro X", "Center X"},
                                         {"Centro Y", "Center Y"},
                                         {"Radio", "Radius"},
                                         {"Diámetro", "Diameter"},
                                         {"Circunferencia", "Circumference"},
                                         {"Área", "Area"},
                                         {"Ángulo inicial", "Start angle"},
                                         {"Ángulo final", "End angle"},
                                         {"Ángulo total", "Total angle"},
                                         {"Longitud de arco", "Arc length"},
                                         {"Cerrada", "Closed"},
                                         {"Grosor global", "Global width"},
                                         {"Vértices", "Vertices"},
                                         {"Posición X", "Position X"},
                                         {"Posición Y", "Position Y"},
                                         {"Punto base X", "Base point X"},
                                         {"Punto base Y", "Base point Y"},
                                         {"Radio mayor", "Major radius"},
                                         {"Radio menor", "Minor radius"},
                                         {"Rotación", "Rotation"},
                                         {"Nombre", "Name"},
                                         {"Escala X", "Scale X"},
                                         {"Escala Y", "Scale Y"},
                                         {"Contenido", "Contents"},
                                         {"Estilo", "Style"},
                                         {"Altura", "Height"},
                                         {"Justificación", "Justify"},
                                         {"Factor de anchura", "Width factor"},
                                         {"Ángulo oblicuo", "Obliquing angle"},
                                         {"Anchura", "Width"},
                                         {"Factor de interlineado", "Line spacing factor"},
                                         {"Etiqueta", "Tag"},
                                         {"Mensaje", "Prompt"},
                                         {"Valor por defecto", "Default value"},
                                         {"Invisible", "Invisible"},
                                         {"Constante", "Constant"},
                                         {"Tipo", "Type"},
                                         {"Medida", "Measurement"},
                                         {"Texto (<> = medida)", "Text (<> = measurement)"},
                                         {"Estilo de cota", "Dimension style"},
                                         {"Origen 1 X", "Origin 1 X"},
                                         {"Origen 1 Y", "Origin 1 Y"},
                                         {"Origen 2 X", "Origin 2 X"},
                                         {"Origen 2 Y", "Origin 2 Y"},
                                         {"Flecha", "Arrow"},
                                         {"Patrón", "Pattern"},
                                         {"Sólido", "Solid"},
                                         {"Escala del patrón", "Pattern scale"},
                                         {"Ángulo del patrón", "Pattern angle"},
                                         {"Contornos", "Boundaries"},
                                         {"Sección viva", "Live section"},
                                         {"Escala (1:N)", "Scale (1:N)"},
                                         {"Vista bloqueada", "Display locked"},
                                         {"Grado", "Degree"},
                                         {"Puntos de ajuste", "Fit points"},
                                         {"Puntos de control", "Control points"},
                                         {"Tamaño de flecha", "Arrow size"},
                                         {"Longitud del apoyo", "Landing length"},
                                         {"Directrices", "Leaders"},
                                         {"Altura de texto", "Text height"},
                                         {"Filas", "Rows"},
                                         {"Columnas", "Columns"},
                                         {"Archivo", "File"},
                                         {"Brillo", "Brightness"},
                                         {"Contraste", "Contrast"},
                                         {"Difuminado", "Fade"},
                                         {"Mostrar imagen", "Show image"},
                                         {"Anotativo", "Annotative"},
                                         {"Sí ({scale})", "Yes ({scale})"},
                                         {"Sí", "Yes"},
                                         {"No", "No"},
                                     });

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

double toDeg(double r) {
  return r * 180.0 / std::numbers::pi;
}
double toRad(double d) {
  return d * std::numbers::pi / 180.0;
}

// Brings an angle into the range from 0 up to, but not including, a full turn. std::fmod keeps the
// sign of its input, so -90° stays -90° and needs a turn added to become 270°.
double normalizeAngle(double a) {
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  // A tiny negative angle plus a full turn can round to exactly a full turn, which has to read as
  // 0.
  if (r >= kTwoPi) r = 0;
  return r;
}

// Counter-clockwise sweep from a to b, 0 read as a full turn.
double sweep(double a, double b) {
  // Going from 350° to 10° gives a difference of -340°, which normalizes to 20°.
  const double s = normalizeAngle(b - a);
  return s == 0 ? kTwoPi : s;
}

// Accepts a finite double and nothing else; a bool or a text is not converted.
std::optional<double> number(const PropertyValue& v) {
  if (const double* d = std::get_if<double>(&v)) {
    if (std::isfinite(*d)) return *d;
  }
  return std::nullopt;
}

std::optional<bool> boolean(const PropertyValue& v) {
  if (const bool* b = std::get_if<bool>(&v)) return *b;
  return std::nullopt;
}

std::optional<std::string> text(const PropertyValue& v) {
  if (const std::string* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

double length(Point2 a, Point2 b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// Length and signed area (shoelace plus the circular segments of bulges) of a bulge loop.
struct LoopMeasure {
  double length = 0;
  // Positive for a counter-clockwise loop, negative for a clockwise one, and zero when the path is
  // open.
  double area = 0;
};

// Adds up the segments one by one. A bulge is the tangent of a quarter of the arc's angle, so
// bulge 1 over a chord of 2 gives an angle of pi, a radius of 1, a length of pi and a segment area
// of pi/2. Fewer than two points measure zero.
LoopMeasure measureBulges(const std::vector<BulgePoint>& v, bool closed) {
  LoopMeasure m;
  const std::size_t n = v.size();
  if (n < 2) return m;
  // A closed loop has one more segment, from the last point back to the first, which the modulo
  // below reaches.
  const std::size_t segs = closed ? n : n - 1;
  for (std::size_t i = 0; i < segs; ++i) {
    const BulgePoint& a = v[i];
    const BulgePoint& b = v[(i + 1) % n];
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    // A bulge near zero is treated as a straight line, because the radius formula would divide by
    // a sine close to zero.
    if (std::fabs(a.bulge) > 1e-12 && chord > 0) {
      const double theta = 4 * std::atan(a.bulge);
      const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
      m.length += r * std::fabs(theta);
      // The area between chord and arc. It lies outside the chord polygon of a counter-clockwise
      // loop when the bulge is positive, so it is added, and it is taken away when negative.
      const double seg = r * r / 2 * (std::fabs(theta) - std::sin(std::fabs(theta)));
      m.area += a.bulge > 0 ? seg : -seg;
    } else {
      m.length += chord;
    }
    // One shoelace term per chord; they add up to an area just when the loop returns to its start.
    if (closed) m.area += (a.x * b.y - b.x * a.y) / 2;
  }
  // The arc segments were added for open paths too and mean nothing there, so the sum is dropped.
  if (!closed) m.area = 0;
  return m;
}

// Counts how many edges a ray to the right of the point crosses; an odd count means inside. Edges
// are the straight chords between points, and bulges play no part. An empty loop returns false.
bool insideLoop(const std::vector<BulgePoint>& loop, double x, double y) {
  bool in = false;
  const std::size_t n = loop.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = loop[i].x, yi = loop[i].y, xj = loop[j].x, yj = loop[j].y;
    // The first comparison lets through just edges whose ends lie on different sides of y, so the
    // division by yj - yi cannot meet zero.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// Adds loops at even nesting depth and subtracts those at odd depth. A 10 x 10 square with a 4 x 4
// hole gives 100 - 16 = 84, and a 2 x 2 island in the hole brings it to 88. The depth of a loop is
// the number of other loops that contain its first point; loops with fewer than three points are
// ignored.
double hatchArea(const std::vector<HatchLoop>& loops) {
  double total = 0;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    if (loops[i].size() < 3) continue;
    // The sign is dropped, since the nesting and not the drawing direction decides whether a loop
    // counts or cuts.
    const double a = std::fabs(measureBulges(loops[i], true).area);
    int depth = 0;
    for (std::size_t j = 0; j < loops.size(); ++j)
      if (j != i && loops[j].size() >= 3 && insideLoop(loops[j], loops[i][0].x, loops[i][0].y))
        ++depth;
    total += depth % 2 == 0 ? a : -a;
  }
  return total;
}

// The measured value of a dimension (degrees for angular).
double dimensionValue(const Dimension& d) {
  switch (d.kind) {
    case DimensionKind::Linear: {
      const Point2 v = d.p2 - d.p1;
      // Projects the vector between the points onto the direction rot: from (0,0) to (3,4) this
      // measures 3 at 0° and 4 at 90°.
      return std::fabs(v.x * std::cos(d.rot) + v.y * std::sin(d.rot));
    }
    case DimensionKind::Aligned:
    case DimensionKind::Radius:
    case DimensionKind::Diameter:
    case DimensionKind::Jogged:
      return length(d.p1, d.p2);
    case DimensionKind::Angular: {
      // Without a centre, the origin takes its place.
      const Point2 c = d.center.value_or(Point2{});
      const double a1 = std::atan2(d.p1.y - c.y, d.p1.x - c.x);
      const double a2 = std::atan2(d.p2.y - c.y, d.p2.x - c.x);
      double s = normalizeAngle(a2 - a1);
      // The smaller of the two angles is reported: points at 10° and 350° differ by 340°, so the
      // result is 20°.
      if (s > std::numbers::pi) s = kTwoPi - s;
      return toDeg(s);
    }
    case DimensionKind::Ordinate: {
      const Point2 o = d.center.value_or(Point2{});
      // Measures along x when the x datum is set and along y otherwise.
      return std::fabs(d.xDatum.value_or(false) ? d.p1.x - o.x : d.p1.y - o.y);
    }
    case DimensionKind::Arc: {
      // Without a centre the midpoint of the two points is used, which makes the radius half their
      // distance.
      const Point2 c = d.center.value_or(Point2{(d.p1.x + d.p2.x) / 2, (d.p1.y + d.p2.y) / 2});
      const double r = length(c, d.p1);
      const double a1 = std::atan2(d.p1.y - c.y, d.p1.x - c.x);
      const double a2 = std::atan2(d.p2.y - c.y, d.p2.x - c.x);
      // The arc runs counter-clockwise from p1 to p2, so swapping the points measures the rest of
      // the circle.
      return r * sweep(a1, a2);
    }
  }
  return 0;
}

// ---- Definition builders ------------------------------------------------------------------

template <class V>
std::optional<V> valueAs(const PropertyValue& v);
// The specializations let property stay generic over V while each accepts its own type alone. A
// text given to a numeric property yields nothing, and the setter then refuses it.
template <>
std::optional<double> valueAs<double>(const PropertyValue& v) {
  return number(v);
}
template <>
std::optional<std::string> valueAs<std::string>(const PropertyValue& v) {
  return text(v);
}
template <>
std::optional<bool> valueAs<bool>(const PropertyValue& v) {
  return boolean(v);
}

// A property of type T with values of V (double, std::string or bool). `g` reads it; `s`
// writes it and returns false to refuse; without `s` it is read-only. Angle kinds are
// shown and entered in degrees while `g` and `s` work in radians.
template <class T, class V, class G, class S = std::nullptr_t>
PropertyDef property(std::string_view key, std::string_view label, PropertyKind kind, G g,
                     S s = nullptr) {
  const bool angle = kind == PropertyKind::Angle;
  PropertyDef d{key, label, kind, nullptr, nullptr};
  // The functions are captured by value, because the definition lives on in the catalogue long
  // after the builder has returned.
  d.get = [g, angle](const Entity& e) -> PropertyValue {
    V v = V(g(e.get<T>()));
    if constexpr (std::is_same_v<V, double>) {
      if (angle) v = toDeg(v);
    }
    return v;
  };
  // Without a setter d.set stays empty, and applyProperty takes that as read-only.
  if constexpr (!std::is_same_v<S, std::nullptr_t>) {
    d.set = [s, angle](const Entity& e, const PropertyValue& value) -> std::optional<Entity> {
      std::optional<V> x = valueAs<V>(value);
      if (!x) return std::nullopt;
      // The conversion happens here once, so setters compare and store radians and must not
      // convert again.
      if constexpr (std::is_same_v<V, double>) {
        if (angle) *x = toRad(*x);
      }
      Entity r = e;
      // s may refuse after looking at the record; the copy is then thrown away and the caller gets
      // nothing.
      if (!s(r.edit<T>(), *x)) return std::nullopt;
      return r;
    };
  }
  return d;
}

// The trailing pack holds one function for a read-only property or two for a writable one; txt and
// flag work the same way.
template <class T, class... Fns>
PropertyDef num(std::string_view key, std::string_view label, PropertyKind kind, Fns... fns) {
  return property<T, double>(key, label, kind, fns...);
}
template <class T, class... Fns>
PropertyDef txt(std::string_view key, std::string_view label, Fns... fns) {
  return property<T, std::string>(key, label, PropertyKind::Text, fns...);
}
template <class T, class... Fns>
PropertyDef flag(std::string_view key, std::string_view label, Fns... fns) {
  return property<T, bool>(key, label, PropertyKind::Bool, fns...);
}

// Position components of a Point2 field.
template <class T>
PropertyDef coordX(std::string_view key, std::string_view label, Point2 T::*p) {
  // The member pointer selects which point of the record is meant, so one helper serves centres,
  // ends and base points alike. The setter takes any number that reaches it, since non-finite ones
  // were stopped in valueAs.
  return num<T>(
      key, label, PropertyKind::Length, [p](const T& v) { return (v.*p).x; },
      [p](T& v, double x) {
        (v.*p).x = x;
        return true;
      });
}
template <class T>
PropertyDef coordY(std::string_view key, std::string_view label, Point2 T::*p) {
  return num<T>(
      key, label, PropertyKind::Length, [p](const T& v) { return (v.*p).y; },
      [p](T& v, double y) {
        (v.*p).y = y;
        return true;
      });
}

// An empty string passes, so the tag setter tests for that separately.
bool noBlank(const std::string& s) {
  for (char c : s)
    if (text_util::isBlank(c)) return false;
  return true;
}

// The shared text-style, height, rotation and position properties of TEXT-like records.
template <class T>
void textBasics(std::vector<PropertyDef>& out) {
  // Read-only: a style can be seen here but not exchanged.
  out.push_back(txt<T>("style", "Estilo", [](const T& t) { return t.style.str(); }));
  // The setter's short form, also used further down, relies on short-circuit evaluation: a bad
  // value yields false before the assignment runs, and a good one is stored and the comma operator
  // yields true.
  out.push_back(num<T>(
      "h", "Altura", PropertyKind::Length, [](const T& t) { return t.height; },
      [](T& t, double v) { return v > 0 && (t.height = v, true); }));
  // The angle is stored as given, so 450° is not reduced to 90°.
  out.push_back(num<T>(
      "rot", "Rotación", PropertyKind::Angle, [](const T& t) { return t.rot; },
      [](T& t, double v) {
        t.rot = v;
        return true;
      }));
  out.push_back(coordX<T>("x", "Posición X", &T::p));
  out.push_back(coordY<T>("y", "Posición Y", &T::p));
}

// Built by hand instead of through property, because the scale belongs to the entity and not to
// its type record. It has no setter; changing a scale may involve resizing, which is the task of
// the annotation functions.
PropertyDef annoProperty() {
  PropertyDef d{"anno", "Anotativo", PropertyKind::Text, nullptr, nullptr};
  d.get = [](const Entity& e) -> PropertyValue {
    if (e.anno()) return t("Sí ({scale})", {{"scale", scaleText(*e.anno())}});
    return t("No");
  };
  return d;
}

std::vector<PropertyDef> buildLine() {
  std::vector<PropertyDef> v;
  v.push_back(coordX<Line>("ax", "Inicio X", &Line::a));
  v.push_back(coordY<Line>("ay", "Inicio Y", &Line::a));
  v.push_back(coordX<Line>("bx", "Fin X", &Line::b));
  v.push_back(coordY<Line>("by", "Fin Y", &Line::b));
  // Setting the length keeps the start point and the direction and moves the end. From (1,1) to
  // (4,5) the length is 5, and entering 10 moves the end to (7,9).
  v.push_back(num<Line>(
      "len", "Longitud", PropertyKind::Length, [](const Line& l) { return length(l.a, l.b); },
      [](Line& l, double len) {
        if (!(len > 0)) return false;
        const double cur = length(l.a, l.b);
        // A line of no length has no direction, so it is extended along the positive x axis.
        const double ang = cur > 0 ? std::atan2(l.b.y - l.a.y, l.b.x - l.a.x) : 0;
        l.b = {l.a.x + len * std::cos(ang), l.a.y + len * std::sin(ang)};
        return true;
      }));
  // Turns the line about its start point and keeps its length. A line of no length stays a point.
  v.push_back(num<Line>(
      "ang", "Ángulo", PropertyKind::Angle,
      [](const Line& l) { return normalizeAngle(std::atan2(l.b.y - l.a.y, l.b.x - l.a.x)); },
      [](Line& l, double ang) {
        const double len = length(l.a, l.b);
        l.b = {l.a.x + len * std::cos(ang), l.a.y + len * std::sin(ang)};
        return true;
      }));
  return v;
}

std::vector<PropertyDef> buildCircle() {
  std::vector<PropertyDef> v;
  v.push_back(coordX<Circle>("cx", "Centro X", &Circle::c));
  v.push_back(coordY<Circle>("cy", "Centro Y", &Circle::c));
  v.push_back(num<Circle>(
      "r", "Radio", PropertyKind::Length, [](const Circle& c) { return c.r; },
      [](Circle& c, double r) { return r > 0 && (c.r = r, true); }));
  // The diameter is not stored; both entries read and write the same radius, so a diameter of 10
  // sets it to 5.
  v.push_back(num<Circle>(
      "d", "Diámetro", PropertyKind::Length, [](const Circle& c) { return 2 * c.r; },
      [](Circle& c, double d) { return d > 0 && (c.r = d / 2, true); }));
  // Circumference and area are derived from the radius and cannot be set.
  v.push_back(num<Circle>("per", "Circunferencia", PropertyKind::Length,
                          [](const Circle& c) { return kTwoPi * c.r; }));
  v.push_back(num<Circle>("area", "Área", PropertyKind::Area,
                          [](const Circle& c) { return std::numbers::pi * c.r * c.r; }));
  return v;
}

std::vector<PropertyDef> buildArc() {
  std::vector<PropertyDef> v;
  v.push_back(coordX<Arc>("cx", "Centro X", &Arc::c));
  v.push_back(coordY<Arc>("cy", "Centro Y", &Arc::c));
  v.push_back(num<Arc>(
      "r", "Radio", PropertyKind::Length, [](const Arc& a) { return a.r; },
      [](Arc& a, double r) { return r > 0 && (a.r = r, true); }));
  // Both end angles are reduced to one turn when written, so entering 370° stores 10°.
  v.push_back(num<Arc>(
      "start", "Ángulo inicial", PropertyKind::Angle, [](const Arc& a) { return a.start; },
      [](Arc& a, double s) {
        a.start = normalizeAngle(s);
        return true;
      }));
  v.push_back(num<Arc>(
      "end", "Ángulo final", PropertyKind::Angle, [](const Arc& a) { return a.end; },
      [](Arc& a, double s) {
        a.end = normalizeAngle(s);
        return true;
      }));
  // Derived from the two end angles, counter-clockwise from start to end: 350° to 10° shows 20°,
  // and equal angles show a full circle.
  v.push_back(num<Arc>("sweep", "Ángulo total", PropertyKind::Angle,
                       [](const Arc& a) { return sweep(a.start, a.end); }));
  // The sweep is in radians here, so multiplying by the radius gives the length directly: radius 2
  // over a quarter turn is about 3.14.
  v.push_back(num<Arc>("len", "Longitud de arco", PropertyKind::Length,
                       [](const Arc& a) { return a.r * sweep(a.start, a.end); }));
  return v;
}

std::vector<PropertyDef> buildLwPolyline() {
  std::vector<PropertyDef> v;
  v.push_back(flag<LwPolyline>(
      "closed", "Cerrada", [](const LwPolyline& p) { return p.closed; },
      [](LwPolyline& p, bool on) {
        // Closing needs at least three vertices, while opening is accepted for any number.
        if (on && p.vertices.size() < 3) return false;
        p.closed = on;
        return true;
      }));
  // Zero is accepted here, unlike for a radius or a height, and negative widths are refused.
  v.push_back(num<LwPolyline>(
      "width", "Grosor global", PropertyKind::Length, [](const LwPolyline& p) { return p.width; },
      [](LwPolyline& p, double w) { return w >= 0 && (p.width = w, true); }));
  v.push_back(num<LwPolyline>("n", "Vértices", PropertyKind::Number, [](const LwPolyline& p) {
    return static_cast<double>(p.vertices.size());
  }));
  v.push_back(num<LwPolyline>("len", "Longitud", PropertyKind::Length, [](const LwPolyline& p) {
    return measureBulges(p.vertices, p.closed).length;
  }));
  // The drawing direction would show up as a sign, so the absolute value is taken. An open
  // polyline shows 0.
  v.push_back(num<LwPolyline>("area", "Área", PropertyKind::Area, [](const LwPolyline& p) {
    return std::fabs(measureBulges(p.vertices, p.closed).area);
  }));
  return v;
}

std::vector<PropertyDef> buildPoint() {
  return {coordX<Point>("x", "Posición X", &Point::p), coordY<Point>("y", "Posición Y", &Point::p)};
}

std::vector<PropertyDef> buildXLine() {
  std::vector<PropertyDef> v;
  v.push_back(coordX<XLine>("x", "Punto base X", &XLine::p));
  v.push_back(coordY<XLine>("y", "Punto base Y", &XLine::p));
  v.push_back(num<XLine>(
      "ang", "Ángulo", PropertyKind::Angle,
      [](const XLine& x) { return normalizeAngle(std::atan2(x.d.y, x.d.x)); },
      [](XLine& x, double a) {
        // The direction is stored as a vector of length 1, whatever length it had before.
        x.d = {std::cos(a), std::sin(a)};
        // The optional dir is dropped along with the change, so no earlier value stays beside the
        // new d.
        x.dir.reset();
        return true;
      }));
  return v;
}

// An ellipse is stored as the vector of its major radius and the ratio of minor to major. Both
// radii are therefore derived, and the setters have to turn a length back into that form.
std::vector<PropertyDef> buildEllipse() {
  std::vector<PropertyDef> v;
  auto major = [](const Ellipse& e) { return std::hypot(e.major.x, e.major.y); };
  v.push_back(coordX<Ellipse>("cx", "Centro X", &Ellipse::c));
  v.push_back(coordY<Ellipse>("cy", "Centro Y", &Ellipse::c));
  // Changing the major radius keeps the minor one, so the ratio must follow: with radius 10 and
  // ratio 0.5, entering 20 keeps the minor radius at 5 and sets the ratio to 0.25. The vector is
  // scaled and keeps its direction.
  v.push_back(
      num<Ellipse>("a", "Radio mayor", PropertyKind::Length, major, [major](Ellipse& e, double a) {
        const double cur = major(e);
        const double minor = cur * e.ratio;
        // A major radius below the minor one would push the ratio above 1, and a current length of
        // zero gives no direction to scale.
        if (!(a > 0) || a < minor || cur <= 0) return false;
        e.major = e.major * (a / cur);
        e.ratio = minor / a;
        return true;
      }));
  // Touches the ratio alone. The value must be above zero and at most the major radius, which also
  // refuses any value when the major radius is zero.
  v.push_back(num<Ellipse>(
      "b", "Radio menor", PropertyKind::Length,
      [major](const Ellipse& e) { return major(e) * e.ratio; },
      [major](Ellipse& e, double b) {
        const double a = major(e);
        if (!(b > 0) || b > a) return false;
        e.ratio = b / a;
        return true;
      }));
  // Read from the direction of the major vector, since the record has no rotation field of its own
  // to show here.
  v.push_back(num<Ellipse>("rot", "Rotación", PropertyKind::Angle, [](const Ellipse& e) {
    return normalizeAngle(std::atan2(e.major.y, e.major.x));
  }));
  v.push_back(num<Ellipse>("sweep", "Ángulo total", PropertyKind::Angle,
                           [](const Ellipse& e) { return sweep(e.start, e.end); }));
  return v;
}

std::vector<PropertyDef> buildInsert() {
  std::vector<PropertyDef> v;
  // An insert without a block shows an empty name.
  v.push_back(txt<Insert>("name", "Nombre",
                          [](const Insert& i) { return i.block ? i.block->name : std::string(); }));
  v.push_back(coordX<Insert>("x", "Posición X", &Insert::p));
  v.push_back(coordY<Insert>("y", "Posición Y", &Insert::p));
  // Negative factors are allowed and mirror the block; zero would flatten it and is refused. The y
  // factor follows the same rule.
  v.push_back(num<Insert>(
      "sx", "Escala X", PropertyKind::Number, [](const Insert& i) { return i.sx; },
      [](Insert& i, double s) { return s != 0 && (i.sx = s, true); }));
  v.push_back(num<Insert>(
      "sy", "Escala Y", PropertyKind::Number, [](const Insert& i) { return i.sy; },
      [](Insert& i, double s) { return s != 0 && (i.sy = s, true); }));
  v.push_back(num<Insert>(
      "rot", "Rotación", PropertyKind::Angle, [](const Insert& i) { return i.rot; },
      [](Insert& i, double r) {
        i.rot = r;
        return true;
      }));
  return v;
}

std::vector<PropertyDef> buildText() {
  std::vector<PropertyDef> v;
  // Empty content is refused, so a text cannot be made invisible by clearing it here.
  v.push_back(txt<Text>(
      "text", "Contenido", [](const Text& t) { return t.text; },
      [](Text& t, const std::string& s) { return !s.empty() && (t.text = s, true); }));
  textBasics<Text>(v);
  // Combines the two alignment codes into one name, for display only.
  v.push_back(txt<Text>("just", "Justificación",
                        [](const Text& t) { return justificationName(t.hAlign, t.vAlign); }));
  v.push_back(num<Text>(
      "wf", "Factor de anchura", PropertyKind::Number, [](const Text& t) { return t.widthFactor; },
      [](Text& t, double w) { return w > 0 && (t.widthFactor = w, true); }));
  // The value arrives in radians and is turned back to degrees for the limit: 84° is accepted, 85°
  // and -85° are not.
  v.push_back(num<Text>(
      "obl", "Ángulo oblicuo", PropertyKind::Angle, [](const Text& t) { return t.oblique; },
      [](Text& t, double o) { return std::fabs(toDeg(o)) < 85 && (t.oblique = o, true); }));
  return v;
}

std::vector<PropertyDef> buildMText() {
  std::vector<PropertyDef> v;
  v.push_back(txt<MText>(
      "text", "Contenido", [](const MText& t) { return t.text; },
      [](MText& t, const std::string& s) { return !s.empty() && (t.text = s, true); }));
  textBasics<MText>(v);
  // Multi-line text has a single attachment code from 1 to 9 in place of the two codes of Text.
  v.push_back(txt<MText>("attach", "Justificación",
                         [](const MText& t) { return attachmentName(t.attach); }));
  // A width of zero is allowed, so a column is not required.
  v.push_back(num<MText>(
      "w", "Anchura", PropertyKind::Length, [](const MText& t) { return t.width; },
      [](MText& t, double w) { return w >= 0 && (t.width = w, true); }));
  // Accepts factors from 0.25 to 4, both ends included.
  v.push_back(num<MText>(
      "ls", "Factor de interlineado", PropertyKind::Number,
      [](const MText& t) { return t.lineSpacing; },
      [](MText& t, double f) { return f >= 0.25 && f <= 4 && (t.lineSpacing = f, true); }));
  return v;
}

std::vector<PropertyDef> buildAttDef() {
  std::vector<PropertyDef> v;
  // A tag must not be empty or contain blanks. It goes through upperName before it is stored, so
  // the value read back can differ from the one entered.
  v.push_back(txt<AttDef>(
      "tag", "Etiqueta", [](const AttDef& a) { return a.tag; },
      [](AttDef& a, const std::string& s) {
        if (s.empty() || !noBlank(s)) return false;
        a.tag = upperName(s);
        return true;
      }));
  v.push_back(txt<AttDef>(
      "prompt", "Mensaje", [](const AttDef& a) { return a.prompt; },
      [](AttDef& a, const std::string& s) {
        a.prompt = s;
        return true;
      }));
  // In contrast to Text, an empty default is accepted here.
  v.push_back(txt<AttDef>(
      "text", "Valor por defecto", [](const AttDef& a) { return a.text; },
      [](AttDef& a, const std::string& s) {
        a.text = s;
        return true;
      }));
  v.push_back(flag<AttDef>(
      "inv", "Invisible", [](const AttDef& a) { return (a.flags & attflag::kInvisible) != 0; },
      [](AttDef& a, bool on) {
        // Changes the one bit and leaves the other flags as they are.
        a.flags = on ? (a.flags | attflag::kInvisible) : (a.flags & ~attflag::kInvisible);
        return true;
      }));
  // Shown without a setter, so it cannot be switched here.
  v.push_back(flag<AttDef>("const", "Constante",
                           [](const AttDef& a) { return (a.flags & attflag::kConstant) != 0; }));
  textBasics<AttDef>(v);
  return v;
}

std::vector<PropertyDef> buildDimension() {
  std::vector<PropertyDef> v;
  v.push_back(txt<Dimension>("kind", "Tipo",
                             [](const Dimension& d) { return dimensionKindDisplayName(d.kind); }));
  // The kind is Number even for angular dimensions, because dimensionValue already returns
  // degrees; with the Angle kind they would be converted a second time.
  v.push_back(num<Dimension>("value", "Medida", PropertyKind::Number, dimensionValue));
  v.push_back(txt<Dimension>(
      "text", "Texto (<> = medida)", [](const Dimension& d) { return d.text; },
      [](Dimension& d, const std::string& s) {
        // "<>" on its own means the plain measurement, which is stored as an empty text. Within a
        // longer text the marks are kept.
        d.text = s == "<>" ? std::string() : s;
        return true;
      }));
  // A dimension without a style shows an empty name.
  v.push_back(txt<Dimension>("style", "Estilo de cota", [](const Dimension& d) {
    return d.style ? d.style->name : std::string();
  }));
  // Moving an origin point also changes the measured value, which is computed at each read and not
  // stored.
  v.push_back(coordX<Dimension>("x1", "Origen 1 X", &Dimension::p1));
  v.push_back(coordY<Dimension>("y1", "Origen 1 Y", &Dimension::p1));
  v.push_back(coordX<Dimension>("x2", "Origen 2 X", &Dimension::p2));
  v.push_back(coordY<Dimension>("y2", "Origen 2 Y", &Dimension::p2));
  return v;
}

std::vector<PropertyDef> buildLeader() {
  std::vector<PropertyDef> v;
  // The vertex count is informative; vertices are not added or removed through properties.
  v.push_back(num<Leader>("n", "Vértices", PropertyKind::Number,
                          [](const Leader& l) { return static_cast<double>(l.vertices.size()); }));
  v.push_back(flag<Leader>(
      "arrow", "Flecha", [](const Leader& l) { return l.arrow; },
      [](Leader& l, bool on) {
        l.arrow = on;
        return true;
      }));
  v.push_back(txt<Leader>("style", "Estilo de cota",
                          [](const Leader& l) { return l.style ? l.style->name : std::string(); }));
  return v;
}

// Pattern lines are stored scaled and rotated, so a new scale or angle maps them directly.
void rescalePatternLines(Hatch& h, double factor, double turn) {
  // Each vector is turned by turn and then scaled by factor. With factor 2 and no turn an offset
  // of (0,3) becomes (0,6); with factor 1 and a turn of 90°, (3,0) becomes (0,3).
  const double c = std::cos(turn), s = std::sin(turn);
  auto rot = [&](Point2 p) {
    return Point2{(p.x * c - p.y * s) * factor, (p.x * s + p.y * c) * factor};
  };
  std::vector<HatchLine>& lines = h.lines.edit();
  for (auto& l : lines) {
    // The angle takes just the turn, since scaling equally in x and y does not change a direction.
    l.angle += turn;
    l.base = rot(l.base);
    l.offset = rot(l.offset);
    for (double& d : l.dashes) d *= factor;
  }
}

std::vector<PropertyDef> buildHatch() {
  std::vector<PropertyDef> v;
  // A solid hatch shows the translated word in place of its pattern name.
  v.push_back(txt<Hatch>("pattern", "Patrón",
                         [](const Hatch& h) { return h.solid ? t("Sólido") : h.pattern; }));
  v.push_back(num<Hatch>(
      "scale", "Escala del patrón", PropertyKind::Number, [](const Hatch& h) { return h.scale; },
      [](Hatch& h, double s) {
        // A solid fill has no pattern to scale, and the old scale must be positive because it is
        // the divisor below.
        if (h.solid || !(s > 0) || !(h.scale > 0)) return false;
        // The lines already contain the old scale, so they are multiplied by the ratio: from 2 to
        // 3 the factor is 1.5. This has to run before h.scale is overwritten.
        rescalePatternLines(h, s / h.scale, 0);
        h.scale = s;
        return true;
      }));
  v.push_back(num<Hatch>(
      "angle", "Ángulo del patrón", PropertyKind::Angle, [](const Hatch& h) { return h.angle; },
      [](Hatch& h, double a) {
        if (h.solid) return false;
        // Only the difference to the old angle is applied, so this too must come before the new
        // angle is stored.
        rescalePatternLines(h, 1, a - h.angle);
        h.angle = a;
        return true;
      }));
  v.push_back(num<Hatch>("loops", "Contornos", PropertyKind::Number,
                         [](const Hatch& h) { return static_cast<double>(h.loops->size()); }));
  // Worked out anew at each read, with each loop tested against the others, so the cost grows with
  // the square of the number of loops.
  v.push_back(num<Hatch>("area", "Área", PropertyKind::Area,
                         [](const Hatch& h) { return hatchArea(*h.loops); }));
  return v;
}

std::vector<PropertyDef> buildSectionPlane() {
  return {flag<SectionPlane>(
      "live", "Sección viva", [](const SectionPlane& s) { return s.live; },
      [](SectionPlane& s, bool on) {
        s.live = on;
        return true;
      })};
}

std::vector<PropertyDef> buildViewport() {
  std::vector<PropertyDef> v;
  v.push_back(coordX<Viewport>("cx", "Centro X", &Viewport::c));
  v.push_back(coordY<Viewport>("cy", "Centro Y", &Viewport::c));
  v.push_back(num<Viewport>(
      "w", "Anchura", PropertyKind::Length, [](const Viewport& p) { return p.w; },
      [](Viewport& p, double w) { return w > 0 && (p.w = w, true); }));
  v.push_back(num<Viewport>(
      "h", "Altura", PropertyKind::Length, [](const Viewport& p) { return p.h; },
      [](Viewport& p, double h) { return h > 0 && (p.h = h, true); }));
  // The record holds the reciprocal of what is shown: a scale of 0.02 reads as 50, and entering
  // 100 stores 0.01.
  v.push_back(num<Viewport>(
      "scale", "Escala (1:N)", PropertyKind::Number, [](const Viewport& p) { return 1 / p.scale; },
      [](Viewport& p, double n) { return n > 0 && (p.scale = 1 / n, true); }));
  v.push_back(flag<Viewport>(
      "locked", "Vista bloqueada", [](const Viewport& p) { return p.locked.value_or(false); },
      [](Viewport& p, bool on) {
        // Unlocked is stored as no value instead of false, and the getter reads a missing value as
        // unlocked.
        if (on)
          p.locked = true;
        else
          p.locked.reset();
        return true;
      }));
  return v;
}

// The entries for a spline are all read-only: they report the size and form of the curve but do
// not reshape it.
std::vector<PropertyDef> buildSpline() {
  std::vector<PropertyDef> v;
  v.push_back(num<Spline>("degree", "Grado", PropertyKind::Number,
                          [](const Spline& s) { return static_cast<double>(s.degree); }));
  // A spline without a list of fit points shows 0.
  v.push_back(num<Spline>(
      "fitPoints", "Puntos de ajuste", PropertyKind::Number,
      [](const Spline& s) { return s.fit ? static_cast<double>(s.fit->size()) : 0.0; }));
  v.push_back(num<Spline>("ctrlPoints", "Puntos de control", PropertyKind::Number,
                          [](const Spline& s) { return static_cast<double>(s.ctrl.size()); }));
  v.push_back(flag<Spline>("closed", "Cerrada", [](const Spline& s) { return s.closed; }));
  return v;
}

std::vector<PropertyDef> buildMLeader() {
  std::vector<PropertyDef> v;
  // The text may be cleared here, in contrast to Text and MText.
  v.push_back(txt<MLeader>(
      "text", "Contenido", [](const MLeader& m) { return m.text; },
      [](MLeader& m, const std::string& s) {
        m.text = s;
        return true;
      }));
  v.push_back(num<MLeader>(
      "height", "Altura", PropertyKind::Length, [](const MLeader& m) { return m.height; },
      [](MLeader& m, double h) { return h > 0 && (m.height = h, true); }));
  // Arrow size and landing length may be zero, while the text height above must be greater.
  v.push_back(num<MLeader>(
      "arrowSize", "Tamaño de flecha", PropertyKind::Length,
      [](const MLeader& m) { return m.arrowSize; },
      [](MLeader& m, double s) { return s >= 0 && (m.arrowSize = s, true); }));
  v.push_back(num<MLeader>(
      "dogleg", "Longitud del apoyo", PropertyKind::Length,
      [](const MLeader& m) { return m.dogleg; },
      [](MLeader& m, double s) { return s >= 0 && (m.dogleg = s, true); }));
  v.push_back(num<MLeader>("leaders", "Directrices", PropertyKind::Number,
                           [](const MLeader& m) { return static_cast<double>(m.leaders.size()); }));
  return v;
}

std::vector<PropertyDef> buildTable() {
  std::vector<PropertyDef> v;
  v.push_back(coordX<Table>("cx", "Posición X", &Table::p));
  v.push_back(coordY<Table>("cy", "Posición Y", &Table::p));
  // Sets the letter height alone. Rows and columns keep their size, whereas a change of annotation
  // scale resizes them as well.
  v.push_back(num<Table>(
      "height", "Altura de texto", PropertyKind::Length, [](const Table& t) { return t.height; },
      [](Table& t, double h) { return h > 0 && (t.height = h, true); }));
  v.push_back(num<Table>("nrows", "Filas", PropertyKind::Number,
                         [](const Table& t) { return static_cast<double>(t.rows.size()); }));
  v.push_back(num<Table>("ncols", "Columnas", PropertyKind::Number,
                         [](const Table& t) { return static_cast<double>(t.cols.size()); }));
  return v;
}

std::vector<PropertyDef> buildTolerance() {
  std::vector<PropertyDef> v;
  v.push_back(num<Tolerance>(
      "height", "Altura de texto", PropertyKind::Length,
      [](const Tolerance& t) { return t.height; },
      [](Tolerance& t, double h) { return h > 0 && (t.height = h, true); }));
  // Stored as entered, with no reduction to one turn.
  v.push_back(num<Tolerance>(
      "rot", "Rotación", PropertyKind::Angle, [](const Tolerance& t) { return t.rot; },
      [](Tolerance& t, double r) {
        t.rot = r;
        return true;
      }));
  return v;
}

// An image is placed by two vectors, u along its width and v along its height, which are
// multiplied by the size fields to give the drawn extent.
std::vector<PropertyDef> buildImage() {
  std::vector<PropertyDef> v;
  auto lenU = [](const Image& i) { return std::hypot(i.u.x, i.u.y); };
  auto lenV = [](const Image& i) { return std::hypot(i.v.x, i.v.y); };
  v.push_back(txt<Image>("path", "Archivo", [](const Image& i) { return i.path; }));
  v.push_back(coordX<Image>("cx", "Posición X", &Image::p));
  v.push_back(coordY<Image>("cy", "Posición Y", &Image::p));
  // Scales u and v by the same factor, so the proportions hold and the height follows. With u of
  // length 0.5 and a size of 200 the width is 100, and entering 50 halves both vectors.
  v.push_back(num<Image>(
      "width", "Anchura", PropertyKind::Length,
      [lenU](const Image& i) { return lenU(i) * i.size.w; },
      [lenU](Image& i, double w) {
        const double cur = lenU(i) * i.size.w;
        // A present width of zero gives no factor to scale by, so the change is refused.
        if (!(w > 0) || !(cur > 0)) return false;
        const double f = w / cur;
        i.u = i.u * f;
        i.v = i.v * f;
        return true;
      }));
  // Read-only, since it changes together with the width.
  v.push_back(num<Image>("height", "Altura", PropertyKind::Length,
                         [lenV](const Image& i) { return lenV(i) * i.size.h; }));
  // Makes the entry for one of the integer fields that run from 0 to 100. The range is tested
  // before rounding, so 100.4 is refused, while 49.6 is stored as 50.
  auto percent = [](std::string_view key, std::string_view label, int Image::*field) {
    return num<Image>(
        key, label, PropertyKind::Number,
        [field](const Image& i) { return static_cast<double>(i.*field); },
        [field](Image& i, double x) {
          if (x < 0 || x > 100) return false;
          i.*field = static_cast<int>(std::lround(x));
          return true;
        });
  };
  v.push_back(percent("brightness", "Brillo", &Image::brightness));
  v.push_back(percent("contrast", "Contraste", &Image::contrast));
  v.push_back(percent("fade", "Difuminado", &Image::fade));
  // The property is the opposite of the stored flag. A visible image has no value in hidden, so
  // switching on clears the field instead of writing false.
  v.push_back(flag<Image>(
      "shown", "Mostrar imagen", [](const Image& i) { return !i.hidden.value_or(false); },
      [](Image& i, bool on) {
        if (on)
          i.hidden.reset();
        else
          i.hidden = true;
        return true;
      }));
  return v;
}

// The properties of a kind besides the annotation scale.
std::vector<PropertyDef> buildKind(EntityType t) {
  switch (t) {
    case EntityType::Line:
      return buildLine();
    case EntityType::Circle:
      return buildCircle();
    case EntityType::Arc:
      return buildArc();
    case EntityType::LwPolyline:
      return buildLwPolyline();
    case EntityType::Point:
      return buildPoint();
    case EntityType::XLine:
      return buildXLine();
    case EntityType::Ellipse:
      return buildEllipse();
    case EntityType::Insert:
      return buildInsert();
    case EntityType::Text:
      return buildText();
    case EntityType::MText:
      return buildMText();
    case EntityType::AttDef:
      return buildAttDef();
    case EntityType::Dimension:
      return buildDimension();
    case EntityType::Leader:
      return buildLeader();
    case EntityType::Hatch:
      return buildHatch();
    case EntityType::SectionPlane:
      return buildSectionPlane();
    case EntityType::Viewport:
      return buildViewport();
    case EntityType::Spline:
      return buildSpline();
    case EntityType::MLeader:
      return buildMLeader();
    case EntityType::Table:
      return buildTable();
    case EntityType::Tolerance:
      return buildTolerance();
    case EntityType::Image:
      return buildImage();
    // These kinds have no properties of their own and get an empty list, so a key lookup finds
    // nothing for them unless the annotation entry is added.
    case EntityType::Polyline3D:
    case EntityType::Face3D:
    case EntityType::Solid3D:
    case EntityType::Region:
    case EntityType::Mesh:
    case EntityType::Raw:
    case EntityType::Attrib:
      break;
  }
  return {};
}

// Uses the numeric value of each type as its position, so the enumerators must run from 0 to
// kEntityTypeCount - 1 without gaps.
std::array<std::vector<PropertyDef>, kEntityTypeCount> buildCatalogue() {
  std::array<std::vector<PropertyDef>, kEntityTypeCount> c;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const auto t = static_cast<EntityType>(i);
    c[i] = buildKind(t);
    // Added after the list is built, so the annotation entry comes last for the kinds that have
    // it.
    if (isAnnotationKind(t)) c[i].push_back(annoProperty());
  }
  return c;
}

// The static is initialized once, even with several threads calling, and is not changed
// afterwards. References and pointers into it therefore stay valid.
const std::array<std::vector<PropertyDef>, kEntityTypeCount>& catalogue() {
  static const auto c = buildCatalogue();
  return c;
}

}  // namespace

// The kind is used as an index, so the names must stand in the same order as the enumerators; a
// new kind needs a name here as well.
std::string_view propertyKindName(PropertyKind k) {
  static constexpr std::array<std::string_view, 6> names = {"length", "angle", "area",
                                                            "number", "text",  "bool"};
  return names[static_cast<std::size_t>(k)];
}

const std::vector<PropertyDef>& entityProperties(EntityType type) {
  return catalogue()[static_cast<std::size_t>(type)];
}

// Compares keys exactly, upper and lower case included. The same key can exist for several types
// with different meanings, such as "h", so the type is part of the question. The pointer refers to
// the catalogue and must not be deleted.
const PropertyDef* findProperty(EntityType type, std::string_view key) {
  for (const auto& d : entityProperties(type))
    if (d.key == key) return &d;
  return nullptr;
}

// No value means that the type has no such key; a property that is merely empty comes back as an
// empty text.
std::optional<PropertyValue> propertyValue(const Entity& e, std::string_view key) {
  const PropertyDef* d = findProperty(e.type(), key);
  if (!d) return std::nullopt;
  return d->get(e);
}

// Returns a changed copy, or nothing when the key is unknown, the property is read-only, the value
// has the wrong type or is not finite, or the setter refuses it. The result does not tell these
// cases apart. Angles are given in degrees, so 90 for a line's "ang" points it straight up.
std::optional<Entity> applyProperty(const Entity& e, std::string_view key,
                                    const PropertyValue& value) {
  const PropertyDef* d = findProperty(e.type(), key);
  if (!d || !d->set) return std::nullopt;
  if (const double* x = std::get_if<double>(&value); x && !std::isfinite(*x)) return std::nullopt;
  return d->set(e, value);
}

// Works on the value alone, without knowing its kind, so no unit is added and angles must already
// be in degrees, as propertyValue delivers them.
std::string propertyText(const PropertyValue& value) {
  if (const double* d = std::get_if<double>(&value)) return shortNumber(*d);
  if (const bool* b = std::get_if<bool>(&value)) return *b ? t("Sí") : t("No");
  return std::get<std::string>(value);
}

}  // namespace tessaro
