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
  pugi::xml_document doc;
  if (!xml::loadFile(doc, file)) return false;
  const pugi::xml_node root = doc.document_element();
  if (!xml::rootNamed(root, ".keyword")) return false;
  for (pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element || xml::lowerName(child) != "keyword") continue;
    Entry e;
    for (pugi::xml_attribute a : child.attributes()) {
      const std::string name = xml::lowerName(a);
      if (name == "lang") e.lang = a.value();
      else if (name == "value") e.word = a.value();
    }
    std::string k = key(e.lang, e.word);
    if (auto it = byKey_.find(k); it != byKey_.end()) {
      entries_[it->second] = std::move(e);
      continue;
    }
    checkListLimit(entries_.size());
    byKey_.emplace(std::move(k), entries_.size());
    entries_.push_back(std::move(e));
  }
  return true;
}

bool DIZKeyword::IsKeyword(const std::string& l, const std::string& k) const {
  return byKey_.count(key(l, k)) != 0;
}

}  // namespace vareru
