// The window's file operations driven as a person would, with the dialogs answered by the
// test: the unsaved-changes question on close, New and Open; save as and reading the file
// back; saves that fail.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture_drawings.h"
#include "scripted_dialogs.h"
#include "tessaro/app/ui/file_request_dialogs.h"
#include "tessaro/app/ui/main_window.h"
#include "tessaro/base/i18n.h"
#include "tessaro/dxf/reader.h"
#include "tessaro/engine/command_context.h"
#include "tessaro/testing/qt_app.h"

namespace tessaro::ui {
namespace {

namespace fs = std::filesystem;

// Takes the main window through closing, new, open, drop, save and file requests, with scripted
// dialogs in place of the real ones. A test first queues the answers, then acts by direct call,
// typed command or event, and afterwards checks the questions asked, the history, the title and
// the files on disk. Saved drawings are read back into a separate Drawing or compared byte for
// byte, which is why files are read here in binary mode. Everything is written to a temporary
// folder of the test's own.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class WindowFilesTest : public ::testing::Test {
 protected:
  WindowFilesTest() {
    auto owned = std::make_unique<ScriptedDialogs>();
    // The window takes ownership of the dialogs, so this raw pointer is valid only while the
    // window keeps them. It is taken before the move, which leaves owned empty.
    dialogs = owned.get();
    window->setDialogs(std::move(owned));
  }

