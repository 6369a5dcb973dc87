#include "tessaro/geom/curves.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "tessaro/geom/angle.h"
#include "tessaro/geom/arcs.h"
#include "tessaro/geom/vec.h"

namespace tessaro::geom {

namespace {

// The step angle whose chord deviates from the arc by 0.2 % of the radius.
const double kArcStep = 2 * std::acos(1 - 0.002);

}  // namespace

int arcSegmentCount(double sweep) {
  const double n = std::ceil(std::fabs(sweep) / kArcStep);
  if (!(n >= 4)) return 4;
  return n > 1024 ? 1024 : static_cast<int>(n);
}

void appendArc(Polyline& out, Point2 c, double r, double start, double sweep, bool withStart) {
  const int n = arcSegmentCount(sweep);
  const double step = sweep / n;
  out.reserve(out.size() + n + 1);
  // Rotate the radius vector incrementally; the last point is computed exactly.
  const double cs = std::cos(step), sn = std::sin(step);
  double vx = r * std::cos(start), vy = r * std::sin(start);
  if (withStart) out.push_back({c.x + vx, c.y + vy});
  for (int i = 1; i < n; ++i) {
    if ((i & 15) == 0) {  // resynchronise to keep rounding from drifting
      vx = r * std::cos(start + i * step);
      vy = r * std::sin(start + i * step);
    } else {
      const double nx = vx * cs - vy * sn;
      vy = vx * sn + vy * cs;
      vx = nx;
    }
    out.push_back({c.x + vx, c.y + vy});
  }
  out.push_back(polar(c, start + sweep, r));
}

Polyline flattenArc(const ArcPrim& arc) {
  Polyline out;
  appendArc(out, arc.c, arc.r, arc.start, ccwSweep(arc.start, arc.end));
  return out;
}

Polyline flattenCircle(Point2 c, double r) {
  Polyline out;
  appendArc(out, c, r, 0, kTwoPi);
  return out;
}

void appendBulgeSegment(Polyline& out, Point2 a, Point2 b, double bulge) {
  const auto circle = bulgeCentre(a, b, bulge);
  if (!circle) {
    out.push_back(b);
    return;
  }
  // The arc from a's angle through the signed included angle reaches b.
  const double sweep = 4 * std::atan(bulge);
  appendArc(out, circle->c, circle->r, angleTo(circle->c, a), sweep, false);
  out.back() = b;
}

Point2 ellipsePoint(const EllipseGeom& e, double t) {
  const double cs = std::cos(t), sn = std::sin(t) * e.ratio;
  return {e.c.x + e.major.x * cs - e.major.y * sn, e.c.y + e.major.y * cs + e.major.x * sn};
}

double ellipseSweep(const EllipseGeom& e) {
  const double s = normalizeAngle(e.end - e.start);
  return s < 1e-12 ? kTwoPi : s;
}

bool ellipseClosed(const EllipseGeom& e) { return ellipseSweep(e) >= kTwoPi - 1e-9; }

int ellipseSegmentCount(const EllipseGeom& e) {
  const double n = std::ceil(arcSegmentCount(ellipseSweep(e)) /
                             std::fmax(0.15, std::sqrt(std::fabs(e.ratio))));
  return static_cast<int>(std::min(2048.0, n));
}

void appendEllipse(Polyline& out, const EllipseGeom& e) {
  const double sweep = ellipseSweep(e);
  const int n = ellipseSegmentCount(e);
  out.reserve(out.size() + n + 1);
  // (cos t, sin t) turned step by step, resynchronised every 16 points; ends exact.
  const double step = sweep / n, cs = std::cos(step), sn = std::sin(step);
  const Point2 minor = perpendicular(e.major) * e.ratio;
  double ct = std::cos(e.start), st = std::sin(e.start);
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (i & 15) == 0) {
      ct = std::cos(e.start + i * step);
      st = std::sin(e.start + i * step);
    }
    out.push_back(e.c + e.major * ct + minor * st);
    const double nc = ct * cs - st * sn;
    st = st * cs + ct * sn;
    ct = nc;
  }
  out.push_back(ellipsePoint(e, e.start + sweep));
}

Polyline flattenEllipse(const EllipseGeom& e) {
  Polyline out;
  appendEllipse(out, e);
  return out;
}

double ellipseParamOfAngle(double ratio, double phi) {
  return normalizeAngle(std::atan2(std::sin(phi), ratio * std::cos(phi)));
}

bool splineWellFormed(const SplineView& s) {
  return s.ctrl.size() >= 2 && s.degree >= 1 &&
         s.ctrl.size() > static_cast<size_t>(s.degree) &&
         s.knots.size() == s.ctrl.size() + static_cast<size_t>(s.degree) + 1;
}

