// The parser frame and the one-call entry `Run`: making a parser from options, the block
// dispatch, attaching blocks to the tree, and the inline phase that walks the finished blocks.
#include "tarnwick/markdown.h"

#include "tarnwick/block.h"
#include "tarnwick/html.h"
#include "tarnwick/inline.h"
#include "tarnwick/parser.h"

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

namespace {

// Whether rendering a document one top-level block at a time writes what a walk of the whole
// finished tree would. It does for the HTML renderer unless it writes a page head or a table
// of contents, the only parts that look beyond the block being written.
bool rendersBlockByBlock(const Renderer& r) {
  const auto* html = dynamic_cast<const HTMLRenderer*>(&r);
  return html != nullptr && (html->Flags & (HTMLWholePage | HTMLContentsList)) == 0;
}

// Renders as Run's walk of the whole tree does, but parses the inline nodes of a paragraph or
// heading only when the walk reaches it, writes them as soon as each is complete and lets them
// go, so that no document, however long its paragraphs, holds many inline nodes at once. The
// inline phase still runs in document order, and the renderer only looks at the node it writes,
// its ancestors and its block-level neighbours, none of which change meanwhile.
class BlockByBlock {
 public:
  BlockByBlock(Markdown& p, std::string& out) : p_(p), r_(*p.renderer), out_(out) {}

  void render(std::string_view input) {
    Node* ast = p_.parseBlocks(input);
    p_.inlineChildrenDone = [this](Node* block) { writeAndForget(block); };
    r_.RenderHeader(out_, ast);
    if (visit(ast, true) == WalkNext) {
      for (Node* top = ast->FirstChild; top != nullptr && !stopped_; top = top->Next)
        WalkWith(top, [this](Node* node, bool entering) { return visitBlock(node, entering); });
      if (!stopped_) visit(ast, false);
    }
    p_.inlineChildrenDone = nullptr;
    r_.RenderFooter(out_, ast);
  }

 private:
  WalkStatus visit(Node* node, bool entering) {
    if (stopped_) return WalkStop;
    const WalkStatus status = r_.RenderNode(out_, node, entering);
    if (status == WalkStop) stopped_ = true;
    return status;
  }

  WalkStatus visitBlock(Node* node, bool entering) {
    if (node->Type != NodeType::Paragraph && node->Type != NodeType::Heading) {
      return visit(node, entering);
    }
    // The block's visits and its children's are made here; the walk only moves on.
    const WalkStatus status = visit(node, true);
    writing_ = status == WalkNext;
    mark_ = p_.tree.Now();
    parseInline(p_, node, node->content);
    node->content = {};
    if (writing_) visit(node, false);
    return stopped_ ? WalkStop : WalkSkip;
  }

  // Writes the block's finished children, then unlinks them and reuses their memory.
  void writeAndForget(Node* block) {
    if (writing_) {
      for (Node* child = block->FirstChild; child != nullptr; child = child->Next)
        WalkWith(child, [this](Node* node, bool entering) { return visit(node, entering); });
    }
    block->FirstChild = nullptr;
    block->LastChild = nullptr;
    p_.tree.Release(mark_);
  }

  Markdown& p_;
  Renderer& r_;
  std::string& out_;
  Tree::Mark mark_;
  bool writing_ = false;
  bool stopped_ = false;
};

}  // namespace

std::unique_ptr<Markdown> New(const std::vector<Option>& opts) {
  auto p = std::make_unique<Markdown>();
  for (const Option& opt : opts)
    opt(*p);
  p->maxNesting = 16;
  p->insideLink = false;
  p->doc = p->tree.NewNode(NodeType::Document);
  p->tip = p->doc;
  static const std::array<inlineParser, 256> handlers = coreInlineHandlers();
  p->inlineCallback = handlers;
  return p;
}

Node* Markdown::Parse(std::string_view input) {
  parseBlocks(input);
  parseInlines(doc);
  return doc;
}

Node* Markdown::parseBlocks(std::string_view input) {
  refs.prepare(input);
  block(input);
  tip = nullptr;  // every block is closed
  return doc;
}

void Markdown::parseInlines(Node* root) {
  WalkWith(root, [this](Node* node, bool) {
    if (node->Type != NodeType::Paragraph && node->Type != NodeType::Heading) return WalkNext;
    parseInline(*this, node, node->content);
    node->content = {};
    // The new inline children need no visit, nor does the block's leaving visit: its content
    // is parsed and emptied.
    return WalkSkip;
  });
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
  std::string out;
  // Markup makes HTML longer than its Markdown, up to about three times on lists and dense
  // emphasis. Room that is never written costs no memory, and growing would copy it all.
  out.reserve(input.size() < (std::size_t{1} << 40) ? 3 * input.size() : input.size());
  if (rendersBlockByBlock(*p->renderer)) {
    BlockByBlock(*p, out).render(input);
    return out;
  }
  Node* ast = p->Parse(input);
  Renderer& r = *p->renderer;
  r.RenderHeader(out, ast);
  WalkWith(ast, [&](Node* node, bool entering) { return r.RenderNode(out, node, entering); });
  r.RenderFooter(out, ast);
  return out;
}

}  // namespace tarnwick
