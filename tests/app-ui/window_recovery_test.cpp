// Recovery copies: the store, how old a copy reads, and the window after a crash: the
// notice at the next start, DRAWINGRECOVERY opening or discarding the copies, and copies
// deleted once the drawing is saved or the user quits on purpose.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixture_drawings.h"
#include "scripted_dialogs.h"
#include "tessaro/app/ui/main_window.h"
#include "tessaro/app/ui/recovery_store.h"
#include "tessaro/base/i18n.h"
#include "tessaro/testing/qt_app.h"

namespace tessaro::ui {
namespace {

// Keeps the order list() returns, so comparing this vector checks the sorting as well as which
// copies are there.
std::vector<std::string> names(const RecoveryStore& store) {
  std::vector<std::string> out;
  for (const auto& c : store.list()) out.push_back(c.name);
  return out;
}

// "s1" is put twice, so the second put must replace the first: two copies are left, with times
// 3000 and 2000, and b.dxf comes first. Had the put added a row, a.dxf would be listed twice.
TEST(RecoveryStore, KeepsCopiesNewestFirstUntilRemoved) {
  QTemporaryDir dir;
  const std::string file = dir.path().toStdString() + "/sub/copias.sqlite";  // folder made
  {
    // This store lives only inside the block, so its file is closed before the next store opens it
    // and what is read below can only come from disk.
    RecoveryStore store(file);
    store.put({.id = "s1", .name = "a.dxf", .path = "/x/a.dxf", .time = 1000, .bytes = "AAA"});
    // The explicit length of 3 keeps the NUL and the B after it; built from the bare literal the
    // string would end at the first B, and the test would not notice a store that cuts bytes at a
    // NUL.
    store.put({.id = "s2", .name = "b.dxf", .time = 3000, .bytes = std::string("B\0B", 3)});
    store.put({.id = "s1", .name = "a.dxf", .path = "/x/a.dxf", .time = 2000, .bytes = "AAAA"});
  }
  RecoveryStore store(file);  // the copies outlive the program
  EXPECT_EQ(names(store), (std::vector<std::string>{"b.dxf", "a.dxf"}));
  const auto a = store.get("s1");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->bytes, "AAAA");
  EXPECT_EQ(a->size, 4);
  EXPECT_EQ(a->path, "/x/a.dxf");
  EXPECT_EQ(store.get("s2")->bytes, std::string("B\0B", 3));
  // No path was given for s2, and it must read back as absent and not as an empty string.
  EXPECT_FALSE(store.get("s2")->path.has_value());
  store.remove("s2");
  // Removing an id that was not stored must pass quietly and leave the other copies alone.
  store.remove("nothing");
  EXPECT_EQ(names(store), std::vector<std::string>{"a.dxf"});
  EXPECT_FALSE(store.get("s2").has_value());
}

// The constructor itself throws, so a caller that wants to go on without a store has to catch it,
// or use startRecoveryStore, which reports the error in its result.
TEST(RecoveryStore, AnUnusableFileIsAnError) {
  QTemporaryDir dir;
  EXPECT_THROW(RecoveryStore(dir.path().toStdString()), RecoveryStoreError);  // a folder
}

// Start-up must end with a working store and still lose nothing: the unreadable file is renamed,
// not deleted, and its bytes are compared with what was written.
TEST(RecoveryStore, ADamagedDatabaseIsSetAsideAndANewOneStarted) {
  QTemporaryDir dir;
  const std::filesystem::path file = dir.path().toStdString() + "/copias.sqlite";
  const std::string garbage = "esto no es una base de datos" + std::string(4096, '\x7f');
  // The stream is a temporary, closed at the end of this statement, so all the bytes are on disk
  // before the store is started on the file.
  std::ofstream(file, std::ios::binary) << garbage;
  RecoveryStoreStart start = startRecoveryStore(file);
  ASSERT_TRUE(start.store);
  ASSERT_TRUE(start.setAside.has_value());
  // The message names the file before the database's own words, since the window passes this text
  // on to the user.
  EXPECT_NE(start.error.find(file.string() + ": "), std::string::npos) << start.error;
  EXPECT_TRUE(start.setAside->filename().string().starts_with("copias.sqlite.dañado-"));
  std::ifstream aside(*start.setAside, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), garbage);
  start.store->put({.id = "s1", .name = "a.dxf", .time = 1, .bytes = "A"});
  EXPECT_EQ(names(*start.store), std::vector<std::string>{"a.dxf"});

