#include "template/script_function_name.h"

#include "core/text.h"
#include "template/template_markers.h"

namespace vareru {

namespace {

constexpr std::string_view kKeyword = "function ";
constexpr size_t npos = std::string_view::npos;

// Last occurrence of "function " (ASCII letters in any case) that ends at or before end.
size_t findKeywordBefore(std::string_view code, size_t end) {
  if (end < kKeyword.size()) return npos;
  for (size_t p = end - kKeyword.size() + 1; p-- > 0;)
    if (tpl::hasWordAt(code, p, kKeyword)) return p;
  return npos;
}

// Start of the line holding position p: just after the last CR LF that ends before p.
size_t lineStartBefore(std::string_view code, size_t p) {
  for (size_t i = p; i >= 2; --i)
    if (code[i - 2] == '\r' && code[i - 1] == '\n') return i;
  return 0;
}

}  // namespace

std::string ScriptFunctionName(std::string_view code) {
  // Each round looks only at the text before the previous keyword, and the line of a keyword
  // is measured once however many keywords share it, so the search is linear in the code.
  size_t end = code.size();
  size_t line = npos;  // start of the line measured last
  size_t lead = 0;     // number of spaces that begin that line
  for (;;) {
    const size_t p = findKeywordBefore(code, end);
    if (p == npos) return {};
    if (line == npos || p < line) {
      line = lineStartBefore(code, p);
      lead = 0;
      while (line + lead < p && code[line + lead] == ' ') ++lead;
    }
    if (p - line <= lead) {
      // Only spaces before the keyword: the name runs up to the "(" (within the text still
      // searched) and is trimmed.
      const size_t paren = code.substr(0, end).find('(', p);
      if (paren == npos) return {};
      const size_t nameStart = p + kKeyword.size() - 1;
      return std::string(text::trimSpaces(code.substr(nameStart, paren - nameStart)));
    }
    const bool commented = code[line + lead] == '\'';
    const bool glued = code[p - 1] != ' ';
    if (!commented && !glued) return {};
    end = p;
  }
}

}  // namespace vareru
