// Base64 decoding of body bytes: the alphabet, padding, line breaks and every way to get it wrong.
#include <gtest/gtest.h>

#include <string>

#include "types/base64.h"

namespace types {
namespace {

using namespace std::string_literals;

struct Case {
  std::string text;
  std::string bytes;  // expected result; ignored when `fault` is set
  const char* fault = nullptr;
};

TEST(DecodeBase64, Table) {
  const Case cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
      {"+/+/", "\xfb\xff\xbf"},
      {"AAAA", "\0\0\0"s},
      {"Zm9v\r\nYmFy", "foobar"},   // wrapped lines
      {"\nZ\rm\n9\r\nv\n", "foo"},  // line breaks anywhere, also around groups
      {"Zm8=\r\n", "fo"},           // after the padding
      {"Zh==", "f"},                // unused low bits are not checked
      {"Zm9", "", "incomplete final group at offset 3"},
      {"Z", "", "incomplete final group at offset 1"},
      {"Zg=", "", "incomplete final group at offset 3"},
      {"Zg", "", "incomplete final group"},
      {"Z===", "", "misplaced padding at offset 1"},
      {"====", "", "misplaced padding at offset 0"},
      {"Zg==Zg==", "", "data after padding at offset 4"},
      {"Zg=g", "", "data after padding at offset 3"},
      {"Zg==\n=", "", "data after padding at offset 5"},
      {"Zm9 v", "", "character outside the base64 alphabet at offset 3"},
      {"Zm9v\t", "", "outside the base64 alphabet at offset 4"},
      {"Zm-_", "", "outside the base64 alphabet at offset 2"},  // the URL alphabet is not ours
      {"Zm9\xc3\xa9", "", "outside the base64 alphabet at offset 3"},
      {"Zm\0v"s, "", "outside the base64 alphabet at offset 2"},
  };
  for (const Case& c : cases) {
    std::string why;
    std::optional<std::string> got = decodeBase64(c.text, why);
    if (c.fault == nullptr) {
      ASSERT_TRUE(got) << c.text << ": " << why;
      EXPECT_EQ(*got, c.bytes) << c.text;
    } else {
      EXPECT_FALSE(got) << c.text;
      EXPECT_NE(why.find(c.fault), std::string::npos) << c.text << ": " << why;
    }
  }
}

// A plain encoder, to check that every byte value and every tail length comes back.
std::string encode(const std::string& in) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

TEST(DecodeBase64, EveryByteValueRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    all += static_cast<char>(b);
  for (std::size_t len : {256, 255, 254}) {
    const std::string bytes = all.substr(256 - len);
    std::string why;
    EXPECT_EQ(decodeBase64(encode(bytes), why), bytes) << why;
  }
}

}  // namespace
}  // namespace types
