/*
 * Prepares a text for searching with letter case ignored and keeps a byte map from the folded text
 * back to the original. Pure ASCII texts need no map; other texts get one entry per folded byte.
 */
#include "vbscript/lib/text_search.h"

#include "core/text.h"

namespace vareru::vbs {

namespace {

bool hasUpperAscii(std::string_view s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

SearchText::SearchText(std::string_view original, bool ignoreCase) : original_(original) {
  if (!ignoreCase) return;
  // ASCII folds byte for byte, so offsets stay the same and no map is built; text without capitals
  // is searched as it stands.
  if (isAscii(original)) {
    if (!hasUpperAscii(original)) return;
    owned_ = true;
    folded_ = text::lower(original);
    return;
  }
  owned_ = true;
  folded_.reserve(original.size());
  map_.reserve(original.size() + 1);
  for (size_t i = 0; i < original.size();) {
    size_t start = i;
    char32_t c = text::decode(original, i);
    size_t before = folded_.size();
    text::append(folded_, text::toLower(c));
    // Each byte of a character's folded form maps to where that character starts in the original,
    // so a folded offset always leads back to a character boundary.
    for (size_t k = before; k < folded_.size(); ++k) map_.push_back(start);
  }
  // The final entry maps the folded end to the original end, so an offset one past the last byte,
  // as splitText passes, stays in range.
  map_.push_back(original.size());
}

std::string searchKey(std::string_view needle, bool ignoreCase) {
  return ignoreCase ? text::lower(needle) : std::string(needle);
}

}  // namespace vareru::vbs
