/*
 * Assembles the main window around one drawing and the engine that edits it, and follows the
 * settings as they change. The view, the bridge, the pointer controller and the command line all
 * hold references to the engine or the drawing, so the constructor builds those two first and the
 * destructor takes the others down before them. A file comes in through openPath(), which ends in
 * drawingLoaded(), where the path, name, title and recovery snapshot change over. loading_ is set
 * during a load, so that the document subscription does not count it as an edit.
 */
#include "tessaro/app/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "tessaro/app/alias_profiles.h"
#include "tessaro/app/standard_commands.h"
#include "tessaro/app/ui/array_panel.h"
#include "tessaro/app/ui/command_line_widget.h"
#include "tessaro/app/ui/file_request_dialogs.h"
#include "tessaro/app/ui/layout_tabs.h"
#include "tessaro/app/ui/view_bridge.h"
#include "tessaro/base/i18n.h"
#include "tessaro/commands/view_commands.h"
#include "tessaro/core/change.h"
#include "tessaro/dxf/foreign_solids.h"
#include "tessaro/dxf/reader.h"
#include "tessaro/engine/numbers.h"
#include "tessaro/geom/bounds.h"
#include "tessaro/geom/entity_bounds.h"
#include "tessaro/upkeep/associativity.h"
#include "tessaro/view2d/tiles.h"

