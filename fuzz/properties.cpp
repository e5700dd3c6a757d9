// The checks of sanitised HTML shared by the pipeline and sanitiser targets.
#include "fuzz/properties.h"

#include <span>
#include <string>

#include "bytewise/ascii.h"
#include "fuzz/target.h"
#include "htmltok/tokenizer.h"
#include "scourwell/access.h"
#include "scourwell/policies.h"
#include "urlref/url.h"

namespace fuzz {

namespace {

using htmltok::Attribute;
using htmltok::Token;
using htmltok::TokenType;
using scourwell::attrTable;
// The pass's reading of the policy: its tables and switches.
using Policy = scourwell::internal::policyView;

// The bytes a scheme may hold after its first one; schemeAsBrowserReads asks for a letter in first
// place.
bool isSchemeByte(char c) {
  return bytewise::IsAlnum(c) || c == '+' || c == '-' || c == '.';
}

bool isLinkElement(std::string_view element) {
  return element == "a" || element == "area" || element == "link";
}

bool isURLAttribute(std::string_view key) {
  return key == "href" || key == "src" || key == "cite";
}

// Values are judged by RE2, the engine of record, never by the hand-written matchers the
// sanitiser answers values with: a matcher that accepts what RE2 rejects must show here.
bool passes(const attrTable& rules, const Attribute& a) {
  // The rule is looked up by the attribute's key. A rule without a pattern accepts any value, so
  // the null test must come before MatchRE2.
  const auto rule = rules.find(a.Key);
  return rule != rules.end() &&
         (rule->second.regexp == nullptr || rule->second.regexp->MatchRE2(a.Val));
}

// Rebuilds the tag for a failure report. Values go between the quotes as they stand, with nothing
// escaped.
std::string tagText(const Token& t) {
  std::string s = "<" + std::string(t.Data);
  for (const Attribute& a : t.Attr) {
    s += " " + std::string(a.Key) + "=\"" + std::string(a.Val) + "\"";
  }
  return s + ">";
}

// An empty scheme counts as a relative URL, so exactly one of the first two checks applies to a
// value. The parsing checks apply only where the policy requires parseable URLs.
void checkURL(const Policy& policy, const Token& t, const Attribute& a) {
  const std::string scheme = schemeAsBrowserReads(a.Val);
  if (!scheme.empty() && !policy.allowURLSchemes.contains(scheme)) {
    fail("a kept URL has a scheme the policy does not allow", tagText(t));
  }
  if (scheme.empty() && !policy.allowRelativeURLs) {
    fail("a kept URL is relative but the policy allows no relative URLs", tagText(t));
  }
  if (!policy.requireParseableURLs) return;
  const std::optional<urlref::URL> u = urlref::Parse(a.Val);
  // fail aborts the process, so `u` holds a URL on the next line.
  if (!u) fail("a kept URL does not parse", tagText(t));
  if (u->Scheme != scheme) fail("the URL parser and a browser read different schemes", tagText(t));
}

// The policy's own additions: rel on links that keep an href, target on those with a host.
bool addedByPolicy(const Policy& policy, std::string_view element, const Attribute& a) {
  // The target switch counts here too, because it brings rel="noopener" with it even when neither
  // nofollow switch is on.
  const bool relAdded = policy.requireNoFollow || policy.requireNoFollowFullyQualifiedLinks ||
                        policy.addTargetBlankToFullyQualifiedLinks;
  if (a.Key == "rel") return relAdded && isLinkElement(element);
  return a.Key == "target" && policy.addTargetBlankToFullyQualifiedLinks &&
         (element == "a" || element == "area");
}

// A URL that does not parse counts as having no host.
bool hasHost(std::string_view url) {
  const std::optional<urlref::URL> u = urlref::Parse(url);
  return u && !u->Host.empty();
}

// A policy can hold a rule for an element without allowing it; that gives nullptr, just as having
// no rule does.
const scourwell::elementRule* allowedElement(const Policy& policy, std::string_view name) {
  const scourwell::elementRule* rule = policy.ruleOf(name);
  return rule != nullptr && rule->allowed ? rule : nullptr;
}

void checkTag(const Policy& policy, const Token& t) {
  const scourwell::elementRule* el = allowedElement(policy, t.Data);
  if (el == nullptr) fail("an element the policy does not allow", tagText(t));
  if (t.Attr.empty() && !el->standsWithoutAttrs) {
    fail("an element kept without attributes that needs some", tagText(t));
  }
  bool hasHref = false;
  bool hrefHasHost = false;
  bool hasNoFollow = false;
  bool hasNoOpener = false;
  bool targetsBlank = false;
  bool targetsElsewhere = false;
  for (const Attribute& a : t.Attr) {
    // One source of permission is enough: a value that fails the element's own pattern still
    // stands if the global rule for that key accepts it.
    if (!passes(el->attrs, a) && !passes(policy.globalAttrs, a) &&
        !addedByPolicy(policy, t.Data, a)) {
      fail("an attribute the policy does not allow", tagText(t));
    }
    if (isURLAttribute(a.Key)) checkURL(policy, t, a);
    // The link rules relate several attributes that may come in any order, so the loop only
    // gathers facts and the verdict waits until after it. With target="_blank" and a second
    // target="x", both targetsBlank and targetsElsewhere are set, and a link with a host then
    // fails.
    hasHref = hasHref || a.Key == "href";
    hrefHasHost = hrefHasHost || (a.Key == "href" && hasHost(a.Val));
    hasNoFollow = hasNoFollow || (a.Key == "rel" && a.Val.find("nofollow") != std::string::npos);
    hasNoOpener = hasNoOpener || (a.Key == "rel" && a.Val.find("noopener") != std::string::npos);
    targetsBlank = targetsBlank || (a.Key == "target" && a.Val == "_blank");
    targetsElsewhere = targetsElsewhere || (a.Key == "target" && a.Val != "_blank");
  }
  if (!isLinkElement(t.Data)) return;
  const bool followable =
      policy.requireNoFollow ? hasHref : policy.requireNoFollowFullyQualifiedLinks && hrefHasHost;
  if (followable && !hasNoFollow) fail("a link keeps its href without rel=nofollow", tagText(t));
  if (policy.addTargetBlankToFullyQualifiedLinks && t.Data != "link" && hrefHasHost &&
      (!targetsBlank || targetsElsewhere || !hasNoOpener)) {
    fail("a link with a host without target=_blank and rel=noopener", tagText(t));
  }
}

}  // namespace

// Built on the first call and never deleted, so the reference stays valid until the process ends.
// The broad nofollow switch is turned off because checkTag looks at the narrower one only when the
// broad one is off.
const scourwell::Policy& everySwitchOnPolicy() {
  static const scourwell::Policy* p = [] {
    auto* policy = new scourwell::Policy(scourwell::UGCPolicy());
    policy->AllowAttrs("target").OnElements("a", "area", "link");
    policy->RequireNoFollow(false)
        .RequireNoFollowFullyQualifiedLinks()
        .AddTargetBlankToFullyQualifiedLinks()
        .AddSpaces()
        .AllowDocType();
    return policy;
  }();
  return *p;
}

// Gives the scheme in lower case, or "" when there is none: " Java\tScript:x" gives "javascript",
// while "/a:b" stops at the slash and gives "".
std::string schemeAsBrowserReads(std::string_view url) {
  while (!url.empty() && bytewise::IsC0ControlOrSpace(url.front()))
    url.remove_prefix(1);
  while (!url.empty() && bytewise::IsC0ControlOrSpace(url.back()))
    url.remove_suffix(1);
  std::string scheme;
  for (char c : url) {
    // Skipped before the byte test, which would otherwise end the scan at a tab inside a scheme
    // and make the URL look relative.
    if (bytewise::IsTabOrNewline(c)) continue;
    if (c == ':') return scheme;
    if (scheme.empty() ? !bytewise::IsAlpha(c) : !isSchemeByte(c)) return "";
    scheme += bytewise::ToLower(c);
  }
  return "";
}

void checkSanitised(const scourwell::Policy& p, std::string_view html) {
  const Policy& policy = scourwell::internal::policyAccess::view(p);
  htmltok::Tokenizer tokens(html);
  for (;;) {
    const Token& t = tokens.Next();
    switch (t.Type) {
      case TokenType::Error:
        // The end of the text also arrives as an Error token, with Eof set; only an Error without
        // it is a failure.
        if (!t.Eof) fail("the output does not tokenize", html);
        return;
      case TokenType::Doctype:
        if (!policy.allowDocType) fail("a doctype in the output", t.Data);
        break;
      case TokenType::Comment:
        // No break is needed: fail aborts, so control cannot run on into the tag cases.
        fail("a comment in the output", t.Data);
      case TokenType::StartTag:
      case TokenType::SelfClosingTag:
        checkTag(policy, t);
        break;
      case TokenType::EndTag:
        if (allowedElement(policy, t.Data) == nullptr) {
          fail("an end tag of an element the policy does not allow", t.Data);
        }
        break;
      case TokenType::Text:
        break;
    }
  }
}

}  // namespace fuzz
