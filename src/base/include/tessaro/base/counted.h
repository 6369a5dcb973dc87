// Messages about a number of things: "1 objeto borrado." but "3 objetos borrados.".
//
//   ctx.log(counted(n, "{n} objetos borrados.", "{n} objeto borrado."));
//
// Both texts are catalogue keys with the placeholder {n}; the singular one is used when n
// is 1. Further placeholders come in `params`.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tessaro/base/i18n.h"

namespace tessaro {

std::string counted(std::size_t n, std::string_view plural, std::string_view singular,
                    Params params = {});

}  // namespace tessaro
