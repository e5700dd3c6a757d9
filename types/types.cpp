// Decoding of the request envelope. The JSON library's event (SAX) interface drives a small
// state machine that fills the record directly: no document tree is built, nothing recurses, and
// the library's own messages (which quote the input near a fault) are never read.
#include "types/types.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "bytewise/ascii.h"
#include "types/base64.h"
#include "types/fault.h"

namespace types {
namespace {

using json = nlohmann::json;

constexpr std::string_view kPrefix = "decoding the request envelope: ";

// How a member name matches a field's JSON name; a higher rank wins.
enum Rank : int { kNoMatch = 0, kFoldMatch = 1, kExactMatch = 2 };

// ASCII case folding is enough: no letter of "header", "body" or "raw" has a case partner
// outside ASCII (as the Kelvin sign has for "k" and the long s for "s"), so Unicode simple case
// folding would match exactly the same names.
Rank matchName(std::string_view key, std::string_view field) {
  if (key == field) return kExactMatch;
  if (key.size() != field.size()) return kNoMatch;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (bytewise::ToLower(key[i]) != field[i]) return kNoMatch;
  }
  return kFoldMatch;
}

// Our own wording of a syntax error at `position` of `json`, which the library counts past the
// offending byte (or the end of the input). Its kind comes from our reading of the bytes there,
// since the library tells the kinds apart only in the words of its message; its exception
// types tell a number too large apart.
std::string describeSyntaxError(std::string_view json, std::size_t position,
                                const nlohmann::detail::exception& ex, bool afterValue) {
  const std::size_t offset = position == 0 ? 0 : position - 1;
  std::string_view kind;
  if (afterValue) {
    kind = "data after the JSON value";
  } else if (dynamic_cast<const json::out_of_range*>(&ex) != nullptr) {
    kind = "number out of range";
  } else {
    kind = detail::SyntaxFaultKind(json, offset);
  }
  return std::string(kPrefix) + "invalid JSON at offset " + std::to_string(offset) + ": " +
         std::string(kind);
}

// Receives the parser's events and fills a MarshalReq. Values go to the field the enclosing
// member names (`slot_`); members of no interest are skipped by counting their nesting.
// A member's value is built aside and committed when it ends, if its name ranks at least as
// high as that of the member that filled the field before.
class EnvelopeDecoder {
 public:
  EnvelopeDecoder(MarshalReq& req, std::string_view json) : req_(req), json_(json) {}

  bool null() { return scalar(nullptr); }
  bool boolean(bool) { return scalar("a boolean"); }
  bool number_integer(json::number_integer_t) { return scalar("a number"); }
  bool number_unsigned(json::number_unsigned_t) { return scalar("a number"); }
  bool number_float(json::number_float_t, const std::string&) { return scalar("a number"); }
  bool binary(json::binary_t&) { return scalar("binary data"); }  // not produced for JSON text
  bool string(std::string& s);
  bool key(std::string& k);
  bool start_object(std::size_t) { return open(true); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(false); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) {
    syntaxError_ = describeSyntaxError(json_, position, ex, topDone_);
    return false;
  }

  // The error to report: a syntax fault or the nesting limit outranks a type fault found earlier,
  // since the document as a whole was not valid.
  std::optional<std::string> error() const {
    if (syntaxError_) return syntaxError_;
    if (tooDeep_) {
      return std::string(kPrefix) + "nesting deeper than " + std::to_string(kMaxNesting) +
             " levels";
    }
    return typeError_;
  }

 private:
  // What the next value is for.
  enum class Slot { Envelope, Key, Header, HeaderEntry, HeaderValue, Body, Raw, Skip };
  // The containers this decoder is inside of (skipped ones are only counted).
  enum class Frame { Envelope, Header, HeaderEntry, Body };

  bool scalar(const char* type);  // `type` is null for JSON null
  bool open(bool object);
  bool close();
  void afterValue();
  bool wrongType(const char* type);
  void fail(std::string message);
  void commitHeader(HeaderTable&& table);
  void commitBody(MarshalBody&& body);
  void commitRaw(std::string&& raw);

