// The rule bundles of Policy (helpers.h) as lists of steps (steps.h), so that a policy made of
// them can be compiled into constant tables as well as built. Internal to the package.
#pragma once

#include "scourwell/policy.h"
#include "scourwell/steps.h"

namespace scourwell {

// The bundles' own value patterns.
extern const Pattern langPattern;
// The patterns are only declared here, so the constexpr lists below can refer to them but not read
// their contents while compiling.
extern const Pattern idPattern;
extern const Pattern scopePattern;
extern const Pattern nowrapPattern;

// Defined ahead of kImages, which includes this list as one of its own steps.
inline constexpr policyStep kStandardURLs[] = {
    switchOn(kParseableURLs | kRelativeURLs),
    urlSchemes("mailto http https"),
    switchOn(kNoFollow | kParseableURLs),
};

// These steps name no element, unlike the attrsOn steps of the other lists.
inline constexpr policyStep kStandardAttributes[] = {
    attrsGlobally("dir", Direction),
    attrsGlobally("lang", langPattern),
    attrsGlobally("id", idPattern),
    attrsGlobally("title", Paragraph),
};

// One string can name several attributes, separated by spaces, as "height width" does. "src" is
// the one attribute given without a value pattern; the URL steps come in just before it.
inline constexpr policyStep kImages[] = {
    attrsOn("align", ImageAlign, "img"),
    attrsOn("alt", Paragraph, "img"),
    attrsOn("height width", NumberOrPercent, "img"),
    bundle(kStandardURLs),
    attrsOn("src", "img"),
};

// "value" is listed for li alone, while "type" has the same pattern on the lists and their items.
// The definition-list elements are named without any attributes.
inline constexpr policyStep kLists[] = {
    attrsOn("type", ListType, "ol ul"),
    attrsOn("type", ListType, "li"),
    attrsOn("value", Integer, "li"),
    allowElements("dl dt dd"),
};

// Attributes are granted per group of elements: cells take the most, while rows and the head, body
// and foot sections get only the two alignments. "caption" is named with no attributes, and
// "summary" belongs to table alone.
inline constexpr policyStep kTables[] = {
    attrsOn("height width", NumberOrPercent, "table"),
    attrsOn("summary", Paragraph, "table"),
    allowElements("caption"),
    attrsOn("align", CellAlign, "col colgroup"),
    attrsOn("height width", NumberOrPercent, "col colgroup"),
    attrsOn("span", Integer, "colgroup col"),
    attrsOn("valign", CellVerticalAlign, "col colgroup"),
    attrsOn("align", CellAlign, "thead tr"),
    attrsOn("valign", CellVerticalAlign, "thead tr"),
    attrsOn("abbr", Paragraph, "td th"),
    attrsOn("align", CellAlign, "td th"),
    attrsOn("colspan rowspan", Integer, "td th"),
    attrsOn("headers", SpaceSeparatedTokens, "td th"),
    attrsOn("height width", NumberOrPercent, "td th"),
    attrsOn("scope", scopePattern, "td th"),
    attrsOn("valign", CellVerticalAlign, "td th"),
    attrsOn("nowrap", nowrapPattern, "td th"),
    attrsOn("align", CellAlign, "tbody tfoot"),
    attrsOn("valign", CellVerticalAlign, "tbody tfoot"),
};

}  // namespace scourwell
