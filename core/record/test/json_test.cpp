/*
 * Tests the JSON codec through two records, Sample and Child, whose fields cover the kinds of
 * value it handles. Text goes through Json::Parse, which enforces the size and depth limits, and
 * is then decoded by FromJson or DecodeInto; Encode and ToJson go the other way, and the
 * round-trip test joins both. Syntax and limit errors arrive as ParseError, while a well-formed
 * document of the wrong shape gives a DecodeError with the member's path. The last tests cover
 * member lookup and the markers that visit hands to a visitor.
 */
#include "core/record/json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Orvanta {
namespace {

using Json::DecodeError;
using Json::FromJson;
using Json::Nulls;
using Json::ParseError;
using Json::ToJson;

// Used as a plain member, as an optional and as a vector element, so that null handling and error
// paths are also tested below the top level.
struct Child {
  int32_t count = 0;
  std::optional<std::string> name;
  DateTime when;

  template <class V>
  void visit(V& v) {
    v("count", count);
    v("name", name);
    v("when", when);
  }
  // Compares member by member, which lets the tests compare whole records; a new field must have
  // its own ==.
  bool operator==(const Child&) const = default;
};

// Has one field for each kind of value under test. The order of the visit entries matters: the
// encoding tests spell out the members in that order, and the marker test expects 18 entries with
// `id` first and `secret` last. A new field means updating those tests as well.
struct Sample {
  std::optional<std::string> id;
  int32_t count = 0;
  uint32_t ucount = 0;
  int64_t big = 0;
  bool flag = false;
  float ratio = 0;
  double precise = 0;
  std::string plain;
  std::optional<int32_t> maybe;
  DateTime when;
  std::optional<DateTime> maybeWhen;
  std::vector<int32_t> items;
  std::vector<std::optional<int32_t>> holes;
  Child child;
  std::optional<Child> maybeChild;
  std::vector<Child> children;
  // Starts as JSON null, so Nulls::Omit leaves it out until something is assigned.
  Json::Value raw;
  // The non-empty default shows whether decoding touched the field: it must still read "kept"
  // afterwards.
  std::string secret = "kept";

  template <class V>
  void visit(V& v) {
    v("id", id, Field::PrimaryKey);
    v("count", count);
    v("ucount", ucount);
    v("big", big);
    v("flag", flag);
    v("ratio", ratio);
    v("precise", precise);
    v("plain", plain);
    v("maybe", maybe);
    v("when", when);
    v("maybeWhen", maybeWhen);
    v("items", items);
    v("holes", holes);
    v("child", child);
    v("maybeChild", maybeChild);
    v("children", children);
    v("raw", raw);
    v("secret", secret, Field::NoJson | Field::NotStored);
  }
  bool operator==(const Sample&) const = default;
};

// value() throws on an impossible date, so a mistyped test date fails the test instead of being
// used.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0) {
  return DateTime::FromParts(y, mo, d, h, mi, s, us).value();
}

TEST(JsonDecode, MatchesNamesWithoutCaseAndIgnoresUnknownMembers) {
  const auto s = FromJson<Sample>(
      R"({"ID":"a1","Count":7,"FLAG":true,"unknown":{"deep":[1,2]},"CHILD":{"NaMe":"x"},)"
      R"("children":[{"COUNT":1},{"count":2}],"extra":null})");
  EXPECT_EQ(s.id, "a1");
  EXPECT_EQ(s.count, 7);
  EXPECT_TRUE(s.flag);
  EXPECT_EQ(s.child.name, "x");
  // Must stop the test on a wrong size, as the next lines index the vector.
  ASSERT_EQ(s.children.size(), 2u);
  EXPECT_EQ(s.children[0].count, 1);
  EXPECT_EQ(s.children[1].count, 2);
}

// In the first text a variant comes before the exact name, so the decoder may not settle for the
// first match that ignores case. Only without an exact match does the first variant, "NAME", win.
TEST(JsonDecode, ExactNameWinsOverCaseVariantsElseFirstVariant) {
  EXPECT_EQ(FromJson<Child>(R"({"NAME":"upper","name":"exact","Name":"mixed"})").name, "exact");
  EXPECT_EQ(FromJson<Child>(R"({"NAME":"upper","Name":"mixed"})").name, "upper");
}

