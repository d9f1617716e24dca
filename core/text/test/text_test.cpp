/*
 * Checks the text helpers: hex and digests against fixed strings, ids by shape and by statistics
 * over many draws, and case folding and number formatting at their edges. The tests share no
 * state, and only the id tests depend on random input.
 */
#include "core/text/text.h"
#include "core/text/guid.h"
#include "core/text/hex.h"

#include <limits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Orvanta::Text {
namespace {

// The edge bytes put 0 and f in either half, so swapped nibbles or a dropped leading zero would
// show.
TEST(Hex, BytesAndDigestsAsLowerCaseDigits) {
  const uint8_t edges[] = {0x00, 0x0f, 0xf0, 0xff, 0x9a};
  EXPECT_EQ(Hex(std::span<const uint8_t>(edges)), "000ff0ff9a");
  // The explicit length keeps the leading zero byte, which would otherwise end the string; 0x80
  // covers bytes that are negative as signed char.
  EXPECT_EQ(Hex(std::string_view("\0\x7f\x80", 3)), "007f80");
  EXPECT_EQ(Hex(std::string_view()), "");
  // Published test vectors; the MD5 of a password is what the app sends for it.
  EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5Hex("demo1234"), "6e9bece1914809fb8493146417e722f6");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::vector<uint8_t> abc = {'a', 'b', 'c'};
  EXPECT_EQ(Sha256Hex(abc), Sha256Hex("abc"));
}

TEST(Guid, ThirtyTwoLowercaseHexDigits) {
  for (int i = 0; i < 100; ++i) {
    const std::string id = NewGuid();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_TRUE(IsGuid(id)) << id;
    EXPECT_EQ(id.find('-'), std::string::npos);
  }
}

// With 20000 draws, the chance that a position misses one of its 16 digits, or that two 128-bit
// ids collide, is negligible, so a failure points to the generator.
TEST(Guid, UniqueAndEveryDigitVaries) {
  std::set<std::string> seen;
  std::set<char> perPosition[32];
  for (int i = 0; i < 20000; ++i) {
    const std::string id = NewGuid();
    EXPECT_TRUE(seen.insert(id).second) << "duplicate " << id;
    for (size_t p = 0; p < 32; ++p) perPosition[p].insert(id[p]);
  }
  // A fixed or narrowed nibble anywhere (version digit, bad hex mapping) shows here.
  for (size_t p = 0; p < 32; ++p) EXPECT_EQ(perPosition[p].size(), 16u) << "position " << p;
}

// The rejected rows cover upper case, 31 and 33 characters, hyphens, a letter past f, and empty
// text.
TEST(Guid, IsGuidTable) {
  EXPECT_TRUE(IsGuid("0123456789abcdef0123456789abcdef"));
  EXPECT_FALSE(IsGuid("0123456789ABCDEF0123456789abcdef"));
  EXPECT_FALSE(IsGuid("0123456789abcdef0123456789abcde"));
  EXPECT_FALSE(IsGuid("0123456789abcdef0123456789abcdef0"));
  EXPECT_FALSE(IsGuid("01234567-89ab-cdef-0123-456789abcdef"));
  EXPECT_FALSE(IsGuid("0123456789abcdef0123456789abcdeg"));
  EXPECT_FALSE(IsGuid(""));
}

TEST(Text, EqualsIgnoreCase) {
  EXPECT_TRUE(EqualsIgnoreCase("arStudyGUID", "ARSTUDYguid"));
  EXPECT_TRUE(EqualsIgnoreCase("", ""));
  EXPECT_FALSE(EqualsIgnoreCase("id", "ids"));
  EXPECT_FALSE(EqualsIgnoreCase("a_b", "a-b"));
  // Only ASCII letters fold; '@' and '`' sit next to 'A' and 'a'.
  EXPECT_FALSE(EqualsIgnoreCase("@", "`"));
  // These differ by 0x20, just as 'Z' and 'z' do, so folding by that bit alone would match them.
  EXPECT_FALSE(EqualsIgnoreCase("[", "{"));
  EXPECT_TRUE(EqualsIgnoreCase("名称", "名称"));
  // The bytes of a non-ASCII letter lie outside A-Z and pass through unchanged.
  EXPECT_EQ(ToLowerAscii("ArStudyGUID-Ä"), "arstudyguid-Ä");
}

TEST(Text, FormatNumberShortest) {
  EXPECT_EQ(FormatNumber(0.1f), "0.1");
  EXPECT_EQ(FormatNumber(3.0f), "3");
  EXPECT_EQ(FormatNumber(-12.25f), "-12.25");
  EXPECT_EQ(FormatNumber(1e20f), "1e+20");
  // Shortest is judged per type: 0.1f widened to double first would print as 0.10000000149011612.
  EXPECT_EQ(FormatNumber(0.1), "0.1");
  EXPECT_EQ(FormatNumber(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity()), "-Infinity");
  EXPECT_EQ(OrEmpty(std::nullopt), "");
  EXPECT_EQ(OrEmpty(std::string("x")), "x");
}

}  // namespace
}  // namespace Orvanta::Text
