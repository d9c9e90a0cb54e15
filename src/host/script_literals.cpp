/*
 * Turns text into VBScript string expressions. appendTextLiteral splits at line breaks and quotes
 * each piece through appendQuoted, TextToLiteral and ScriptString wrap it, and QuoteLiteral strips
 * and requotes a single value.
 */
#include "host/script_literals.h"

#include "core/text.h"

namespace vareru {

namespace {

void appendQuoted(std::string& out, std::string_view line) {
  out.push_back('"');
  for (char c : line) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  out.push_back('"');
}

}  // namespace

std::string TextToLiteral(std::string_view text, std::string_view afterBreak) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  appendTextLiteral(out, text, afterBreak);
  return out;
}

void appendTextLiteral(std::string& out, std::string_view text, std::string_view afterBreak) {
  if (text.empty()) return;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    appendQuoted(out, text.substr(start, i - start));
    // CR LF counts as one break, so i skips the LF; a\r\nb gives "a"&vbCrLf&"b".
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "&vbCrLf";
      ++i;
    } else {
      out += c == '\r' ? "&vbCr" : "&vbLf";
    }
    out += afterBreak;
    // The & joins the next quoted piece, and the last piece is quoted even when empty, so "a\n"
    // gives "a"&vbLf&"" rather than a dangling &.
    out.push_back('&');
    start = i + 1;
  }
  appendQuoted(out, text.substr(start));
}

std::string QuoteLiteral(std::string_view text, int n) {
  std::string_view v = text::trimSpaces(text);
  // The size > 1 test keeps a lone quote character; ' "x" ' strips to x.
  while (v.size() > 1 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = text::trimSpaces(v.substr(1, v.size() - 2));
  if (n <= 0) return std::string(v);
  const std::string q(static_cast<size_t>(n), '"');
  std::string out = q;
  for (char c : v) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  out += q;
  return out;
}

std::string ScriptString(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos) return TextToLiteral(text);
  std::string out;
  appendQuoted(out, text);
  return out;
}

}  // namespace vareru