TEST(JsonDecode, AbsentMembersLeaveDefaults) {
  const auto s = FromJson<Sample>("{}");
  EXPECT_EQ(s, Sample{});
  EXPECT_FALSE(s.id.has_value());
  EXPECT_EQ(s.count, 0);
  EXPECT_FALSE(s.flag);
  EXPECT_TRUE(s.when.IsMin());
  EXPECT_EQ(s.when.Year(), 1);
  EXPECT_FALSE(s.maybeChild.has_value());
  EXPECT_TRUE(s.raw.is_null());
}

// Null empties an optional but leaves a plain field at the value it already had. That only shows
// on a record filled beforehand, hence DecodeInto here, since FromJson starts from a fresh one.
TEST(JsonDecode, NullMeansNotGiven) {
  Sample s{};
  s.id = "old";
  s.count = 5;
  s.maybe = 3;
  s.plain = "keep";
  s.child.count = 9;
  s.maybeChild = Child{};
  s.items = {1};
  Json::DecodeInto(Json::Parse(R"({"id":null,"count":null,"maybe":null,"plain":null,)"
                               R"("child":null,"maybeChild":null,"items":null,"when":null})"),
                   s);
  EXPECT_FALSE(s.id.has_value());
  EXPECT_FALSE(s.maybe.has_value());
  EXPECT_FALSE(s.maybeChild.has_value());
  EXPECT_EQ(s.count, 5);
  EXPECT_EQ(s.plain, "keep");
  EXPECT_EQ(s.child.count, 9);
  EXPECT_EQ(s.items, std::vector<int32_t>{1});

  // A vector element has no earlier value to keep, so null becomes a default element: 0 for an
  // integer, an empty optional, or a default Child.
  const auto t = FromJson<Sample>(R"({"items":[1,null,3],"holes":[1,null],"children":[null]})");
  EXPECT_EQ(t.items, (std::vector<int32_t>{1, 0, 3}));
  EXPECT_EQ(t.holes, (std::vector<std::optional<int32_t>>{1, std::nullopt}));
  EXPECT_EQ(t.children, std::vector<Child>{Child{}});
}

