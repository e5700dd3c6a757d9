// Conformance of the tokenizer against the html5lib tokenizer tests (tests/data/html5lib).
//
// Tests that start in the data state run as they are. Tests that start only in RCDATA, RAWTEXT,
// script data or PLAINTEXT are run behind a start tag of an element that enters that state (the
// tokenizer reaches those states no other way), and that tag's token is dropped before
// comparing. Adjacent text tokens are merged; parse errors are not compared; of a doctype only
// the name is compared, the one thing the tokenizer reports of it.
//
// Where the tokenizer departs from the standard on purpose, the test is in kSkips with the
// reason. A skipped test that passes is reported too, so that the list stays exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bytewise/ascii.h"
#include "htmltok/tokenizer.h"

namespace {

using json = nlohmann::ordered_json;  // attribute objects keep their source order

const std::filesystem::path kDir = PW_HTML5LIB_DIR;

const std::vector<std::string> kFiles = {
    "contentModelFlags.test",
    "domjs.test",
    "entities.test",
    "escapeFlag.test",
    "namedEntities.test",
    "numericEntities.test",
    "pendingSpecChanges.test",
    "test1.test",
    "test2.test",
    "test3.test",
    "test4.test",
    "unicodeChars.test",
    "unicodeCharsProblematic.test",
    "xmlViolation.test",
};

struct Skip {
  std::string_view file;
  std::string_view description;
};

struct SkipGroup {
  std::string_view reason;
  std::vector<Skip> tests;
};

// Tests whose expected tokens the tokenizer deliberately does not produce, by reason.
const std::vector<SkipGroup> kSkips = {
    {"repeated attributes are all kept, in source order",
     {
         {"test1.test", "Repeated attr"},
         {"test3.test", "<a a A>"},
         {"test3.test", "<a a a>"},
         {"test3.test", "<a a=''A>"},
         {"test3.test", "<a a=''a>"},
         {"test4.test", "Duplicate different-case attributes"},
     }},
    {"\"</>\" is an empty comment, so that it leaves a token",
     {
         {"test1.test", "Empty end tag"},
         {"test2.test", "Empty end tag with following characters"},
         {"test2.test", "Empty end tag with following tag"},
         {"test2.test", "Empty end tag with following comment"},
         {"test2.test", "Empty end tag with following end tag"},
         {"test3.test", "</>"},
     }},
    {"a start tag whose last byte before \">\" is \"/\" is self-closing, also when the \"/\" "
     "ends an unquoted value",
     {
         {"test3.test", "<a a=/>"},
         {"test3.test", "<a a=a/>"},
     }},
};

// Reasons for tests that cannot be run at all.
constexpr std::string_view kLoneSurrogate = "UTF-8 input cannot hold a lone surrogate";
constexpr std::string_view kCdataState = "the CDATA section state is never entered";
constexpr std::string_view kInfoset = "expects the infoset coercion, not a tokenizer's output";
constexpr std::string_view kNoEndTag =
    "no lastStartTag, yet every element of the state has its end tag in the input";
constexpr std::string_view kOtherState =
    "lastStartTag is an element of another state (RCDATA or script data closed by </xmp>), a "
    "pairing that cannot occur: each state is entered only by its own elements";

// One token in the form both sides are compared in.
struct Tok {
  std::string kind;
  std::string data;
  std::vector<std::pair<std::string, std::string>> attrs;
  bool operator==(const Tok&) const = default;
};

std::string show(const std::vector<Tok>& toks) {
  json out = json::array();
  for (const Tok& t : toks) {
    json j = {t.kind, t.data};
    if (t.kind == "StartTag" || t.kind == "SelfClosingTag") {
      json attrs = json::array();
      for (const auto& [k, v] : t.attrs)
        attrs.push_back({k, v});
      j.push_back(attrs);
    }
    out.push_back(j);
  }
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

void appendText(std::vector<Tok>& toks, std::string_view data) {
  if (!toks.empty() && toks.back().kind == "Character") {
    toks.back().data += data;
  } else {
    toks.push_back({"Character", std::string(data), {}});
  }
}

std::vector<Tok> tokenize(std::string_view input) {
  htmltok::Tokenizer tz(input);
  std::vector<Tok> toks;
  for (;;) {
    const htmltok::Token& t = tz.Next();
    Tok tok;
    switch (t.Type) {
      case htmltok::TokenType::Error:
        if (!t.Eof) toks.push_back({"Failed", {}, {}});
        return toks;
      case htmltok::TokenType::Text:
        appendText(toks, t.Data);
        continue;
      case htmltok::TokenType::StartTag:
        tok.kind = "StartTag";
        break;
      case htmltok::TokenType::SelfClosingTag:
        tok.kind = "SelfClosingTag";
        break;
      case htmltok::TokenType::EndTag:
        tok.kind = "EndTag";
        break;
      case htmltok::TokenType::Comment:
        tok.kind = "Comment";
        break;
      case htmltok::TokenType::Doctype:
        tok.kind = "DOCTYPE";
        break;
    }
    tok.data = t.Data;
    for (const htmltok::Attribute& a : t.Attr)
      tok.attrs.emplace_back(a.Key, a.Val);
    toks.push_back(std::move(tok));
  }
}

void appendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The second round of unescaping of doubleEscaped tests: each \uHHHH becomes its code point,
// surrogate pairs joined. Nothing when a surrogate is left alone.
std::optional<std::string> unescape(std::string_view s) {
  std::string out;
  const auto hexAt = [&](std::size_t i) -> std::optional<char32_t> {
    if (i + 6 > s.size() || s.substr(i, 2) != "\\u") return std::nullopt;
    return static_cast<char32_t>(std::stoul(std::string(s.substr(i + 2, 4)), nullptr, 16));
  };
  for (std::size_t i = 0; i < s.size();) {
    const std::optional<char32_t> c = hexAt(i);
    if (!c) {
      out += s[i++];
      continue;
    }
    i += 6;
    char32_t cp = *c;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      const std::optional<char32_t> lo = hexAt(i);
      if (!lo || *lo < 0xDC00 || *lo > 0xDFFF) return std::nullopt;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (*lo - 0xDC00);
      i += 6;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return std::nullopt;
    }
    appendUTF8(out, cp);
  }
  return out;
}

std::optional<std::string> str(const json& j, bool doubleEscaped) {
  if (j.is_null()) return std::string();
  const std::string s = j.get<std::string>();
  return doubleEscaped ? unescape(s) : s;
}

// The expected tokens; nothing when one of them cannot be written as UTF-8.
std::optional<std::vector<Tok>> expected(const json& output, bool doubleEscaped) {
  std::vector<Tok> toks;
  for (const json& t : output) {
    const std::string kind = t[0].get<std::string>();
    const std::optional<std::string> data = str(t[1], doubleEscaped);
    if (!data) return std::nullopt;
    if (kind == "Character") {
      appendText(toks, *data);
      continue;
    }
    Tok tok{kind, *data, {}};
    if (kind == "StartTag") {
      for (const auto& [k, v] : t[2].items()) {
        const std::optional<std::string> key = doubleEscaped ? unescape(k) : k;
        const std::optional<std::string> val = str(v, doubleEscaped);
        if (!key || !val) return std::nullopt;
        tok.attrs.emplace_back(*key, *val);
      }
      if (t.size() > 3 && t[3].get<bool>()) tok.kind = "SelfClosingTag";
    }
    toks.push_back(std::move(tok));
  }
  return toks;
}

// The elements whose start tag enters each of the states a test may start in.
const std::map<std::string, std::vector<std::string>, std::less<>> kStateElements = {
    {"RCDATA state", {"textarea", "title"}},
    {"RAWTEXT state", {"xmp", "style", "iframe", "noembed", "noframes", "noscript"}},
    {"Script data state", {"script"}},
    {"PLAINTEXT state", {"plaintext"}},
};

// The element to put in front of a test that starts in `state`: `lastStartTag` when the test
// names one, else one whose end tag does not occur in the input, so that none closes the state.
// When there is none, the reason the test cannot run.
struct Element {
  std::string name;
  std::string_view unrunnable;
};

Element elementFor(const std::string& state, const json& test, std::string_view input) {
  const std::vector<std::string>& elements = kStateElements.at(state);
  if (test.contains("lastStartTag")) {
    const std::string last = test["lastStartTag"].get<std::string>();
    if (std::find(elements.begin(), elements.end(), last) == elements.end())
      return {{}, kOtherState};
    return {last, {}};
  }
  std::string lower(input);
  std::transform(lower.begin(), lower.end(), lower.begin(), bytewise::ToLower);
  for (const std::string& el : elements)
    if (lower.find("</" + el) == std::string::npos) return {el, {}};
  return {{}, kNoEndTag};
}

struct Tally {
  int run = 0;
  int passed = 0;
  int doctypeNameOnly = 0;  // passed tests with a doctype, compared by its name alone
  std::map<std::string, int, std::less<>> skipped;
  std::vector<std::string> failures;
  std::vector<std::string> staleSkips;
};

class Runner {
 public:
  Runner() {
    for (const SkipGroup& g : kSkips)
      for (const Skip& s : g.tests)
        skips_[std::string(s.file) + ": " + std::string(s.description)] = g.reason;
  }

