#pragma once
// Angles in radians, counter-clockwise from +X.

#include <cmath>
#include <numbers>

namespace tessaro::geom {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2 * std::numbers::pi;
inline constexpr double kAngleTol = 1e-12;

// Normalises to [0, 2pi).
inline double normalizeAngle(double a) {
  if (a >= 0 && a < kTwoPi) return a;
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  if (r >= kTwoPi) r = 0;  // fmod rounding of tiny negatives
  return r;
}

// Counter-clockwise sweep from a to b, in (0, 2pi]: equal angles mean a full turn.
inline double ccwSweep(double a, double b) {
  const double s = normalizeAngle(b - a);
  return s == 0 ? kTwoPi : s;
}

// Whether theta lies on the counter-clockwise arc from start to end.
inline bool angleOnArc(double theta, double start, double end, double tol = kAngleTol) {
  const double off = normalizeAngle(theta - start);
  if (off <= ccwSweep(start, end) + tol) return true;
  return off >= kTwoPi - tol;  // just before the start
}

inline double degToRad(double d) { return d * (kPi / 180); }
inline double radToDeg(double r) { return r * (180 / kPi); }

}  // namespace tessaro::geom
