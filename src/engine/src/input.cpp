/*
 * Builds InputEvent values, with one builder for each sort of input. Each starts from a default
 * event and fills in only the fields that go with its kind, so the others keep their defaults and
 * the kind tells a reader which ones matter. Text, handle lists and paths are moved into the
 * event.
 */
#include "tessaro/engine/input.h"

namespace tessaro {

InputEvent InputEvent::point(Point2 p, std::optional<double> z, bool ctrl) {
  InputEvent e;
  e.kind = Kind::Point;
  e.p = p;
  e.z = z;
  e.ctrl = ctrl;
  return e;
}

InputEvent InputEvent::typed(std::string text, std::optional<Point2> cursor) {
  InputEvent e;
  e.kind = Kind::Text;
  e.text = std::move(text);
  e.cursor = cursor;
  return e;
}

// A default-constructed event stands for Enter, so changing the default kind in InputEvent would
// change what this returns.
InputEvent InputEvent::enter() {
  return InputEvent{};
}

InputEvent InputEvent::cancel() {
  InputEvent e;
  e.kind = Kind::Cancel;
  return e;
}

InputEvent InputEvent::select(std::vector<Handle> handles, bool remove) {
  InputEvent e;
  e.kind = Kind::Select;
  e.handles = std::move(handles);
  e.remove = remove;
  return e;
}

InputEvent InputEvent::pick(std::optional<Handle> handle, Point2 p, std::optional<Ray> ray) {
  InputEvent e;
  e.kind = Kind::Pick;
  e.handle = std::move(handle);
  e.p = p;
  e.ray = ray;
  return e;
}

InputEvent InputEvent::draft(std::string text) {
  InputEvent e;
  e.kind = Kind::Draft;
  e.text = std::move(text);
  return e;
}

InputEvent InputEvent::dialog(DialogValue value, bool done) {
  InputEvent e;
  e.kind = Kind::Dialog;
  e.value = std::move(value);
  e.done = done;
  return e;
}

InputEvent InputEvent::files(std::vector<std::string> paths) {
  InputEvent e;
  e.kind = Kind::Files;
  e.paths = std::move(paths);
  return e;
}

}  // namespace tessaro