  // Runs the tests of one file that start in the data state (`dataState`) or in another state.
  void file(const std::string& name, bool dataState, Tally& tally) {
    std::ifstream in(kDir / name, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << (kDir / name);
    const json doc = json::parse(in);
    const json& tests = doc.contains("tests") ? doc["tests"] : doc["xmlViolationTests"];
    for (const json& test : tests) {
      const std::vector<std::string> states =
          test.value("initialStates", std::vector<std::string>{"Data state"});
      const bool hasData = std::find(states.begin(), states.end(), "Data state") != states.end();
      if (dataState) {
        if (hasData) one(name, test, "", tally);
        continue;
      }
      for (const std::string& state : states) {
        if (state == "Data state") continue;
        if (state == "CDATA section state") {
          ++tally.skipped[std::string(kCdataState)];
          continue;
        }
        one(name, test, state, tally);
      }
    }
  }

 private:
  void one(const std::string& file, const json& test, const std::string& state, Tally& tally) {
    const std::string id = file + ": " + test["description"].get<std::string>();
    const bool doubleEscaped = test.value("doubleEscaped", false);
    const std::optional<std::string> input = str(test["input"], doubleEscaped);
    std::optional<std::vector<Tok>> want = expected(test["output"], doubleEscaped);
    if (!input || !want) {
      ++tally.skipped[std::string(kLoneSurrogate)];
      return;
    }
    if (file == "xmlViolation.test") {
      ++tally.skipped[std::string(kInfoset)];
      return;
    }
    std::string prefix;
    if (!state.empty()) {
      const Element el = elementFor(state, test, *input);
      if (el.name.empty()) {
        ++tally.skipped[std::string(el.unrunnable)];
        return;
      }
      prefix = "<" + el.name + ">";
    }
    std::vector<Tok> got = tokenize(prefix + *input);
    if (!prefix.empty() && !got.empty()) got.erase(got.begin());
    const bool same = got == *want;
    const auto skip = skips_.find(id);
    const std::string where = state.empty() ? id : id + " [" + state + "]";
    if (skip != skips_.end()) {
      ++tally.skipped[skip->second];
      if (same) tally.staleSkips.push_back(where);
      return;
    }
    ++tally.run;
    if (same) {
      ++tally.passed;
      if (std::any_of(want->begin(), want->end(), [](const Tok& t) { return t.kind == "DOCTYPE"; }))
        ++tally.doctypeNameOnly;
      return;
    }
    tally.failures.push_back(
        where +
        "\n  input: " + json(prefix + *input).dump(-1, ' ', false, json::error_handler_t::replace) +
        "\n  want:  " + show(*want) + "\n  got:   " + show(got));
  }

  std::map<std::string, std::string, std::less<>> skips_;
};

void report(const std::string& title, const Tally& t) {
  std::cout << title << ": run " << t.run << ", passed " << t.passed << " (" << t.doctypeNameOnly
            << " of them with a doctype compared by name only)\n";
  for (const auto& [reason, n] : t.skipped)
    std::cout << "  skipped " << n << ": " << reason << "\n";
  for (const std::string& f : t.failures)
    ADD_FAILURE() << f;
  for (const std::string& s : t.staleSkips)
    ADD_FAILURE() << "skipped but passes: " << s;
}

TEST(Html5libTokenizer, DataState) {
  Runner r;
  Tally t;
  for (const std::string& f : kFiles)
    r.file(f, true, t);
  report("data state", t);
  EXPECT_GT(t.run, 6000);
}

TEST(Html5libTokenizer, OtherStatesBehindStartTag) {
  Runner r;
  Tally t;
  for (const std::string& f : kFiles)
    r.file(f, false, t);
  report("other states", t);
  EXPECT_GT(t.run, 100);
}

}  // namespace
