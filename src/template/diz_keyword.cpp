#include "template/diz_keyword.h"

#include "core/text.h"
#include "template/list_limit.h"
#include "template/package_xml.h"

namespace vareru {

const MemberTable& DIZKeyword::members() {
  using K = DIZKeyword;
  static const MemberTable t("DIZKeyword", {
      method("Load", &K::Load),
      method("IsKeyword", &K::IsKeyword),
      prop("Count", &K::Count),
      prop("curIndex", &K::curIndex),
  });
  return t;
}

std::string DIZKeyword::key(std::string_view lang, std::string_view word) {
  // XML text never holds a NUL, so it cannot blur the border between the two parts.
  std::string k = text::lower(lang);
  k.push_back('\0');
  k += text::lower(word);
  return k;
}

bool DIZKeyword::Load(const std::string& file) {
  return xml::readPairs(file, ".keyword", "keyword", "lang", "value", [this](std::string lang, std::string word) {
    std::string k = key(lang, word);
    if (auto it = byKey_.find(k); it != byKey_.end()) {
      entries_[it->second] = {std::move(lang), std::move(word)};  // differs at most in letter case
      return;
    }
    checkListLimit(entries_.size());
    byKey_.emplace(std::move(k), entries_.size());
    entries_.push_back({std::move(lang), std::move(word)});
  });
}

bool DIZKeyword::IsKeyword(const std::string& l, const std::string& k) const {
  return byKey_.count(key(l, k)) != 0;
}

}  // namespace vareru
