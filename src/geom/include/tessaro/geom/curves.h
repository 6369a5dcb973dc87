#pragma once
// Flattening of arcs, ellipses and splines into polylines; spline evaluation, interpolation
// through fit points and reversal.

#include <optional>
#include <span>
#include <vector>

#include "tessaro/geom/primitive.h"

namespace tessaro::geom {

using Polyline = std::vector<Point2>;

// Segments for a sweep so that the chordal deviation stays within 0.2 % of the radius,
// clamped to [4, 1024]: a full circle has 50, a quarter circle 13.
int arcSegmentCount(double sweep);
// Appends the flattened arc from `start` through the signed `sweep`, both ends included
// (the start point left out when withStart is false).
void appendArc(Polyline& out, Point2 c, double r, double start, double sweep,
               bool withStart = true);
Polyline flattenArc(const ArcPrim& arc);
Polyline flattenCircle(Point2 c, double r);
// Appends the points of segment a->b after a (b included); a bulged segment is flattened
// from its arc so that it runs from a to b.
void appendBulgeSegment(Polyline& out, Point2 a, Point2 b, double bulge);

struct EllipseGeom {
  Point2 c, major;
  double ratio = 1, start = 0, end = 6.283185307179586;
};
Point2 ellipsePoint(const EllipseGeom& e, double t);
// normalise(end - start), values below 1e-12 read as a full turn.
double ellipseSweep(const EllipseGeom& e);
bool ellipseClosed(const EllipseGeom& e);
int ellipseSegmentCount(const EllipseGeom& e);
void appendEllipse(Polyline& out, const EllipseGeom& e);
Polyline flattenEllipse(const EllipseGeom& e);
// The parameter of the point at true angle phi from the major axis.
double ellipseParamOfAngle(double ratio, double phi);

struct SplineView {  // borrowed spline data; weights empty when all are 1
  int degree = 0;
  std::span<const double> knots;
  std::span<const Point2> ctrl;
  std::span<const double> weights;
};
struct SplineGeom {
  int degree = 3;
  std::vector<double> knots;
  std::vector<Point2> ctrl;
  std::vector<double> weights;
  std::vector<Point2> fit;
  bool closed = false;
  SplineView view() const { return {degree, knots, ctrl, weights}; }
};
// At least 2 control points, degree >= 1, more control points than the degree and
// knots = control points + degree + 1.
bool splineWellFormed(const SplineView& s);
// [knots[degree], knots[control point count]].
std::pair<double, double> splineRange(const SplineView& s);
// The knot span index of u.
int splineSpan(const SplineView& s, double u);
// De Boor's algorithm in homogeneous coordinates. The spline must be well formed.
Point2 splinePoint(const SplineView& s, double u);
// The control polygon when the spline is not well formed.
void appendSpline(Polyline& out, const SplineView& s);
Polyline flattenSpline(const SplineView& s);
// The cubic through the fit points (chord-length parameters); none for fewer than two
// distinct points or a singular system. `fit` holds the de-duplicated points.
std::optional<SplineGeom> fitSpline(std::span<const Point2> points, bool closed);
SplineGeom reverseSpline(const SplineGeom& s);

}  // namespace tessaro::geom
