// Standard base64 (RFC 4648 alphabet, "=" padding) decoding for the body bytes of the envelope.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace types {

// Decodes `text`, skipping CR and LF wherever they stand (base64 wrapped into lines). Every
// other byte must be of the alphabet or padding; after the line breaks are removed the length
// must be a multiple of four, with at most two "=" and only at the very end. Unused low bits of
// the last group are not checked. On failure returns nullopt and sets `why` to a message that
// names the fault and its offset in `text`, never the text itself.
std::optional<std::string> decodeBase64(std::string_view text, std::string& why);

}  // namespace types
