// Ready-made rule bundles, members of Policy (declared in policy.h, defined in helpers.cpp),
// each returning the policy:
//
//   AllowStandardURLs        relative URLs and mailto, http, https; checked, with nofollow
//                            (RequireParseableURLs, AllowRelativeURLs, RequireNoFollow)
//   AllowStandardAttributes  dir, lang, id and title on every element
//   AllowImages              img with align, alt, height, width and src
//   AllowLists               ol, ul and li with type and value; dl, dt, dd
//   AllowTables              the table elements and their attributes
//
// Running a bundle twice leaves a policy as running it once.
#pragma once

#include "scourwell/policy.h"