  // A healthy store opens as it is; one that cannot be opened at all is no damage.
  start.store.reset();
  // The first store was reset just above so that this start opens a closed file. The copy put
  // there must still be listed, with no error: a second start must not set aside the new database.
  const RecoveryStoreStart again = startRecoveryStore(file);
  ASSERT_TRUE(again.store);
  EXPECT_EQ(again.error, "");
  EXPECT_EQ(names(*again.store), std::vector<std::string>{"a.dxf"});
  // A folder cannot be opened as a database, yet it is not a damaged one: no store, an error, and
  // nothing renamed.
  const RecoveryStoreStart folder = startRecoveryStore(dir.path().toStdString());
  EXPECT_FALSE(folder.store);
  EXPECT_FALSE(folder.setAside.has_value());
  EXPECT_NE(folder.error, "");
}

// Ages are cut down to whole units, never rounded up: one millisecond short of a minute is still
// "un momento", and one short of 48 hours is 47 h. From exactly 48 hours the text becomes a date.
TEST(RecoveryAge, ReadsAsMinutesHoursOrTheDate) {
  // Both are in milliseconds. kNow falls in January 2027, so the date two days earlier is in 2027
  // too.
  constexpr std::int64_t kMinute = 60000, kNow = 1'800'000'000'000;
  const struct {
    std::int64_t ago;
    const char* text;
  } cases[] = {
      {0, "hace un momento"},     {kMinute - 1, "hace un momento"},
      {kMinute, "hace 1 min"},    {59 * kMinute, "hace 59 min"},
      {60 * kMinute, "hace 1 h"}, {48 * 60 * kMinute - 1, "hace 47 h"},
  };
  for (const auto& c : cases) EXPECT_EQ(recoveryAge(kNow - c.ago, kNow), c.text) << c.ago;
  // Older: the date and time, "19/12/2026, 7:05:00".
  const std::string date = recoveryAge(kNow - 48 * 60 * kMinute, kNow);
  int d = 0, m = 0, y = 0, h = 0, min = 0, sec = 0, end = 0;
  // %n stores how many characters were read and is not counted in the result, so six fields are
  // expected. Comparing that position with the length then shows that nothing follows the seconds.
  EXPECT_EQ(std::sscanf(date.c_str(), "%d/%d/%d, %d:%d:%d%n", &d, &m, &y, &h, &min, &sec, &end), 6)
      << date;
  EXPECT_EQ(end, static_cast<int>(date.size())) << date;
  // Only ranges are checked, because the exact day and hour depend on the time zone of the
  // machine.
  EXPECT_TRUE(d >= 1 && d <= 31 && m >= 1 && m <= 12 && y >= 2026 && y <= 2027) << date;
}