TEST(JsonDecode, NumbersWithinRange) {
  // The limits themselves must be accepted, and 3.0 counts as an integer because it has no
  // fractional part.
  const auto s =
      FromJson<Sample>(R"({"count":-2147483648,"ucount":4294967295,"big":-9223372036854775808,)"
                       R"("ratio":2,"precise":0.1,"maybe":3.0})");
  EXPECT_EQ(s.count, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(s.ucount, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(s.big, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(s.ratio, 2.0f);
  EXPECT_EQ(s.precise, 0.1);
  EXPECT_EQ(s.maybe, 3);
}

// The path uses the record's field name, not the spelling in the text, so "COUNT" is reported as
// $.count. Type and range are told apart: 3.5 is not an integer at all, while 1e10 is a whole
// number too large for int32_t. The value 9.3e18 lies just above the int64_t maximum of about
// 9.22e18, so a floating value must be checked before it is converted.
TEST(JsonDecode, WrongTypesGiveTheMemberPath) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"count":"12"})", "$.count: expected integer, got string"},
      {R"({"COUNT":"12"})", "$.count: expected integer, got string"},
      {R"({"count":3.5})", "$.count: expected integer, got float"},
      {R"({"count":2147483648})", "$.count: integer out of range"},
      {R"({"count":-2147483649})", "$.count: integer out of range"},
      {R"({"count":1e10})", "$.count: integer out of range"},
      {R"({"ucount":-1})", "$.ucount: integer out of range"},
      {R"({"ucount":true})", "$.ucount: expected non-negative integer, got boolean"},
      {R"({"big":9223372036854775808})", "$.big: integer out of range"},
      {R"({"big":9.3e18})", "$.big: integer out of range"},
      {R"({"flag":1})", "$.flag: expected boolean, got integer"},
      {R"({"flag":"true"})", "$.flag: expected boolean, got string"},
      {R"({"ratio":"1.5"})", "$.ratio: expected number, got string"},
      {R"({"ratio":1e300})", "$.ratio: number out of range"},
      {R"({"id":12})", "$.id: expected string, got integer"},
      {R"({"plain":{}})", "$.plain: expected string, got object"},
      {R"({"maybe":"3"})", "$.maybe: expected integer, got string"},
      {R"({"when":20230501})", "$.when: expected date-time text, got integer"},
      {R"({"when":"2023-02-30 00:00:00"})",
       "$.when: invalid date-time (expected yyyy-MM-dd HH:mm:ss or ISO 8601)"},
      {R"({"items":{"0":1}})", "$.items: expected array, got object"},
      {R"({"items":[1,"x"]})", "$.items[1]: expected integer, got string"},
      {R"({"child":[]})", "$.child: expected object, got array"},
      {R"({"child":{"when":"yesterday"}})",
       "$.child.when: invalid date-time (expected yyyy-MM-dd HH:mm:ss or ISO 8601)"},
      {R"({"children":[{},{"count":true}]})", "$.children[1].count: expected integer, got boolean"},
      {R"({"maybeChild":{"name":[]}})", "$.maybeChild.name: expected string, got array"},
      {R"([])", "$: expected object, got array"},
      {R"("text")", "$: expected object, got string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Uses try and catch because the exact message is compared. ADD_FAILURE, unlike FAIL, lets the
    // loop go on to the remaining rows.
    try {
      FromJson<Sample>(c.json);
      ADD_FAILURE() << "no error";
    } catch (const DecodeError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Path and Reason are the two halves of what(), which joins them with ": ". With a vector at the
// root, the path starts with the index straight after `$`.
TEST(JsonDecode, DecodeErrorCarriesPathAndReason) {
  try {
    FromJson<std::vector<Child>>(R"([{"count":1},{"count":"2"}])");
    FAIL() << "no error";
  } catch (const DecodeError& e) {
    EXPECT_EQ(e.Path(), "$[1].count");
    EXPECT_EQ(e.Reason(), "expected integer, got string");
  }
}

// The +08:00 offset does not shift the time, and .5 is kept as 500000 microseconds. Empty text
// means no date here, leaving Min or an empty optional, although DateTime::Parse itself refuses
// it.
TEST(JsonDecode, DatesInBothFormsAndEmptyText) {
  const auto s = FromJson<Sample>(
      R"({"when":"2023-05-01 10:20:30","maybeWhen":"2023-05-01T10:20:30.5+08:00"})");
  EXPECT_EQ(s.when, At(2023, 5, 1, 10, 20, 30));
  EXPECT_EQ(s.maybeWhen, At(2023, 5, 1, 10, 20, 30, 500000));

  const auto e = FromJson<Sample>(R"({"when":"","maybeWhen":""})");
  EXPECT_TRUE(e.when.IsMin());
  EXPECT_FALSE(e.maybeWhen.has_value());
}

TEST(JsonParse, RejectsTooDeepInput) {
  // Alternates arrays and objects so that both count towards the depth, then closes them in
  // reverse order: three levels give [{"a":[0]}].
  auto nested = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += i % 2 == 0 ? "[" : "{\"a\":";
    text += "0";
    for (int i = levels - 1; i >= 0; --i) text += i % 2 == 0 ? "]" : "}";
    return text;
  };
  // The limit is inclusive: 64 levels parse and 65 do not.
  EXPECT_NO_THROW(Json::Parse(nested(Json::kMaxDepth)));
  try {
    Json::Parse(nested(Json::kMaxDepth + 1));
    FAIL() << "no error";
  } catch (const ParseError& e) {
    EXPECT_STREQ(e.what(), "JSON nested deeper than 64 levels");
  }
  // Far deeper than any stack could recurse: still a clean error.
  EXPECT_THROW(Json::Parse(std::string(1'000'000, '[')), ParseError);
  // A raw field accepts any JSON, so it must not become a way around the depth limit.
  EXPECT_THROW(FromJson<Sample>(R"({"raw":)" + nested(70) + "}"), ParseError);
}

TEST(JsonParse, RejectsTooLargeInputBeforeParsing) {
  // Blanks around a valid document: only the size check can refuse it.
  std::string text = "{}";
  // One byte over the limit.
  text.resize(Json::kMaxInputBytes + 1, ' ');
  try {
    Json::Parse(text);
    FAIL() << "no error";
  } catch (const ParseError& e) {
    EXPECT_STREQ(e.what(), "JSON text larger than 67108864 bytes");
  }
  // Cuts the text to exactly the limit, which must still pass, as blanks after a document are
  // legal JSON.
  text.resize(Json::kMaxInputBytes);
  EXPECT_NO_THROW(Json::Parse(text));
}

// The third text carries a recognisable value that the error message must not repeat. The last one
// is a string holding the byte 0xFF, which is not valid UTF-8.
TEST(JsonParse, SyntaxErrorsKeepTheInputOutOfTheMessage) {
  const char* bad[] = {"",         "{",       R"({"patient":"Zhang San",})", R"({"a":tru})", "[1,2",
                       "{} extra", "\"\xff\""};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    try {
      Json::Parse(text);
      ADD_FAILURE() << "no error";
    } catch (const ParseError& e) {
      EXPECT_EQ(std::string(e.what()).find("Zhang"), std::string::npos);
      // rfind with position 0 can only match at the start, so this checks the prefix of the
      // message.
      EXPECT_EQ(std::string(e.what()).rfind("invalid JSON", 0), 0u) << e.what();
    }
  }
}

// Omit drops empty optionals and a null raw value, in nested records too, but empty strings and
// empty arrays are values and stay. Write puts null in those places instead. The NoJson field
// `secret` appears in neither form.
TEST(JsonEncode, MembersInFieldOrderWithNullsOmittedOrWritten) {
  Sample s{};
  s.count = 3;
  s.children = {Child{1, std::nullopt, DateTime()}};
  EXPECT_EQ(ToJson(s, Nulls::Omit),
            R"({"count":3,"ucount":0,"big":0,"flag":false,"ratio":0.0,"precise":0.0,)"
            R"("plain":"","when":"0001-01-01 00:00:00","items":[],"holes":[],)"
            R"("child":{"count":0,"when":"0001-01-01 00:00:00"},)"
            R"("children":[{"count":1,"when":"0001-01-01 00:00:00"}]})");
  EXPECT_EQ(ToJson(s, Nulls::Write),
            R"({"id":null,"count":3,"ucount":0,"big":0,"flag":false,"ratio":0.0,"precise":0.0,)"
            R"("plain":"","maybe":null,"when":"0001-01-01 00:00:00","maybeWhen":null,)"
            R"("items":[],"holes":[],)"
            R"("child":{"count":0,"name":null,"when":"0001-01-01 00:00:00"},"maybeChild":null,)"
            R"("children":[{"count":1,"name":null,"when":"0001-01-01 00:00:00"}],"raw":null})");
}

TEST(JsonEncode, ValuesAsWritten) {
  Sample s{};
  s.ratio = 0.1f;
  s.precise = -2.5e-8;
  s.plain = "肝脏 \"q\"";
  s.id = std::string("bad \xff utf8");
  // The 999999 microseconds are cut, not rounded up to 23:05:10.
  s.when = At(2024, 2, 29, 23, 5, 9, 999999);
  s.holes = {std::nullopt, 4};
  s.raw = Json::Parse(R"({"z":1,"a":[true,null]})");
  const auto json = Json::Encode(s, Nulls::Omit);
  // A float is printed with the shortest digits that identify it; widened to double first, it
  // would come out as 0.10000000149011612.
  EXPECT_EQ(Json::Dump(json["ratio"]), "0.1");
  EXPECT_EQ(Json::Dump(json["precise"]), "-2.5e-08");
  EXPECT_EQ(Json::Dump(json["plain"]), "\"肝脏 \\\"q\\\"\"");
  // The invalid byte is replaced by U+FFFD, whose UTF-8 form is EF BF BD, instead of making the
  // dump fail.
  EXPECT_EQ(Json::Dump(json["id"]), "\"bad \xEF\xBF\xBD utf8\"");
  EXPECT_EQ(json["when"], "2024-02-29 23:05:09");
  // Omit applies to members only. Dropping a null array element would move 4 to index 0.
  EXPECT_EQ(Json::Dump(json["holes"]), "[null,4]");
  EXPECT_EQ(Json::Dump(json["raw"]), R"({"z":1,"a":[true,null]})");
  EXPECT_FALSE(json.contains("secret"));

  // JSON has no form for NaN or infinity, so both are encoded as null.
  s.ratio = std::numeric_limits<float>::quiet_NaN();
  s.precise = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(Json::Encode(s, Nulls::Write)["ratio"].is_null());
  EXPECT_TRUE(Json::Encode(s, Nulls::Write)["precise"].is_null());
}

TEST(JsonCodec, RoundTripAndNoJsonFields) {
  Sample s{};
  s.id = "9f";
  s.count = -4;
  s.ucount = 8;
  s.big = int64_t{1} << 53;
  s.flag = true;
  s.ratio = 12.345f;
  s.precise = 1.0 / 3.0;
  s.plain = "p";
  // Zero in an optional must not come back as empty; the same goes for the minimum date in
  // maybeWhen below.
  s.maybe = 0;
  // The dates here have no microseconds, because the written form ends at seconds and the
  // comparison with the decoded record would fail.
  s.when = At(1999, 12, 31, 23, 59, 59);
  s.maybeWhen = At(1, 1, 1);
  s.items = {3, 2, 1};
  s.holes = {std::nullopt};
  s.child = Child{5, "c", At(2020, 1, 1)};
  s.maybeChild = Child{6, std::nullopt, DateTime()};
  s.children = {Child{}, Child{1, "n", At(2000, 2, 29, 12)}};
  s.raw = Json::Parse(R"({"k":[1,{"x":"y"}]})");
  s.secret = "not in JSON";
  for (Nulls nulls : {Nulls::Omit, Nulls::Write}) {
    auto back = FromJson<Sample>(ToJson(s, nulls));
    // FromJson starts from a new Sample, so `secret` holds its default and not the value set
    // above. It is copied over next so that the other fields can be compared in one go.
    EXPECT_EQ(back.secret, "kept");
    back.secret = s.secret;
    EXPECT_EQ(back, s);
  }
  // A NoJson field is not read either.
  EXPECT_EQ(FromJson<Sample>(R"({"secret":"from outside"})").secret, "kept");
}

// The root need not be a record: vectors and optionals decode directly, and null at the root gives
// an empty optional.
TEST(JsonCodec, TopLevelNonRecordValues) {
  EXPECT_EQ(FromJson<std::vector<std::string>>(R"(["a","b"])"),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(FromJson<std::optional<std::string>>("null"), std::nullopt);
  EXPECT_EQ(ToJson(std::vector<Child>{Child{2, "x", DateTime()}}),
            R"([{"count":2,"name":"x","when":"0001-01-01 00:00:00"}])");
}

// A missing member and a value that is not an object both give nullptr, so callers can test the
// pointer without checking the type first. The ASSERT protects the dereference after it.
TEST(JsonFindMember, CaseInsensitiveLookup) {
  const auto object = Json::Parse(R"({"Code":200,"message":"ok"})");
  ASSERT_NE(Json::FindMember(object, "code"), nullptr);
  EXPECT_EQ(*Json::FindMember(object, "CODE"), 200);
  EXPECT_EQ(Json::FindMember(object, "data"), nullptr);
  EXPECT_EQ(Json::FindMember(Json::Parse("[1]"), "code"), nullptr);
}

// Visitor that ignores the field itself and notes names and markers in visit order. The default
// marker is needed because records leave out the third argument for unmarked fields.
struct Collect {
  std::vector<std::string> names;
  std::vector<Field> markers;
  template <class T>
  void operator()(std::string_view name, T&, Field m = Field::None) {
    names.emplace_back(name);
    markers.push_back(m);
  }
};

TEST(RecordMarkers, VisitCarriesMarkers) {
  Collect collect;
  // Being const, the record can only be visited through ConstVisit, as visit itself is not const.
  const Sample s;
  ConstVisit(s, collect);
  ASSERT_EQ(collect.names.size(), 18u);
  EXPECT_EQ(collect.names.front(), "id");
  EXPECT_TRUE(Has(collect.markers.front(), Field::PrimaryKey));
  EXPECT_FALSE(Has(collect.markers.front(), Field::Unique));
  EXPECT_TRUE(Has(collect.markers.back(), Field::NoJson));
  EXPECT_TRUE(Has(collect.markers.back(), Field::NotStored));
  EXPECT_EQ(collect.markers[1], Field::None);
  // std::string is a class without visit and int is no class at all, so each half of the concept
  // is tested.
  static_assert(IsRecord<Sample> && IsRecord<Child> && !IsRecord<std::string> && !IsRecord<int>);
}

}  // namespace
}  // namespace Orvanta
