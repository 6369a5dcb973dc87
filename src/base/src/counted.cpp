/*
 * Builds a count message, using the singular text only when `n` is exactly 1, so zero takes the
 * plural.
 */
#include "tessaro/base/counted.h"

namespace tessaro {

std::string counted(std::size_t n, std::string_view plural, std::string_view singular,
                    Params params) {
  params.emplace_back("n", n);
  return t(n == 1 ? singular : plural, params);
}

}  // namespace tessaro