  MarshalReq& req_;
  std::string_view json_;  // the whole text, for the kind of a syntax error
  std::vector<Frame> frames_;
  Slot slot_ = Slot::Envelope;
  std::size_t depth_ = 0;      // open arrays and objects, for the nesting limit
  std::size_t skipDepth_ = 0;  // open containers inside a skipped member
  bool failed_ = false;        // a type fault was found: only check the syntax from here on
  bool tooDeep_ = false;
  bool topDone_ = false;  // the top-level value is complete: only white space may follow
  std::optional<std::string> syntaxError_;
  std::optional<std::string> typeError_;

  Rank headerRank_ = kNoMatch, bestHeader_ = kNoMatch;  // of the open member, of the committed
  Rank bodyRank_ = kNoMatch, bestBody_ = kNoMatch;
  Rank rawRank_ = kNoMatch, bestRaw_ = kNoMatch;
  HeaderTable pendingHeader_;
  std::string entryName_;
  std::vector<std::string> pendingValues_;
  MarshalBody pendingBody_;
};

void EnvelopeDecoder::fail(std::string message) {
  if (!typeError_) typeError_ = std::string(kPrefix) + message;
  failed_ = true;
}

bool EnvelopeDecoder::wrongType(const char* type) {
  const char* want = "";
  switch (slot_) {
    case Slot::Envelope:
      want = "the envelope must be a JSON object or null";
      break;
    case Slot::Header:
      want = "member \"header\" must be an object or null";
      break;
    case Slot::HeaderEntry:
      want = "a header entry must be an array of strings or null";
      break;
    case Slot::HeaderValue:
      want = "a header value must be a string";
      break;
    case Slot::Body:
      want = "member \"body\" must be an object or null";
      break;
    case Slot::Raw:
      want = "member \"raw\" must be a base64 string or null";
      break;
    case Slot::Key:
    case Slot::Skip:
      break;  // the parser never hands a value to a key; skipped values fit all
  }
  fail(std::string(want) + ", not " + type);
  return true;
}

void EnvelopeDecoder::afterValue() {
  slot_ =
      (!frames_.empty() && frames_.back() == Frame::HeaderEntry) ? Slot::HeaderValue : Slot::Key;
}

bool EnvelopeDecoder::scalar(const char* type) {
  if (depth_ == 0) topDone_ = true;
  if (failed_ || skipDepth_ > 0) return true;
  if (slot_ == Slot::Skip) {
    afterValue();
    return true;
  }
  if (type != nullptr) return wrongType(type);
  // JSON null leaves the field at its empty value.
  switch (slot_) {
    case Slot::Header:
      commitHeader({});
      break;
    case Slot::HeaderEntry:
      pendingHeader_.insert_or_assign(std::move(entryName_), std::vector<std::string>{});
      break;
    case Slot::HeaderValue:
      pendingValues_.emplace_back();
      break;
    case Slot::Body:
      commitBody({});
      break;
    case Slot::Raw:
      commitRaw({});
      break;
    case Slot::Envelope:
    case Slot::Key:
    case Slot::Skip:
      break;
  }
  afterValue();
  return true;
}

bool EnvelopeDecoder::string(std::string& s) {
  if (depth_ == 0) topDone_ = true;
  if (failed_ || skipDepth_ > 0) return true;
  switch (slot_) {
    case Slot::HeaderValue:
      pendingValues_.push_back(std::move(s));
      break;
    case Slot::Raw: {
      std::string why;
      std::optional<std::string> raw = decodeBase64(s, why);
      if (!raw) {
        fail("member \"raw\" is not valid base64: " + why);
        return true;
      }
      commitRaw(std::move(*raw));
      break;
    }
    case Slot::Skip:
      break;
    default:
      return wrongType("a string");
  }
  afterValue();
  return true;
}

bool EnvelopeDecoder::key(std::string& k) {
  if (failed_ || skipDepth_ > 0) return true;
  slot_ = Slot::Skip;
  switch (frames_.back()) {
    case Frame::Envelope:
      if ((headerRank_ = matchName(k, "header")) != kNoMatch) {
        slot_ = Slot::Header;
      } else if ((bodyRank_ = matchName(k, "body")) != kNoMatch) {
        slot_ = Slot::Body;
      }
      break;
    case Frame::Header:
      entryName_ = std::move(k);
      slot_ = Slot::HeaderEntry;
      break;
    case Frame::Body:
      if ((rawRank_ = matchName(k, "raw")) != kNoMatch) slot_ = Slot::Raw;
      break;
    case Frame::HeaderEntry:
      break;  // arrays have no keys
  }
  return true;
}

bool EnvelopeDecoder::open(bool object) {
  if (++depth_ > kMaxNesting) {
    tooDeep_ = true;
    return false;  // stops the parser at once
  }
  if (failed_) return true;
  if (skipDepth_ > 0 || slot_ == Slot::Skip) {
    ++skipDepth_;
    return true;
  }
  if (object) {
    switch (slot_) {
      case Slot::Envelope:
        frames_.push_back(Frame::Envelope);
        break;
      case Slot::Header:
        pendingHeader_.clear();
        frames_.push_back(Frame::Header);
        break;
      case Slot::Body:
        pendingBody_ = {};
        bestRaw_ = kNoMatch;
        frames_.push_back(Frame::Body);
        break;
      default:
        return wrongType("an object");
    }
    slot_ = Slot::Key;
    return true;
  }
  if (slot_ != Slot::HeaderEntry) return wrongType("an array");
  pendingValues_.clear();
  frames_.push_back(Frame::HeaderEntry);
  slot_ = Slot::HeaderValue;
  return true;
}

bool EnvelopeDecoder::close() {
  if (--depth_ == 0) topDone_ = true;
  if (failed_) return true;
  if (skipDepth_ > 0) {
    if (--skipDepth_ == 0) afterValue();
    return true;
  }
  const Frame frame = frames_.back();
  frames_.pop_back();
  switch (frame) {
    case Frame::Envelope:
      break;
    case Frame::Header:
      commitHeader(std::move(pendingHeader_));
      break;
    case Frame::HeaderEntry:
      // A repeated header name keeps its last value, as assigning each entry in turn would.
      pendingHeader_.insert_or_assign(std::move(entryName_), std::move(pendingValues_));
      break;
    case Frame::Body:
      commitBody(std::move(pendingBody_));
      break;
  }
  afterValue();
  return true;
}

void EnvelopeDecoder::commitHeader(HeaderTable&& table) {
  if (headerRank_ < bestHeader_) return;
  req_.Header = std::move(table);
  bestHeader_ = headerRank_;
}

void EnvelopeDecoder::commitBody(MarshalBody&& body) {
  if (bodyRank_ < bestBody_) return;
  req_.Body = std::move(body);
  bestBody_ = bodyRank_;
}

void EnvelopeDecoder::commitRaw(std::string&& raw) {
  if (rawRank_ < bestRaw_) return;
  pendingBody_.Raw = std::move(raw);
  bestRaw_ = rawRank_;
}

bool onlyWhiteSpace(std::string_view data) {
  return std::all_of(data.begin(), data.end(), bytewise::IsJsonSpace);
}

}  // namespace

Unmarshaled UnmarshalRequest(std::string_view data) {
  Unmarshaled result{std::make_unique<MarshalReq>(), std::nullopt};
  if (onlyWhiteSpace(data)) {
    result.err = std::string(kPrefix) + "the envelope is empty";
    return result;
  }
  // The JSON library takes a NUL byte for the end of the input, which would accept anything
  // after one. No JSON text holds a raw NUL (inside strings it must be escaped), so reject it here.
  if (const std::size_t nul = data.find('\0'); nul != std::string_view::npos) {
    result.err = std::string(kPrefix) + "invalid JSON at offset " + std::to_string(nul) +
                 ": unexpected NUL byte";
    return result;
  }
  EnvelopeDecoder decoder(*result.req, data);
  json::sax_parse(data.data(), data.data() + data.size(), &decoder, json::input_format_t::json,
                  /*strict=*/true, /*ignore_comments=*/false);
  result.err = decoder.error();
  return result;
}

}  // namespace types
