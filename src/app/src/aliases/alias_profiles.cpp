/*
 * Holds the Spanish and English alias tables for the commands and connects them to a command
 * registry. Both tables are built from one list of rows on first use and live in a single shared
 * object, which the lookups, registration and profile switching read. Extra aliases are merged
 * into a copy that replaces the shared object only once the whole merge has succeeded. Command
 * names are compared exactly against upper-case keys, so callers convert them first, while aliases
 * are compared without regard to case. Extra aliases reach a registry only when commands are
 * registered or a profile is applied after the merge.
 */
#include "tessaro/app/alias_profiles.h"

#include <algorithm>

#include "tessaro/base/i18n.h"
#include "tessaro/core/text_case.h"

namespace tessaro {

namespace {

// The placeholders {a}, {b} and {c} must keep the names that addAliasProfiles passes to t(), and
// the Spanish text is the lookup key, so it must match the text there exactly.
TESSARO_TRANSLATIONS(aliasProfiles,
                     {
                         {"El alias {a} ya es de {b} en el perfil {c}.",
                          "The alias {a} already belongs to {b} in the {c} profile."},
                     });

// One command with its aliases in both profiles. Either list may be empty, as for ID, and the
// command still gets an entry in each profile.
struct BuiltInRow {
  const char* command;
  std::vector<std::string> es;
  std::vector<std::string> en;
};

// Builds both profiles from one table, so they start with the same commands in the same order. The
// same alias may mean different commands in the two profiles: POL is PLINE in Spanish and POLYGON
// in English.
AliasProfiles builtInProfiles() {
  // Command (Spanish-profile aliases, English-profile aliases).
  const std::vector<BuiltInRow> rows = {
      {"LINE", {"LINEA", "L"}, {"L"}},
      {"XLINE", {"LINEAX", "XL"}, {"XL"}},
      {"PLINE", {"POL", "POLILINEA", "PL"}, {"PL"}},
      {"RECTANG", {"REC", "RECTANGULO"}, {"REC", "RECTANGLE"}},
      {"POLYGON", {"POLIGONO", "POLIG"}, {"POL"}},
      {"CIRCLE", {"CIRCULO", "C"}, {"C"}},
      {"ARC", {"ARCO", "A"}, {"A"}},
      {"POINT", {"PUNTO", "PO"}, {"PO"}},
      {"ERASE", {"BORRA", "B", "E"}, {"E"}},
      {"MOVE", {"DESPLAZA", "D", "M"}, {"M"}},
      {"COPY", {"COPIA", "CP", "CO"}, {"CO", "CP"}},
      {"ROTATE", {"GIRA", "GI", "RO"}, {"RO"}},
      {"SCALE", {"ESCALA", "ES", "SC"}, {"SC"}},
      {"MIRROR", {"SIMETRIA", "SI", "MI"}, {"MI"}},
      {"OFFSET", {"EQDIST", "DESFASE", "EQ", "O"}, {"O"}},
      {"TRIM", {"RECORTA", "TR"}, {"TR"}},
      {"EXTEND", {"ALARGA", "AL", "EX"}, {"EX"}},
      {"FILLET", {"EMPALME", "EM", "F"}, {"F"}},
      {"CHAMFER", {"CHAFLAN", "CHA"}, {"CHA"}},
      {"STRETCH", {"ESTIRA", "EST"}, {"S"}},
      {"ARRAY", {"MATRIZ", "MAT", "AR"}, {"AR"}},
      {"-ARRAY", {"-MATRIZ", "-MAT", "-AR"}, {"-AR"}},
      {"JOIN", {"JUNTAR", "JUNTA", "J"}, {"J"}},
      {"BREAK", {"PARTE", "PA", "BR"}, {"BR"}},
      {"BREAKATPOINT", {"PARTEENPUNTO"}, {}},
      {"EXPLODE", {"DESCOMP", "X"}, {"X"}},
      {"DRAWORDER", {"ORDENAOBJETOS", "ORDENA", "DR"}, {"DR"}},
      {"DIST", {"DI"}, {"DI"}},
      {"ID", {}, {}},
      {"AREA", {"AA"}, {"AA"}},
      {"LIST", {"LISTA", "LS"}, {"LI", "LS"}},
      {"UNITS", {"UNIDADES", "UN"}, {"UN"}},
      {"TEXTTOFRONT", {"TEXTOALFRENTE"}, {}},
      {"HATCHTOBACK", {}, {}},
      {"PEDIT", {"EDITPOL", "EP", "PE"}, {"PE"}},
      {"ELLIPSE", {"ELIPSE", "EL"}, {"EL"}},
      {"SPLINE", {"SPL"}, {"SPL"}},
      {"RELATION", {"RELACION", "REL", "RESTRICGEOM"}, {"GEOMCONSTRAINT", "GCON"}},
      {"DIMPARAM", {"COTAPARAM", "CP", "RESTRICACO"}, {"DIMCONSTRAINT", "DCON"}},
      {"RELATIONS", {"RELACIONES"}, {}},
      {"PARAMBLOCK", {"BLOQUEPARAM", "BLOQUEDIN"}, {}},
      {"BLOCKVALUES", {"VALORESBLOQUE", "VB"}, {}},
      {"DONUT", {"ARANDELA", "ARA", "DO"}, {"DO"}},
      {"REVCLOUD", {"NUBEREV"}, {}},
      {"DIVIDE", {"DIV"}, {"DIV"}},
      {"MEASURE", {"GRADUA", "GRA", "ME"}, {"ME"}},
      {"LENGTHEN", {"LONGITUD", "LON", "LEN"}, {"LEN"}},
      {"REVERSE", {"INVERTIR"}, {}},
      {"OVERKILL", {"SOLAPES"}, {}},
      {"BOUNDARY", {"CONTORNO", "CONT", "BO"}, {"BO"}},
      {"GROUP", {"GRUPO", "G"}, {"G"}},
      {"UNGROUP", {"DESAGRUPAR"}, {}},
      {"PICKSTYLE", {"ESTILOSEL"}, {}},
      {"RAY", {"RAYO"}, {}},
      {"WIPEOUT", {"COBERTURA"}, {}},
      {"MLINE", {"LINEAM", "ML"}, {"ML"}},
      {"MLEADER", {"DIRECTRIZM", "DM", "MLD"}, {"MLD"}},
      {"MLEADEREDIT", {"EDITDIRECTRIZM", "MLE"}, {"MLE"}},
      {"TABLE", {"TABLA", "TB"}, {"TB"}},
      {"TABLEDIT", {"EDITARTABLA"}, {}},
      {"DIMORDINATE", {"ACOCOORDENADA", "DOR"}, {"DOR"}},
      {"DIMARC", {"ACOARCO", "DAR"}, {"DAR"}},
      {"DIMJOGGED", {"ACOQUIEBRE", "DJO", "JOG"}, {"DJO", "JOG"}},
      {"QDIM", {"ACOTARRAPIDO"}, {}},
      {"CANNOSCALE", {"ESCALAANOTACION", "EAN"}, {}},
      {"ANNOTATIVE", {"ANOTATIVO"}, {}},
      {"FIND", {"BUSCAR"}, {}},
      {"LAYERSTATE", {"ESTADOSCAPA", "LAS"}, {"LAS"}},
      {"LAYERFILTER", {"FILTROSCAPA", "FCA"}, {"LAYERFILTERS"}},
      {"DATAEXTRACTION", {"EXTRACCDATOS", "EXD"}, {"DX"}},
      {"QSELECT", {"SELECRAPIDA"}, {}},
      {"DIMBREAK", {"CORTARCOTA"}, {}},
      {"DIMREASSOCIATE", {"REASOCIARCOTA", "DRE"}, {"DRE"}},
      {"DIMDISASSOCIATE", {"DISOCIARCOTA", "DDA"}, {"DDA"}},
      {"DIMASSOC", {}, {}},
      {"TAKEOFF", {"MEDICIONES", "MED"}, {}},
      {"BLOCKPARAMS", {"PARAMETROSBLOQUE", "PBL"}, {"PBL"}},
      {"MAKEPARAMETRIC", {"PARAMETRIZARBLOQUE", "PZB"}, {"PZB"}},
      {"SHEETSYNC", {"ACTUALIZARCAJETINES"}, {}},
      {"SHEETNUMBER", {"NUMERARPLANOS"}, {}},
      {"SHEETINDEX", {"INDICEPLANOS"}, {}},
      {"TABLEEXPORT", {"EXPORTARTABLA"}, {}},
      {"FIELD", {"CAMPO"}, {}},
      {"REFEDIT", {"EDITARREF", "EDITARBLOQUE", "BEDIT"}, {"BEDIT"}},
      {"ROOM", {"RECINTO"}, {}},
      {"WALL", {"MURO"}, {}},
      {"WALLJOIN", {"UNIRMUROS"}, {}},
      {"OPENINGEDIT", {"EDITARHUECO"}, {}},
      {"TXT2MTXT", {"UNIRTEXTOS", "TXT2MTXT"}, {}},
      {"LAYMRG", {"FUSIONARCAPA"}, {}},
      {"GRADIENT", {"DEGRADADO", "DEG"}, {"GD"}},
      {"ATTOUT", {"ATRIBEXPORTAR"}, {}},
      {"ATTIN", {"ATRIBIMPORTAR"}, {}},
      {"HATCHEDIT", {"EDITARSOMBREADO", "EDITSOMB"}, {"HE"}},
      {"LAYWALK", {"RECORRERCAPAS"}, {}},
      {"CHSPACE", {"CAMBIARESPACIO"}, {}},
      {"FLATTEN", {"APLANAR"}, {}},
      {"BURST", {"DESCOMPONERATRIB"}, {}},
      {"SCALETEXT", {"ESCALATEXTO"}, {}},
      {"JUSTIFYTEXT", {"JUSTIFICARTEXTO"}, {}},
      {"TEXTALIGN", {"ALINEARTEXTOS"}, {}},
      {"SPELL", {"ORTOGRAFIA", "ORT"}, {"SP"}},
      {"DOOR", {"PUERTA"}, {}},
      {"WINDOW", {"VENTANA"}, {}},
      {"STAIR", {"ESCALERA"}, {}},
      {"ROOMSEPARATOR", {"SEPARADORRECINTO"}, {}},
      {"ROOMSCHEDULE", {"TABLARECINTOS", "TREC"}, {}},
      {"XCLIP", {"DELIMITAR", "DLM"}, {"XC"}},
      {"XCLIPFRAME", {"MARCODELIMITAR"}, {}},
      {"REFCLOSE", {"CERRARREF"}, {}},
      {"ATTSYNC", {"SINCATRIB"}, {}},
      {"UPDATEFIELD", {"ACTUALIZARCAMPO", "ACTCAMPO"}, {}},
      {"DIMSPACE", {"ESPACIOCOTA"}, {}},
      {"CENTERMARK", {"MARCACENTRO"}, {}},
      {"CENTERLINE", {"LINEACENTRO"}, {}},
      {"ARRAYPATH", {"MATRIZCAMINO"}, {}},
      {"TOLERANCE", {"TOLERANCIA", "TOL"}, {"TOL"}},
      {"BLOCK", {"BLOQUE", "BLO"}, {"B"}},
      {"INSERT", {"INSERTAR", "I"}, {"I"}},
      {"EATTEDIT", {"ATRIBEDIT", "EDITATRIB"}, {"ATE", "ATTEDIT"}},
      {"BCOUNT", {"CONTARBLOQUES"}, {}},
      {"BLOCKREPLACE", {"REEMPLAZARBLOQUE"}, {}},
      {"PURGEBLOCKS", {"LIMPIABLOQUES"}, {}},
      {"AUDIT", {"AUDITORIA", "AUDITAR"}, {}},
      {"PURGE", {"LIMPIA", "LI", "PU"}, {"PU"}},
      {"MATCHPROP", {"IGUALARPROP", "IP", "MA"}, {"MA"}},
      {"SELECTSIMILAR", {"SELECCSIMILAR"}, {}},
      {"LAYISO", {"CAPAISO"}, {}},
      {"LAYUNISO", {"CAPADESISO"}, {}},
      {"LAYOFF", {"CAPADES"}, {}},
      {"LAYON", {"CAPAACT"}, {}},
      {"LAYFRZ", {"CAPAINU"}, {}},
      {"LAYTHW", {"CAPAREUT"}, {}},
      {"LAYMCUR", {"CAPAACTUAL"}, {}},
      {"TEXT", {"TEXTO", "DT", "DTEXT"}, {"DT", "DTEXT"}},
      {"MTEXT", {"TEXTOM", "TM", "T", "MT"}, {"T", "MT"}},
      {"STYLE", {"ESTILO", "ST"}, {"ST"}},
      {"-STYLE", {"-ESTILO", "-ST"}, {"-ST"}},
      {"TEXTEDIT", {"EDITTEXTO", "ED", "DDEDIT"}, {"ED", "DDEDIT"}},
      {"DIMLINEAR", {"ACOLINEAL", "ACOTARLINEAL", "DLI"}, {"DLI"}},
      {"DIMALIGNED", {"ACOALINEADA", "DAL"}, {"DAL"}},
      {"DIMRADIUS", {"ACORADIO", "DRA"}, {"DRA"}},
      {"DIMDIAMETER", {"ACODIAMETRO", "DDI"}, {"DDI"}},
      {"DIMANGULAR", {"ACOANGULO", "DAN"}, {"DAN"}},
      {"DIMCONTINUE", {"ACOCONTINUA", "DCO"}, {"DCO"}},
      {"DIMBASELINE", {"ACOLINEABASE", "DBA"}, {"DBA"}},
      {"LEADER", {"DIRECTRIZ", "DIR", "LE"}, {"LE", "LEAD"}},
      {"HATCH", {"SOMBREADO", "SOMB", "SB", "BH"}, {"H", "BH"}},
      {"DIMSTYLE", {"ESTILOACO", "EAC", "DST"}, {"D", "DST"}},
      {"-DIMSTYLE", {"-ESTILOACO", "-EAC", "-DST"}, {"-D", "-DST"}},
      {"U", {"DESHACER", "H"}, {"UNDO"}},
      {"REDO", {"REHACER"}, {}},
      {"ZOOM", {"Z"}, {"Z"}},
      {"NEW", {"NUEVO"}, {}},
      {"OPEN", {"ABRIR"}, {}},
      {"QSAVE", {"GUARDAR"}, {}},
      {"SAVEAS", {"GUARDARCOMO"}, {}},
      {"DRAWINGRECOVERY", {"RECUPERACIONDIBUJO", "RECUPERADIBUJO"}, {}},
      {"POINTSIMPORT", {"IMPORTARPUNTOS", "PUNTOSTOPO"}, {}},
      {"TINCREATE", {"MALLATIN", "MDT"}, {}},
      {"CONTOURS", {"CURVASNIVEL", "CURVAS"}, {}},
      {"EARTHWORK", {"VOLUMENTIERRAS", "DESMONTE"}, {}},
      {"PROFILE", {"PERFIL"}, {}},
      {"BASEMAP", {"MAPAFONDO"}, {}},
      {"CADASTRE", {"CATASTRO"}, {}},
      {"GMLIMPORT", {"IMPORTARGML"}, {}},
      {"GMLEXPORT", {"EXPORTARGML"}, {}},
      {"IMPORTGIS", {"IMPORTARSIG", "IMPORTSIG", "ISIG"}, {}},
      {"EXPORTGIS", {"EXPORTARSIG", "EXPORTSIG", "ESIG"}, {}},
  };
  std::vector<AliasProfile::Entry> es, en;
  es.reserve(rows.size());
  en.reserve(rows.size());
  // Each row feeds both lists, even when one side has no aliases. BREAKATPOINT, for example,
  // becomes an English entry with an empty list.
  for (const auto& row : rows) {
    es.emplace_back(row.command, row.es);
    en.emplace_back(row.command, row.en);
  }
  return {AliasProfile(std::move(es)), AliasProfile(std::move(en))};
}

// The one shared copy of the profiles, built on the first call. It is returned by mutable
// reference because addAliasProfiles replaces its content as a whole.
AliasProfiles& profiles() {
  static AliasProfiles p = builtInProfiles();
  return p;
}

// Upper-cases both sides, so "pl" matches a stored "PL". The key is converted once, before the
// scan.
bool containsIgnoringCase(const std::vector<std::string>& list, std::string_view alias) {
  const std::string key = upperName(alias);
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& a) { return upperName(a) == key; });
}

}  // namespace

