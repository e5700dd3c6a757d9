// The parser frame and the one-call entry `Run`: making a parser from options, the block
// dispatch, attaching blocks to the tree, the inline phase that walks the finished blocks, and
// the choice of how a document is written.
#include "tarnwick/markdown.h"

#include "tarnwick/block.h"
#include "tarnwick/collect.h"
#include "tarnwick/fence.h"
#include "tarnwick/footnotes.h"
#include "tarnwick/html.h"
#include "tarnwick/inline.h"
#include "tarnwick/inlineext.h"
#include "tarnwick/parser.h"
#include "tarnwick/titleblock.h"
#include "tarnwick/writer.h"

namespace tarnwick {

Option WithRenderer(std::shared_ptr<Renderer> r) {
  return [r = std::move(r)](Markdown& p) { p.renderer = r; };
}

Option WithExtensions(Extensions e) {
  return [e](Markdown& p) { p.extensions = e; };
}

Option WithMemory(hugepage::Memory& m) {
  return [&m](Markdown& p) { p.tree.UseMemory(m); };
}

Option WithNoExtensions() {
  return [](Markdown& p) {
    p.extensions = 0;
    p.renderer = NewHTMLRenderer(HTMLRendererParameters{});
  };
}

namespace {

// The core handler table, which the optional inline features extend (inlineext.h). Built at
// compile time, it sits in the binary's read-only data: no parser fills or copies it. A line
// feed has a handler only under ExtNewlineBreaks: without it, lineBreak finds nothing, and not
// calling it at every line feed spares the scanner the call.
constexpr std::array<inlineParser, 256> coreInlineHandlers() {
  std::array<inlineParser, 256> t{};
  t[' '] = maybeLineBreak;
  t['*'] = emphasis;
  t['_'] = emphasis;
  t['`'] = codeSpan;
  t['['] = link;
  t['<'] = leftAngle;
  t['\\'] = escape;
  t['&'] = entity;
  t['!'] = maybeImage;
  t['^'] = maybeInlineFootnote;
  return t;
}

constexpr std::array<inlineParser, 256> kCoreInlineHandlers = coreInlineHandlers();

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
  p->maxNesting = 16;
  p->insideLink = false;
  p->doc = p->tree.NewNode(NodeType::Document);
  p->tip = p->doc;
  p->inlineCallback = inlineHandlersFor(kCoreInlineHandlers, p->extensions);
  return p;
}

Node* Markdown::Parse(std::string_view input) {
  parseBlocks(input);
  parseInlines(doc);
  if (Node* list = addFootnotesList(*this); list != nullptr) {
    for (std::size_t i = 0; Node* item = addFootnoteItem(*this, list, i); ++i)
      parseInlines(item);
    tip = nullptr;
  }
  return doc;
}

Node* Markdown::parseBlocks(std::string_view input) {
  refs.prepare(input);
  if ((extensions & ExtTitleBlock) != 0) {
    const std::size_t title = titleBlock(*this, input);
    // Written at once: the rest may hold no block after which the blocks so far are written.
    if (title > 0 && blockSink != nullptr && streamedNesting == 1) blockSink->blocksDone();
    input.remove_prefix(title);
  }
  block(input);
  tip = nullptr;  // every block is closed
  return doc;
}

void Markdown::parseInlines(Node* root) {
  WalkWith(root, [this](Node* node, bool) {
    if (!HoldsInlines(node->Type)) return WalkNext;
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
  deepestNesting = std::max(deepestNesting, nesting);
  while (!data.empty()) {
    std::size_t n = 0;
    bool blank = false;
    if (startsPlainLine(data[0])) {
      n = paragraph(*this, data);
    } else if (isPrefixHeading(*this, data)) {
      n = prefixHeading(*this, data);
    } else if (data[0] == '<' && (n = html(*this, data, true)) > 0) {
      // consumed an HTML block
    } else if ((n = isEmpty(data)) > 0) {
      blank = true;
    } else if ((extensions & ExtFencedCode) != 0 && (n = fencedCode(*this, data)) > 0) {
      // consumed a fenced code block
    } else if (startsCode(data)) {
      n = code(*this, data);
    } else if (isHRule(data)) {
      if (!collecting) addBlock(NodeType::HorizontalRule, {});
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
    if (nesting == streamedNesting) {
      // A blank line adds no block: there is nothing new to hand over after it.
      if (!blank) blockSink->blocksDone();
      // Checked here, where a sink reads along, to cost the other readings nothing.
      if (collecting && nesting == 1 && data.data() > lastDefinitionMark) break;
    }
  }
  --nesting;
}

void Markdown::forgetDeeperBlockScans() {
  const auto deepest = static_cast<std::size_t>(deepestNesting);
  for (auto level = static_cast<std::size_t>(nesting) + 1;
       level <= deepest && level < blockScans.size(); ++level)
    blockScans[level] = {};
  deepestNesting = nesting;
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

namespace {

// The most room reserved ahead for output that goes to a sink in pieces.
constexpr std::size_t kRoomWithSink = std::size_t{4} << 20;

// Run's work, into `out`; with a sink, the output that is final goes to it on the way.
void render(std::string_view input, const std::vector<Option>& opts, std::string& out,
            const OutputSink* sink, std::size_t minPiece) {
  std::vector<Option> all;
  all.reserve(opts.size() + 1);
  all.push_back(WithExtensions(kDefaultExtensions));
  all.insert(all.end(), opts.begin(), opts.end());

  std::unique_ptr<Markdown> p = New(all);
  // The default renderer is made only when no option gave one: the page function's options
  // always do, and a renderer made for nothing costs a request its allocations and cold code.
  if (p->renderer == nullptr) {
    HTMLRendererParameters defaults;
    defaults.Flags = kDefaultHTMLFlags;
    p->renderer = NewHTMLRenderer(std::move(defaults));
  }
  // Markup makes HTML longer than its Markdown, up to about three times on lists and dense
  // emphasis and four on runs of code spans. Room that is never written costs no memory, and
  // growing would copy it all and hold the old and the new copy at once. It stays on ordinary
  // pages: it is written while the input and the tree are held, the largest moment of a
  // request, and its last huge page, resident whole, would raise that by up to 2 MiB (by 1.6 MB
  // on 10 MB of documents, against 3,200 page faults saved). Output handed to a sink is held a
  // piece at a time, and pieces are far smaller than a long document: room for four times it
  // would be address space never written, what a limit on address space (ulimit -v) refuses
  // first. The room is capped there; a block held whole past it (a long tight list, one long
  // paragraph) grows by doubling: a 10 MB list takes 13,800 page faults against 6,100, at the
  // same peak memory.
  std::size_t room = input.size() < (std::size_t{1} << 40) ? 4 * input.size() : input.size();
  if (sink != nullptr) room = std::min(room, kRoomWithSink);
  out.reserve(room);
  if (rendersBlockByBlock(*p->renderer)) {
    if (mayHoldDefinitions(input)) collectDefinitions(*p, input);
    writeBlockByBlock(*p, input, out, sink, minPiece);
    return;
  }
  Node* ast = p->Parse(input);
  Renderer& r = *p->renderer;
  r.RenderHeader(out, ast);
  WalkWith(ast, [&](Node* node, bool entering) { return r.RenderNode(out, node, entering); });
  r.RenderFooter(out, ast);
}

}  // namespace

std::string Run(std::string_view input, const std::vector<Option>& opts) {
  std::string out;
  render(input, opts, out, nullptr, 0);
  return out;
}

std::string RunInPieces(std::string_view input, const std::vector<Option>& opts,
                        const OutputSink& sink, std::size_t minPiece) {
  std::string out;
  render(input, opts, out, &sink, minPiece);
  return out;
}

}  // namespace tarnwick
