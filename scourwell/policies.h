// The policy for user-generated content: text structure and formatting, lists, tables,
// quotations, code, links and images; nothing that runs script, embeds frames or plug-ins,
// styles the page or submits forms.
#pragma once

#include "scourwell/policy.h"

namespace scourwell {

// A fresh policy on each call. Building it compiles no pattern.
Policy UGCPolicy();

}  // namespace scourwell
