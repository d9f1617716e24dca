// Input rules, the emoji filter and the digest.
#include <gtest/gtest.h>

#include <string>

#include "account/regex_util.h"
#include "account/string_extension.h"
#include "account/utf8.h"

namespace Orvanta::Utilities {
namespace {

// One text with the expected verdict of the four rules, in the order in which the loop checks
// them.
struct RuleCase {
  const char* text;
  bool account, password, phone, sms;
};

TEST(RegexUtilTest, EachRuleMatchesTheWholeText) {
  // The rows fix the limits from both sides. Accounts have 3 to 24 letters, digits or underscores
  // and do not start with an underscore. Passwords have 8 to 24 letters or digits with at least
  // one digit, so digits alone pass. Phones have 11 digits and SMS codes 6. The rules overlap, so
  // "13800000001" is an account, a password and a phone at once.
  const RuleCase cases[] = {
      {"13800000001", true, true, true, false},
      {"1380000000", true, true, false, false},    // 10 digits: still an id
      {"138000000012", true, true, false, false},  // 12 digits
      {"abc", true, false, false, false},          // shortest id
      {"ab", false, false, false, false},
      {"_abc", false, false, false, false},  // must start with a letter or digit
      {"a_b_c", true, false, false, false},
      {"abcdefghijklmnopqrstuvwx", true, false, false, false},    // 24
      {"abcdefghijklmnopqrstuvwxy", false, false, false, false},  // 25
      {"abcdefgh", true, false, false, false},                    // eight letters, no digit
      {"abcdefg1", true, true, false, false},
      {"abc1234", true, false, false, false},                  // seven
      {"a23456789012345678901234", true, true, false, false},  // 24 with digits
      {"a234567890123456789012345", false, false, false, false},
      {"abcd123!", false, false, false, false},
      {"123456", true, false, false, true},
      {"12345", true, false, false, false},
      {"1234567", true, false, false, false},
      {"13800000001\n", false, false, false, false},  // no trailing line end
      {" 13800000001", false, false, false, false},
      {"", false, false, false, false},
      {"１３８００００００００１", false, false, false, false},  // full-width digits
      {"用户abc", false, false, false, false},
  };
  for (const auto& c : cases) {
    // Names the text in a failure message, which would otherwise show just the two differing
    // flags.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RegexUtil::IsAccountValid(c.text), c.account);
    EXPECT_EQ(RegexUtil::IsPasswordValid(c.text), c.password);
    EXPECT_EQ(RegexUtil::IsPhoneValid(c.text), c.phone);
    EXPECT_EQ(RegexUtil::IsSMSCodeValid(c.text), c.sms);
  }
}

TEST(RegexUtilTest, FilterEmojiRemovesOnlyEmojiLikeCharacters) {
  // The literals with malformed bytes are split because a hex escape takes in every hex digit
  // after it: unsplit, the "b" after \xFF would become part of the escape.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"demo1234", "demo1234"},
      {"a\U0001F600b", "ab"},                          // outside the BMP
      {"\U0001F44D\U0001F3FD", ""},                    // with a skin tone
      {"\u2702\u27B0", ""},                            // both ends of the dingbat block
      {"\u2701\u27B1", "\u2701\u27B1"},                // just outside it
      {"\u2764", ""},                                  // heavy heart, in the block
      {"\u2639\u263A", "\u263A"},                      // frowning face goes, smiling stays
      {"x\uE000y\uF8FF", "xy"},                        // private use
      {"\u0378a\uFFFE", "a"},                          // unassigned
      {"\uFFFD\u00E9e\u0301", "\uFFFD\u00E9e\u0301"},  // assigned, also combining marks
      {"中文账号abc_1", "中文账号abc_1"},
      {"a\xFF"
       "b\xC3",
       "ab"},  // malformed bytes
      {"a\xED\xA0\x80"
       "b",
       "ab"},  // an encoded lone surrogate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // Removed characters leave nothing behind, neither a space nor a replacement mark, so "x", a
    // private-use character and "y" become "xy".
    EXPECT_EQ(RegexUtil::FilterEmoji(c.in), c.out);
  }
}

TEST(RegexUtilTest, FilteredCodePointsAtTheTableEdges) {
  // 0x0378 and 0x0379 form a gap of two unassigned code points; testing the neighbours on both
  // sides catches a range that is off by one.
  EXPECT_FALSE(RegexUtil::IsFilteredCodePoint(0x0377));
  EXPECT_TRUE(RegexUtil::IsFilteredCodePoint(0x0378));
  EXPECT_TRUE(RegexUtil::IsFilteredCodePoint(0x0379));
  EXPECT_FALSE(RegexUtil::IsFilteredCodePoint(0x037A));
  EXPECT_FALSE(RegexUtil::IsFilteredCodePoint(0));
  EXPECT_FALSE(RegexUtil::IsFilteredCodePoint(0xFFFD));
  // The last code point of the BMP is filtered, and so is the first one beyond it on the next
  // line. 0xD800 is the first surrogate, which is not a character by itself.
  EXPECT_TRUE(RegexUtil::IsFilteredCodePoint(0xFFFF));
  EXPECT_TRUE(RegexUtil::IsFilteredCodePoint(0x10000));
  EXPECT_TRUE(RegexUtil::IsFilteredCodePoint(0xD800));
}

TEST(StringExtensionTest, MD5IsLowerCaseHexOfTheUtf8Bytes) {
  // Besides the empty text and ordinary ASCII, the last row has Chinese text, whose digest depends
  // on hashing the UTF-8 bytes and not some other encoding.
  const struct {
    const char* in;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},  // zero-padded bytes ("00", "04")
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {"demo1234", "6e9bece1914809fb8493146417e722f6"},
      {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(StringExtension::MD5(std::string(c.in)), std::string(c.digest));
  }
  // No value is not the same as an empty text, which has a digest of its own in the first row.
  EXPECT_EQ(StringExtension::MD5(std::nullopt), std::nullopt);
}

TEST(StringExtensionTest, MatchSearchesAnywhereUnlessAnchored) {
  // The digits sit at the end of "abc123", so a whole-text match would fail here; the anchors on
  // the next line bring that behaviour back.
  EXPECT_TRUE(StringExtension::Match("abc123", R"(\d+)"));
  EXPECT_FALSE(StringExtension::Match("abc123", R"(^\d+$)"));
  EXPECT_TRUE(StringExtension::Match("123", R"(^\d+$)"));
  EXPECT_FALSE(StringExtension::Match("", "a"));
}

TEST(Utf8Test, LengthsTrimAndSanitize) {
  EXPECT_EQ(Utf8::Utf16Length("abc"), 3u);
  EXPECT_EQ(Utf8::Utf16Length("中文"), 2u);
  // Outside the BMP a character takes a surrogate pair, hence 2, although it is one code point and
  // four bytes.
  EXPECT_EQ(Utf8::Utf16Length("\U0001F600"), 2u);
  // The ideographic space U+3000 and the no-break space U+00A0 are trimmed like ASCII blanks,
  // while the space between "a" and "b" stays.
  EXPECT_EQ(Utf8::Trim(" \t\u3000 a b\u00A0\n"), "a b");
  EXPECT_EQ(Utf8::Trim("   "), "");
  // Here the malformed byte becomes U+FFFD, whereas FilterEmoji drops such bytes.
  EXPECT_EQ(Utf8::Sanitize("a\xFFz"), "a\uFFFDz");
}

}  // namespace
}  // namespace Orvanta::Utilities
