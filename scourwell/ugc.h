// The user-generated-content policy (policies.h) as its list of steps, which the package
// compiles into the constant tables that UGCPolicy reads. Internal to the package.
#pragma once

#include "scourwell/bundles.h"
#include "scourwell/policy.h"
#include "scourwell/steps.h"

namespace scourwell {

// The policy's own value patterns.
extern const Pattern openPattern;
extern const Pattern mapNamePattern;
extern const Pattern coordsPattern;
extern const Pattern shapePattern;
extern const Pattern usemapPattern;

// The steps that make the policy, in order.
inline constexpr policyStep kUGCPolicy[] = {
    bundle(kNewPolicy),
    bundle(kStandardAttributes),
    bundle(kStandardURLs),

    // Sections and structure.
    allowElements("article aside"),
    attrsOn("open", openPattern, "details"),
    allowElements("figure"),
    allowElements("section"),
    allowElements("summary"),
    allowElements("h1 h2 h3 h4 h5 h6"),
    allowElements("hgroup"),
    attrsOn("cite", "blockquote"),
    allowElements("br div hr p span wbr"),

    // Links and image maps.
    attrsOn("href", "a"),
    attrsOn("name", mapNamePattern, "map"),
    attrsOn("alt", Paragraph, "area"),
    attrsOn("coords", coordsPattern, "area"),
    attrsOn("href", "area"),
    attrsOn("rel", SpaceSeparatedTokens, "area"),
    attrsOn("shape", shapePattern, "area"),
    attrsOn("usemap", usemapPattern, "img"),

    // Phrasing.
    allowElements("abbr acronym cite code dfn em figcaption mark s samp strong sub sup var"),
    attrsOn("cite", "q"),
    attrsOn("datetime", ISO8601, "time"),
    allowElements("b i pre small strike tt u"),
    attrsOn("dir", Direction, "bdi bdo"),
    allowElements("rp rt ruby"),
    attrsOn("cite", Paragraph, "del ins"),
    attrsOn("datetime", ISO8601, "del ins"),

    bundle(kLists),
    bundle(kTables),

    attrsOn("value min max low high optimum", Number, "meter"),
    attrsOn("value max", Number, "progress"),

    bundle(kImages),
};

}  // namespace scourwell
