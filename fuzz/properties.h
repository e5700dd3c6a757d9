// What sanitised HTML must satisfy whatever the input was, checked by tokenizing it again: only
// elements and attributes the policy allows, values that their patterns accept (as RE2 reads
// them, not the sanitiser's fast matchers), and link and image addresses that a browser would
// read as relative or as one of the allowed schemes.
#pragma once

#include <string_view>

#include "scourwell/policy.h"

namespace fuzz {

// The UGC policy with every switch on that it leaves off (and nofollow only on links with a
// host), and target allowed on links, so that the targets reach the switches' code too.
const scourwell::Policy& everySwitchOnPolicy();

// Calls fail() on the first broken property of `html`, the output of `policy`'s SanitizeBytes.
void checkSanitised(const scourwell::Policy& policy, std::string_view html);

// The scheme a browser finds in an attribute's URL (lower-cased), or "" for a relative one:
// leading and trailing C0 controls and spaces are dropped and tabs and line breaks removed
// before the scheme is read, as the URL standard's parser does.
std::string schemeAsBrowserReads(std::string_view url);

}  // namespace fuzz
