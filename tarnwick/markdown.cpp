// The parser frame and the one-call entry `Run`: making a parser from options, the block
// dispatch, attaching blocks to the tree, and the inline phase that walks the finished blocks.
#include "tarnwick/markdown.h"

#include "tarnwick/block.h"
#include "tarnwick/html.h"
#include "tarnwick/inline.h"

namespace tarnwick {

Option WithRenderer(std::shared_ptr<Renderer> r) {
  return [r = std::move(r)](Markdown& p) { p.renderer = r; };
}

Option WithExtensions(Extensions e) {
  return [e](Markdown& p) { p.extensions = e; };
}

Option WithNoExtensions() {
  return [](Markdown& p) {
    p.extensions = 0;
    p.renderer = NewHTMLRenderer(HTMLRendererParameters{});
  };
}

namespace {

// The core handler table. Optional inline features are not implemented, so the extension set
// does not change it.
std::array<inlineParser, 256> coreInlineHandlers() {
  std::array<inlineParser, 256> t{};
  t[' '] = maybeLineBreak;
  t['*'] = emphasis;
  t['_'] = emphasis;
  t['`'] = codeSpan;
  t['\n'] = lineBreak;
  t['['] = link;
  t['<'] = leftAngle;
  t['\\'] = escape;
  t['&'] = entity;
  t['!'] = maybeImage;
  t['^'] = maybeInlineFootnote;
  return t;
}

// Which kinds a block of each kind may hold when a new block is attached.
bool canContain(NodeType parent, NodeType child) {
  switch (parent) {
    case NodeType::List:
      return child == NodeType::Item;
    case NodeType::Document:
    case NodeType::BlockQuote:
    case NodeType::Item:
      return child != NodeType::Item;
    case NodeType::Table:
      return child == NodeType::TableHead || child == NodeType::TableBody;
    case NodeType::TableHead:
    case NodeType::TableBody:
      return child == NodeType::TableRow;
    case NodeType::TableRow:
      return child == NodeType::TableCell;
    default:
      return false;
  }
}

bool startsCode(std::string_view data) {
  return data[0] == '\t' || data.substr(0, 4) == "    ";
}

}  // namespace

std::unique_ptr<Markdown> New(const std::vector<Option>& opts) {
  auto p = std::make_unique<Markdown>();
  for (const Option& opt : opts)
    opt(*p);
  p->refs.clear();
  p->maxNesting = 16;
  p->insideLink = false;
  p->doc = p->tree.NewNode(NodeType::Document);
  p->tip = p->doc;
  static const std::array<inlineParser, 256> handlers = coreInlineHandlers();
  p->inlineCallback = handlers;
  return p;
}

Node* Markdown::Parse(std::string_view input) {
  block(input);
  tip = nullptr;  // every block is closed
  doc->Walk([this](Node* node, bool) {
    if (node->Type == NodeType::Paragraph || node->Type == NodeType::Heading) {
      parseInline(*this, node, node->content);
      node->content = {};
    }
    return WalkNext;
  });
  return doc;
}

void Markdown::block(std::string_view data) {
  if (nesting >= maxNesting) return;  // too deep: the data is dropped
  ++nesting;
  while (!data.empty()) {
    std::size_t n = 0;
    if (isPrefixHeading(*this, data)) {
      n = prefixHeading(*this, data);
    } else if (data[0] == '<' && (n = html(*this, data, true)) > 0) {
      // consumed an HTML block
    } else if ((n = isEmpty(data)) > 0) {
      // a blank line
    } else if (startsCode(data)) {
      n = code(*this, data);
    } else if (isHRule(data)) {
      addBlock(NodeType::HorizontalRule, {});
      n = skipUntilChar(data, 0, '\n');
    } else if (quotePrefix(data) > 0) {
      n = quote(*this, data);
    } else if (uliPrefix(data) > 0) {
      n = list(*this, data, 0);
    } else if (oliPrefix(data) > 0) {
      n = list(*this, data, ListOrdered);
    } else {
      n = paragraph(*this, data);
    }
    // Every construct consumes at least one byte; should one ever not, take the line as
    // consumed rather than loop forever.
    if (n == 0) n = skipUntilChar(data, 0, '\n') + 1;
    data.remove_prefix(std::min(n, data.size()));
  }
  --nesting;
}

Node* Markdown::addBlock(NodeType typ, std::string_view content) {
  Node* n = addChild(typ);
  n->content = content;
  return n;
}

Node* Markdown::addChild(NodeType typ) {
  return addExistingChild(tree.NewNode(typ));
}

Node* Markdown::addExistingChild(Node* node) {
  while (!canContain(tip->Type, node->Type))
    tip = tip->Parent;
  tip->AppendChild(node);
  tip = node;
  return node;
}

void Markdown::closeBlock(Node* node) {
  tip = node->Parent;
}

std::string Run(std::string_view input, const std::vector<Option>& opts) {
  HTMLRendererParameters defaults;
  defaults.Flags = kDefaultHTMLFlags;
  std::vector<Option> all;
  all.reserve(opts.size() + 2);
  all.push_back(WithRenderer(NewHTMLRenderer(std::move(defaults))));
  all.push_back(WithExtensions(kDefaultExtensions));
  all.insert(all.end(), opts.begin(), opts.end());

  std::unique_ptr<Markdown> p = New(all);
  Node* ast = p->Parse(input);
  Renderer& r = *p->renderer;
  std::string out;
  out.reserve(input.size() + input.size() / 4);
  r.RenderHeader(out, ast);
  ast->Walk([&](Node* node, bool entering) { return r.RenderNode(out, node, entering); });
  r.RenderFooter(out, ast);
  return out;
}

// --- Reference definitions ---

std::size_t isReference(Markdown&, std::string_view, int) {
  return 0;
}

// --- end reference definitions ---

}  // namespace tarnwick
