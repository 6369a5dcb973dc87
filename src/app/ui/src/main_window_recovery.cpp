// The window's recovery copies: the autosave timer, the start-up notice and the recovery
// dialog (DRAWINGRECOVERY).
#include <chrono>
#include <random>

#include "tessaro/app/ui/main_window.h"
#include "tessaro/base/i18n.h"
#include "tessaro/dxf/encode.h"
#include "tessaro/dxf/reader.h"
#include "tessaro/dxf/writer.h"

namespace tessaro::ui {

TESSARO_TRANSLATIONS(
    windowRecovery,
    {
        {"Aviso: no se pudo hacer el autoguardado ({message}).",
         "Warning: the autosave could not be made ({message})."},
        {"Este equipo no permite guardar copias de recuperación.",
         "This computer does not allow saving recovery copies."},
        {"Hay {n} dibujo(s) sin guardar de una sesión anterior ({name}, {age}). Escriba "
         "RECUPERACIONDIBUJO para verlos.",
         "There are {n} unsaved drawing(s) from an earlier session ({name}, {age}). Type "
         "DRAWINGRECOVERY to see them."},
        {"No hay dibujos sin guardar que recuperar.", "There are no unsaved drawings to recover."},
        {"Descartada la copia de {name}.", "Discarded the copy of {name}."},
        {"Descartadas las {n} copias de recuperación.", "Discarded the {n} recovery copies."},
        {"Recuperado {name} (autoguardado {age}). Guárdelo con GUARDARCOMO.",
         "Recovered {name} (autosaved {age}). Save it with SAVEAS."},
        {"La copia ya no existe.", "The copy no longer exists."},
        {"No se pudo abrir {name}: {message}", "Could not open {name}: {message}"},
        {"La copia de recuperación de {name} se conserva.", "The recovery copy of {name} is kept."},
        {"Aviso: no se pudieron leer las copias de recuperación ({message}).",
         "Warning: the recovery copies could not be read ({message})."},
        {"Aviso: el almacén de copias de recuperación estaba dañado ({message}); se ha apartado "
         "como {name} y se empieza uno nuevo.",
         "Warning: the store of recovery copies was damaged ({message}); it was moved aside as "
         "{name} and a new one is started."},
        {"Aviso: no se pudo abrir el almacén de copias de recuperación ({message}); no se harán "
         "copias de recuperación.",
         "Warning: the store of recovery copies could not be opened ({message}); no recovery "
         "copies will be made."},
    });

namespace {

// Wall-clock time, because a copy's age is worked out in a later session; clock_ measures the
// intervals within this one.
std::int64_t epochMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Takes the lowest digit first and puts each one in front: 71 gives 35, "z", then 1, so "1z". The
// loop runs at least once, so 0 gives "0".
std::string base36(std::uint64_t v) {
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  do {
    out.insert(out.begin(), digits[v % 36]);
    v /= 36;
  } while (v);
  return out;
}

// "s" + the time in base 36 + six random base-36 characters.
std::string newSnapshotId() {
  // Seeded once and kept between calls. The random part tells apart ids made in the same
  // millisecond.
  static std::mt19937_64 random{std::random_device{}()};
  std::string id = "s" + base36(static_cast<std::uint64_t>(epochMs()));
  for (int i = 0; i < 6; ++i) id += base36(random() % 36);
  return id;
}

// Deletes a copy. One that cannot be deleted is offered again at the next start, so nothing
// is lost: the failure is not the user's concern now.
void forget(RecoveryStore* store, const std::string& id) {
  // Without a store there is nothing to delete, so callers need not check.
  if (!store) return;
  try {
    store->remove(id);
  } catch (const RecoveryStoreError&) {
  }
}

}  // namespace

// Each timer fires once, so the callback arms the next one after its check. autosaveTimer_ holds
// the latest, which is the one the destructor cancels.
void MainWindow::armAutosave() {
  autosaveTimer_ = clock_.after(kAutosaveCheckMs, [this] {
    autosave(false);
    armAutosave();
  });
}

// Ends the life of the current copy and starts a new id, with no changes pending and the interval
// counting from now. It runs when a drawing is saved, replaced or closed; at start-up the id is
// still empty, so nothing is deleted.
void MainWindow::dropSnapshot() {
  if (!snapshotId_.empty()) forget(recovery_, snapshotId_);
  snapshotId_ = newSnapshotId();
  changedSinceSnapshot_ = false;
  lastCopy_ = clock_.now();
}

// Stores a recovery copy when one is due, or at once with force. A failure is logged and never
// thrown on, so the timer that calls this goes on.
void MainWindow::autosave(bool force) {
  if (!force && !autosaveDue(settings_.current()->autosaveMinutes, doc_.modified(),
                             changedSinceSnapshot_, clock_.now() - lastCopy_))
    return;
  if (!recovery_) {
    if (!noStoreSaid_) engine_->log(t("Este equipo no permite guardar copias de recuperación."));
    // The check comes round again and again, so the flag keeps the message to one per session.
    noStoreSaid_ = true;
    return;
  }
  try {
    RecoveryCopy copy;
    // The id stays the same from copy to copy until dropSnapshot(), so a single removal is enough
    // for this drawing.
    copy.id = snapshotId_;
    copy.name = fileName_;
    copy.path = filePath_;
    copy.time = epochMs();
    std::vector<std::string> warnings;  // a copy is not the place to report them
    copy.bytes = encodeDxfText(writeDxf(doc_, DxfVersion::R2000, writeOptions(&warnings)));
    recovery_->put(copy);
    // Reached only when the copy was stored. After a failure the flag and the time stay as they
    // were, so the next check tries again.
    changedSinceSnapshot_ = false;
    lastCopy_ = clock_.now();
  } catch (const std::exception& e) {
    engine_->log(
        t("Aviso: no se pudo hacer el autoguardado ({message}).", {{"message", e.what()}}));
  }
}

// A store that opened normally says nothing. One that was set aside as damaged and one that could
// not be opened each get their own message.
void MainWindow::reportRecoveryStart(const RecoveryStoreStart& start) {
  if (start.store && start.setAside) {
    engine_->log(
        t("Aviso: el almacén de copias de recuperación estaba dañado ({message}); se ha apartado "
          "como {name} y se empieza uno nuevo.",
          {{"message", start.error}, {"name", start.setAside->filename().string()}}));
  } else if (!start.store) {
    engine_->log(
        t("Aviso: no se pudo abrir el almacén de copias de recuperación ({message}); no se harán "
          "copias de recuperación.",
          {{"message", start.error}}));
    // The reason has just been given, so autosave() need not add its general message.
    noStoreSaid_ = true;
  }
}

// Only announces the copies in the history; opening them is left to recoverDrawings(). A list that
// cannot be read is reported and does not stop the start-up.
void MainWindow::offerRecovery() {
  if (!recovery_) return;
  std::vector<RecoveryCopy> left;
  try {
    left = recovery_->list();
  } catch (const RecoveryStoreError& e) {
    engine_->log(t("Aviso: no se pudieron leer las copias de recuperación ({message}).",
                   {{"message", e.what()}}));
    return;
  }
  // The copy under the current id belongs to the drawing on screen, not to lost work.
  std::erase_if(left, [&](const RecoveryCopy& c) { return c.id == snapshotId_; });
  if (left.empty()) return;
  // The count covers all the copies, while the name and age are those of the first in the list.
  engine_->log(
      t("Hay {n} dibujo(s) sin guardar de una sesión anterior ({name}, {age}). Escriba "
        "RECUPERACIONDIBUJO para verlos.",
        {{"n", static_cast<unsigned long long>(left.size())},
         {"name", left.front().name},
         {"age", recoveryAge(left.front().time, epochMs())}}));
}

// Shows the recovery dialog until the user closes it, opens a copy, discards them all or none is
// left. Without a store the list stays empty, which ends the same way as having no copies.
void MainWindow::recoverDrawings() {
  for (bool first = true;; first = false) {
    // Read again in each round, since a discard has changed what is stored.
    std::vector<RecoveryCopy> left;
    if (recovery_) {
      try {
        left = recovery_->list();
      } catch (const RecoveryStoreError& e) {
        engine_->log(t("Aviso: no se pudieron leer las copias de recuperación ({message}).",
                       {{"message", e.what()}}));
        return;
      }
    }
    std::erase_if(left, [&](const RecoveryCopy& c) { return c.id == snapshotId_; });
    if (left.empty()) {
      // Said only on the first round: when the user has just discarded the last copy, the log
      // already tells so.
      if (first) engine_->log(t("No hay dibujos sin guardar que recuperar."));
      return;
    }
    const RecoveryChoice choice = dialogs_->chooseRecovery(this, left, epochMs());
    // Searches the list read before the discard, so the name is still found after its copy has
    // been deleted.
    auto nameOf = [&](const std::string& id) {
      for (const auto& c : left)
        if (c.id == id) return c.name;
      return std::string();
    };
    switch (choice.action) {
      case RecoveryChoice::Close:
        return;
      case RecoveryChoice::Open:
        openRecovery(choice.id);
        return;
      case RecoveryChoice::Discard:
        forget(recovery_, choice.id);
        engine_->log(t("Descartada la copia de {name}.", {{"name", nameOf(choice.id)}}));
        break;  // the dialog comes back with the others
      case RecoveryChoice::DiscardAll:
        for (const auto& c : left) forget(recovery_, c.id);
        engine_->log(t("Descartadas las {n} copias de recuperación.",
                       {{"n", static_cast<unsigned long long>(left.size())}}));
        return;
    }
  }
}

// Loads a copy as the current drawing and returns whether it did. recovery_ must not be null;
// recoverDrawings() gets here only with a list read from it.
bool MainWindow::openRecovery(const std::string& id) {
  std::optional<RecoveryCopy> copy;
  try {
    copy = recovery_->get(id);
  } catch (const RecoveryStoreError& e) {
    engine_->log(t("Aviso: no se pudieron leer las copias de recuperación ({message}).",
                   {{"message", e.what()}}));
    return false;
  }
  // The copy may have been removed after the list was read.
  if (!copy) {
    engine_->log(t("La copia ya no existe."));
    return false;
  }
  // Asked only once the copy is in hand, so that a missing one does not make the user decide about
  // the current drawing for nothing.
  if (!settleBeforeReplacing()) return false;
  if (engine_->busy()) engine_->cancel();
  try {
    // Parsed before the document is touched, so bytes that cannot be read leave the current
    // drawing in place.
    const DxfReadResult r = readDxfBytes(copy->bytes);
    loading_ = true;
    doc_.load(r.drawingData());
    loading_ = false;
  } catch (const std::exception& e) {
    // The flag has to be cleared on this path too, or the subscription would go on ignoring edits
    // to the drawing.
    loading_ = false;
    // The copy stays: a later version may read it, and nothing else holds that work.
    engine_->log(
        t("No se pudo abrir {name}: {message}", {{"name", copy->name}, {"message", e.what()}}));
    engine_->log(t("La copia de recuperación de {name} se conserva.", {{"name", copy->name}}));
    return false;
  }
  // A modified drawing without a file: saving it asks where.
  drawingLoaded(std::nullopt, copy->name);
  // The recovered work is in no file of its own yet, so it counts as unsaved and closing the
  // window asks about it.
  doc_.setModified(true);
  // drawingLoaded() set the title before the flag was raised, so it is set again to show the dot.
  updateTitle();
  forget(recovery_, id);
  // Forced, so it skips the check for being due and stores the drawing straight away under this
  // session's id.
  autosave(true);
  engine_->log(t("Recuperado {name} (autoguardado {age}). Guárdelo con GUARDARCOMO.",
                 {{"name", copy->name}, {"age", recoveryAge(copy->time, epochMs())}}));
  return true;
}

}  // namespace tessaro::ui
