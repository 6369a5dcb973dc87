// The audit: finds, and when asked repairs, broken records of the whole drawing.
#pragma once

#include <string>
#include <vector>

#include "tessaro/core/drawing.h"

namespace tessaro {

struct AuditReport {
  std::vector<std::string> problems;  // Spanish lines
  int count = 0;
};

// Checks the drawing; with `repair` (and something to repair) fixes it in one transaction
// labelled "auditar". Never throws for bad records.
AuditReport auditDrawing(Drawing& doc, bool repair);

}  // namespace tessaro
