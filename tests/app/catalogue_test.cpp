#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tessaro/base/i18n.h"

namespace tessaro {
namespace {

// Every English text of the linked catalogues keeps the placeholders of its Spanish key.
TEST(CatalogueTest, EnglishTextsKeepTheirPlaceholders) {
  EXPECT_THAT(placeholderMismatches(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace tessaro
