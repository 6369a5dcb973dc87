// A comparable picture of a whole drawing for the undo tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tessaro/core/drawing.h"

namespace tessaro::testing {

// Holds the records of a drawing by pointer, so comparing two snapshots asks for the same record
// objects, not just equal contents. Undo has to put the earlier records back, not rebuild them.
struct Snapshot {
  std::map<std::string, std::pair<tessaro::EntityPtr, double>> entities;  // record, draw key
  std::vector<tessaro::LayerPtr> layers;
  std::vector<tessaro::LinetypePtr> linetypes;
  std::vector<tessaro::BlockPtr> blocks;
  std::vector<tessaro::TextStylePtr> textStyles;
  std::vector<tessaro::DimStylePtr> dimStyles;
  tessaro::HeaderPtr header;
  bool operator==(const Snapshot&) const = default;
};

inline Snapshot snapshot(const tessaro::Drawing& doc) {
  Snapshot s;
  // Keyed by handle text, so listing order does not matter; the draw key covers that.
  for (const auto& e : doc.entities()) s.entities[e->handle.str()] = {e, doc.drawKey(e->handle)};
  s.layers = doc.layers();
  s.linetypes = doc.linetypes();
  s.blocks = doc.blocks();
  s.textStyles = doc.textStyles();
  s.dimStyles = doc.dimStyles();
  s.header = doc.headerPtr();
  return s;
}

}  // namespace tessaro::testing
