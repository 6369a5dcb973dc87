// Where the pointer finds entities: near a point, in a box, under the cursor. The view's
// spatial index answers these; DrawingCandidates scans the drawing when there is no view.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "tessaro/core/drawing.h"

namespace tessaro::pointer {

using EntityFilter = std::function<bool(const Entity&)>;

class CandidateSource {
 public:
  virtual ~CandidateSource() = default;
  // Handles whose bounds overlap the box, and the unbounded ones.
  virtual std::vector<Handle> query(const Bounds& box) const = 0;
  // Handles whose bounds lie inside the box.
  virtual std::vector<Handle> within(const Bounds& box) const = 0;
  // The entity passing the filter nearest to p within the tolerance (world units),
  // otherwise the topmost hatch whose area holds p.
  virtual std::optional<Handle> pick(Point2 p, double tolerance,
                                     const EntityFilter& filter) const = 0;
};

// Answers from the drawing itself, entity by entity.
class DrawingCandidates final : public CandidateSource {
 public:
  explicit DrawingCandidates(const Drawing& doc) : doc_(doc) {}
  std::vector<Handle> query(const Bounds& box) const override;
  std::vector<Handle> within(const Bounds& box) const override;
  std::optional<Handle> pick(Point2 p, double tolerance, const EntityFilter& filter) const override;

 private:
  const Drawing& doc_;
};

}  // namespace tessaro::pointer
