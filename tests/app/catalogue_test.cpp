#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tessaro/base/i18n.h"

namespace tessaro {
namespace {

// Every English text of the linked catalogues keeps the placeholders of its Spanish key.
TEST(CatalogueTest, EnglishTextsKeepTheirPlaceholders) {
  EXPECT_THAT(placeholderMismatches(), ::testing::IsEmpty());
}

// A Spanish option name declared by several commands ("Cerrar", "desHacer") is shown and
// typed in English the same way in all of them.
TEST(CatalogueTest, EveryOptionNameHasOneEnglishForm) {
  EXPECT_THAT(keywordConflicts(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace tessaro
