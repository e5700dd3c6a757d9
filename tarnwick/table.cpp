// Pipe tables. A row is split at each "|" that no backslash escapes; one at the start and one
// at the end of the row are optional, and each cell is trimmed of spaces and tabs. Cells are
// parsed as inline text, with "\|" standing for "|" even inside a code span. The delimiter
// row's cells are "-" runs with an optional ":" at either end (left, right, both: center).
// A body row with fewer cells than the header is filled with empty ones, a longer one is cut.
// The table ends at a blank line or a line that starts another block (a heading, a quote, a
// list item, a rule, indented or fenced code, an HTML block). As everywhere in this engine a
// carriage return is an ordinary byte, so it stays in the last cell of its row.
//
// Filling short rows is the one cost that is not in proportion to the input: a header of many
// columns over many one-byte rows. Fill-ins are counted, and once they would pass the table's
// own length (plus an allowance no real table reaches) the table ends before the row, which is
// read as whatever else it is.
#include "tarnwick/table.h"

#include <string>
#include <vector>

#include "bytewise/ascii.h"
#include "tarnwick/block.h"
#include "tarnwick/fence.h"

namespace tarnwick {

namespace {

constexpr std::size_t kFillAllowance = 1 << 16;

std::string_view firstLine(std::string_view data) {
  return data.substr(0, skipUntilChar(data, 0, '\n'));
}

// Calls `cell` with each cell of the row `line` (no line feed), untrimmed, and returns how many.
template <typename Cell>
std::size_t splitRow(std::string_view line, Cell&& cell) {
  line = bytewise::TrimSpacesAndTabs(line);
  if (!line.empty() && line.front() == '|') line.remove_prefix(1);
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '|') {
      cell(line.substr(start, i - start));
      ++count;
      start = i + 1;
    }
  }
  // What follows the last pipe is a cell unless it is empty: a closing pipe is optional.
  if (start < line.size()) {
    cell(line.substr(start));
    ++count;
  }
  return count;
}

// The alignment a delimiter cell gives, or false when `cell` is not one.
bool delimiterCell(std::string_view cell, CellAlign& align) {
  cell = bytewise::TrimSpacesAndTabs(cell);
  const bool left = !cell.empty() && cell.front() == ':';
  const bool right = cell.size() > 1 && cell.back() == ':';
  std::string_view dashes = cell.substr(left ? 1 : 0);
  if (right) dashes.remove_suffix(1);
  if (dashes.empty() || dashes.find_first_not_of('-') != std::string_view::npos) return false;
  align = left && right ? CellAlign::Center
          : left        ? CellAlign::Left
          : right       ? CellAlign::Right
                        : CellAlign::None;
  return true;
}

// The column alignments of the delimiter row `line`, or none when it is not one.
std::vector<CellAlign> delimiterRow(std::string_view line) {
  std::vector<CellAlign> aligns;
  bool valid = true;
  splitRow(line, [&](std::string_view cell) {
    CellAlign a;
    if (valid && delimiterCell(cell, a)) {
      aligns.push_back(a);
    } else {
      valid = false;
    }
  });
  if (!valid) aligns.clear();
  return aligns;
}

// A quick test that rules out most lines before they are split: a delimiter row holds only
// these bytes.
bool mayBeDelimiterRow(std::string_view line) {
  return !line.empty() && line.find('-') != std::string_view::npos &&
         line.find_first_not_of(" \t|:-") == std::string_view::npos;
}

// Whether the line at the start of `data` ends the table instead of being a row of it.
bool endsTable(Markdown& p, std::string_view data) {
  if (isEmpty(data) > 0 || isPrefixHeading(p, data) || data[0] == '\t' ||
      data.substr(0, 4) == "    " || isHRule(data) || quotePrefix(data) > 0 ||
      uliPrefix(data) > 0 || oliPrefix(data) > 0) {
    return true;
  }
  Fence f;
  if ((p.extensions & ExtFencedCode) != 0 && openingFence(data, f)) return true;
  return data[0] == '<' && html(p, data, false) > 0;
}

