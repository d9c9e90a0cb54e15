/*
 * Finds directive words after the opening marker, ignoring letter case.
 */
#include "template/template_markers.h"

namespace vareru::tpl {

bool hasWordAt(std::string_view s, size_t at, std::string_view word) {
  if (at > s.size() || s.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = s[at + i];
    // Only s is folded, so word must already be lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    if (c != word[i]) return false;
  }
  return true;
}

size_t findDirective(std::string_view s, std::string_view word, size_t from) {
  // Each marker is tried once before stepping past it, keeping the scan linear.
  for (size_t p = s.find(kOpen, from); p != std::string_view::npos; p = s.find(kOpen, p + kOpen.size())) {
    if (hasWordAt(s, p + kOpen.size(), word)) return p;
  }
  return std::string_view::npos;
}

}  // namespace vareru::tpl
