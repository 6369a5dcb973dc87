/*
 * Copies chosen properties of one source object to others, round after round until the user
 * presses Enter at the target prompt. A table ties each property to its switch, and the same table
 * drives the listings, the settings prompt and the toggling. The switches live in the shared
 * modify defaults, so a change made here still holds the next time the command runs. Each round of
 * targets is written in its own transaction with the switches as they stand then.
 */
#include <array>

#include "modify/modify_routines.h"
#include "modify/modify_support.h"
#include "tessaro/commands/modify_commands.h"

namespace tessaro::modify {

TESSARO_TRANSLATIONS(modifyMatchProp,
                     {
                         {"Designe objeto de origen", "Select source object"},
                         {"Parámetros actuales: {list}", "Current settings: {list}"},
                         {"ninguno", "none"},
                         {"Designe objeto de destino o", "Select destination object or"},
                         {"Salir", "Exit"},
                         {"Designe objetos de destino", "Select destination objects"},
                         {"igualar propiedades", "match properties"},
                         {"Se copian: {list}", "Copied: {list}"},
                         {"Cambie una propiedad (Intro para terminar)",
                          "Change a property (Enter to finish)"},
                         {"SÍ", "YES"},
                         {"NO", "NO"},
                     });
namespace {

enum class MatchOption { Settings, Multiple };
// Shortcuts need to be distinct only within one prompt: P means the settings here and the polyline
// width in the property list below.
TESSARO_KEYWORDS(MatchOption, {
                                  {MatchOption::Settings, {"Parámetros", "P"}, {"Settings", "S"}},
                                  {MatchOption::Multiple, {"Varios", "V"}, {"Multiple", "M"}},
                              });

// The six properties, each with its switch.
enum class MatchProperty { Layer, Color, Linetype, LtScale, Lineweight, Width };
TESSARO_KEYWORDS(
    MatchProperty,
    {
        {MatchProperty::Layer, {"Capa", "C"}, {"Layer", "LA"}},
        {MatchProperty::Color, {"Color", "O"}, {"Color", "C"}},
        {MatchProperty::Linetype, {"Tipo de línea", "T"}, {"Linetype", "LT"}},
        {MatchProperty::LtScale, {"Escala de tipo de línea", "E"}, {"Linetype scale", "LS"}},
        // The same Spanish word as PEDIT's width option: one English form.
        {MatchProperty::Lineweight, {"Grosor", "G"}, {"Width", "W"}},
        {MatchProperty::Width, {"Grosor de polilínea", "P"}, {"Polyline width", "PW"}},
    });

// Each entry pairs a keyword with a pointer to its member in MatchSwitches, and the order here is
// the order shown to the user. The size must match the number of entries: a spare one would hold a
// null member pointer, which the loops below would dereference.
constexpr std::array<std::pair<MatchProperty, bool MatchSwitches::*>, 6> kProperties{{
    {MatchProperty::Layer, &MatchSwitches::layer},
    {MatchProperty::Color, &MatchSwitches::color},
    {MatchProperty::Linetype, &MatchSwitches::linetype},
    {MatchProperty::LtScale, &MatchSwitches::ltscale},
    {MatchProperty::Lineweight, &MatchSwitches::lineweight},
    {MatchProperty::Width, &MatchSwitches::width},
}};

std::string currentList(const MatchSwitches& s) {
  std::string out;
  for (const auto& [id, on] : kProperties) {
    // The binding named on is a member pointer and not a value, so the switch has to be read
    // through s.
    if (!(s.*on)) continue;
    if (!out.empty()) out += ", ";
    out += keywordName(id);
  }
  return out.empty() ? t("ninguno") : out;
}

// Unlike currentList, this names properties that are off as well, as in "Capa SÍ · Color NO", so
// the user can see what there is to turn on.
std::string switchList(const MatchSwitches& s) {
  std::string out;
  for (const auto& [id, on] : kProperties) {
    if (!out.empty()) out += " · ";
    out += keywordName(id) + " " + t(s.*on ? "SÍ" : "NO");
  }
  return out;
}

// Starts from a copy of the target, so its geometry, handle and switched-off properties stay, and
// putting the result back updates the same object. The polyline width is copied only when both
// objects are polylines; for other pairs that switch has no effect.
Entity matched(const Entity& target, const Entity& source, const MatchSwitches& s) {
  Entity out = target;
  if (s.layer) out.layer = source.layer;
  if (s.color) out.color = source.color;
  if (s.linetype) out.linetype = source.linetype;
  if (s.ltscale) out.ltscale = source.ltscale;
  if (s.lineweight) out.lineweight = source.lineweight;
  if (s.width)
    if (const auto* from = source.as<LwPolyline>(); from && out.is<LwPolyline>())
      out.edit<LwPolyline>().width = from->width;
  return out;
}

Task<void> editSwitches(CommandContext& ctx) {
  // A reference and not a copy, so each toggle takes effect at once and there is nothing to save
  // on leaving.
  MatchSwitches& s = modifyDefaults().match;
  std::vector<MatchProperty> keys;
  for (const auto& [id, on] : kProperties) keys.push_back(id);
  // The list is printed again after each toggle, and Enter leaves the loop. Choosing the same
  // property twice restores it.
  for (;;) {
    ctx.log(t("Se copian: {list}", {{"list", switchList(s)}}));
    auto choice = co_await ctx.getKeyword("Cambie una propiedad (Intro para terminar)", keys);
    if (!choice) co_return;
    for (const auto& [id, on] : kProperties)
      if (*choice == id) s.*on = !(s.*on);
  }
}

}  // namespace

Task<void> matchProp(CommandContext& ctx) {
  EntityOptions<> sourceOpts;
  // The source is only read, so an object on a locked layer will do. Targets get no such allowance
  // and must pass editable.
  sourceOpts.allowLocked = true;
  auto pick = co_await ctx.getEntity("Designe objeto de origen", sourceOpts);
  if (!pick.hasValue()) co_return;
  // Only the handle is kept between prompts; the record is looked up again in each round, so the
  // properties copied are the current ones.
  const Handle source = pick.value().handle;
  ctx.log(t("Parámetros actuales: {list}", {{"list", currentList(modifyDefaults().match)}}));
  for (;;) {
    EntityOptions<MatchOption> opts;
    opts.keywords = {MatchOption::Settings, MatchOption::Multiple};
    opts.enterLabel = "Salir";
    auto target = co_await ctx.getEntity("Designe objeto de destino o", opts);
    if (target.isNone()) co_return;
    if (target.is(MatchOption::Settings)) {
      // After the settings the target prompt comes back, with the same source still in use.
      co_await editSwitches(ctx);
      continue;
    }
    std::vector<Handle> targets;
    if (target.is(MatchOption::Multiple)) {
      targets = co_await ctx.getSelection("Designe objetos de destino");
    } else {
      // Enter and both keywords have been dealt with by now, so the answer holds a picked object.
      targets.push_back(target.value().handle);
    }
    const EntityPtr from = ctx.doc().entity(source);
    if (!from) co_return;
    ctx.doc().transact("igualar propiedades", [&](UcsTransaction& tx) {
      for (const Handle& h : targets) {
        // A window selection can easily include the source, which already has its own properties
        // and needs no write.
        if (h == source) continue;
        if (const EntityPtr e = editable(ctx, h))
          tx.put(matched(*e, *from, modifyDefaults().match));
      }
    });
  }
}

}  // namespace tessaro::modify
