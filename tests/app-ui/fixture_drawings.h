// Drawings of the shared fixtures that the window tests open.
#pragma once

#include <string>

namespace tessaro::ui {

inline const std::string kFlange = std::string(TESSARO_FIXTURES_DIR) + "/dxf/qcad/flange.dxf";

}  // namespace tessaro::ui
