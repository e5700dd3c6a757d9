// Definition lists: the terms and definitions of one list, read line by line, each definition's
// text gathered without its indentation and parsed as blocks.
#include "tarnwick/deflist.h"

#include <string>

#include "tarnwick/block.h"

namespace tarnwick {

namespace {

std::size_t lineEnd(std::string_view data, std::size_t beg) {
  const std::size_t nl = data.find('\n', beg);
  return nl == std::string_view::npos ? data.size() : nl + 1;
}

std::size_t leadingSpaces(std::string_view line, std::size_t max) {
  std::size_t i = 0;
  while (i < max && i < line.size() && line[i] == ' ')
    ++i;
  return i;
}

// A definition's text: a view of the data while its lines follow one another there, a working
// buffer of the tree once a line's indentation is dropped.
class Text {
 public:
  explicit Text(Markdown& p) : p_(p) {}
  void append(std::string_view piece) {
    if (buf_ != nullptr) {
      buf_->append(piece);
    } else if (view_.empty() || piece.data() == view_.data() + view_.size()) {
      view_ = view_.empty() ? piece : std::string_view(view_.data(), view_.size() + piece.size());
    } else {
      buf_ = &p_.tree.NewBuffer();
      buf_->assign(view_);
      buf_->append(piece);
    }
  }
  void appendNewline() {
    if (buf_ == nullptr) {
      buf_ = &p_.tree.NewBuffer();
      buf_->assign(view_);
    }
    *buf_ += '\n';
  }
  std::string_view text() const { return buf_ != nullptr ? std::string_view(*buf_) : view_; }

 private:
  Markdown& p_;
  std::string_view view_;
  std::string* buf_ = nullptr;
};

// Whether a line that is not indented ends the list when it follows a definition's line.
bool endsList(Markdown& p, std::string_view line) {
  return isPrefixHeading(p, line) || isHRule(line);
}

// Whether the line at `beg` is a term: followed directly by a marker line, and read as a
// paragraph's first line by the block dispatch.
bool isTerm(Markdown& p, std::string_view data, std::size_t beg) {
  const std::string_view line = data.substr(beg, lineEnd(data, beg) - beg);
  const std::size_t next = beg + line.size();
  if (next >= data.size() || dliPrefix(data.substr(next)) == 0) return false;
  if (isEmpty(line) > 0 || dliPrefix(line) > 0 || line[0] == '\t' || line.starts_with("    "))
    return false;
  const std::size_t lead = leadingSpaces(line, 3);
  return line[0] != '<' && line[lead] != '[' && !endsList(p, line) && quotePrefix(line) == 0 &&
         uliPrefix(line) == 0 && oliPrefix(line) == 0;
}

Node* addItem(Markdown& p, ListType flags) {
  Node* item = p.addChild(NodeType::Item);
  item->SetListFlags(flags);
  item->SetBulletChar('*');
  item->SetDelimiter('.');
  return item;
}

Node* addTerm(Markdown& p, std::string_view line) {
  std::size_t b = leadingSpaces(line, line.size());
  std::size_t e = line.size();
  if (e > b && line[e - 1] == '\n') --e;
  while (e > b && line[e - 1] == ' ')
    --e;
  Node* item = addItem(p, ListDefinition | ListTerm);
  if (!p.collecting) p.addBlock(NodeType::Paragraph, line.substr(b, e - b));
  return item;
}

// What reading a definition found.
struct Definition {
  Node* item = nullptr;
  std::size_t end = 0;    // the bytes it takes, blank lines after it excluded
  bool endsList = false;  // a line after it ends the list
};

// Reads the definition whose marker line starts at `beg` and adds its item; `loose` when a
// blank line stands before it.
Definition readDefinition(Markdown& p, std::string_view data, std::size_t beg, bool loose) {
  Definition d;
  Text text(p);
  std::size_t i = beg + dliPrefix(data.substr(beg));
  i += leadingSpaces(data.substr(i), data.size());
  std::size_t end = lineEnd(data, i);
  text.append(data.substr(i, end - i));
  d.end = end;
  bool blankBefore = false;
  for (i = end; i < data.size(); i = end) {
    end = lineEnd(data, i);
    const std::string_view line = data.substr(i, end - i);
    if (isEmpty(line) > 0) {
      blankBefore = true;
      continue;
    }
    const std::size_t indent = line[0] == '\t' ? 1 : leadingSpaces(line, 4);
    const bool indented = line[0] == '\t' || indent == 4;
    if (blankBefore && !indented) break;
    if (!blankBefore && indent == 0 && (dliPrefix(line) > 0 || endsList(p, line))) {
      d.endsList = dliPrefix(line) == 0;
      break;
    }
    if (blankBefore) {
      text.appendNewline();
      loose = true;
      blankBefore = false;
    }
    text.append(line.substr(indent));
    d.end = end;
  }
  d.item = addItem(p, ListDefinition | (loose ? ListItemHasBlock : 0));
  p.block(text.text());
  return d;
}

// The end of the blank lines from `i` on, and whether there were any.
std::size_t skipBlankLines(std::string_view data, std::size_t i, bool& any) {
  any = false;
  while (i < data.size()) {
    const std::size_t n = isEmpty(data.substr(i));
    if (n == 0) break;
    any = true;
    i += n;
  }
  return i;
}

}  // namespace

std::size_t definitionList(Markdown& p, std::string_view data) {
  Node* list = p.addChild(NodeType::List);
  list->SetListFlags(ListDefinition);
  // Whether a definition is written in paragraphs is the item's (ListItemHasBlock), not the
  // list's, so the list is never cut back and written again: its items go to a block sink one
  // by one, as they are read, and the list need not be held whole.
  list->SetTight(false);
  BlockSink* sink = p.nesting == p.streamedNesting ? p.blockSink : nullptr;
  if (sink != nullptr) sink->listOpened(list);
  auto done = [&](Node* item) {
    if (sink != nullptr) sink->itemDone(item);
  };
  std::size_t i = 0;
  for (bool more = true; more;) {
    // A term, then its definitions.
    const std::size_t termEnd = lineEnd(data, i);
    done(addTerm(p, data.substr(i, termEnd - i)));
    i = termEnd;
    more = false;
    bool blank = false;
    for (;;) {
      const Definition d = readDefinition(p, data, i, blank);
      done(d.item);
      i = d.end;
      if (d.endsList) break;
      const std::size_t j = skipBlankLines(data, i, blank);
      if (j >= data.size()) break;
      if (dliPrefix(data.substr(j)) > 0) {
        i = j;
        continue;
      }
      if (blank && isTerm(p, data, j)) {
        i = j;
        more = true;
      }
      break;
    }
  }
  p.closeBlock(list);
  if (sink != nullptr) sink->listClosed(list);
  return i;
}

}  // namespace tarnwick
