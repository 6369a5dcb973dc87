// The Qt application object of a test program: one for the whole program, made on first
// use, before any widget, window or OpenGL context.
//
//   TEST(View, Draws) {
//     tessaro::testing::qtApp();
//     View2DWidget view;
//     ...
//
// The platform is the one the environment names (QT_QPA_PLATFORM, e.g. xcb for the
// graphical tests under Xvfb); with none named and no display either, Qt's offscreen
// platform, so widget tests also run on a machine without one.
#pragma once

class QApplication;

namespace tessaro::testing {

QApplication& qtApp();

}  // namespace tessaro::testing
