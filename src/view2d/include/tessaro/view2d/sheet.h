// Layout sheets as the 2D view shows them: the sheet size of a layout, its viewports, the
// transforms between the sheet and the model, and the cameras that show a viewport's model
// view inside its rectangle of the sheet. Cameras here all have the canvas's device size;
// a viewport or tile is a rectangle of that canvas.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/core/drawing.h"
#include "tessaro/line-renderer/camera.h"
#include "tessaro/view2d/navigation.h"

namespace tessaro::view2d {

// The sheet of a layout without a record of its own.
inline constexpr double kDefaultSheetWidth = 420;
inline constexpr double kDefaultSheetHeight = 297;

struct SheetSize {
  double w = kDefaultSheetWidth;
  double h = kDefaultSheetHeight;
};

// The names of the drawing's layouts in tab order.
std::vector<std::string> layoutNames(const Drawing& doc);
// The sheet size of a layout (name compared without case); 420 × 297 when it has no record
// or its size is not positive.
SheetSize sheetSize(const Drawing& doc, std::string_view layout);
// Whether an entity belongs to the layout (its `layout` names it, in any case).
bool inLayout(const Entity& e, std::string_view layout);
// The visible VIEWPORT entities of a layout, in draw order.
std::vector<EntityPtr> layoutViewports(const Drawing& doc, std::string_view layout);
// The last viewport in draw order whose rectangle contains the sheet point.
EntityPtr viewportAt(const Drawing& doc, std::string_view layout, Point2 sheetPoint);

// N of the scale 1:N a viewport shows the model at: millimetres per drawing unit / `scale`.
double viewportDenominator(const Drawing& doc, const Viewport& vp);
Point2 sheetToModel(const Viewport& vp, Point2 q);
Point2 modelToSheet(const Viewport& vp, Point2 p);

// The canvas camera of device size w × h and `scale` that shows `world` at screen point `at`.
render::Camera cameraShowing(Point2 world, Point2 at, double scale, int w, int h);

// The viewport's rectangle on the canvas while the sheet is shown through `sheet`.
ScreenRect viewportRect(const render::Camera& sheet, const Viewport& vp);
// The model camera of a viewport: its view at its centre, at sheet scale × viewport scale.
render::Camera viewportCamera(const render::Camera& sheet, const Viewport& vp);
// The sheet camera under which `model` is the viewport's model camera (a locked viewport
// keeps its view: zooming through it moves the sheet).
render::Camera sheetCameraFor(const render::Camera& model, const Viewport& vp);

// The view and scale a viewport gets when its model is shown through `model` while the
// sheet is shown through `sheet`.
struct ViewportView {
  Point2 view;
  double scale = 1;
};
ViewportView viewportViewOf(const render::Camera& model, const render::Camera& sheet,
                            const Viewport& vp);

}  // namespace tessaro::view2d
