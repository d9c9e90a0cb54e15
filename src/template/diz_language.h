#pragma once
// DIZLanguage: the phrases of the generated application, read from the template's lang.xml and
// then from each extension's, so that a later file overrides an earlier phrase of the same
// identifier. The template compiler resolves "@" blocks through Phrase; scripts see it as LANG.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/member_table.h"
#include "core/text.h"

namespace vareru {

class DIZLanguage : public AutoClass<DIZLanguage> {
 public:
  static const MemberTable& members();

  // Adds the phrases of a language file, replacing the text of phrases already known (letter
  // case of identifiers ignored). False, with nothing changed, for a file that does not load
  // or whose root is not <product>.language. Raises Overflow past 32,767 phrases.
  bool Load(const std::string& file);
  // The text of the phrase with this identifier (letter case ignored), or empty.
  std::string Phrase(const std::string& id) const;
  int32_t Count() const { return static_cast<int32_t>(phrases_.size()); }
  int16_t curIndex() const { return 0; }

 private:
  struct Entry {
    std::string id;
    std::string text;
  };
  std::vector<Entry> phrases_;
  std::unordered_map<std::string, size_t, text::IHash, text::IEqual> byId_;
};

// The engine-wide language phrases of the calling thread, created on first use.
Ref<DIZLanguage> engineLanguage();

}  // namespace vareru
