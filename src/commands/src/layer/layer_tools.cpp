/*
 * Pairs the English and Spanish names of each layer command with the routine that runs it, and
 * returns these pairings as one table.
 */
#include "tessaro/commands/layer_tools.h"

#include "layer/layer_routines.h"

namespace tessaro {

std::vector<CommandDef> layerToolCommands() {
  return {
      {"LAYISO", "CAPAISO", layertools::isolate},
      {"LAYUNISO", "CAPADESISO", layertools::unisolate},
      {"LAYOFF", "CAPADES", layertools::off},
      {"LAYON", "CAPAACT", layertools::on},
      {"LAYFRZ", "CAPAINU", layertools::freeze},
      {"LAYTHW", "CAPAREUT", layertools::thaw},
      {"LAYMCUR", "CAPAACTUAL", layertools::makeCurrent},
  };
}

}  // namespace tessaro
