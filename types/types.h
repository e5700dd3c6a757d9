// The request envelope that the function host hands to keywarden on standard input: the
// request's header fields and its body, decoded from one JSON document.
//
// Decoding rules, in short:
//  - one JSON value, nothing but JSON white space after it; the top value is an object or null;
//  - member names "header", "body" and "raw" match without regard to ASCII case; a member
//    spelled exactly so wins over one that matches only without case, and of several members of
//    the same rank the last wins; every matching member is type-checked, winner or not;
//  - members that match no field are skipped, whatever they hold (within the nesting limit);
//  - "header" is an object of arrays of strings; names are kept exactly as written, a repeated
//    name keeps its last value, a null entry is an entry with no values, and a null inside an
//    array is an empty value;
//  - "raw" is standard base64 with "=" padding; CR and LF inside it are skipped (wrapped base64);
//  - a JSON value of the wrong type for its field is an error; null or absence leaves it empty;
//  - nesting deeper than kMaxNesting arrays and objects is an error;
//  - strings must be valid UTF-8 with valid escapes; numbers must fit a double.
// Error messages never quote the input: they name the kind of fault and its byte position.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pagewright_keywarden/version.h"

namespace types {

// Header field name, exactly as the envelope spells it, to the field's values in order.
// The comparator is transparent so that lookups by string_view need no copy.
using HeaderTable = std::map<std::string, std::vector<std::string>, std::less<>>;

// The request body.
struct MarshalBody {
  std::string Raw;  // the body bytes, decoded from base64
};

// The request envelope.
struct MarshalReq {
  HeaderTable Header;  // empty when the envelope has no "header" (or it is null)
  MarshalBody Body;
};

// The deepest nesting of arrays and objects accepted anywhere in the envelope. The parse is
// iterative, so this guards no stack: it only turns pathological input into a clean error.
inline constexpr std::size_t kMaxNesting = 10000;

// What UnmarshalRequest returns: the record (always set, possibly partly filled when `err` is
// set) and the decoding error, if any.
struct Unmarshaled {
  std::unique_ptr<MarshalReq> req;
  std::optional<std::string> err;
};

// Decodes the JSON envelope `data`. Never throws for any input (short of running out of memory).
Unmarshaled UnmarshalRequest(std::string_view data);

}  // namespace types
