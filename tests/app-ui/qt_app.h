// One QApplication for the whole test program, made on first use (offscreen unless the
// environment names a platform).
#pragma once

#include <QApplication>

namespace tessaro::ui::testing {

inline QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "tessaro-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace tessaro::ui::testing