// The command must already be in upper case, since names are compared exactly. An unknown command
// and a command without aliases both give an empty list, so the result cannot tell them apart. The
// reference points into this profile and must not be kept across a change to its entries.
const std::vector<std::string>& AliasProfile::aliasesOf(std::string_view command) const {
  // Static, so that the reference returned for an unknown command stays valid after the call.
  static const std::vector<std::string> none;
  for (const auto& [name, aliases] : entries_)
    if (name == command) return aliases;
  return none;
}

// Searches the entries in order and returns the first command that has the alias in any case, or
// an empty string when none has it. With the built-in Spanish table "pol" gives PLINE. Only alias
// lists are searched, so a command's own name is not found unless it is also listed as an alias.
std::string AliasProfile::ownerOf(std::string_view alias) const {
  const std::string key = upperName(alias);
  for (const auto& [name, aliases] : entries_)
    for (const auto& a : aliases)
      if (upperName(a) == key) return name;
  return {};
}

// Appends to the command's list and leaves out aliases it already has in any case, so repeating a
// call changes nothing. The command is matched exactly, which is why addAliasProfiles upper-cases
// it first.
void AliasProfile::add(const std::string& command, const std::vector<std::string>& aliases) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const Entry& e) { return e.first == command; });
  // An unknown command gets an entry at the end even when no aliases are given; addAliasProfiles
  // relies on this to give both profiles the same keys. insert returns the new position, because
  // growing the vector may invalidate the old iterator.
  if (it == entries_.end()) it = entries_.insert(entries_.end(), {command, {}});
  for (const auto& a : aliases)
    if (!containsIgnoringCase(it->second, a)) it->second.push_back(a);
}

