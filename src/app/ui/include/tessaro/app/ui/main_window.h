// The program's main window: the view in the centre, the command line docked below, the
// cursor coordinates in the status bar and the drawing's name in the title. It starts the
// way the application controller does: settings, drawing, engine and view, the built-in
// commands with the Spanish profile, both alias sets captured and the user's profile applied.
#pragma once

#include <QMainWindow>
#include <functional>
#include <optional>
#include <string>

#include "tessaro/pointer/qt/view_pointer.h"
#include "tessaro/app/alias_settings.h"
#include "tessaro/app/settings_store.h"
#include "tessaro/app/ui/qt_scheduler.h"
#include "tessaro/core/drawing.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/view2d/view2d_widget.h"

class QAction;
class QDockWidget;
class QLabel;
class QMenu;

namespace tessaro::ui {

class CommandLineWidget;
class ViewBridge;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(SettingsStore& settings, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens a DXF file into the drawing, printing the open report on the command line.
  // False when it could not be opened (the drawing is then as it was).
  bool openPath(const std::string& path);

  Drawing& drawing() { return doc_; }
  CommandEngine& engine() { return *engine_; }
  view2d::View2DWidget& view() { return *view_; }
  ViewBridge& viewBridge() { return *bridge_; }
  CommandLineWidget& commandLine() { return *commandLine_; }
  QLabel& coordinates() { return *coordinates_; }
  const std::string& fileName() const { return fileName_; }
  bool modified() const { return modified_; }

  // "• " when modified, the file name, " — Tessaro".
  static QString titleFor(const std::string& fileName, bool modified);

 private:
  void startEngine();
  void buildMenus();
  void retranslate();
  void updateTitle();
  void openDialog();
  void settingsChanged(const AppSettings& settings);

  SettingsStore& settings_;
  QtScheduler clock_;
  Drawing doc_;
  std::unique_ptr<CommandEngine> engine_;
  AliasBaseSets aliasBase_;
  std::string aliasProfile_;
  view2d::View2DWidget* view_ = nullptr;
  std::unique_ptr<ViewBridge> bridge_;
  std::unique_ptr<pointer::ViewPointer> pointer_;
  CommandLineWidget* commandLine_ = nullptr;
  QDockWidget* dock_ = nullptr;
  QLabel* coordinates_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QAction* openAction_ = nullptr;
  QAction* exitAction_ = nullptr;
  std::string fileName_ = "Dibujo1.dxf";
  std::optional<std::string> filePath_;
  bool modified_ = false;
  bool loading_ = false;
  std::function<void()> unsubscribeDoc_;
  std::function<void()> unsubscribeSettings_;
};

}  // namespace tessaro::ui
