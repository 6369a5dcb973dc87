/*
 * Folds names to upper case for lookup, orders text by Spanish rules and makes search keys without
 * accents, using ICU for what plain ASCII handling can't cover. Everything takes and returns
 * UTF-8. The sort functions share one collator behind a mutex.
 */
#include "tessaro/core/text_case.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace tessaro {

namespace {

bool isAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// Created on first use. If ICU can't supply it, the null result is kept and compareSpanish orders
// by bytes from then on.
icu::Collator* spanishCollator() {
  static std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("es"), status));
    if (U_FAILURE(status)) c.reset();
    return c;
  }();
  return collator.get();
}

std::mutex& collatorMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

std::string upperName(std::string_view name) {
  if (isAscii(name)) {
    std::string r(name);
    for (char& c : r)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  // The root locale keeps keys the same on each machine; under Turkish rules "i" would become a
  // dotted capital and lookups would miss.
  u.toUpper(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

bool sameName(std::string_view a, std::string_view b) {
  if (a == b) return true;
  return upperName(a) == upperName(b);
}

int compareSpanish(std::string_view a, std::string_view b) {
  icu::Collator* c = spanishCollator();
  if (!c) return a < b ? -1 : (a == b ? 0 : 1);
  std::lock_guard<std::mutex> lock(collatorMutex());
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r =
      c->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                     icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  if (U_FAILURE(status)) return a < b ? -1 : (a == b ? 0 : 1);
  return r == UCOL_LESS ? -1 : (r == UCOL_EQUAL ? 0 : 1);
}

// Decomposes, drops the combining marks, then upper-cases: "Año" splits ñ into n plus a tilde mark
// and ends as "ANO". If normalization fails, the marks stay and the text is still upper-cased.
std::string foldedUpper(std::string_view s) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), int32_t(s.size())));
  if (U_SUCCESS(status)) {
    icu::UnicodeString decomposed = nfd->normalize(u, status);
    if (U_SUCCESS(status)) {
      icu::UnicodeString bare;
      for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
        // Characters outside the basic plane take two UTF-16 units.
        i += U16_LENGTH(c);
      }
      u = bare;
    }
  }
  std::string out;
  u.toUTF8String(out);
  return upperName(out);
}

}  // namespace tessaro
