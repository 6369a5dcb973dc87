/*
 * Builds the list of modify commands, pairing an English and a Spanish name with the routine that
 * runs it, and holds the defaults those routines share.
 */
#include "tessaro/commands/modify_commands.h"

#include "modify/modify_routines.h"

namespace tessaro {

ModifyDefaults& modifyDefaults() {
  // Created on the first call and kept until the program ends, so callers get the same object and
  // may hold the reference. Settings therefore carry over from one command to the next, whichever
  // drawing is open.
  static ModifyDefaults defaults;
  return defaults;
}

std::vector<CommandDef> modifyCommands() {
  // The parameter run is auto so that each routine can be passed by name. Commands that need
  // planeXY must pass true explicitly, as STRETCH, EXPLODE, JOIN and PEDIT do below.
  auto def = [](const char* name, const char* label, auto run, bool planeXY = false) {
    CommandDef d{name, label, run};
    d.planeXY = planeXY;
    return d;
  };
  return {
      def("ERASE", "BORRA", modify::erase),
      def("MOVE", "DESPLAZA", modify::move),
      def("COPY", "COPIA", modify::copy),
      def("ROTATE", "GIRA", modify::rotate),
      def("SCALE", "ESCALA", modify::scale),
      def("MIRROR", "SIMETRIA", modify::mirror),
      def("STRETCH", "ESTIRA", modify::stretch, true),
      def("ARRAY", "MATRIZ", modify::array),
      def("-ARRAY", "-MATRIZ", modify::arrayTyped),
      def("ARRAYPATH", "MATRIZCAMINO", modify::arrayPath),
      def("EXPLODE", "DESCOMP", modify::explode, true),
      def("JOIN", "JUNTAR", modify::join, true),
      def("PEDIT", "EDITPOL", modify::pedit, true),
      def("REVERSE", "INVERTIR", modify::reverse),
      def("OVERKILL", "SOLAPES", modify::overkill),
      def("DRAWORDER", "ORDENAOBJETOS", modify::drawOrder),
      def("TEXTTOFRONT", "TEXTOALFRENTE", modify::textToFront),
      def("HATCHTOBACK", "HATCHTOBACK", modify::hatchToBack),
      def("MATCHPROP", "IGUALARPROP", modify::matchProp),
      def("SELECTSIMILAR", "SELECCSIMILAR", modify::selectSimilar),
      def("GROUP", "GRUPO", modify::group),
      def("UNGROUP", "DESAGRUPAR", modify::ungroup),
      def("PICKSTYLE", "ESTILOSEL", modify::pickStyle),
  };
}

}  // namespace tessaro
