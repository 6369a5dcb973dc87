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
                         {"Capa", "Layer"},
                         {"Color", "Color"},
                         {"Tipo de línea", "Linetype"},
                         {"Escala de tipo de línea", "Linetype scale"},
                         {"Grosor", "Lineweight"},
                         {"Grosor de polilínea", "Polyline width"},
                         {"SÍ", "YES"},
                         {"NO", "NO"},
                     });
TESSARO_KEYWORDS(modifyMatchProp, {
                                      {"Parámetros", {"Settings", "S"}},
                                      {"Varios", {"Multiple", "M"}},
                                      {"Capa", {"Layer", "LA"}},
                                      {"Color", {"Color", "C"}},
                                      {"Tipo de línea", {"Linetype", "LT"}},
                                      {"Escala de tipo de línea", {"Linetype scale", "LS"}},
                                      {"Grosor", {"Lineweight", "LW"}},
                                      {"Grosor de polilínea", {"Polyline width", "W"}},
                                  });

namespace {

// The six properties, their switches and their keys.
struct Property {
  const char* name;
  const char* key;
  bool MatchSwitches::*on;
};
constexpr std::array<Property, 6> kProperties{{
    {"Capa", "C", &MatchSwitches::layer},
    {"Color", "O", &MatchSwitches::color},
    {"Tipo de línea", "T", &MatchSwitches::linetype},
    {"Escala de tipo de línea", "E", &MatchSwitches::ltscale},
    {"Grosor", "G", &MatchSwitches::lineweight},
    {"Grosor de polilínea", "P", &MatchSwitches::width},
}};

std::string currentList(const MatchSwitches& s) {
  std::string out;
  for (const Property& p : kProperties) {
    if (!(s.*p.on)) continue;
    if (!out.empty()) out += ", ";
    out += t(p.name);
  }
  return out.empty() ? t("ninguno") : out;
}

std::string switchList(const MatchSwitches& s) {
  std::string out;
  for (const Property& p : kProperties) {
    if (!out.empty()) out += " · ";
    out += t(p.name) + " " + t(s.*p.on ? "SÍ" : "NO");
  }
  return out;
}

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
  MatchSwitches& s = modifyDefaults().match;
  std::vector<Keyword> keys;
  for (const Property& p : kProperties) keys.push_back(kw(p.name, p.key));
  for (;;) {
    ctx.log(t("Se copian: {list}", {{"list", switchList(s)}}));
    auto choice = co_await ctx.getKeyword("Cambie una propiedad (Intro para terminar)", keys);
    if (!choice) co_return;
    for (const Property& p : kProperties)
      if (*choice == p.name) s.*p.on = !(s.*p.on);
  }
}

}  // namespace

Task<void> matchProp(CommandContext& ctx) {
  EntityOptions sourceOpts;
  sourceOpts.allowLocked = true;
  auto pick = co_await ctx.getEntity("Designe objeto de origen", sourceOpts);
  if (!pick.hasValue()) co_return;
  const Handle source = pick.value().handle;
  ctx.log(t("Parámetros actuales: {list}", {{"list", currentList(modifyDefaults().match)}}));
  for (;;) {
    EntityOptions opts;
    opts.keywords = {kw("Parámetros", "P"), kw("Varios", "V")};
    opts.enterLabel = "Salir";
    auto target = co_await ctx.getEntity("Designe objeto de destino o", opts);
    if (target.isNone()) co_return;
    if (target.is("Parámetros")) {
      co_await editSwitches(ctx);
      continue;
    }
    std::vector<Handle> targets;
    if (target.is("Varios")) {
      targets = co_await ctx.getSelection("Designe objetos de destino");
    } else {
      targets.push_back(target.value().handle);
    }
    const EntityPtr from = ctx.doc().entity(source);
    if (!from) co_return;
    ctx.doc().transact("igualar propiedades", [&](UcsTransaction& tx) {
      for (const Handle& h : targets) {
        if (h == source) continue;
        if (const EntityPtr e = editable(ctx, h))
          tx.put(matched(*e, *from, modifyDefaults().match));
      }
    });
  }
}

}  // namespace tessaro::modify