std::pair<double, double> splineRange(const SplineView& s) {
  return {s.knots[s.degree], s.knots[s.ctrl.size()]};
}

int splineSpan(const SplineView& s, double u) {
  const int p = s.degree, n = static_cast<int>(s.ctrl.size());
  const double end = s.knots[n];
  if (u >= end) {
    for (int k = n - 1; k > p; --k)
      if (s.knots[k] < end) return k;
    return p;
  }
  if (u <= s.knots[p]) {
    int k = p;
    while (k + 1 < n && s.knots[k + 1] <= u) ++k;
    return k;
  }
  int lo = p, hi = n;  // knots[lo] <= u < knots[hi]
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (u < s.knots[mid])
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

namespace {

// The homogeneous control points (x*w, y*w, w) of knot span k.
void loadSpan(const SplineView& s, int k, double* x, double* y, double* w) {
  const int p = s.degree;
  const bool rational = !s.weights.empty();
  for (int j = 0; j <= p; ++j) {
    const int i = j + k - p;
    const double wi = rational && i < static_cast<int>(s.weights.size()) ? s.weights[i] : 1;
    x[j] = s.ctrl[i].x * wi;
    y[j] = s.ctrl[i].y * wi;
    w[j] = wi;
  }
}

// De Boor's triangle over the loaded points; alpha(r, j) is the blend factor of level r.
template <class Alpha>
Point2 deBoorTriangle(int p, double* x, double* y, double* w, bool rational, Alpha alpha) {
  for (int r = 1; r <= p; ++r) {
    for (int j = p; j >= r; --j) {
      const double a = alpha(r, j);
      x[j] = (1 - a) * x[j - 1] + a * x[j];
      y[j] = (1 - a) * y[j - 1] + a * y[j];
      w[j] = (1 - a) * w[j - 1] + a * w[j];
    }
  }
  if (!rational || w[p] == 0 || w[p] == 1) return {x[p], y[p]};
  return {x[p] / w[p], y[p] / w[p]};
}

// Working storage for one evaluation: on the stack up to degree 15.
struct SpanBuffer {
  static constexpr int kStack = 16;
  double stack[3 * kStack];
  std::vector<double> heap;
  double *x, *y, *w;
  explicit SpanBuffer(int p) {
    double* base = stack;
    if (p + 1 > kStack) {
      heap.resize(3 * (p + 1));
      base = heap.data();
    }
    x = base;
    y = base + (p + 1);
    w = base + 2 * (p + 1);
  }
};

Point2 pointInSpan(const SplineView& s, double u, int k) {
  const int p = s.degree;
  SpanBuffer b(p);
  loadSpan(s, k, b.x, b.y, b.w);
  return deBoorTriangle(p, b.x, b.y, b.w, !s.weights.empty(), [&](int r, int j) {
    const double lo = s.knots[j + k - p], den = s.knots[j + 1 + k - r] - lo;
    return den == 0 ? 0 : (u - lo) / den;
  });
}

// The points a + (b - a) * i / steps, i = 1 .. steps - 1, of span k. The homogeneous
// coordinates are polynomials of degree p in the parameter, so after p + 1 exact evaluations
// the rest follow by forward differences, taken relative to the span's first control point to
// keep survey-sized coordinates exact.
void appendIntervalPoints(Polyline& out, const SplineView& s, int k, double a, double b,
                          int steps) {
  const int p = s.degree;
  const bool rational = !s.weights.empty();
  const Point2 origin = s.ctrl[k - p];
  auto local = [&](double u) {
    SpanBuffer buf(p);
    loadSpan(s, k, buf.x, buf.y, buf.w);
    for (int j = 0; j <= p; ++j) {
      buf.x[j] -= origin.x * buf.w[j];
      buf.y[j] -= origin.y * buf.w[j];
    }
    // The homogeneous point itself, without the division.
    std::array<double, 3> h{};
    deBoorTriangle(p, buf.x, buf.y, buf.w, false, [&](int r, int j) {
      const double lo = s.knots[j + k - p], den = s.knots[j + 1 + k - r] - lo;
      return den == 0 ? 0 : (u - lo) / den;
    });
    h = {buf.x[p], buf.y[p], rational ? buf.w[p] : 1};
    return h;
  };
  auto emit = [&](const std::array<double, 3>& h) {
    if (!rational || h[2] == 0 || h[2] == 1)
      out.push_back({origin.x + h[0], origin.y + h[1]});
    else
      out.push_back({origin.x + h[0] / h[2], origin.y + h[1] / h[2]});
  };
  const int exact = std::min(steps - 1, p + 1);  // points 0 .. exact - 1 evaluated exactly
  if (steps - 1 <= p + 1 || p > 8) {
    for (int i = 1; i < steps; ++i) emit(local(a + (b - a) * i / steps));
    return;
  }
  // Difference table of the values at i = 1 .. p + 1.
  double diff[9][3];
  for (int i = 0; i < exact; ++i) {
    const auto h = local(a + (b - a) * (i + 1) / steps);
    for (int c = 0; c < 3; ++c) diff[i][c] = h[c];
    emit(h);
  }
  for (int order = 1; order <= p; ++order)
    for (int i = p; i >= order; --i)
      for (int c = 0; c < 3; ++c) diff[i][c] -= diff[i - 1][c];
  // diff[i] now holds the i-th difference at the first point; walk it to the last point.
  for (int step = 0; step < exact - 1; ++step)
    for (int i = 0; i < p; ++i)
      for (int c = 0; c < 3; ++c) diff[i][c] += diff[i + 1][c];
  for (int i = exact + 1; i < steps; ++i) {
    for (int order = 0; order < p; ++order)
      for (int c = 0; c < 3; ++c) diff[order][c] += diff[order + 1][c];
    emit({diff[0][0], diff[0][1], diff[0][2]});
  }
}

}  // namespace

Point2 splinePoint(const SplineView& s, double u) { return pointInSpan(s, u, splineSpan(s, u)); }

void appendSpline(Polyline& out, const SplineView& s) {
  if (!splineWellFormed(s)) {
    out.insert(out.end(), s.ctrl.begin(), s.ctrl.end());
    return;
  }
  const auto [u0, u1] = splineRange(s);
  out.reserve(out.size() + 1 + (s.degree == 1 ? 1 : 16) * (s.ctrl.size() - s.degree));
  out.push_back(splinePoint(s, u0));
  const int steps = s.degree == 1 ? 1 : 16;
  const int n = static_cast<int>(s.ctrl.size());
  for (int i = s.degree; i < n; ++i) {
    const double a = std::max(s.knots[i], u0), b = std::min(s.knots[i + 1], u1);
    if (!(b > a)) continue;
    // Points inside the interval lie in span i; its end is looked up like any parameter.
    appendIntervalPoints(out, s, i, a, b, steps);
    out.push_back(splinePoint(s, b));
  }
}

Polyline flattenSpline(const SplineView& s) {
  Polyline out;
  appendSpline(out, s);
  return out;
}

namespace {

// The non-zero cubic (degree p) basis functions at u in the given span (Cox-de Boor).
void basisFunctions(std::span<const double> knots, int span, double u, int p, double* out) {
  double left[8], right[8];
  out[0] = 1;
  for (int j = 1; j <= p; ++j) {
    left[j] = u - knots[span + 1 - j];
    right[j] = knots[span + j] - u;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      const double den = right[r + 1] + left[j - r];
      const double tmp = den == 0 ? 0 : out[r] / den;
      out[r] = saved + right[r + 1] * tmp;
      saved = left[j - r] * tmp;
    }
    out[j] = saved;
  }
}

}  // namespace