namespace tessaro::ui {

TESSARO_TRANSLATIONS(mainWindow, {
                                     {"Tessaro. Escribe un comando (LINEA, CIRCULO, POL…) o AYUDA.",
                                      "Tessaro. Type a command (LINE, CIRCLE, PL…) or HELP."},
                                     {"&Archivo", "&File"},
                                     {"&Nuevo", "&New"},
                                     {"&Abrir…", "&Open…"},
                                     {"&Guardar", "&Save"},
                                     {"Guardar &como…", "Save &as…"},
                                     {"&Salir", "E&xit"},
                                     {"Línea de comandos", "Command line"},
                                 });

namespace {
QString qs(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

MainWindow::MainWindow(SettingsStore& settings, RecoveryStore* recovery, QWidget* parent)
    : QMainWindow(parent), settings_(settings), recovery_(recovery) {
  const auto current = settings_.current();
  // Comes first because the texts made further down are translated as they are set.
  setLanguage(current->language);
  installAssociativityUpkeep(doc_);
  engine_ = std::make_unique<CommandEngine>(doc_, clock_);

  auto* centre = new QWidget(this);
  view_ = new view2d::View2DWidget(centre);
  view_->setFocusPolicy(Qt::NoFocus);  // keys stay with the command line
  // Any theme other than "light" passes true here.
  view_->setBackground(current->canvasBg, current->theme != "light");
  view_->setLineweightDisplay(current->lwDisplay);
  view_->setDrawing(&doc_);
  // The layout tabs below the view.
  tabs_ = new LayoutTabs(centre);
  tabs_->onChosen = [this](const std::optional<std::string>& space) { setSpace(space); };
  auto* column = new QVBoxLayout(centre);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(view_, 1);
  column->addWidget(tabs_);
  setCentralWidget(centre);
  bridge_ = std::make_unique<ViewBridge>(*view_, *engine_);
  // The pointer controller takes the view's pointer events over from the bridge: clicks are
  // snapped, tracked and constrained before they reach the engine, and it draws the overlay.
  pointer_ = std::make_unique<pointer::ViewPointer>(*view_, *engine_, doc_, clock_);
  connectSpaces();
  startEngine();
  fileRequests_ =
      new FileRequestDialogs(*engine_, this, [this]() -> WindowDialogs& { return *dialogs_; });
  // What commands see of the view: its visible area, and a zoom to what they made.
  engine_->visibleArea = [this]() -> std::optional<Bounds> { return view_->visibleBBox(); };
  // Handles that no longer name an entity are skipped, and if nothing is left the view stays where
  // it is.
  engine_->zoomToObjects = [this](const std::vector<Handle>& handles) {
    Bounds box;
    for (const Handle& h : handles)
      if (const EntityPtr e = doc_.entity(h)) geom::extend(box, geom::entityBounds(*e));
    if (box.empty()) return;
    // The margin is 5% of the longer side, the same all round: a box of 200 by 100 gets 10 on each
    // side.
    const double margin = 0.05 * std::max(box.maxX - box.minX, box.maxY - box.minY);
    view_->zoomWindow({box.minX - margin, box.minY - margin}, {box.maxX + margin, box.maxY + margin});
  };

  commandLine_ = new CommandLineWidget(*engine_, this);
  // The callback reads the bridge at each call, so the command line gets the cursor as it is then.
  commandLine_->line().cursor = [this] { return bridge_->cursor(); };
  commandLine_->line().snapOverride = [this](std::string_view text) {
    return pointer_->controller().typed(std::string(text));
  };
  dock_ = new QDockWidget(this);
  dock_->setObjectName("commandLine");
  dock_->setWidget(commandLine_);
  dock_->setFeatures(QDockWidget::DockWidgetMovable);
  addDockWidget(Qt::BottomDockWidgetArea, dock_);
  // Focus given to the window goes on to the input, so that typing lands in the command line.
  setFocusProxy(commandLine_->input());
  commandLine_->input()->setFocus();
  // The array dialog, beside the view while ARRAY asks for it.
  arrayPanel_ = new ArrayPanel(*engine_, this);
  arrayDock_ = new QDockWidget(this);
  arrayDock_->setObjectName("arrayDialog");
  arrayDock_->setWidget(arrayPanel_);
  arrayDock_->setFeatures(QDockWidget::DockWidgetMovable);
  addDockWidget(Qt::RightDockWidgetArea, arrayDock_);
  arrayDock_->hide();
  arrayPanel_->onShown = [this](bool shown) { arrayDock_->setVisible(shown); };

  coordinates_ = new QLabel(this);
  coordinates_->setObjectName("coordinates");
  coordinates_->setMinimumWidth(220);
  statusBar()->addPermanentWidget(coordinates_);
  bridge_->onCursor = [this](Point2 p) {
    coordinates_->setText(qs(formatNumber(p.x) + ", " + formatNumber(p.y)));
  };
  // The bridge no longer gets the view's pointer events, so its cursor has to be fed from the
  // pointer controller.
  pointer_->onCursor = [this](std::optional<Point2> p) { bridge_->setCursor(p); };

  // The tabs follow every event. During a load by this window the rest is skipped, because
  // drawingLoaded() sets the title and clears the snapshot flag itself.
  unsubscribeDoc_ = doc_.subscribe([this](const DocEvent& e) {
    layoutsChanged();
    if (loading_) return;
    if (e.reason != DocReason::Load) changedSinceSnapshot_ = true;
    updateTitle();
  });
  unsubscribeSettings_ = settings_.subscribe([this](const AppSettings& s) { settingsChanged(s); });

  buildMenus();
  // Needs the menus, docks and tabs to exist, as it fills in their texts.
  retranslate();
  setAcceptDrops(true);
  resize(1280, 800);
  engine_->log("Tessaro. Escribe un comando (LINEA, CIRCULO, POL…) o AYUDA.");
  // Has to come before the next two calls: offerRecovery() leaves out the copy with this id, and
  // the autosave interval counts from the time noted here.
  dropSnapshot();  // a fresh snapshot id
  offerRecovery();
  armAutosave();
}

MainWindow::~MainWindow() {
  // The timer and both subscriptions call back into this window, so they are cut before anything
  // they use goes away.
  clock_.cancel(autosaveTimer_);
  if (unsubscribeSettings_) unsubscribeSettings_();
  if (unsubscribeDoc_) unsubscribeDoc_();
  // The command line and the view hold the engine and the drawing: they go before them.
  if (engine_->busy()) engine_->cancel();
  // Qt deletes child objects in the base class destructor, after the members of this class are
  // gone. These children still refer to the engine or the drawing, so they are deleted by hand
  // while both exist.
  delete fileRequests_;
  delete dock_;
  delete arrayDock_;
  pointer_.reset();
  bridge_.reset();
  // The view lets go of the drawing before it is deleted.
  view_->setDrawing(nullptr);
  delete view_;
  view_ = nullptr;
}

void MainWindow::startEngine() {
  registerStandardCommands(*engine_, "es");
  registerCommands(*engine_, viewCommands([this]() -> ViewCamera* { return bridge_.get(); }), "es");
  registerCommands(*engine_, fileCommands(), "es");
  // Taken after all commands are registered and before any alias profile is applied. Each later
  // change of settings starts again from this base, so aliases of an earlier profile do not pile
  // up.
  aliasBase_ = captureAliasBaseSets(*engine_);
  const auto current = settings_.current();
  aliasProfile_ = current->aliasProfile;
  applyAliases(*engine_, aliasBase_, aliasProfile_, current->userAliases);
}

void MainWindow::settingsChanged(const AppSettings& s) {
  // Widgets hold texts already translated, so a new language means setting them again; the command
  // line's refresh redoes its prompt.
  if (language() != s.language) {
    setLanguage(s.language);
    retranslate();
    commandLine_->refresh();
  }
  view_->setBackground(s.canvasBg, s.theme != "light");
  view_->setLineweightDisplay(s.lwDisplay);
  aliasProfile_ = s.aliasProfile;
  applyAliases(*engine_, aliasBase_, aliasProfile_, s.userAliases);
}

void MainWindow::buildMenus() {
  // The menu and its actions start without text; retranslate() fills it in, both at start-up and
  // on a change of language.
  fileMenu_ = menuBar()->addMenu(QString());
  newAction_ = fileMenu_->addAction(QString(), this, [this] { newDrawing(); });
  newAction_->setShortcut(QKeySequence::New);
  openAction_ = fileMenu_->addAction(QString(), this, [this] { open(); });
  openAction_->setShortcut(QKeySequence::Open);
  saveAction_ = fileMenu_->addAction(QString(), this, [this] { save(false); });
  saveAction_->setShortcut(QKeySequence::Save);
  saveAsAction_ = fileMenu_->addAction(QString(), this, [this] { save(true); });
  saveAsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  fileMenu_->addSeparator();
  exitAction_ = fileMenu_->addAction(QString(), this, [this] { close(); });
  exitAction_->setShortcut(QKeySequence::Quit);
}

void MainWindow::retranslate() {
  fileMenu_->setTitle(qs(t("&Archivo")));
  newAction_->setText(qs(t("&Nuevo")));
  openAction_->setText(qs(t("&Abrir…")));
  saveAction_->setText(qs(t("&Guardar")));
  saveAsAction_->setText(qs(t("Guardar &como…")));
  exitAction_->setText(qs(t("&Salir")));
  dock_->setWindowTitle(qs(t("Línea de comandos")));
  arrayPanel_->retranslate();
  arrayDock_->setWindowTitle(qs(t("Matriz")));
  tabs_->retranslate();
  updateTitle();
}

QString MainWindow::titleFor(const std::string& fileName, bool modified) {
  // A modified "plano.dxf" reads "• plano.dxf — Tessaro"; without changes the dot is left out.
  return qs((modified ? "• " : "") + fileName + " — Tessaro");
}

void MainWindow::updateTitle() {
  setWindowTitle(titleFor(fileName_, doc_.modified()));
}

// Reads a file into the drawing and returns whether the drawing was replaced. It does not ask
// about unsaved changes: open() and dropEvent() settle those before calling it. The report is
// logged in either case, and without a load the path, name and title stay as they were.
bool MainWindow::openPath(const std::string& path) {
  if (engine_->busy()) {
    engine_->cancel();
    clock_.after(0, [] {});  // the cancelled command finishes on the loop
  }
  bool loaded = false;
  // The report holds only lines of text, so success is told by the document's own Load event.
  auto watch = doc_.subscribe([&](const DocEvent& e) {
    if (e.reason == DocReason::Load) loaded = true;
  });
  loading_ = true;
  std::optional<nlohmann::json> tiles;
  const std::vector<std::string> report =
      openDxfFile(doc_, path, &tiles,
                  foreignSolidConversion([this](const std::string& line) { engine_->log(line); }));
  loading_ = false;
  // The callback refers to the local variable loaded, so it must not outlive this call.
  watch();
  for (const auto& line : report) engine_->log(line);
  if (loaded) {
    drawingLoaded(path, QFileInfo(qs(path)).fileName().toStdString());
    // The file's tiled model views, as they were saved.
    if (tiles) view_->applyDxfViewports(view2d::tileRecordsFromJson(*tiles));
  }
  return loaded;
}

// The common end of a new, opened or recovered drawing. No path means that the next save asks for
// one.
void MainWindow::drawingLoaded(std::optional<std::string> path, std::string name) {
  // The copy kept so far belongs to the drawing just replaced; the new one gets an id of its own.
  dropSnapshot();
  filePath_ = std::move(path);
  fileName_ = std::move(name);
  updateTitle();
  spaceShown();
}

}  // namespace tessaro::ui
