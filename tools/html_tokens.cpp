// html-tokens: reads HTML on standard input and prints the tokenizer's tokens, one JSON object
// a line, in order, ending with the error token:
//   {"type":"text","data":"..."}   {"type":"start","name":"a","attrs":[["href","/x"]]}
//   {"type":"selfclosing",...}     {"type":"end","name":"a"}
//   {"type":"comment","data":"..."}   {"type":"doctype","data":"..."}
//   {"type":"error","eof":true}
// Bytes that are not part of valid UTF-8 are written as \u00XX escapes of their value.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "bytewise/quote.h"
#include "hostproc/args.h"
#include "htmltok/tokenizer.h"

namespace {

void appendJSONString(std::string& out, std::string_view s) {
  bytewise::AppendQuoted(out, s, bytewise::kJsonString);
}

void appendTag(std::string& out, std::string_view type, const htmltok::Token& t) {
  out += "{\"type\":\"";
  out += type;
  out += "\",\"name\":";
  appendJSONString(out, t.Data);
  if (t.Type != htmltok::TokenType::EndTag) {
    out += ",\"attrs\":[";
    for (std::size_t i = 0; i < t.Attr.size(); ++i) {
      if (i > 0) out += ',';
      out += '[';
      appendJSONString(out, t.Attr[i].Key);
      out += ',';
      appendJSONString(out, t.Attr[i].Val);
      out += ']';
    }
    out += ']';
  }
  out += '}';
}

void appendData(std::string& out, std::string_view type, std::string_view data) {
  out += "{\"type\":\"";
  out += type;
  out += "\",\"data\":";
  appendJSONString(out, data);
  out += '}';
}

// Appends one token's line; false for the error token, which ends the stream.
bool appendToken(std::string& out, const htmltok::Token& t) {
  using htmltok::TokenType;
  switch (t.Type) {
    case TokenType::Error:
      out += t.Eof ? "{\"type\":\"error\",\"eof\":true}\n" : "{\"type\":\"error\",\"eof\":false}\n";
      return false;
    case TokenType::Text:
      appendData(out, "text", t.Data);
      break;
    case TokenType::StartTag:
      appendTag(out, "start", t);
      break;
    case TokenType::SelfClosingTag:
      appendTag(out, "selfclosing", t);
      break;
    case TokenType::EndTag:
      appendTag(out, "end", t);
      break;
    case TokenType::Comment:
      appendData(out, "comment", t.Data);
      break;
    case TokenType::Doctype:
      appendData(out, "doctype", t.Data);
      break;
  }
  out += '\n';
  return true;
}

constexpr hostproc::Usage kUsage{
    "html-tokens", "usage: html-tokens [--help | --version] < page.html",
    "Reads HTML on standard input and prints the tokenizer's tokens on standard output, one JSON\n"
    "object a line, in order, ending with the error token:\n"
    "  {\"type\":\"text\",\"data\":\"...\"}   "
    "{\"type\":\"start\",\"name\":\"a\",\"attrs\":[[\"href\",\"/x\"]]}\n"
    "  {\"type\":\"selfclosing\",...}     {\"type\":\"end\",\"name\":\"a\"}\n"
    "  {\"type\":\"comment\",\"data\":\"...\"}   {\"type\":\"doctype\",\"data\":\"...\"}\n"
    "  {\"type\":\"error\",\"eof\":true}\n"
    "Bytes that are not part of valid UTF-8 are written as \\u00XX escapes of their value.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"};

}  // namespace

int main(int argc, char** argv) {
  if (const int status = hostproc::AnswerArguments(argc, argv, kUsage); status != hostproc::kRun) {
    return status;
  }
  std::ios::sync_with_stdio(false);
  const std::string input{std::istreambuf_iterator<char>(std::cin),
                          std::istreambuf_iterator<char>()};
  htmltok::Tokenizer tokens(input);
  std::string out;
  constexpr std::size_t kFlushAt = 1 << 16;
  bool more = true;
  while (more) {
    more = appendToken(out, tokens.Next());
    if (out.size() >= kFlushAt || !more) {
      if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return 1;
      out.clear();
    }
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
