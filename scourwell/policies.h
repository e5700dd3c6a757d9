// The policy for user-generated content: text structure and formatting, lists, tables,
// quotations, code, links and images; nothing that runs script, embeds frames or plug-ins,
// styles the page or submits forms.
#pragma once

#include "scourwell/helpers.h"
#include "scourwell/policy.h"

namespace scourwell {

// A fresh policy on each call, reading constant tables compiled into the library until it is
// built on. Making it compiles no pattern and builds no table.
Policy UGCPolicy();

}  // namespace scourwell
