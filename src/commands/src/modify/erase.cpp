/*
 * Removes the selected objects in one transaction and reports how many were really erased.
 */
#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/base/counted.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(modifyErase, {
                                      {"borrar", "erase"},
                                      {"{n} objetos borrados.", "{n} objects erased."},
                                      {"{n} objeto borrado.", "{n} object erased."},
                                  });

Task<void> erase(CommandContext& ctx) {
  const std::vector<Handle> chosen = co_await ctx.getSelection();
  if (chosen.empty()) co_return;
  std::size_t n = 0;
  ctx.doc().transact("borrar", [&](UcsTransaction& tx) {
    for (const Handle& h : chosen) {
      const EntityPtr e = ctx.doc()->entity(h);
      // Handles without an entity and objects that may not be edited are passed over without being
      // counted, so the message can give fewer than were selected.
      if (!e || !ctx.doc()->isEditable(*e)) continue;
      tx.remove(h);
      ++n;
    }
  });
  ctx.log(counted(n, "{n} objetos borrados.", "{n} objeto borrado."));
}

}  // namespace tessaro::modify
