/*
 * Checks whether bytes are well-formed UTF-8 and converts Windows-1252 text to UTF-8 through ICU,
 * in two independent functions without shared state.
 */
#include "tessaro/gis/text_encoding.h"

#include <unicode/ucnv.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tessaro::gis {

bool isStrictUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      // Starting at C2 excludes C0 and C1, which could only begin overlong forms.
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size()) return false;
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Rejects overlong forms, surrogates and values above 10FFFF. E2 82 AC gives 20AC and passes;
    // E0 80 80 gives 0 and fails.
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += extra + 1;
  }
  return true;
}

std::string windows1252ToUtf8(std::string_view bytes) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> cnv(ucnv_open("windows-1252", &err),
                                                         ucnv_close);
  // On any ICU failure the input comes back unchanged, so callers get no error signal.
  if (U_FAILURE(err)) return std::string(bytes);
  // One input byte needs at most three in UTF-8, as 0x80, the euro sign, does.
  std::vector<char> out(bytes.size() * 3 + 4);
  const int32_t n =
      ucnv_toAlgorithmic(UCNV_UTF8, cnv.get(), out.data(), static_cast<int32_t>(out.size()),
                         bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  if (U_FAILURE(err)) return std::string(bytes);
  return std::string(out.data(), static_cast<std::size_t>(n));
}

}  // namespace tessaro::gis
