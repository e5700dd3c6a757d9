// Percent-encoding of URL parts: which bytes each part writes as they are, and strict decoding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace urlref {

// Byte classes, combinable as bits. The first four are the output sets of the normal form: a
// byte in the set is written as it is, every other byte as "%" and two upper-case hex digits.
// The rest classify input bytes.
enum ByteClass : std::uint16_t {
  kHostOut = 1 << 0,      // letters, digits, - _ . ~ ! $ & ' ( ) * + , ; = : [ ] < > "
  kUserInfoOut = 1 << 1,  // letters, digits, - _ . ~ $ & + , ; =
  kPathOut = 1 << 2,      // letters, digits, - _ . ~ $ & + , / : ; = @
  kFragmentOut = 1 << 3,  // letters, digits, - _ . ~ $ & + , / : ; = ? @
  // A path whose bytes are all in this class (or in valid escapes) may be kept as written:
  // letters, digits, - _ . ~ ! $ & ' ( ) * + , ; = : @ [ ] /
  kPathAsWritten = 1 << 4,
  // Raw bytes accepted in user information: letters, digits, - _ . ~, the sub-delimiters,
  // ":" (the name/password separator) and "@" (only the last "@" ends the user information).
  kUserInfoIn = 1 << 5,
  kUnreserved = 1 << 6,  // letters, digits, - _ . ~
  kSubDelim = 1 << 7,    // ! $ & ' ( ) * + , ; =
};

// True when byte `c` belongs to every class in `classes`.
bool InClass(unsigned char c, std::uint16_t classes);

// True when s[i] starts a valid escape: "%" and two hexadecimal digits inside `s`.
bool ValidEscapeAt(std::string_view s, std::size_t i);

// Appends `s` with every byte outside `outClass` written as "%XX" (upper-case hex).
void AppendEscaped(std::string& out, std::string_view s, ByteClass outClass);
std::string Escape(std::string_view s, ByteClass outClass);

// Decodes every "%XX"; nullopt when some "%" is not followed by two hexadecimal digits.
// Every other byte, "+" included, stands for itself.
std::optional<std::string> Unescape(std::string_view s);

}  // namespace urlref
