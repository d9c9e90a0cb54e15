#pragma once
// Searching texts the way InStr, InStrRev, Replace, Split and Filter do: byte for byte under
// binary comparison, letter case ignored under text comparison. Texts are UTF-8, so a binary
// search over bytes only ever matches whole characters. Folding letter case may change how
// many bytes a character takes, so a folded text keeps the way back to the original's bytes.
#include <string>
#include <string_view>
#include <vector>

namespace vareru::vbs {

class SearchText {
 public:
  SearchText(std::string_view original, bool ignoreCase);
  // What the search runs over.
  std::string_view text() const { return owned_ ? std::string_view(folded_) : original_; }
  // The byte offset in the original of a byte offset of text().
  size_t original(size_t offset) const { return map_.empty() ? offset : map_[offset]; }

 private:
  std::string_view original_;
  std::string folded_;
  bool owned_ = false;
  std::vector<size_t> map_;  // only when folding changed byte lengths
};

// The needle folded like a SearchText with the same comparison.
std::string searchKey(std::string_view needle, bool ignoreCase);

// Calls piece(begin, end) for each part of `s` between occurrences of `sep` (byte offsets in
// s), at most `limit` parts (negative: no limit), the last part holding the rest. `sep` must
// not be empty.
template <class F>
void splitText(std::string_view s, std::string_view sep, bool ignoreCase, long limit, F&& piece) {
  SearchText hay(s, ignoreCase);
  std::string key = searchKey(sep, ignoreCase);
  std::string_view h = hay.text();
  size_t from = 0;
  long parts = 0;
  while (limit < 0 || parts + 1 < limit) {
    size_t at = h.find(key, from);
    if (at == std::string_view::npos) break;
    piece(hay.original(from), hay.original(at));
    ++parts;
    from = at + key.size();
  }
  piece(hay.original(from), s.size());
}

}  // namespace vareru::vbs