// The cell's text for the inline phase, with "\|" made "|".
std::string_view cellText(Markdown& p, std::string_view cell) {
  cell = bytewise::TrimSpacesAndTabs(cell);
  if (cell.find("\\|") == std::string_view::npos) return cell;
  std::string& buf = p.tree.NewBuffer();
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == '|') ++i;
    buf += cell[i];
  }
  return buf;
}

// Adds a row of exactly `aligns.size()` cells from `line`.
Node* addRow(Markdown& p, std::string_view line, const std::vector<CellAlign>& aligns,
             bool header) {
  Node* row = p.addChild(NodeType::TableRow);
  std::size_t column = 0;
  splitRow(line, [&](std::string_view cell) {
    if (column == aligns.size()) return;
    p.addBlock(NodeType::TableCell, cellText(p, cell))->SetCell(aligns[column++], header);
  });
  for (; column < aligns.size(); ++column)
    p.addChild(NodeType::TableCell)->SetCell(aligns[column], header);
  return row;
}

std::size_t rowCells(std::string_view line) {
  return splitRow(line, [](std::string_view) {});
}

// The columns of the table whose header row starts `data`, or none when no table starts there.
std::vector<CellAlign> columnsOf(std::string_view header, std::string_view delimiter) {
  delimiter = firstLine(delimiter);
  if (!mayBeDelimiterRow(delimiter)) return {};
  std::vector<CellAlign> aligns = delimiterRow(delimiter);
  if (aligns.empty() || rowCells(firstLine(header)) != aligns.size()) return {};
  return aligns;
}

std::vector<CellAlign> columnsOf(std::string_view data) {
  const std::size_t second = skipUntilChar(data, 0, '\n') + 1;
  if (second >= data.size()) return {};
  return columnsOf(data, data.substr(second));
}

}  // namespace

bool startsTable(std::string_view data) {
  return !columnsOf(data).empty();
}

bool startsTable(std::string_view header, std::string_view delimiter) {
  return !columnsOf(header, delimiter).empty();
}

std::size_t table(Markdown& p, std::string_view data) {
  const std::vector<CellAlign> aligns = columnsOf(data);
  if (aligns.empty()) return 0;
  std::string_view headerLine = firstLine(data);
  const std::size_t second = headerLine.size() + 1;

  // A block sink is shown the table as a quote, whose blocks are its head and body, and the
  // body as a list, whose items are the rows: so the rows of a long table are written and let
  // go as they are read. A sink that does not take the table's content (its visit skipped it)
  // leaves the table to be read whole.
  BlockSink* const shown = p.nesting == p.streamedNesting ? p.blockSink : nullptr;
  Node* node = p.addChild(NodeType::Table);
  BlockSink* sink = nullptr;
  if (shown != nullptr) {
    shown->quoteOpened(node);
    if (p.streamedNesting == p.nesting + 1) sink = shown;  // it takes the content
  }
  p.addChild(NodeType::TableHead);
  addRow(p, headerLine, aligns, true);
  if (sink != nullptr) sink->blocksDone();
  std::size_t beg = skipUntilChar(data, second, '\n');
  beg = beg < data.size() ? beg + 1 : beg;
  std::size_t filled = 0;
  Node* body = nullptr;
  while (beg < data.size() && !endsTable(p, data.substr(beg))) {
    std::string_view line = firstLine(data.substr(beg));
    const std::size_t cells = rowCells(line);
    if (cells < aligns.size()) {
      filled += aligns.size() - cells;
      if (filled > beg + kFillAllowance) break;
    }
    if (body == nullptr) {
      body = p.addChild(NodeType::TableBody);
      if (sink != nullptr) sink->listOpened(body);
    }
    Node* row = addRow(p, line, aligns, false);
    if (sink != nullptr) sink->itemDone(row);
    beg += line.size();
    if (beg < data.size()) ++beg;
  }
  if (sink != nullptr && body != nullptr) sink->listClosed(body);
  if (shown != nullptr) shown->quoteClosed(node);
  p.closeBlock(node);
  return beg;
}

}  // namespace tarnwick
