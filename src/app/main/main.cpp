// The tessaro program: the window, or the batch mode with --batch / --version.
//
//   tessaro [DRAWING.dxf]
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tessaro/app/batch.h"
#include "tessaro/app/test_modes.h"
#include "tessaro/base/i18n.h"

#ifndef TESSARO_BATCH_ONLY
#include <QApplication>

#include "tessaro/app/settings_store.h"
#include "tessaro/app/ui/main_window.h"
#include "tessaro/app/ui/recovery_store.h"
#include "tessaro/view2d/snapshot.h"
#endif

// Chooses how the program runs: the self-test if the environment asks for it, then the batch mode,
// then the window. Each choice returns its own exit status, so the later ones are reached only
// when the earlier ones don't apply. The table pairs the Spanish sentences, which are also the
// lookup keys passed to t(), with their English text.
TESSARO_TRANSLATIONS(programArgs, {
                                      {"solo se admite un dibujo", "only one drawing is accepted"},
                                      {"opción desconocida: {option}", "unknown option: {option}"},
                                      {"Uso: tessaro [DIBUJO.dxf]", "Usage: tessaro [DRAWING.dxf]"},
                                  });

int main(int argc, char** argv) {
  // Has to come before any stream is used; from here on, C and C++ output are buffered separately.
  std::ios::sync_with_stdio(false);
  if (auto status = tessaro::runSelfTestMode(std::cerr)) return *status;
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool batch = std::any_of(args.begin(), args.end(), [](const std::string& a) {
    return a == "--batch" || a == "--version";
  });
#ifdef TESSARO_BATCH_ONLY
  // Without a window every run is a batch run, so the flag may be left out: "--script f" is
  // handled as "--batch --script f".
  if (!batch) args.insert(args.begin(), "--batch");
  return tessaro::batchMain(args, std::cin, std::cout, std::cerr);
#else
  if (batch) {
    tessaro::setSnapshotWriter(
        [](const tessaro::Drawing& doc, const std::string& path, int maxWidth, std::string* error) {
          return tessaro::view2d::snapshotToPng(doc, path, maxWidth, error);
        });
    return tessaro::batchMain(args, std::cin, std::cout, std::cerr);
  }

  std::optional<std::string> drawing;
  for (const auto& a : args) {
    // Two drawings give the first message, a lone "--foo" the second. This check precedes
    // QApplication, so a usage error needs no display.
    if (a.starts_with("--") || drawing) {
      std::cerr << "tessaro: "
                << (drawing ? tessaro::t("solo se admite un dibujo")
                            : tessaro::t("opción desconocida: {option}", {{"option", a}}))
                << '\n'
                << tessaro::t("Uso: tessaro [DIBUJO.dxf]") << '\n'
                << tessaro::batchUsage();
      return 2;
    }
    drawing = a;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName("Tessaro");
  tessaro::SettingsStore settings(tessaro::defaultSettingsPath());
  // Without its database the window runs on, and says so.
  const tessaro::ui::RecoveryStoreStart recovery =
      tessaro::ui::startRecoveryStore(tessaro::ui::RecoveryStore::defaultFile());
  if (!recovery.error.empty()) std::cerr << "tessaro: " << recovery.error << '\n';
  // The window gets the settings by reference and the recovery store as a bare pointer; both are
  // declared before it and so outlive it.
  tessaro::ui::MainWindow window(settings, recovery.store.get());
  window.reportRecoveryStart(recovery);
  window.show();
  if (drawing) window.openPath(*drawing);
  return app.exec();
#endif
}