std::optional<SplineGeom> fitSpline(std::span<const Point2> points, bool closed) {
  std::vector<Point2> pts;
  pts.reserve(points.size() + 1);
  for (Point2 p : points)
    if (pts.empty() || distance(pts.back(), p) > 1e-9) pts.push_back(p);
  if (closed && pts.size() > 2 && distance(pts.back(), pts.front()) <= 1e-9) pts.pop_back();
  if (pts.size() < 2) return std::nullopt;
  SplineGeom out;
  out.fit = pts;
  out.closed = closed && pts.size() >= 3;
  if (out.closed) pts.push_back(pts.front());

  const int n = static_cast<int>(pts.size()) - 1;  // points P0..Pn
  std::vector<double> u(n + 1, 0.0);
  double total = 0;
  for (int i = 1; i <= n; ++i) total += distance(pts[i - 1], pts[i]);
  for (int i = 1; i <= n; ++i) u[i] = u[i - 1] + distance(pts[i - 1], pts[i]) / total;
  u[n] = 1;

  auto chord = [&](int i) { return (pts[i] - pts[i - 1]) / (u[i] - u[i - 1]); };
  auto blend = [&](int i) {
    const double d0 = u[i] - u[i - 1], d1 = u[i + 1] - u[i];
    return (chord(i) * d1 + chord(i + 1) * d0) / (d0 + d1);
  };
  Point2 dStart, dEnd;
  if (out.closed) {
    dStart = dEnd = (pts[1] - pts[n - 1]) / (u[1] + 1 - u[n - 1]);
  } else if (n == 1) {
    dStart = dEnd = chord(1);
  } else {
    dStart = chord(1) * 2 - blend(1);
    dEnd = chord(n) * 2 - blend(n - 1);
  }

  out.degree = 3;
  out.knots = {0, 0, 0, 0};
  for (int i = 1; i < n; ++i) out.knots.push_back(u[i]);
  out.knots.insert(out.knots.end(), {1, 1, 1, 1});
  const int m = n + 3;  // control points
  const double uFirst = n == 1 ? 1 : u[1];
  const double uLast = n == 1 ? 0 : u[n - 1];

  // The system is banded: with the rows ordered P0, start derivative, P1 .. Pn-1, end
  // derivative, Pn, row r has its non-zeros in columns r - 1 .. r + 2, and partial pivoting
  // fills at most one column further per swap. Each row keeps a window of columns.
  constexpr int kWindow = 8;
  struct Row {
    int first = 0;
    double v[kWindow] = {};
    double bx = 0, by = 0;
    double get(int col) const {
      return col >= first && col < first + kWindow ? v[col - first] : 0;
    }
  };
  std::vector<Row> rows;
  rows.reserve(m);
  SplineView view{3, out.knots, {}, {}};
  std::vector<Point2> dummy(m);
  view.ctrl = dummy;
  auto pointRow = [&](int i) {
    Row r;
    const int span = splineSpan(view, u[i]);
    basisFunctions(out.knots, span, u[i], 3, r.v);
    r.first = span - 3;
    r.bx = pts[i].x;
    r.by = pts[i].y;
    return r;
  };
  auto derivativeRow = [&](int first, Point2 d, double scale) {
    Row r;
    r.first = first;
    r.v[0] = -1;
    r.v[1] = 1;
    r.bx = d.x * scale / 3;
    r.by = d.y * scale / 3;
    return r;
  };
  rows.push_back(pointRow(0));
  rows.push_back(derivativeRow(0, dStart, uFirst));
  for (int i = 1; i < n; ++i) rows.push_back(pointRow(i));
  rows.push_back(derivativeRow(m - 2, dEnd, 1 - uLast));
  rows.push_back(pointRow(n));
  int below = 0;  // rows below the diagonal that can hold a column's non-zero
  for (int r = 0; r < m; ++r) below = std::max(below, r - rows[r].first);

  for (int c = 0; c < m; ++c) {
    const int last = std::min(m - 1, c + below);
    int piv = c;
    for (int r = c + 1; r <= last; ++r)
      if (std::fabs(rows[r].get(c)) > std::fabs(rows[piv].get(c))) piv = r;
    if (!(std::fabs(rows[piv].get(c)) >= 1e-14)) return std::nullopt;
    std::swap(rows[piv], rows[c]);
    const Row& p = rows[c];
    const double pc = p.get(c);
    for (int r = c + 1; r <= last; ++r) {
      Row& row = rows[r];
      const double f = row.get(c) / pc;
      if (f == 0) continue;
      for (int k = c; k < p.first + kWindow; ++k) {
        const double pk = p.get(k);
        if (pk == 0) continue;
        if (k < row.first || k >= row.first + kWindow)
          throw std::logic_error("fit spline system outside its band");
        row.v[k - row.first] -= f * pk;
      }
      row.bx -= f * p.bx;
      row.by -= f * p.by;
    }
  }
  out.ctrl.assign(m, {});
  for (int r = m - 1; r >= 0; --r) {
    const Row& row = rows[r];
    double sx = row.bx, sy = row.by;
    for (int k = r + 1; k < std::min(m, row.first + kWindow); ++k) {
      sx -= row.get(k) * out.ctrl[k].x;
      sy -= row.get(k) * out.ctrl[k].y;
    }
    out.ctrl[r] = {sx / row.get(r), sy / row.get(r)};
  }
  return out;
}

SplineGeom reverseSpline(const SplineGeom& s) {
  SplineGeom r = s;
  if (!s.knots.empty()) {
    const double sum = s.knots.front() + s.knots.back();
    r.knots.assign(s.knots.rbegin(), s.knots.rend());
    for (double& k : r.knots) k = sum - k;
  }
  std::reverse(r.ctrl.begin(), r.ctrl.end());
  std::reverse(r.weights.begin(), r.weights.end());
  std::reverse(r.fit.begin(), r.fit.end());
  return r;
}

}  // namespace tessaro::geom
