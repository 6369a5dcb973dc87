/*
 * Ties the names of each draw command to the routine that runs it, and holds the one DrawDefaults
 * object that the routines share to remember their last values.
 */
#include "tessaro/commands/draw_commands.h"

#include "draw/draw_routines.h"

namespace tessaro {

DrawDefaults& drawDefaults() {
  // Built on the first call and kept until the program ends, so the references handed out stay
  // valid.
  static DrawDefaults defaults;
  return defaults;
}

std::vector<CommandDef> drawCommands() {
  // `planeXY` is off unless an entry passes true, so a new command needing it must say so in its
  // row.
  auto def = [](const char* name, const char* label, auto run, bool planeXY = false) {
    CommandDef d{name, label, run};
    d.planeXY = planeXY;
    return d;
  };
  return {
      def("LINE", "LINEA", draw::line),
      def("XLINE", "LINEAX", draw::xline),
      def("RAY", "RAYO", draw::ray),
      def("PLINE", "POL", draw::pline),
      def("RECTANG", "RECTANG", draw::rectang),
      def("POLYGON", "POLIGONO", draw::polygon),
      def("CIRCLE", "CIRCULO", draw::circle),
      def("ARC", "ARCO", draw::arc),
      def("POINT", "PUNTO", draw::point),
      def("ELLIPSE", "ELIPSE", draw::ellipse),
      def("SPLINE", "SPLINE", draw::spline, true),
      def("DONUT", "ARANDELA", draw::donut, true),
      def("REVCLOUD", "NUBEREV", draw::revcloud, true),
      def("DIVIDE", "DIVIDE", draw::divide, true),
      def("MEASURE", "GRADUA", draw::measure, true),
      def("BOUNDARY", "CONTORNO", draw::boundary, true),
      def("WIPEOUT", "COBERTURA", draw::wipeout, true),
      def("MLINE", "LINEAM", draw::mline, true),
  };
}

}  // namespace tessaro
