// Reading study-share messages from the clipboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/share_message.h"

namespace Orvanta {
namespace {

// Numbers run from 101, so Ids(3) gives "101", "102", "103". They are distinct and fit an int32,
// which leaves the count as the only difference between the nine-id and ten-id rows.
std::vector<std::string> Ids(int count) {
  std::vector<std::string> ids;
  for (int i = 1; i <= count; ++i) ids.push_back(std::to_string(100 + i));
  return ids;
}

// Frames a hand-written payload with correct brackets, Base64 and tail, so a row that expects
// Ignored is rejected for its payload and not for its framing.
std::string Wrap(const std::string& payload) {
  return "[" + Base64Encode(payload) + "]" + std::string(kShareMessageTail);
}

// Limits are tested from both sides: nine ids are offered and ten give TooManyIds; 2147483647 is
// accepted and 2147483648 is not. One bad id rejects the whole message, so "12,2147483648" must
// not come back as just 12.
TEST(ShareMessageTest, Table) {
  using K = ShareMessageKind;
  const struct Case {
    const char* name;
    std::string text;
    const char* reader;
    K kind;
    std::string sharer;
    std::vector<std::string> ids;
  } cases[] = {
      {"offer of another user",
       WriteShareMessage({"12", "13"}, "77"),
       "5",
       K::Offer,
       "77",
       {"12", "13"}},
      {"the reader's own message",
       WriteShareMessage({"12", "13"}, "77"),
       "77",
       K::OwnMessage,
       "77",
       {}},
      {"nine ids", WriteShareMessage(Ids(9), "77"), "5", K::Offer, "77", Ids(9)},
      {"ten ids", WriteShareMessage(Ids(10), "77"), "5", K::TooManyIds, "77", {}},
      {"not Base64", "[$id:12$u:77]" + std::string(kShareMessageTail), "5", K::Ignored, "", {}},
      {"bad padding", "[" + Base64Encode("$id:12$u:77").substr(1) + "]", "5", K::Ignored, "", {}},
      {"no closing bracket",
       "[" + Base64Encode("$id:12$u:77") + std::string(kShareMessageTail),
       "5",
       K::Ignored,
       "",
       {}},
      {"five characters", "[JGlk", "5", K::Ignored, "", {}},
      {"no bracket first", " " + WriteShareMessage({"12"}, "77"), "5", K::Ignored, "", {}},
      {"empty payload", "[]" + std::string(kShareMessageTail), "5", K::Ignored, "", {}},
      {"user part first", Wrap("$u:77$id:12"), "5", K::Ignored, "", {}},
      {"no user part", Wrap("$id:12,13"), "5", K::Ignored, "", {}},
      {"four parts", Wrap("$id:12$u:77$x"), "5", K::Ignored, "", {}},
      {"spaces trimmed", Wrap("$id: 12,13 \n$u: 77 "), "5", K::Offer, "77", {"12", "13"}},
      {"only the bracketed part counts",
       "[" + Base64Encode("$id:1$u:9") + "]]trailing",
       "5",
       K::Offer,
       "9",
       {"1"}},
      {"empty clipboard", "", "5", K::Ignored, "", {}},
      // Every id must read as an int32, or nothing is offered.
      {"empty id piece", Wrap("$id:12,$u:77"), "5", K::Ignored, "", {}},
      {"letters for an id", Wrap("$id:abc$u:77"), "5", K::Ignored, "", {}},
      {"signed id", Wrap("$id:-12$u:77"), "5", K::Ignored, "", {}},
      {"id past int32", Wrap("$id:12,2147483648$u:77"), "5", K::Ignored, "", {}},
      {"largest int32 id", Wrap("$id:2147483647$u:77"), "5", K::Offer, "77", {"2147483647"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShareMessage m = ReadShareMessage(c.text, c.reader);
    EXPECT_EQ(m.kind, c.kind);
    // Ignored rows leave the sharer open. The ids are compared for every kind, so OwnMessage and
    // TooManyIds must return an empty list.
    if (c.kind != K::Ignored) {
      EXPECT_EQ(m.sharer, c.sharer);
    }
    EXPECT_EQ(m.ids, c.ids);
  }
}

TEST(ShareMessageTest, WrittenFormAndBase64) {
  // Pins the exact bytes of the format: the payload "$id:12,13$u:77" has 14 bytes, so it encodes
  // to 20 characters with one "=" at the end.
  EXPECT_EQ(WriteShareMessage({"12", "13"}, "77"),
            "[JGlkOjEyLDEzJHU6Nzc=]\n复制本消息，打开览晰3D应用。");
  std::string bytes;
  // Covers lengths that are not a multiple of four, padding that is too long or comes before data,
  // a space inside, and the "-" and "_" of the URL alphabet.
  for (const char* bad : {"A", "AA", "AAA", "A===", "=AAA", "AA=A", "AAAA=AAA", "AA AA", "AA-_"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Base64Decode(bad, bytes));
  }
  ASSERT_TRUE(Base64Decode("", bytes));
  EXPECT_EQ(bytes, "");
  ASSERT_TRUE(Base64Decode("AP8=", bytes));
  // The length is given because the first byte is NUL, where a plain C string would end.
  EXPECT_EQ(bytes, std::string("\x00\xFF", 2));
  // Holds each byte value once; 256 is 85 groups of three plus one byte, so the round trip also
  // passes through "==" padding.
  const std::string all = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
  }();
  ASSERT_TRUE(Base64Decode(Base64Encode(all), bytes));
  EXPECT_EQ(bytes, all);
}

}  // namespace
}  // namespace Orvanta
