// What kind of syntax error the JSON library found, told from the bytes where it stopped. The
// library gives every syntax error the same id and says what it was only in the words of its
// message; this reads the JSON text again by the grammar, up to the token at the fault, and
// names the fault in our own words. Internal to the package.
#pragma once

#include <cstddef>
#include <string_view>

namespace types::detail {

// The kind of the syntax error at `offset` of `json`: the byte the library stopped at, or the
// size of `json` when the text ended too soon. `json` holds no NUL byte, and nothing before the
// fault is out of place but the token there.
std::string_view SyntaxFaultKind(std::string_view json, std::size_t offset);

}  // namespace types::detail
