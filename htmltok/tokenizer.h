// An HTML tokenizer following the HTML standard's tokenization, run over a whole input in the
// data state with no tree builder behind it. It decides raw-text handling itself: after a start
// tag of iframe, noembed, noframes, noscript, plaintext, script, style, textarea, title or xmp,
// the content up to the matching end tag is one text token.
//
// Where it departs from a plain tokenizer of the standard, for the sanitiser's sake: repeated
// attributes are all kept; a start tag whose last byte before ">" is "/" is self-closing even
// when that "/" ends an unquoted value; "</>" is an empty comment; a doctype's data is its
// lower-cased name only. Input is taken as bytes: invalid UTF-8 passes through unchanged.
// Tokenizing never fails: every byte sequence ends in the Error token with Eof set.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace htmltok {

namespace detail {

// The tokenizer's own store for the rewritten names, keys and values of one tag, held by value
// (a pointer to it made each tokenizer's first rewritten field cost an allocation and a request
// two more page faults). The tokenizer hands out views of them until the next token, so stored
// bytes must never move while the tag grows: blocks are only ever added, and reused from the
// start after Reset.
class Arena {
 public:
  // A copy of `s` that stays put until Reset.
  std::string_view Store(std::string_view s) {
    if (s.empty()) return {};
    while (current_ < blocks_.size() && blocks_[current_].size - blocks_[current_].used < s.size())
      ++current_;
    if (current_ == blocks_.size()) {
      const std::size_t size = std::max(s.size(), kBlockSize);
      blocks_.push_back({std::make_unique<char[]>(size), size, 0});
    }
    Block& b = blocks_[current_];
    char* at = b.data.get() + b.used;
    std::memcpy(at, s.data(), s.size());
    b.used += s.size();
    return {at, s.size()};
  }

  // Forgets everything stored. One block is kept for the next tag; the rest, grown only by
  // unusually large tags, are given back.
  void Reset() {
    if (blocks_.size() > 1) blocks_.resize(1);
    if (!blocks_.empty()) blocks_[0].used = 0;
    current_ = 0;
  }

 private:
  static constexpr std::size_t kBlockSize = 4096;
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size;
    std::size_t used;
  };
  std::vector<Block> blocks_;
  std::size_t current_ = 0;
};

// How the content after a start tag is read: as markup, or as raw text of one of four kinds.
enum class RawKind : unsigned char { None, RcData, RawText, Script, PlainText };

struct RawElement {
  std::string_view name;  // lower-case; the view stays valid for the life of the program
  RawKind kind = RawKind::None;
};

}  // namespace detail

enum class TokenType { Error, Text, StartTag, EndTag, SelfClosingTag, Comment, Doctype };

struct Attribute {
  std::string_view Key;  // ASCII lower-cased
  std::string_view Val;  // character references decoded, line ends normalised
};

struct Token {
  TokenType Type = TokenType::Error;
  // Tag name (ASCII lower-cased) for tags; decoded text for text; the body of a comment or
  // doctype.
  std::string_view Data;
  // Start and self-closing tags only: attributes in source order, duplicates kept.
  std::vector<Attribute> Attr;
  // Error tokens only: true when the input simply ended, false when tokenizing failed.
  bool Eof = false;
};

class Tokenizer {
 public:
  // `input` must outlive the tokenizer.
  explicit Tokenizer(std::string_view input);

  // The next token. Its views stay valid until the next call of Next. After the Error token
  // every further call returns it again.
  const Token& Next();

  // Goes on from `offset` as a tokenizer of input.substr(offset) would, in the data state, but
  // for offsets, which stay those of the whole input. For a reader that reads some tokens
  // itself and hands the others here: `offset` must be where such a token ended.
  void Restart(std::size_t offset);

  // Where the next token starts: the offset just past the last token given, or the start of a
  // tag that the input cut off (its Error token reads nothing).
  std::size_t Offset() const { return pos_; }
  // Whether the last token was a start tag whose content is read as raw text up to its end
  // tag. A tokenizer started after such a tag would read that content as markup.
  bool RawTextPending() const { return raw_.kind != detail::RawKind::None; }
  // Where the pending raw text ends: the offset of its end tag, or the input's size when the
  // input holds none. Only while RawTextPending().
  std::size_t RawTextEnd() const;

 private:
  // Forgets the last tag's attributes and rewritten fields.
  void clearTag();
  // The Error token that ends the stream, once the input has run out.
  const Token& endOfInput();
  const Token& rawText();
  const Token& text();
  const Token& markup();
  const Token& tag(bool isEnd);
  // The tag from its name at `nameStart`, read up to `nameEnd`, with attributes or a name to
  // rewrite (`rewrite`), or cut off by the end of the input.
  const Token& fullTag(std::size_t nameStart, std::size_t nameEnd, bool rewrite, bool isEnd);
  const Token& tagEnd(std::string_view name, std::size_t gt, bool isEnd);
  const Token& markupDeclaration();
  const Token& comment();
  const Token& bogusComment(std::size_t from);
  const Token& doctype();

  // Tag attribute parsing, one step each from offset `i`; they give the offset after what they
  // read, or the input's size when the input ends in the tag.
  std::size_t attribute(std::size_t i, bool keep);
  std::size_t attributeValue(std::size_t i, std::string_view& val, bool keep);
  // Room for more attribute records, the one read up to `i` among them.
  [[gnu::noinline]] void growAttributes(std::size_t i);
  // How many attributes the tag holds from offset `i` on, read without keeping them: those up to
  // its ">", or up to the end of the input that cuts it off.
  std::size_t attributesAhead(std::size_t i);
  // A tag's attributes are counted ahead when it holds this many and needs room for more.
  static constexpr std::size_t kCountAheadFrom = 4096;

  std::string_view input_;
  std::size_t pos_ = 0;
  Token token_;
  std::string text_;        // rewritten text, comment or doctype data of the current token
  std::string field_;       // one rewritten tag name, key or value before it goes to fields_
  detail::Arena fields_;    // the current tag's rewritten names, keys and values
  detail::RawElement raw_;  // the raw-text element whose content comes next, if any
  // Whether the last token may have left attributes or rewritten fields to clear: only tags
  // read in full do.
  bool tagLeftFields_ = false;
  bool done_ = false;
};

}  // namespace htmltok
