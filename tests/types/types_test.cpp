// Decoding of the request envelope: the records it fills, the errors it reports, and the input it
// survives (deep nesting, large members) without echoing any of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "types/types.h"

namespace types {
namespace {

using namespace std::string_literals;

// Feeds JSON texts to UnmarshalRequest and checks the record or the error that comes back. Good
// rows run through Decodes and must give an exact header table and body; Bad rows run through
// Fails and must give a message holding a stated part. The plain tests after the tables cover what
// single rows can't show well: that messages leak no input, where the nesting limit lies, and
// members of several megabytes.
struct Good {
  const char* name;
  std::string json;
  // The whole table is compared, so a header that is missing, extra or spelled in another case
  // fails the row.
  HeaderTable header;
  // The body after base64 decoding, not the text in the JSON: "aGVsbG8=" in a row stands against
  // "hello" here.
  std::string raw;
};

class Decodes : public testing::TestWithParam<Good> {};

TEST_P(Decodes, IntoTheRecord) {
  const Good& c = GetParam();
  Unmarshaled u = UnmarshalRequest(c.json);
  // The message is streamed only when the assertion fails, which is when err is set, so the
  // dereference is valid.
  ASSERT_FALSE(u.err) << *u.err;
  // An ASSERT, since the next two lines dereference req.
  ASSERT_NE(u.req, nullptr);
  EXPECT_EQ(u.req->Header, c.header);
  EXPECT_EQ(u.req->Body.Raw, c.raw);
}

// Expected table shared by several rows below and by LargeMembersDecode.
const HeaderTable kKey{{"X-Api-Key", {"k"}}};

// Several rows pin how members that differ only in case compete. The exact name wins in either
// order, so "Header" with B followed by "header" with A gives A, and an exact null still wins and
// leaves the table empty. Among equals the last one counts. Header names inside the table are not
// folded: "x-api-key" and "X-API-KEY" stay two entries. The lambda turns each row's name into the
// test name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Envelope, Decodes,
    testing::Values(
        Good{"Null", "null", {}, ""}, Good{"NullInWhiteSpace", " \t\r\nnull\n ", {}, ""},
        Good{"EmptyObject", "{}", {}, ""},
        Good{"UnknownMembersOfEveryKind",
             R"({"n":1.5,"t":true,"s":"x","z":null,"a":[{"header":{"X-Api-Key":["no"]}}],)"
             R"("o":{"raw":"!!","body":5},"raw":"not base64","deep":[[[[{"x":[]}]]]]})",
             {},
             ""},
        Good{"HeaderAndBody", R"({"header":{"X-Api-Key":["k"]},"body":{"raw":"aGVsbG8="}})", kKey,
             "hello"},
        Good{"NamesMatchWithoutCase", R"({"HEADER":{"X-Api-Key":["k"]},"bOdY":{"RAW":"aGk="}})",
             kKey, "hi"},
        Good{"HeaderNamesKeptAsWritten",
             R"({"header":{"x-api-key":["a"],"X-API-KEY":["b"]}})",
             {{"x-api-key", {"a"}}, {"X-API-KEY", {"b"}}},
             ""},
        Good{"ExactNameWinsWhenFirst",
             R"({"header":{"A":["1"]},"Header":{"B":["2"]}})",
             {{"A", {"1"}}},
             ""},
        Good{"ExactNameWinsWhenLast",
             R"({"Header":{"B":["2"]},"header":{"A":["1"]}})",
             {{"A", {"1"}}},
             ""},
        Good{"ExactNullWinsOverFold", R"({"Header":{"B":["2"]},"header":null})", {}, ""},
        Good{"LastOfSeveralFoldMatches",
             R"({"Header":{"B":["2"]},"HEADER":{"C":["3"]}})",
             {{"C", {"3"}}},
             ""},
        Good{"LastOfRepeatedExactNames",
             R"({"header":{"A":["1"]},"header":{"B":["2"]}})",
             {{"B", {"2"}}},
             ""},
        Good{"ExactRawWinsInsideBody", R"({"body":{"raw":"YQ==","Raw":"Yg=="}})", {}, "a"},
        Good{"ExactBodyWins", R"({"body":{"raw":"YQ=="},"BODY":{"raw":"Yg=="}})", {}, "a"},
        Good{"RepeatedHeaderNameKeepsLast",
             R"({"header":{"A":["1"],"A":["2","3"]}})",
             {{"A", {"2", "3"}}},
             ""},
        Good{"NullEntryAndNullValue",
             R"({"header":{"A":null,"B":["x",null],"C":[]}})",
             {{"A", {}}, {"B", {"x", ""}}, {"C", {}}},
             ""},
        Good{"EscapesDecoded",
             R"({"header":{"X-\u00c4":["\u00e9\u0000\"\ud83d\ude00"]}})",
             {{"X-\xc3\x84", {"\xc3\xa9\0\"\xf0\x9f\x98\x80"s}}},
             ""},
        Good{"NullBodyAndNullRaw", R"({"body":null,"Body":{"raw":null}})", {}, ""},
        Good{"RawWithLineBreaks", R"({"body":{"raw":"aGVs\r\nbG8=\n"}})", {}, "hello"},
        Good{"RawEmpty", R"({"body":{"raw":""}})", {}, ""},
        Good{"LeadingByteOrderMark", "\xEF\xBB\xBF{}", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct Bad {
  const char* name;
  // A std::string rather than a C string, so that rows can hold NUL bytes through the s suffix.
  std::string json;
  std::string message;  // a part of the expected message
};

// A suite of its own because the parameter type differs from that of Decodes.
class Fails : public testing::TestWithParam<Bad> {};

TEST_P(Fails, WithItsOwnMessage) {
  const Bad& c = GetParam();
  Unmarshaled u = UnmarshalRequest(c.json);
  ASSERT_TRUE(u.err);
  ASSERT_NE(u.req, nullptr);  // the record comes back also on failure
  // Searching for a part lets a row pin as much as it needs, from the single word "empty" to an
  // offset with its full reason.
  EXPECT_NE(u.err->find(c.message), std::string::npos) << *u.err;
  // Applies to every row: these words in a message fail the test even when the expected part is
  // there.
  EXPECT_EQ(u.err->find("last read"), std::string::npos) << *u.err;
}

// Offsets count bytes from zero, a byte order mark included: in {"a":tru!} the "!" is at 8, and in
// a mark followed by "{]" the "]" is at 4. The last rows fix precedence: a syntax error later in
// the text beats an earlier type fault, the first of two type faults is reported, and a member
// that loses to an exact name must still have a valid type.
INSTANTIATE_TEST_SUITE_P(
    Envelope, Fails,
    testing::Values(
        Bad{"Empty", "", "the envelope is empty"}, Bad{"WhiteSpace", " \r\n\t", "empty"},
        Bad{"Truncated", R"({"header":)", "invalid JSON at offset 10: unexpected end of input"},
        Bad{"UnterminatedString", R"({"header)", "unterminated string"},
        Bad{"TrailingValue", "{} {}", "offset 3: data after the JSON value"},
        Bad{"TrailingWord", "null x", "offset 5: data after the JSON value"},
        Bad{"TrailingAfterTypeFault", "[] ]", "data after the JSON value"},
        Bad{"BareWord", "nothing", "unexpected character"},
        Bad{"NulByte", "\0"s, "offset 0: unexpected NUL byte"},
        Bad{"NulAfterValue", "{}\0{\"junk"s, "offset 2: unexpected NUL byte"},
        Bad{"NulInString", "{\"a\":\"\0\"}"s, "unexpected NUL byte"},
        Bad{"OffsetOfBadByte", R"({"a":tru!})", "offset 8: unexpected character"},
        Bad{"OffsetOfBadToken", R"({"a":1,})", "offset 7: unexpected token"},
        Bad{"BadNumber", R"({"a":-})", "malformed number"},
        Bad{"HugeNumberAnywhere", R"({"a":1e999})", "number out of range"},
        Bad{"InvalidUtf8", "{\"header\":{\"A\":[\"\xff\"]}}", "invalid UTF-8"},
        Bad{"ControlCharacter", "{\"a\":\"\x01\"}", "unescaped control character"},
        Bad{"LoneSurrogate", R"({"a":"\ud800"})", "invalid escape"},
        Bad{"LoneLowSurrogate", R"({"a":"\udc00"})", "invalid escape"},
        Bad{"HighSurrogateThenText", R"({"a":"\ud800\u0041"})", "invalid escape"},
        Bad{"ShortUnicodeEscape", R"({"a":"\u12G4"})", "invalid escape"},
        Bad{"UnknownEscape", R"({"a":"\x"})", "offset 7: invalid escape"},
        Bad{"Utf8CutAtTheEnd", "{\"a\":\"\xc3", "invalid UTF-8"},
        Bad{"OverlongUtf8", "[\"\xc0\xaf\"]", "invalid UTF-8"},
        Bad{"BrokenByteOrderMark", "\xef\xbb{}", "offset 2: unexpected character"},
        Bad{"TokenAfterByteOrderMark", "\xef\xbb\xbf{]", "offset 4: unexpected token"},
        Bad{"LeadingZero", "[01]", "offset 2: unexpected token"},
        Bad{"ExponentWithoutDigits", "[1e+]", "malformed number"},
        Bad{"TopArray", "[]", "the envelope must be a JSON object or null, not an array"},
        Bad{"TopString", R"("x")", "the envelope must be a JSON object or null, not a string"},
        Bad{"TopNumber", "0", "not a number"},
        Bad{"HeaderString", R"({"header":"x"})", "\"header\" must be an object or null"},
        Bad{"HeaderArray", R"({"Header":[]})",
            "\"header\" must be an object or null, not an array"},
        Bad{"EntryString", R"({"header":{"X-Api-Key":"k"}})", "header entry must be an array"},
        Bad{"EntryObject", R"({"header":{"X-Api-Key":{}}})", "header entry must be an array"},
        Bad{"ValueNumber", R"({"header":{"X-Api-Key":[1]}})", "header value must be a string"},
        Bad{"ValueArray", R"({"header":{"X-Api-Key":[["k"]]}})", "header value must be a string"},
        Bad{"ValueBoolean", R"({"header":{"X-Api-Key":[true]}})", "not a boolean"},
        Bad{"BodyString", R"({"body":"aGk="})", "\"body\" must be an object or null"},
        Bad{"RawNumber", R"({"body":{"raw":1}})", "\"raw\" must be a base64 string or null"},
        Bad{"RawNotBase64", R"({"body":{"raw":"a*=="}})", "\"raw\" is not valid base64"},
        Bad{"RawWithoutPadding", R"({"body":{"raw":"YQ"}})", "incomplete final group"},
        Bad{"LosingMemberStillChecked", R"({"header":{"A":["1"]},"HEADER":5})",
            "\"header\" must be an object"},
        Bad{"SyntaxOutranksType", R"({"header":5,)", "unexpected end of input"},
        Bad{"FirstTypeFaultReported", R"({"header":5,"body":5})", "\"header\" must be"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnmarshalRequest, MessagesNeverQuoteTheInput) {
  const std::string marker = "Sesame";
  // The word appears as a bare token, a member name, a string value, base64 text and trailing
  // data, so that different error paths get a chance to echo it. Each input must fail.
  const std::vector<std::string> inputs = {
      "Sesame",
      "{\"Sesame\":tru Sesame}",
      "{\"a\":\"Sesame",
      "{\"a\":\"Sesame\x01Sesame\"}",
      "{\"a\":\"Sesame\xc3Sesame\"}",
      "{\"a\":-Sesame}",
      "{\"a\":1e999999Sesame}",
      "{\"header\":{\"X-Api-Key\":[\"Sesame\"]}} Sesame",
      "{\"header\":{\"Sesame\":\"Sesame\"}}",
      "{\"header\":{\"X-Api-Key\":[\"Sesame\", Sesame]}}",
      "{\"body\":{\"raw\":\"Sesame!\"}}",
      "{\"body\":{\"raw\":\"\\\"Sesame\"}}",
      "[\"Sesame\"]",
  };
  for (const std::string& in : inputs) {
    Unmarshaled u = UnmarshalRequest(in);
    ASSERT_TRUE(u.err) << in;
    // Four letters are enough to catch a message that quotes only the start of the word.
    EXPECT_EQ(u.err->find("Sesa"), std::string::npos) << *u.err;
    EXPECT_EQ(u.err->find("sesa"), std::string::npos) << *u.err;
  }
}

// For 2 levels this gives {"ignored":[[]]}, which is three deep once the envelope object is
// counted.
std::string nested(std::size_t levels) {
  return R"({"ignored":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
}

TEST(UnmarshalRequest, NestingIsLimitedEvenInIgnoredMembers) {
  // The envelope object is one level, so an ignored member may nest one level less.
  EXPECT_FALSE(UnmarshalRequest(nested(kMaxNesting - 1)).err);
  // One array more than the accepted case above, so the pair pins the exact boundary.
  Unmarshaled u = UnmarshalRequest(nested(kMaxNesting));
  ASSERT_TRUE(u.err);
  EXPECT_NE(u.err->find("nesting deeper than 10000 levels"), std::string::npos) << *u.err;
}

// The brackets are never closed, yet the error must be about nesting and not the end of input, so
// the limit has to act on the way down.
TEST(UnmarshalRequest, AMillionOpeningBracketsFailCleanly) {
  // Arrays and objects are both tried, as either can carry the depth.
  for (const char* open : {"[", "{\"a\":"}) {
    std::string deep;
    for (int i = 0; i < 1000000; ++i)
      deep += open;
    Unmarshaled u = UnmarshalRequest(deep);
    ASSERT_TRUE(u.err);
    EXPECT_NE(u.err->find("nesting deeper"), std::string::npos) << *u.err;
  }
}

TEST(UnmarshalRequest, LargeMembersDecode) {
  // 3,145,728 is a multiple of 3, so the body is 1,048,576 whole groups of four characters with no
  // padding and decodes to exactly n bytes.
  const std::size_t n = 3 << 20;
  std::string raw;
  raw.reserve(n / 3 * 4);
  for (std::size_t i = 0; i < n / 3; ++i)
    raw += "YWJj";  // "abc"
  // The ignored filler comes first, so the header and body must still be found after megabytes of
  // skipped text.
  const std::string json = R"({"filler":")" + std::string(n, 'x') +
                           R"(","header":{"X-Api-Key":["k"]},"body":{"raw":")" + raw + R"("}})";
  Unmarshaled u = UnmarshalRequest(json);
  ASSERT_FALSE(u.err) << *u.err;
  EXPECT_EQ(u.req->Header, kKey);
  // Must stop the test on a mismatch: substr below throws if the body is shorter than n - 3.
  ASSERT_EQ(u.req->Body.Raw.size(), n);
  EXPECT_EQ(u.req->Body.Raw.substr(n - 3), "abc");
}

}  // namespace
}  // namespace types
