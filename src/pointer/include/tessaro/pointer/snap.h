// Object snaps: the snap kinds, their names and abbreviations, the characteristic points of
// entities and the search for the best snap near the cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/core/entity.h"
#include "tessaro/core/types.h"

namespace tessaro::pointer {

// The kinds are the drawing model's (SnapKind::Curve is a dimension's reference, not an
// object snap: it has no code, name or abbreviation).
using ::tessaro::SnapKind;

// The setting code ("end", "mid"...), the displayed name ("Punto final"...).
std::string_view snapCode(SnapKind kind);
std::string snapName(SnapKind kind);  // translated
std::optional<SnapKind> snapKindFromCode(std::string_view code);
// The one-shot snap typed at a point prompt (FIN, END, MED...; any case).
std::optional<SnapKind> snapKindFromAbbreviation(std::string_view text);

// A set of snap modes.
class SnapModes {
 public:
  SnapModes() = default;
  static SnapModes of(std::initializer_list<SnapKind> kinds);
  // Unknown codes are ignored.
  static SnapModes fromCodes(const std::vector<std::string>& codes);
  bool has(SnapKind k) const { return bits_ & (1u << unsigned(k)); }
  void set(SnapKind k) { bits_ |= 1u << unsigned(k); }
  bool empty() const { return bits_ == 0; }

 private:
  std::uint32_t bits_ = 0;
};

struct SnapHit {
  Point2 p;
  SnapKind kind = SnapKind::End;
  bool operator==(const SnapHit&) const = default;
};

// The points of the entity for one of the modes end, mid, cen, nod, qua, ins (the others
// give nothing here).
std::vector<Point2> snapPointsOf(const Entity& e, SnapKind kind);

// The candidate nearest to the cursor within `aperture` (world units); modes compete on
// distance only, and nearest points count only when nothing else was found.
std::optional<SnapHit> findSnap(const std::vector<const Entity*>& candidates, Point2 cursor,
                                double aperture, SnapModes modes,
                                std::optional<Point2> base = std::nullopt);

}  // namespace tessaro::pointer