  // One transaction adds exactly one entity and marks the drawing as modified, so tests use it
  // both to count and to create unsaved changes.
  void addLine() {
    window->drawing().transact("Línea", [](Transaction& tx) { tx.add(Line{{0, 0}, {10, 5}}); });
  }
  // The whole entry has to match, so callers must give the complete message, final full stop
  // included.
  bool historyHas(std::string_view line) const {
    const auto& h = window->engine().history();
    return std::find(h.begin(), h.end(), line) != h.end();
  }
  // Runs a typed command and the work it hands to the window.
  void type(const char* command) {
    window->engine().run(command);
    // Commands leave their file work to the event loop, so nothing has happened yet when run
    // returns. Several rounds are made because handling one event can post another.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  bool qt_ = (testing::qtApp(), true);  // before any widget
  SettingsStore settings;               // in memory
  std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>(settings);
  ScriptedDialogs* dialogs = nullptr;
  QTemporaryDir dir;
  // Must stay below dir, whose path it copies; dir deletes the folder and its contents when the
  // fixture ends.
  fs::path folder = dir.path().toStdString();
};

TEST_F(WindowFilesTest, ClosingWithUnsavedChangesAsksAndOnlyGoesOnWhenTheUserSaysSo) {
  ASSERT_TRUE(window->openPath(kFlange));
  // Closing does not destroy the window, which the fixture owns, so the test can go on using it
  // and close it again.
  EXPECT_TRUE(window->close()) << "nothing to lose: no question";
  EXPECT_TRUE(dialogs->questions.empty());

  addLine();
  EXPECT_EQ(window->windowTitle(), "• flange.dxf — Tessaro");
  dialogs->answers = {UnsavedChoice::Cancel};
  EXPECT_FALSE(window->close());
  ASSERT_EQ(dialogs->questions.size(), 1u);
  EXPECT_EQ(dialogs->questions[0],
            "Hay cambios sin guardar en flange.dxf. ¿Salir sin guardar? | Salir sin guardar");
  EXPECT_TRUE(window->modified());

  dialogs->answers = {UnsavedChoice::Discard};
  EXPECT_TRUE(window->close());
}

TEST_F(WindowFilesTest, NewAndOpenAskFirstAndCancelKeepsTheDrawing) {
  ASSERT_TRUE(window->openPath(kFlange));
  const std::size_t count = window->drawing().entityCount();
  addLine();
  dialogs->openAnswer = kFlange;

  // One Cancel is for newDrawing and the other for ABRIR; each takes the front answer, so the
  // order matters.
  dialogs->answers = {UnsavedChoice::Cancel, UnsavedChoice::Cancel};
  window->newDrawing();
  type("ABRIR");
  ASSERT_EQ(dialogs->questions.size(), 2u);
  EXPECT_EQ(dialogs->questions[0],
            "Hay cambios sin guardar en flange.dxf. ¿Cerrarlo sin guardar? | Descartar cambios");
  EXPECT_EQ(window->drawing().entityCount(), count + 1);
  EXPECT_TRUE(window->modified());

  dialogs->answers = {UnsavedChoice::Discard};
  type("NUEVO");
  EXPECT_EQ(window->drawing().entityCount(), 0u);
  EXPECT_EQ(window->windowTitle(), "Dibujo1.dxf — Tessaro");
  EXPECT_FALSE(window->filePath().has_value());
  EXPECT_TRUE(historyHas("Nuevo dibujo vacío en milímetros."));

  window->open();  // not modified: no question
  EXPECT_EQ(dialogs->questions.size(), 3u);
  // The file was read again, so the count is the original one without the added line.
  EXPECT_EQ(window->drawing().entityCount(), count);
  EXPECT_EQ(window->filePath(), kFlange);
}

TEST_F(WindowFilesTest, ADxfDroppedOnTheWindowOpensAfterTheQuestion) {
  addLine();
  // Sends a drag enter and then, only if the window accepted it, the drop, as Qt does for a real
  // drag. The result tells whether the drag was accepted, not whether a file was opened.
  auto drop = [&](const QString& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    if (enter.isAccepted()) QCoreApplication::sendEvent(window.get(), &dropped);
    return enter.isAccepted();
  };
  // The text file is turned away at the drag enter, so it uses up none of the answers and adds no
  // question.
  EXPECT_FALSE(drop(QString::fromStdString((folder / "notas.txt").string())));
  dialogs->answers = {UnsavedChoice::Cancel, UnsavedChoice::Discard};
  ASSERT_TRUE(drop(QString::fromStdString(kFlange)));
  EXPECT_EQ(window->drawing().entityCount(), 1u) << "cancelled: the drawing stays";
  ASSERT_TRUE(drop(QString::fromStdString(kFlange)));
  EXPECT_EQ(dialogs->questions.size(), 2u);
  EXPECT_EQ(window->filePath(), kFlange);
}

TEST_F(WindowFilesTest, SaveAsWritesADxfThatReadsBackAndSavingAgainKeepsABackup) {
  ASSERT_TRUE(window->openPath(kFlange));
  addLine();
  const std::size_t count = window->drawing().entityCount();
  dialogs->saveAnswer = (folder / "copia").string();  // ".dxf" is added
  type("GUARDARCOMO");
  const fs::path saved = folder / "copia.dxf";
  // The dialog is offered the path of the open drawing as its starting point.
  ASSERT_EQ(dialogs->saveSuggestions, std::vector<std::string>{kFlange});
  EXPECT_TRUE(historyHas("Guardado copia.dxf (DXF R2000)."));
  EXPECT_EQ(window->windowTitle(), "copia.dxf — Tessaro");
  EXPECT_EQ(window->filePath(), saved.string());
  EXPECT_TRUE(dialogs->errors.empty());

  Drawing back;
  const auto report = openDxfFile(back, saved.string());
  ASSERT_TRUE(report.front().starts_with("Abierto copia.dxf (AC1015)")) << report.front();
  EXPECT_EQ(back.entityCount(), count);

  // Closing with new changes and answering Save writes the same file, without a dialog, and
  // keeps the previous version beside it.
  const std::string before = readFile(saved);
  addLine();
  dialogs->answers = {UnsavedChoice::Save};
  EXPECT_TRUE(window->close());
  // Still the one suggestion from GUARDARCOMO: the drawing has a path by now, so saving on close
  // does not ask for one.
  EXPECT_EQ(dialogs->saveSuggestions.size(), 1u);
  EXPECT_TRUE(
      historyHas("Guardado copia.dxf (DXF R2000); la versión anterior queda en copia.bak."));
  EXPECT_EQ(readFile(folder / "copia.bak"), before);
  Drawing again;
  openDxfFile(again, saved.string());
  // count already includes the first added line, so only the second one comes on top.
  EXPECT_EQ(again.entityCount(), count + 1);
}

// The window's open converts other programs' solids as the batch mode does, and its save gives
// them the ACIS other programs read.
TEST_F(WindowFilesTest, OtherProgramsSolidsAreConvertedOnOpenAndSavedWithAcis) {
  ASSERT_TRUE(window->openPath(std::string(TESSARO_FIXTURES_DIR) + "/dxf/gdal/3d.dxf"));
  const auto& h = window->engine().history();
  const auto converting =
      std::find(h.begin(), h.end(), "Convirtiendo 2 sólidos 3D de otro programa…");
  ASSERT_NE(converting, h.end());
  ASSERT_NE(converting + 1, h.end());
  EXPECT_EQ(*(converting + 1),
            "2 sólidos 3D de otro programa convertidos en sólidos de Tessaro: se pueden ver y "
            "editar.");
  EXPECT_TRUE((converting + 2)->starts_with("Abierto 3d.dxf (AC1027): ")) << *(converting + 2);
  int solids = 0;
  window->drawing().forEachEntity([&](const EntityPtr& e) { solids += e->is<Solid3D>(); });
  EXPECT_EQ(solids, 1);  // the other one is in a block

  dialogs->saveAnswer = (folder / "solidos").string();
  type("GUARDARCOMO");
  EXPECT_TRUE(historyHas("Guardado solidos.dxf (DXF R2000)."));
  for (const std::string& line : h) EXPECT_EQ(line.find("ACIS"), std::string::npos) << line;
  EXPECT_TRUE(readDxfBytes(readFile(folder / "solidos.dxf")).acis.empty());  // ours again
}

TEST_F(WindowFilesTest, ABackupThatCannotBeMadeIsReportedAndTheDrawingIsSavedAllTheSame) {
  const fs::path plan = folder / "plano.dxf";
  dialogs->saveAnswer = plan.string();
  addLine();
  // A new drawing has no path, so this first save takes it from saveAnswer. There is no older file
  // yet and hence nothing to back up.
  ASSERT_TRUE(window->save(false));
  // Something that is no backup stands where the backup goes.
  fs::create_directories(folder / "plano.bak" / "dentro");
  addLine();
  ASSERT_TRUE(window->save(false));
  const auto& h = window->engine().history();
  // Guards the index h.size() - 2 below, which would wrap around with fewer than two entries.
  ASSERT_GE(h.size(), 2u);
  EXPECT_TRUE(
      h[h.size() - 2].starts_with("Aviso: no se pudo guardar la versión anterior en plano.bak (" +
                                  (folder / "plano.bak").string() + ": "))
      << h[h.size() - 2];
  EXPECT_TRUE(h.back() == "Guardado plano.dxf (DXF R2000).") << h.back();
  // A missing backup is only a warning: the save counts as done and clears the modified mark.
  EXPECT_FALSE(window->modified());
  Drawing back;
  openDxfFile(back, plan.string());
  EXPECT_EQ(back.entityCount(), 2u);
  EXPECT_TRUE(fs::is_directory(folder / "plano.bak" / "dentro"));
}

TEST_F(WindowFilesTest, CancellingTheSaveDialogSavesNothingAndKeepsTheWindow) {
  addLine();
  dialogs->answers = {UnsavedChoice::Save};
  // An empty optional is how the scripted dialog reports that the user cancelled.
  dialogs->saveAnswer.reset();
  EXPECT_FALSE(window->close());
  EXPECT_EQ(dialogs->saveSuggestions, std::vector<std::string>{"Dibujo1.dxf"});
  EXPECT_TRUE(dialogs->errors.empty());
  EXPECT_TRUE(window->modified());
  // Not even a partial or temporary file may be left behind by a cancelled save.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(WindowFilesTest, AFailedSaveKeepsTheWindowTheDrawingAndTheOldFile) {
  const fs::path plan = folder / "plano.dxf";
  dialogs->saveAnswer = plan.string();
  addLine();
  ASSERT_TRUE(window->save(false));
  // These bytes are the reference for every failing case; the line added next makes the drawing
  // differ from the file.
  const std::string old = readFile(plan);
  addLine();

  // Places that cannot take the file: saving as into a folder that is a file, and closing
  // (answering Save) when the current file's folder has become read-only.
  struct Case {
    const char* what;
    bool needsPermissions;  // root writes into read-only folders anyway
    // prepare makes the target unusable and act attempts the save, returning false when it fails.
    std::function<void()> prepare;
    std::function<bool()> act;
  };
  // The read-only case comes last because its permissions stay in force until the end of the test.
  // In the first case plano.dxf is a regular file, so no path below it can be created.
  const std::vector<Case> cases = {
      {"folder is a file", false, [&] { dialogs->saveAnswer = (plan / "otro.dxf").string(); },
       [&] { return window->save(true); }},
      {"read-only folder", true,
       [&] { fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec); },
       [&] { return window->close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsPermissions && geteuid() == 0) continue;
    c.prepare();
    dialogs->errors.clear();
    // Only closing asks the question. Assigning the list anew each round also drops the answer
    // that the direct save leaves unused.
    dialogs->answers = {UnsavedChoice::Save};
    EXPECT_FALSE(c.act()) << "nothing written, the window stays open";
    ASSERT_EQ(dialogs->errors.size(), 1u);
    EXPECT_TRUE(dialogs->errors[0].starts_with("No se pudo guardar: ")) << dialogs->errors[0];
    EXPECT_TRUE(historyHas(dialogs->errors[0]));
    EXPECT_TRUE(window->modified());
    EXPECT_EQ(window->windowTitle(), "• plano.dxf — Tessaro");
    // A failed save as must not adopt the new path: the drawing still belongs to plano.dxf.
    EXPECT_EQ(window->filePath(), plan.string());
    EXPECT_EQ(readFile(plan), old);
  }
  // Gives the owner write access again, without which the temporary folder could not be emptied
  // and removed.
  fs::permissions(folder, fs::perms::owner_all);
}

TEST_F(WindowFilesTest, TheQuestionsAndMessagesHaveTheirEnglishTexts) {
  dialogs->saveAnswer = (folder / "plano.dxf").string();
  // Collects the texts that lack an English version while the lambda runs. An ASSERT inside it
  // leaves only the lambda, not the test.
  const auto missing = missingInEnglish([&] {
    addLine();
    // Cancel answers the close and Save answers newDrawing, which then writes the file before
    // starting afresh.
    dialogs->answers = {UnsavedChoice::Cancel, UnsavedChoice::Save};
    window->close();
    window->newDrawing();  // saves
    addLine();
    ASSERT_TRUE(window->save(false));  // with a backup
    // The previous save left a regular file with this name, and a directory cannot be created
    // until it is gone.
    fs::remove(folder / "plano.bak");
    fs::create_directories(folder / "plano.bak" / "d");
    addLine();
    ASSERT_TRUE(window->save(false));  // without the backup it asked for
    addLine();
    dialogs->saveAnswer = (folder / "plano.dxf" / "x.dxf").string();
    window->save(true);  // fails
    dialogs->answers = {UnsavedChoice::Discard};
    window->newDrawing();
  });
  // The streamed value is evaluated only if the check fails, so begin is not dereferenced on an
  // empty collection.
  EXPECT_TRUE(missing.empty()) << *missing.begin();
  // The close and the two newDrawing calls ask one question each; the direct saves ask none.
  ASSERT_EQ(dialogs->questions.size(), 3u);
  EXPECT_EQ(dialogs->questions[0],
            "There are unsaved changes in Dibujo1.dxf. Quit without saving? | Quit without saving");
}

TEST_F(WindowFilesTest, ACommandsFileRequestIsAnsweredByTheFileDialog) {
  std::vector<std::string> got;
  int runs = 0;
  // The command holds got and runs by reference, so it must not run once this test body has ended.
  CommandDef def{"PICKFILES", "ELEGIR", [&](CommandContext& ctx) -> Task<void> {
                   ++runs;
                   FileRequest request{.filter = {"Archivos SIG (SHP, ZIP)", {"shp", "zip"}}};
                   // On cancellation the assignment is not reached and got keeps its old value,
                   // while runs has already counted the attempt.
                   got = co_await ctx.getFiles("Archivos SIG", request);
                 }};
  window->engine().registerCommand(def);

  dialogs->filesAnswer = std::vector<std::string>{"/datos/a.shp", "/datos/a.dbf"};
  type("PICKFILES");
  ASSERT_EQ(dialogs->fileDialogs.size(), 1u);
  EXPECT_EQ(dialogs->fileDialogs[0].first, "Archivos SIG");
  // The command sets no mode, so this is the request's default.
  EXPECT_EQ(dialogs->fileDialogs[0].second.mode, FileRequest::Mode::OpenMany);
  EXPECT_EQ(got, (std::vector<std::string>{"/datos/a.shp", "/datos/a.dbf"}));
  EXPECT_FALSE(window->engine().busy());

  // Cancelling the dialog cancels the command.
  dialogs->filesAnswer.reset();
  type("PICKFILES");
  EXPECT_EQ(dialogs->fileDialogs.size(), 2u);
  EXPECT_FALSE(window->engine().busy());
  EXPECT_TRUE(historyHas("*Cancelar*"));

  // A path typed before the dialog opens answers the request; the dialog is not shown.
  window->engine().run("PICKFILES");
  window->engine().input(InputEvent::typed("/otra/b.kml"));
  // run was called without the event loop, which gave the path time to arrive first. Processing
  // events now shows that the dialog due to open stays away: the count remains 2.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(dialogs->fileDialogs.size(), 2u);
  EXPECT_EQ(got, (std::vector<std::string>{"/otra/b.kml"}));
  EXPECT_EQ(runs, 3);
}

TEST(FileDialogFilter, ListsTheExtensionsInBothCases) {
  // Each extension yields a lower-case and an upper-case pattern, in the order given: csv becomes
  // *.csv *.CSV.
  EXPECT_EQ(fileDialogFilter({"Puntos (CSV, TXT)", {"csv", "txt"}}).toStdString(),
            "Puntos (CSV, TXT) (*.csv *.CSV *.txt *.TXT)");
  // With no extensions the filter falls back to a single * that matches any file.
  EXPECT_EQ(fileDialogFilter({"Todo", {}}).toStdString(), "Todo (*)");
}

}  // namespace
}  // namespace tessaro::ui