// Any code other than "en" selects the Spanish profile, so an unknown code is not an error.
const AliasProfile& AliasProfiles::profile(std::string_view code) const {
  return code == "en" ? en : es;
}

// A read-only view of the shared object. A later addAliasProfiles changes what this reference
// shows, and references taken into its entries do not survive that.
const AliasProfiles& ALIAS_PROFILES() {
  return profiles();
}

// Merges extra aliases into the profiles, all or nothing. Throws AliasConflictError when an alias
// already belongs to another command of the same profile; the same alias may still serve different
// commands in the two profiles.
void addAliasProfiles(const ExtraAliases& extra) {
  // All edits go to this copy, so a conflict halfway through leaves the shared profiles as they
  // were.
  AliasProfiles next = profiles();
  for (const auto& [code, commands] : extra) {
    // Codes other than "es" and "en" are skipped without an error. Without this check the next
    // line would put them into the Spanish profile.
    if (code != "es" && code != "en") continue;
    AliasProfile& profile = code == "en" ? next.en : next.es;
    for (const auto& [rawCommand, aliases] : commands) {
      // Keys are stored in upper case, so "line" extends the LINE entry instead of creating a
      // second one.
      const std::string command = upperName(rawCommand);
      for (const auto& alias : aliases) {
        // Checked against the profile as it grows, so two new commands cannot share one.
        const std::string owner = profile.ownerOf(alias);
        // An alias the command already has passes here and add() drops the repeat. In the English
        // profile, C given again for CIRCLE is accepted, while C given for another command throws
        // with CIRCLE as the owner.
        if (!owner.empty() && owner != command)
          throw AliasConflictError(t("El alias {a} ya es de {b} en el perfil {c}.",
                                     {{"a", upperName(alias)}, {"b", owner}, {"c", code}}));
        // Added one at a time, so that the owner check for the next alias already sees this one.
        profile.add(command, {upperName(alias)});
      }
    }
  }
  // Both profiles keep the same command keys.
  for (const auto& [command, aliases] : next.es.entries()) next.en.add(command, {});
  // Adding an empty list creates a missing entry and leaves an existing one alone. A command given
  // only for "es" thus gets an English entry without aliases, and the reverse. Each loop walks one
  // profile and grows the other, so the entries being walked do not move.
  for (const auto& [command, aliases] : next.en.entries()) next.es.add(command, {});
  profiles() = std::move(next);
}

