// What the engine asks for (InputRequest) and what the user answers (InputEvent).
//
// The command line, the pointer controller and dialogs show the engine's pending request and
// answer it by passing InputEvents to CommandEngine::input(). Points in events are world
// coordinates; the engine converts them into the current UCS for the command.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaro/base/i18n.h"
#include "tessaro/core/entity.h"
#include "tessaro/core/handle.h"
#include "tessaro/core/types.h"

namespace tessaro {

// A dialog's value: whatever record the dialog edits.
using DialogValue = nlohmann::json;

struct Ray {
  Point3 origin;
  Point3 dir;
  bool operator==(const Ray&) const = default;
};

struct InputEvent {
  enum class Kind { Point, Text, Enter, Cancel, Select, Pick, Draft, Dialog, Files };
  Kind kind = Kind::Enter;
  Point2 p;                        // point, pick: world XY
  std::optional<double> z;         // point, pick: height, when the click was in 3D
  bool ctrl = false;               // point: Ctrl (or Meta) held
  std::string text;                // text, draft
  std::optional<Point2> cursor;    // text: the cursor in world XY, if over the view
  std::vector<Handle> handles;     // select
  bool remove = false;             // select: take the handles out (Shift)
  std::optional<Handle> handle;    // pick: the entity under the cursor
  std::optional<Ray> ray;          // pick: the view ray in 3D (world)
  DialogValue value;               // dialog
  bool done = false;               // dialog: finishes the request
  std::vector<std::string> paths;  // files: the files chosen in a file dialog

  static InputEvent point(Point2 p, std::optional<double> z = {}, bool ctrl = false);
  static InputEvent typed(std::string text, std::optional<Point2> cursor = {});
  static InputEvent enter();
  static InputEvent cancel();
  static InputEvent select(std::vector<Handle> handles, bool remove = false);
  static InputEvent pick(std::optional<Handle> handle, Point2 p, std::optional<Ray> ray = {});
  static InputEvent draft(std::string text);
  static InputEvent dialog(DialogValue value, bool done = false);
  // The answer of a file dialog: the chosen files (one unless the request takes several).
  static InputEvent files(std::vector<std::string> paths);
};

enum class RequestKind {
  Point,
  Distance,
  Angle,
  Keyword,
  Text,
  MText,
  Select,
  Entity,
  Dialog,
  File
};

// What a file request asks for. The window answers it with a file dialog (open or save,
// showing the filter's files); the command line, a script and the batch mode answer with a
// typed path (several, separated by ";", when `mode` is OpenMany).
struct FileFilter {
  std::string name;                     // "Puntos (CSV, TXT, XYZ)" (Spanish; shown translated)
  std::vector<std::string> extensions;  // lower case, without the dot: {"csv", "txt"}
  bool operator==(const FileFilter&) const = default;
};
struct FileRequest {
  enum class Mode { Open, OpenMany, Save };
  Mode mode = Mode::Open;
  FileFilter filter;
  // The file Enter gives (shown as the default), and the name a save dialog proposes.
  std::optional<std::string> defaultName;
  bool operator==(const FileRequest&) const = default;
};

// What a request shows under the cursor while it is open. Everything is in world coordinates.
struct Preview {
  struct Transform {
    std::vector<Handle> handles;  // existing entities drawn moved by m (at most 3000)
    Matrix2D m;
  };
  struct Mark {
    std::vector<std::vector<Point2>> paths;
    std::array<std::uint8_t, 4> rgba{255, 255, 255, 255};
  };
  std::vector<EntityPtr> geometry;  // drawn with the current properties
  std::optional<Transform> transform;
  std::vector<std::pair<Point2, Point2>> guides;  // dashed lines
  std::vector<Mark> marks;
  std::vector<Handle> hide;  // texts not drawn while the preview shows
  bool empty() const {
    return geometry.empty() && !transform && guides.empty() && marks.empty() && hide.empty();
  }
};

// A preview as a function of the cursor (world coordinates).
using PreviewFn = std::function<Preview(Point3 cursor)>;

struct Axis {
  Point3 origin;
  Point3 dir;
};

// A 3D drag handle shown at a point request.
struct Gizmo {
  Point3 origin;
  std::optional<Point3> axis;  // constrained to this direction, when given
};

struct InputRequest {
  std::uint64_t id = 0;  // set by the engine: a new number for every request opened
  RequestKind kind = RequestKind::Point;
  std::string prompt;                       // composed and translated, ends in ":"
  std::vector<Keyword> keywords;            // as displayed
  std::optional<std::string> defaultValue;  // shown in angle brackets
  // Keyword requests: the option Enter chooses (an index into `keywords`); the engine shows
  // its displayed name as `defaultValue`.
  std::optional<std::size_t> defaultKeyword;
  std::optional<Point3> base;  // rubber-band origin (world)
  PreviewFn preview;
  std::vector<EntityPtr> snapGeometry;  // entities being drawn (world)
  std::optional<Axis> axis;             // distance along an axis (world)
  std::optional<Gizmo> gizmo;
  // Text requests: called with each draft of the command line.
  std::function<void(const std::string&)> live;
  bool prefill = false;  // the command line starts with the default
  struct Dialog {
    std::string id;
    DialogValue value;
  };
  std::optional<Dialog> dialog;
  std::optional<FileRequest> file;  // file requests (the filter's name translated)
  // The untranslated texts, when the interface language is not Spanish.
  struct Source {
    std::string prompt;
    std::vector<Keyword> keywords;
  };
  std::optional<Source> source;
};

}  // namespace tessaro