// One store and one settings object outlive the windows started on them, as the file on disk
// outlives a run of the program. Destroying a window without close() stands for a crash; calling
// start() again is the next run.
class WindowRecoveryTest : public ::testing::Test {
 protected:
  // The window owns the scripted dialogs and the fixture keeps a plain pointer to fill in answers.
  // Each start() points it at the newest window's dialogs, so answers must be set after start()
  // and while that window lives.
  std::unique_ptr<MainWindow> start() {
    auto window = std::make_unique<MainWindow>(settings, &store);
    auto owned = std::make_unique<ScriptedDialogs>();
    dialogs = owned.get();
    window->setDialogs(std::move(owned));
    return window;
  }
  // engine() is not reachable through a const window, hence the cast; the history is only read.
  static bool historyHas(const MainWindow& w, std::string_view line) {
    const auto& h = const_cast<MainWindow&>(w).engine().history();
    return std::find(h.begin(), h.end(), line) != h.end();
  }
  static void addLine(MainWindow& w) {
    w.drawing().transact("Línea", [](Transaction& tx) { tx.add(Line{{0, 0}, {10, 5}}); });
  }
  // Runs the command directly on the engine, without key events. The repeated rounds give events
  // posted by earlier events a chance to be handled before the test looks at the result.
  static void type(MainWindow& w, const char* command) {
    w.engine().run(command);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Members are initialised in the order they are declared, so this one must stay first. The comma
  // expression makes the application and then yields true.
  bool qt_ = (testing::qtApp(), true);  // before any widget
  QTemporaryDir dir;
  SettingsStore settings;  // in memory
  // Declared after dir, so the folder exists when the store opens its file, and the store is
  // closed before the folder is deleted.
  RecoveryStore store{dir.path().toStdString() + "/copias.sqlite"};
  ScriptedDialogs* dialogs = nullptr;
};

// Follows one copy through its whole life: written by a window that vanishes, announced and opened
// by the next one, replaced by that window's own copy, and removed by a save.
TEST_F(WindowRecoveryTest, ACopyLeftByACrashIsOfferedOpenedAndGoneOnceSaved) {
  std::size_t count = 0;
  {
    auto crashed = start();
    ASSERT_TRUE(crashed->openPath(kFlange));
    addLine(*crashed);
    // Counted after the added line, so an equal count after recovery shows that the copy held the
    // unsaved change and not just the file on disk.
    count = crashed->drawing().entityCount();
    crashed->autosave(true);
    ASSERT_EQ(names(store), std::vector<std::string>{"flange.dxf"});
  }  // gone without closing

  auto window = start();
  EXPECT_TRUE(historyHas(*window,
                         "Hay 1 dibujo(s) sin guardar de una sesión anterior (flange.dxf, hace un "
                         "momento). Escriba RECUPERACIONDIBUJO para verlos."));
  // Opens entry 0 of the list the dialog is shown.
  dialogs->recoveryAnswers = {{RecoveryChoice::Open, 0}};
  type(*window, "RECUPERACIONDIBUJO");
  ASSERT_EQ(dialogs->recoveryLists, std::vector<std::vector<std::string>>{{"flange.dxf"}});
  EXPECT_TRUE(historyHas(*window,
                         "Recuperado flange.dxf (autoguardado hace un momento). "
                         "Guárdelo con GUARDARCOMO."));
  EXPECT_EQ(window->drawing().entityCount(), count);
  // A recovered drawing counts as modified and has no path, so it is not taken for saved work and
  // a save cannot silently overwrite the file it came from.
  EXPECT_TRUE(window->modified());
  EXPECT_FALSE(window->filePath().has_value());
  EXPECT_EQ(window->windowTitle(), "• flange.dxf — Tessaro");
  // The old copy is gone; the recovered drawing has its own at once.
  const auto copies = store.list();
  ASSERT_EQ(copies.size(), 1u);
  // The single copy carries this window's id, so it is the new one and not the crashed window's.
  EXPECT_EQ(copies[0].id, window->snapshotId());

  type(*window, "RECUPERACIONDIBUJO");  // its own copy is no leftover
  EXPECT_TRUE(historyHas(*window, "No hay dibujos sin guardar que recuperar."));

  // The drawing has no path, so the save takes its file name from this scripted answer.
  dialogs->saveAnswer = dir.path().toStdString() + "/recuperado.dxf";
  ASSERT_TRUE(window->save(false));
  EXPECT_TRUE(store.list().empty());
}

// Closing removes only the window's own copy: three old ones and its own make 4, and 3 are left
// after the close. The old ones go only when discarded in the dialog.
TEST_F(WindowRecoveryTest, QuittingOnPurposeLeavesNoCopyAndDiscardedCopiesGo) {
  store.put({.id = "old1", .name = "uno.dxf", .time = 1000, .bytes = "x"});
  store.put({.id = "old2", .name = "dos.dxf", .time = 2000, .bytes = "x"});
  store.put({.id = "old3", .name = "tres.dxf", .time = 3000, .bytes = "x"});
  {
    auto window = start();
    addLine(*window);
    window->autosave(true);
    EXPECT_EQ(store.list().size(), 4u);
    // The added line leaves the drawing modified, so closing asks what to do; this answers that
    // the changes can go.
    dialogs->answers = {UnsavedChoice::Discard};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(store.list().size(), 3u);
  }
  auto window = start();
  // The indexes refer to the list as shown, newest first, so 1 is dos.dxf. The dialog then comes
  // back with the two that remain, and the second answer discards both.
  dialogs->recoveryAnswers = {{RecoveryChoice::Discard, 1}, {RecoveryChoice::DiscardAll}};
  window->recoverDrawings();
  EXPECT_EQ(dialogs->recoveryLists,
            (std::vector<std::vector<std::string>>{{"tres.dxf", "dos.dxf", "uno.dxf"},
                                                   {"tres.dxf", "uno.dxf"}}));
  EXPECT_TRUE(historyHas(*window, "Descartada la copia de dos.dxf."));
  EXPECT_TRUE(historyHas(*window, "Descartadas las 2 copias de recuperación."));
  EXPECT_TRUE(store.list().empty());
}

// All conditions must hold together. The limit is inclusive: 120 minutes is exactly 7.2e6 ms and
// is due, while 299999 ms is one short of 5 minutes. Zero minutes turns the autosave off however
// long it has been.
TEST(AutosaveDue, OnlyWhenOnModifiedChangedAndTheIntervalHasPassed) {
  const struct {
    int minutes;
    bool modified, changed;
    double ms;
    bool due;
  } cases[] = {
      {1, true, true, 60000, true},   {5, true, true, 299999, false},
      {0, true, true, 1e12, false},   {1, false, true, 60000, false},
      {1, true, false, 60000, false}, {120, true, true, 7.2e6, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(autosaveDue(c.minutes, c.modified, c.changed, c.ms), c.due)
        << c.minutes << " " << c.modified << c.changed << " " << c.ms;
}

TEST_F(WindowRecoveryTest, TroubleWithTheStoreIsToldInTheWindow) {
  MainWindow window(settings);
  // Without a store the user is told that no copies will be made, even though a file was set
  // aside.
  window.reportRecoveryStart({.error = "/x/copias.sqlite: file is not a database",
                              .setAside = "/x/copias.sqlite.dañado-20261219-070500"});
  RecoveryStoreStart fine;  // nothing went wrong: nothing to say
  fine.store = std::make_unique<RecoveryStore>(dir.path().toStdString() + "/bien.sqlite");
  window.reportRecoveryStart(fine);
  // An error together with a working store means a damaged file was replaced. The message then
  // gives only the file name of the one set aside, not its folder.
  RecoveryStoreStart set;
  set.store = std::make_unique<RecoveryStore>(dir.path().toStdString() + "/nueva.sqlite");
  set.error = "/x/copias.sqlite: file is not a database";
  set.setAside = "/x/copias.sqlite.dañado-20261219-070500";
  window.reportRecoveryStart(set);
  const auto& h = window.engine().history();
  ASSERT_GE(h.size(), 2u);
  // The two warnings stand next to each other, so the report between them, which had no error,
  // wrote nothing.
  EXPECT_EQ(h[h.size() - 2],
            "Aviso: no se pudo abrir el almacén de copias de recuperación (/x/copias.sqlite: file "
            "is not a database); no se harán copias de recuperación.");
  EXPECT_EQ(h.back(),
            "Aviso: el almacén de copias de recuperación estaba dañado (/x/copias.sqlite: file is "
            "not a database); se ha apartado como copias.sqlite.dañado-20261219-070500 y se "
            "empieza uno nuevo.");
  // Said once: the autosave does not repeat it.
  addLine(window);
  window.autosave(true);
  EXPECT_EQ(window.engine().history().size(), h.size());
}

// Tries an empty copy, a single character and a run of NULs. A failed opening must neither delete
// the copy nor touch the window's empty drawing.
TEST_F(WindowRecoveryTest, ACopyThatDoesNotOpenIsKeptAndSaysSo) {
  for (const std::string& bytes : {std::string(), std::string("x"), std::string(100, '\0')}) {
    // The id is the same each time round, so this replaces the previous copy and the list never
    // grows beyond one.
    store.put({.id = "old1", .name = "uno.dxf", .time = 1000, .bytes = bytes});
    auto window = start();
    dialogs->recoveryAnswers = {{RecoveryChoice::Open, 0}};
    window->recoverDrawings();
    const auto& h = window->engine().history();
    ASSERT_GE(h.size(), 2u);
    EXPECT_TRUE(h[h.size() - 2].starts_with("No se pudo abrir uno.dxf: DXF no válido"))
        << h[h.size() - 2];
    EXPECT_EQ(h.back(), "La copia de recuperación de uno.dxf se conserva.");
    EXPECT_EQ(names(store), std::vector<std::string>{"uno.dxf"});
    EXPECT_EQ(window->drawing().entityCount(), 0u);
    EXPECT_FALSE(window->modified());
  }
}

// Two autosaves with unsaved changes and nowhere to keep them must give one message, not one per
// attempt.
TEST_F(WindowRecoveryTest, WithoutAStoreTheWindowSaysOnceThatItKeepsNoCopies) {
  MainWindow bare(settings);
  addLine(bare);
  bare.autosave(true);
  bare.autosave(true);
  const auto& h = bare.engine().history();
  EXPECT_EQ(
      std::count(h.begin(), h.end(), "Este equipo no permite guardar copias de recuperación."), 1);
}

TEST_F(WindowRecoveryTest, TheRecoveryMessagesHaveTheirEnglishTexts) {
  // Both copies hold a byte that is no DXF, so they can be listed and discarded but not opened,
  // which brings out the failure messages.
  store.put({.id = "old1", .name = "uno.dxf", .time = 1000, .bytes = "x"});
  store.put({.id = "old2", .name = "dos.dxf", .time = 2000, .bytes = "x"});
  std::unique_ptr<MainWindow> window;
  settings.update([](AppSettings& s) { s.language = "en"; });  // the window takes it up
  // The callback walks through the recovery situations so that their messages are produced while
  // the language is English. Whatever has no English text is collected in the result.
  const auto missing = missingInEnglish([&] {
    window = start();                                       // the start-up notice
    dialogs->recoveryAnswers = {{RecoveryChoice::Open, 0},  // not a DXF: cannot be opened
                                {RecoveryChoice::Discard, 0}};
    window->recoverDrawings();
    window->recoverDrawings();
    dialogs->recoveryAnswers = {{RecoveryChoice::DiscardAll}};
    window->recoverDrawings();
    window->recoverDrawings();  // none left
    MainWindow bare(settings);
    addLine(bare);
    bare.autosave(true);
    bare.reportRecoveryStart({.error = "e", .setAside = "a"});
    bare.reportRecoveryStart({.error = "e"});
  });
  // The language is shared by the whole program, so it is put back for the tests that follow.
  // Lines already in the history keep the English text they were written with.
  setLanguage("es");
  EXPECT_TRUE(missing.empty()) << *missing.begin();
  EXPECT_TRUE(historyHas(*window, "There are no unsaved drawings to recover."));
}

}  // namespace
}  // namespace tessaro::ui