// Accepts the name in any case. Only the argument is upper-cased, so the names in
// ANNOTATION_COMMANDS have to be in upper case to match.
bool isAnnotationCommand(std::string_view name) {
  return std::find(ANNOTATION_COMMANDS.begin(), ANNOTATION_COMMANDS.end(), upperName(name)) !=
         ANNOTATION_COMMANDS.end();
}

// Registers each definition together with its aliases from the chosen profile. A command the
// profile does not know is still registered, with an empty alias list.
void registerCommands(CommandRegistry& engine, const std::vector<CommandDef>& commands,
                      std::string_view profile) {
  const AliasProfile& table = profiles().profile(profile);
  for (const auto& def : commands)
    engine.registerCommand(def, table.aliasesOf(upperName(def.name)));
}

// Replaces the aliases of one profile with those of the other and leaves the rest of the
// registry's aliases in place. An alias that now points to a different command than the old
// profile says is not removed.
void switchAliasProfile(CommandRegistry& engine, std::string_view from, std::string_view to) {
  if (from == to) return;
  const AliasProfiles& all = profiles();
  // Removal has to come before adding. L means LINE in both profiles, so with the order reversed
  // this loop would take away the L that had just been added.
  for (const auto& [command, aliases] : all.profile(from).entries())
    for (const auto& alias : aliases)
      if (engine.aliasTarget(alias) == command) engine.unalias(alias);
  for (const auto& [command, aliases] : all.profile(to).entries())
    for (const auto& alias : aliases) engine.alias(alias, command);
}

}  // namespace tessaro
