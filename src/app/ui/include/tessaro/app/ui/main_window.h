// The program's main window: the view in the centre, the command line docked below, the
// cursor coordinates in the status bar and the drawing's name in the title. It starts the
// way the application controller does: settings, drawing, engine and view, the built-in
// commands with the Spanish profile, both alias sets captured and the user's profile applied.
//
// The File menu and the commands NEW, OPEN, QSAVE and SAVEAS share one path: a drawing with
// unsaved changes is never replaced or closed without the user's answer (save, discard or
// cancel), and a save that fails leaves the window, the drawing and the old file as they
// were.
//
// With a recovery store, a drawing with unsaved changes is copied into it every
// `autosaveMinutes` (checked every 20 s); copies left by a run that ended without saving or
// discarding are announced at start and offered by DRAWINGRECOVERY.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tessaro/app/alias_settings.h"
#include "tessaro/app/settings_store.h"
#include "tessaro/app/ui/qt_scheduler.h"
#include "tessaro/app/ui/recovery_store.h"
#include "tessaro/app/ui/window_dialogs.h"
#include "tessaro/core/drawing.h"
#include "tessaro/dxf/writer.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/pointer/qt/view_pointer.h"
#include "tessaro/solid-client/client.h"
#include "tessaro/view2d/view2d_widget.h"

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QDockWidget;
class QLabel;
class QMenu;

namespace tessaro::ui {

class ArrayPanel;
class CommandLineWidget;
class FileRequestDialogs;
class LayoutTabs;
class ViewBridge;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `recovery` (may be null: no recovery copies) must outlive the window.
  explicit MainWindow(SettingsStore& settings, RecoveryStore* recovery = nullptr,
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens a DXF file into the drawing, printing the open report on the command line.
  // False when it could not be opened (the drawing is then as it was). Does not ask about
  // unsaved changes: the callers that replace the user's drawing ask first.
  bool openPath(const std::string& path);

  // The File operations, as the menu and the commands run them.
  // NEW: an empty drawing, after the unsaved-changes question.
  void newDrawing();
  // OPEN: the question, then the open dialog.
  void open();
  // QSAVE (saveAs false: the current file, or the save dialog when there is none) and
  // SAVEAS. True when the drawing was written; false when the user cancelled or the write
  // failed (said on the command line and in a dialog).
  bool save(bool saveAs);
  // When the drawing has unsaved changes, asks whether to save them: true when the caller
  // may go on (saved or discarded), false when the user cancelled or the save failed.
  // `discard` is the label of the button that goes on without saving.
  bool settleUnsaved(const std::string& question, const std::string& discard);

  // Recovery copies. autosave: writes the drawing's copy when it is due (or at once with
  // `force`); runs every 20 s. offerRecovery: the start-up notice of copies left behind.
  // recoverDrawings: DRAWINGRECOVERY, the dialog that opens or discards them.
  void autosave(bool force);
  void offerRecovery();
  void recoverDrawings();
  // Says on the command line what went wrong when the recovery store was opened (a damaged
  // database set aside, or no store at all); nothing when all went well.
  void reportRecoveryStart(const RecoveryStoreStart& start);
  // The id the drawing's recovery copy is stored under.
  const std::string& snapshotId() const { return snapshotId_; }
  static constexpr double kAutosaveCheckMs = 20000;

  // Shows the model (none) or a layout, in the view and on the layout tabs; new objects go
  // to the space shown (the model while a viewport is active).
  void setSpace(const std::optional<std::string>& layout);
  // Works in a viewport of the layout shown (none: back on the sheet); false for anything
  // but a visible viewport of that layout. The selection is cleared.
  bool enterViewport(std::optional<Handle> viewport);
  LayoutTabs& layoutTabs() { return *tabs_; }

  // The dialogs the window asks through (tests put their own).
  void setDialogs(std::unique_ptr<WindowDialogs> dialogs) { dialogs_ = std::move(dialogs); }

  Drawing& drawing() { return doc_; }
  CommandEngine& engine() { return *engine_; }
  view2d::View2DWidget& view() { return *view_; }
  ViewBridge& viewBridge() { return *bridge_; }
  CommandLineWidget& commandLine() { return *commandLine_; }
  ArrayPanel& arrayPanel() { return *arrayPanel_; }
  pointer::ViewPointer& pointer() { return *pointer_; }
  QLabel& coordinates() { return *coordinates_; }
  const std::string& fileName() const { return fileName_; }
  const std::optional<std::string>& filePath() const { return filePath_; }
  bool modified() const { return doc_.modified(); }

  // "• " when modified, the file name, " — Tessaro".
  static QString titleFor(const std::string& fileName, bool modified);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // A DXF file dropped on the window is opened (after the unsaved-changes question).
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void startEngine();
  std::vector<CommandDef> fileCommands();
  bool writeTo(const std::string& path);
  // The unsaved-changes question before the drawing is replaced (New, Open, a drop...).
  bool settleBeforeReplacing();
  // How the drawing is written: its tiled model views with it, warnings into `warnings`.
  DxfWriteOptions writeOptions(std::vector<std::string>* warnings) const;
  bool openRecovery(const std::string& id);
  // After a drawing was loaded: its file, the title, the view, a fresh recovery snapshot.
  void drawingLoaded(std::optional<std::string> path, std::string name);
  // The view shows another space or viewport: the tabs and the drawing's edit space follow.
  void spaceShown();
  void layoutsChanged();
  void connectSpaces();
  void emptySpaceDoubleClicked(Point2 p);
  void dropSnapshot();
  void armAutosave();
  void buildMenus();
  void retranslate();
  void updateTitle();
  void settingsChanged(const AppSettings& settings);

  SettingsStore& settings_;
  QtScheduler clock_;
  SolidEngineSession solids_{clock_};  // the solid engine on the window's clock
  Drawing doc_;
  std::unique_ptr<CommandEngine> engine_;
  AliasBaseSets aliasBase_;
  std::string aliasProfile_;
  view2d::View2DWidget* view_ = nullptr;
  std::unique_ptr<ViewBridge> bridge_;
  std::unique_ptr<pointer::ViewPointer> pointer_;
  CommandLineWidget* commandLine_ = nullptr;
  LayoutTabs* tabs_ = nullptr;
  QDockWidget* dock_ = nullptr;
  ArrayPanel* arrayPanel_ = nullptr;
  QDockWidget* arrayDock_ = nullptr;
  QLabel* coordinates_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QAction* newAction_ = nullptr;
  QAction* openAction_ = nullptr;
  QAction* saveAction_ = nullptr;
  QAction* saveAsAction_ = nullptr;
  QAction* exitAction_ = nullptr;
  std::string fileName_ = "Dibujo1.dxf";
  std::optional<std::string> filePath_;
  bool loading_ = false;
  RecoveryStore* recovery_ = nullptr;
  std::string snapshotId_;
  bool changedSinceSnapshot_ = false;
  double lastCopy_ = 0;  // clock ms of the last copy, or of the last open/new/save
  bool noStoreSaid_ = false;
  Scheduler::TimerId autosaveTimer_ = 0;
  std::unique_ptr<WindowDialogs> dialogs_ = makeDesktopDialogs();
  FileRequestDialogs* fileRequests_ = nullptr;  // answers file requests with dialogs
  std::function<void()> unsubscribeDoc_;
  std::function<void()> unsubscribeSettings_;
};

}  // namespace tessaro::ui
