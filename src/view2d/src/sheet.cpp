/*
 * Reads the paper layouts out of the drawing header and relates a sheet to the model seen through
 * its viewports. The layout list is loose JSON, so an entry's type is checked before its fields
 * are read. Point conversions use a viewport's centre, view point and scale; the camera functions
 * combine these with a sheet or model camera to get the other one. Nothing is stored here, and the
 * conversions divide by the scale, so callers must pass viewports with a scale above zero.
 */
#include "tessaro/view2d/sheet.h"

#include <algorithm>
#include <cmath>

#include "tessaro/core/text_case.h"
#include "tessaro/core/units.h"

namespace tessaro::view2d {

std::vector<std::string> layoutNames(const Drawing& doc) {
  std::vector<std::string> out;
  const auto& layouts = doc.header().layouts;
  if (!layouts || !layouts->is_array()) return out;
  for (const auto& l : *layouts)
    if (l.is_object() && l.contains("name") && l["name"].is_string())
      out.push_back(l["name"].get<std::string>());
  return out;
}

SheetSize sheetSize(const Drawing& doc, std::string_view layout) {
  SheetSize out;
  const auto& layouts = doc.header().layouts;
  if (!layouts || !layouts->is_array()) return out;
  for (const auto& l : *layouts) {
    if (!l.is_object() || !l.contains("name") || !l["name"].is_string() ||
        !sameName(l["name"].get<std::string>(), layout))
      continue;
    const auto number = [&](const char* key) {
      return l.contains(key) && l[key].is_number() ? l[key].get<double>() : 0.0;
    };
    const double w = number("w"), h = number("h");
    // A missing or non-numeric side reads as 0 and fails this test, which leaves the default
    // SheetSize in place.
    if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) out = {w, h};
    // The first layout with this name decides, even when its size is unusable.
    break;
  }
  return out;
}

bool inLayout(const Entity& e, std::string_view layout) {
  return e.layout() && sameName(e.layout()->str(), layout);
}

std::vector<EntityPtr> layoutViewports(const Drawing& doc, std::string_view layout) {
  std::vector<Handle> handles;
  doc.forEachEntity([&](const EntityPtr& e) {
    if (e->is<Viewport>() && inLayout(*e, layout) && doc.isVisible(*e)) {
      const Viewport& vp = e->get<Viewport>();
      if (vp.w > 0 && vp.h > 0 && vp.scale > 0) handles.push_back(e->handle);
    }
  });
  std::vector<EntityPtr> out;
  // Sorting works on handles, so the entities are looked up again afterwards.
  for (const Handle& h : doc.sortByDrawOrder(std::move(handles)))
    if (EntityPtr e = doc.entity(h)) out.push_back(std::move(e));
  return out;
}

// Runs through the whole list without stopping: it is in draw order, so the last hit is the one
// drawn on top. Points on the border count as inside.
EntityPtr viewportAt(const Drawing& doc, std::string_view layout, Point2 q) {
  EntityPtr found;
  for (const EntityPtr& e : layoutViewports(doc, layout)) {
    const Viewport& vp = e->get<Viewport>();
    if (std::abs(q.x - vp.c.x) <= vp.w / 2 && std::abs(q.y - vp.c.y) <= vp.h / 2) found = e;
  }
  return found;
}

// With 1 mm per unit and a scale of 0.02 this gives 1 / 0.02 = 50, a 1:50 view.
double viewportDenominator(const Drawing& doc, const Viewport& vp) {
  return millimetresPerUnit(doc.header().insunits) / vp.scale;
}

Point2 sheetToModel(const Viewport& vp, Point2 q) {
  return {vp.view.x + (q.x - vp.c.x) / vp.scale, vp.view.y + (q.y - vp.c.y) / vp.scale};
}

Point2 modelToSheet(const Viewport& vp, Point2 p) {
  return {vp.c.x + (p.x - vp.view.x) * vp.scale, vp.c.y + (p.y - vp.view.y) * vp.scale};
}

render::Camera cameraShowing(Point2 world, Point2 at, double scale, int w, int h) {
  render::Camera cam;
  cam.resize(w, h);
  cam.scale = scale;
  cam.cx = world.x - (at.x - cam.width / 2.0) / scale;
  cam.cy = world.y + (at.y - cam.height / 2.0) / scale;
  return cam;
}

ScreenRect viewportRect(const render::Camera& sheet, const Viewport& vp) {
  const Point2 a = sheet.worldToScreen({vp.c.x - vp.w / 2, vp.c.y + vp.h / 2});
  return {a.x, a.y, vp.w * sheet.scale, vp.h * sheet.scale};
}

render::Camera viewportCamera(const render::Camera& sheet, const Viewport& vp) {
  // Pixels per sheet unit times sheet units per model unit gives pixels per model unit.
  return cameraShowing(vp.view, sheet.worldToScreen(vp.c), sheet.scale * vp.scale, sheet.width,
                       sheet.height);
}

// The inverse of viewportCamera: finds the sheet camera under which the viewport shows exactly
// what the model camera shows.
render::Camera sheetCameraFor(const render::Camera& model, const Viewport& vp) {
  return cameraShowing(vp.c, model.worldToScreen(vp.view), model.scale / vp.scale, model.width,
                       model.height);
}

ViewportView viewportViewOf(const render::Camera& model, const render::Camera& sheet,
                            const Viewport& vp) {
  const Point2 centre = sheet.worldToScreen(vp.c);
  return {model.screenToWorld(centre.x, centre.y), model.scale / sheet.scale};
}

}  // namespace tessaro::view2d
