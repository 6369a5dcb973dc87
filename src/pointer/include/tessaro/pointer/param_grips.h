// Grips of dynamic block inserts: a visibility grip, flip grips and one grip per length,
// distance, radius or diameter parameter, numbered from kFirstParamGrip on, and the command
// a click on one of them runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_registry.h"
#include "tessaro/pointer/grips.h"

namespace tessaro::pointer {

inline constexpr int kFirstParamGrip = 1000;

struct ParamGrip {
  enum class Kind { Visibility, FlipX, FlipY, Parameter };
  Grip grip;
  Kind kind = Kind::Parameter;
  std::string parameter;  // the parameter's name
  // How a parameter's value is read from a point q in block coordinates: the projection
  // of q − origin on `dir` (lengths and distances), or |q − origin| × `factor` (radius 1,
  // diameter 2).
  Point2 origin;
  std::optional<Point2> dir;
  double factor = 1;
  bool isAction() const { return kind != Kind::Parameter; }
};

// The grips of an INSERT of a dynamic block (empty for anything else). Points are those of
// the block as shown (the insert's evaluated block), placed by the insert. The block's
// parameters, relations, states and flips come from the drawing's definition, else from
// the insert's own block. A parameter whose relation cannot be read has no grip.
std::vector<ParamGrip> paramGrips(const Drawing& doc, const Entity& insert);

// The value of a parameter grip's parameter at a world point (none when the insert's
// placement cannot be inverted).
std::optional<double> paramValueAt(const ParamGrip& grip, const Entity& insert, Point2 world);

// What a click on grip `index` of the insert does: the next visibility state, a flip, or,
// for a parameter, a point request that sets the parameter; each one undo step.
CommandDefPtr paramGripCommand(Handle insert, int index);

}  // namespace tessaro::pointer
