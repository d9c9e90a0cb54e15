#pragma once
// DIZKeyword: reserved words per language, read from a keyword file of a template package, for
// the host application to check names against.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/member_table.h"

namespace vareru {

class DIZKeyword : public AutoClass<DIZKeyword> {
 public:
  static const MemberTable& members();

  // Adds the entries of a keyword file; an entry equal to a known one (letter case ignored)
  // replaces it. False, with nothing changed, for a file that does not load or whose root is
  // not <product>.keyword. Raises Overflow past 32,767 entries.
  bool Load(const std::string& file);
  // Whether word k is a keyword of language l, letter case ignored in both.
  bool IsKeyword(const std::string& l, const std::string& k) const;
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  int16_t curIndex() const { return 0; }

 private:
  struct Entry {
    std::string lang;
    std::string word;
  };
  static std::string key(std::string_view lang, std::string_view word);

  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> byKey_;  // lower-case language and word
};

}  // namespace vareru
