#include "tessaro/testing/qt_app.h"

#include <QApplication>

namespace tessaro::testing {

QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "tessaro-tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: widgets and GL resources held by other statics may outlive main.
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace tessaro::testing
