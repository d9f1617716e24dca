// The filter's table of unassigned and private-use code points is generated from
// Python's Unicode tables; the text fields run on Qt's. They must agree.
#include <gtest/gtest.h>

#include <QChar>

#include "account/regex_util.h"

namespace Orvanta::Utilities {
namespace {

TEST(EmojiTableTest, AgreesWithTheToolkitOnEveryBmpCodePoint) {
  int mismatches = 0;
  for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const QChar::Category c = QChar::category(cp);
    const bool expected = c == QChar::Other_PrivateUse || c == QChar::Other_NotAssigned ||
                          (cp >= 0x2702 && cp <= 0x27B0) || cp == 0x2639;
    if (RegexUtil::IsFilteredCodePoint(cp) != expected && ++mismatches <= 10)
      ADD_FAILURE() << std::hex << "U+" << uint32_t(cp);
  }
  EXPECT_EQ(mismatches, 0) << "Unicode version of Qt: " << QChar::currentUnicodeVersion();
}

}  // namespace
}  // namespace Orvanta::Utilities
