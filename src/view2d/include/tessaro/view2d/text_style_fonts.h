// The font family list a text style is shown with on the text layer.
#pragma once

#include <string>
#include <vector>

#include "tessaro/core/tables.h"

namespace tessaro::view2d {

// The style's family, else the family of its font file, then "Arial", "sans-serif"; SHX
// fonts and fonts without extension use "ISOCPEUR", "osifont", "Arial Narrow", "Arial",
// "sans-serif". `runFamily` (an MTEXT run's own family) comes first when given.
std::vector<std::string> styleFamilies(const TextStyle* style, const std::string& runFamily = {});

}  // namespace tessaro::view2d
