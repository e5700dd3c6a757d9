// The policy for user-generated content: text structure and formatting, lists, tables,
// quotations, code, links and images; nothing that runs script, embeds frames or plug-ins,
// styles the page or submits forms.
#pragma once

#include "scourwell/helpers.h"
#include "scourwell/policy.h"

namespace scourwell {

// A fresh policy on each call, reading constant tables compiled into the library until it is
// built on. Making it compiles no pattern, builds no table, allocates nothing and cannot throw;
// its switches: the URL check on, relative URLs allowed, nofollow on every link, the rest off.
Policy UGCPolicy();

}  // namespace scourwell
