/*
 * Creates and dissolves named groups of objects, and sets whether picking one member picks its
 * whole group. Groups are JSON records in the drawing's header that list their members' handles as
 * strings, and ungrouping rewrites that header field while leaving the objects as they are.
 * Creating and dissolving both finish their prompts first and then write in one transaction, so a
 * command left halfway changes nothing. The selection switch lives in the command engine instead
 * and is set without a transaction.
 */
#include <unordered_set>

#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/base/counted.h"
#include "tessaro/commands/groups.h"
#include "tessaro/engine/command_engine.h"
#include "tessaro/engine/numbers.h"

namespace tessaro::modify {

// The Spanish text is the key that the calls below pass, so a message reworded there must be
// reworded here too. Adjacent literals are joined before they are compared, which is why the long
// messages may be split at different points in the two places.
TESSARO_TRANSLATIONS(
    modifyGroup,
    {
        {"Designe objetos para el grupo", "Select objects for the group"},
        {"Indique el nombre del grupo", "Enter the group name"},
        {"Ya existe el grupo {name}.", "The group {name} already exists."},
        {"Grupo {name} creado con {n} objetos. Al designar uno se designa el grupo entero "
         "(Ctrl+Mayús+A lo desactiva).",
         "Group {name} created with {n} objects. Selecting one selects the whole group "
         "(Ctrl+Shift+A turns this off)."},
        {"Grupo {name} creado con {n} objeto. Al designar uno se designa el grupo entero "
         "(Ctrl+Mayús+A lo desactiva).",
         "Group {name} created with {n} object. Selecting one selects the whole group "
         "(Ctrl+Shift+A turns this off)."},
        {"grupo", "group"},
        {"Designe un objeto de cada grupo", "Select one object of each group"},
        {"Ninguno de los objetos está en un grupo.", "None of the objects is in a group."},
        {"Grupo deshecho: sus objetos quedan sueltos.",
         "Group removed: its objects are left on their own."},
        {"{n} grupos deshechos: sus objetos quedan sueltos.",
         "{n} groups removed: their objects are left on their own."},
        {"desagrupar", "ungroup"},
        {"Indique un nuevo valor para PICKSTYLE (0 = objeto a objeto, 1 = grupos enteros)",
         "Enter new value for PICKSTYLE (0 = object by object, 1 = whole groups)"},
        {"PICKSTYLE admite 0 o 1.", "PICKSTYLE takes 0 or 1."},
        {"Selección de grupos activada ({n} grupos en el dibujo).",
         "Group selection on ({n} groups in the drawing)."},
        {"Selección de grupos activada ({n} grupo en el dibujo).",
         "Group selection on ({n} group in the drawing)."},
        {"Selección de grupos desactivada: cada objeto se designa solo.",
         "Group selection off: each object is selected on its own."},
    });

Task<void> group(CommandContext& ctx) {
  const std::vector<Handle> chosen = co_await selectObjects(ctx, "Designe objetos para el grupo");
  if (chosen.empty()) co_return;
  std::string name;
  // Asks until the name is non-empty and unused. The suggested name is worked out again on each
  // round, and the drawing is checked again for the name actually typed.
  for (;;) {
    const std::string fallback = freeGroupName(ctx.doc().drawing(), "GRUPO");
    auto answer = co_await ctx.getText("Indique el nombre del grupo", fallback);
    if (!answer || answer->empty()) continue;
    if (hasGroup(ctx.doc().drawing(), *answer)) {
      ctx.log(t("Ya existe el grupo {name}.", {{"name", *answer}}));
      continue;
    }
    name = *answer;
    break;
  }
  // The name and handles are captured by reference, which works because the edit uses them before
  // this coroutine goes on to the report.
  ctx.doc().transact("grupo", [&](UcsTransaction& tx) { addGroup(tx.world(), name, chosen); });
  ctx.log(counted(chosen.size(),
                  "Grupo {name} creado con {n} objetos. Al designar uno se designa el grupo "
                  "entero (Ctrl+Mayús+A lo desactiva).",
                  "Grupo {name} creado con {n} objeto. Al designar uno se designa el grupo "
                  "entero (Ctrl+Mayús+A lo desactiva).",
                  {{"name", name}}));
}

Task<void> ungroup(CommandContext& ctx) {
  const std::vector<Handle> chosen = co_await ctx.getSelection("Designe un objeto de cada grupo");
  // Group records hold handles as strings, so the picked handles are converted once into a set and
  // each member then costs one lookup.
  const std::unordered_set<std::string> picked = [&] {
    std::unordered_set<std::string> out;
    for (const Handle& h : chosen) out.insert(h.str());
    return out;
  }();
  const auto& groups = ctx.doc()->header().groups;
  // Groups to keep are copied out, so the header is replaced from this array and not edited while
  // it is being walked. With groups {1,2}, {2,3} and {4} and object 2 picked, undone becomes 2 and
  // kept holds just {4}: an object in several groups dissolves them all.
  nlohmann::json kept = nlohmann::json::array();
  std::size_t undone = 0;
  if (groups && groups->is_array())
    for (const auto& g : *groups) {
      bool hit = false;
      // The key must be tested first, because reading a missing key from a const JSON object is
      // undefined. A record without a usable handle list is never hit and so is carried over
      // unchanged.
      if (g.is_object() && g.contains("handles") && g["handles"].is_array())
        for (const auto& m : g["handles"])
          if (m.is_string() && picked.count(m.get<std::string>())) hit = true;
      if (hit)
        ++undone;
      else
        kept.push_back(g);
    }
  // An empty selection ends here as well, since nothing picked means no group is hit. Returning
  // now avoids a transaction that would change nothing.
  if (undone == 0) {
    ctx.log("Ninguno de los objetos está en un grupo.");
    co_return;
  }
  ctx.doc().transact("desagrupar", [&](UcsTransaction& tx) {
    tx->setHeader([&](Header& h) {
      // When the last group goes, the field itself is cleared, so the header holds no empty array.
      if (kept.empty())
        h.groups.reset();
      else
        h.groups = kept;
    });
  });
  ctx.log(undone == 1 ? t("Grupo deshecho: sus objetos quedan sueltos.")
                      : t("{n} grupos deshechos: sus objetos quedan sueltos.", {{"n", undone}}));
}

Task<void> pickStyle(CommandContext& ctx) {
  CommandEngine& engine = ctx.engine();
  for (;;) {
    const std::string current = engine.groupSelect() ? "1" : "0";
    auto answer = co_await ctx.getText(
        "Indique un nuevo valor para PICKSTYLE (0 = objeto a objeto, 1 = grupos enteros)", current);
    // Only the exact texts 0 and 1 pass; anything else, a missing answer included, repeats the
    // question with the current value offered again.
    if (!answer || (*answer != "0" && *answer != "1")) {
      ctx.log("PICKSTYLE admite 0 o 1.");
      continue;
    }
    const bool on = *answer == "1";
    engine.setGroupSelect(on);
    if (on)
      ctx.log(counted(groupCount(ctx.doc().drawing()),
                      "Selección de grupos activada ({n} grupos en el dibujo).",
                      "Selección de grupos activada ({n} grupo en el dibujo)."));
    else
      ctx.log("Selección de grupos desactivada: cada objeto se designa solo.");
    co_return;
  }
}

}  // namespace tessaro::modify
