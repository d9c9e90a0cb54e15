/*
 * Rewrites script output line by line in one pass, then inserts the generator tag in a second
 * pass.
 */
#include "generate/generated_text.h"

namespace vareru {

namespace {

constexpr std::string_view kCrLf = "\r\n";

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Every "</head>" (letter case ignored) becomes tag & "</head>".
std::string tagHeads(std::string text, std::string_view tag) {
  constexpr std::string_view kHead = "</head>";
  std::string out;
  size_t from = 0;
  // Each "<" is compared with "</head>" byte by byte after ASCII lowering, for example "</HEAD>"
  // matches.
  for (size_t i = 0; i + kHead.size() <= text.size(); ++i) {
    if (text[i] != '<') continue;
    size_t j = 0;
    while (j < kHead.size() && asciiLower(text[i + j]) == kHead[j]) ++j;
    if (j < kHead.size()) continue;
    if (out.empty()) out.reserve(text.size() + 2 * tag.size());
    out.append(text, from, i - from);
    out += tag;
    out += kHead;
    i += kHead.size() - 1;
    from = i + 1;
  }
  // from stays 0 only when nothing matched, and the text then comes back unchanged.
  if (from == 0) return text;
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace

std::string TidyGeneratedText(std::string_view text, std::string_view productName, std::string_view libraryVersion) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  std::string line;
  bool content = false, comment = false;
  // k is reset only when a non-comment content line is written, so blank lines between comments do
  // not split a run. For example, "'x", "'y", "b" becomes blank, 'x, 'y, blank, b.
  int k = 0;  // comment lines in the current run
  for (char c : text) {
    if (c == '\n') {
      if (comment) {
        if (k == 1) out += kCrLf;
        out += line;
        out += kCrLf;
      } else if (content) {
        if (k > 1) out += kCrLf;
        out += line;
        out += kCrLf;
        k = 0;
      }
      line.clear();
      content = comment = false;
    } else if (c == '\r') {
      continue;
    } else if (c == ' ' || c == '\t') {
      line += c;
    } else {
      // A line counts as a comment only when "'" is its first non-blank character.
      if (c == '\'' && !content) {
        comment = true;
        ++k;
      }
      line += c;
      content = true;
    }
  }
  // A final line without "\n" is still written, but without the blank-line spacing around
  // comments.
  if (content) {
    out += line;
    out += kCrLf;
  }
  std::string tag = "<meta name=\"generator\" content=\"";
  tag += productName;
  tag += " v";
  tag += libraryVersion;
  tag += "\" />";
  tag += kCrLf;
  return tagHeads(std::move(out), tag);
}

std::string TrimLeadingBlankLines(std::string_view text) {
  size_t i = 0, cut = std::string_view::npos;
  for (; i < text.size(); ++i) {
    char c = text[i];
    // cut tracks the last line break inside the leading whitespace run.
    if (c == '\r' || c == '\n') cut = i;
    else if (c != ' ' && c != '\t') break;
  }
  if (cut == std::string_view::npos) return std::string(text);
  return std::string(text.substr(cut + 1));
}

}  // namespace vareru
