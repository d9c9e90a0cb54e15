#include "template/diz_language.h"

#include "core/engine_state.h"
#include "template/list_limit.h"
#include "template/package_xml.h"

namespace vareru {

const MemberTable& DIZLanguage::members() {
  using L = DIZLanguage;
  static const MemberTable t("DIZLanguage", {
      method("Load", &L::Load),
      method("Phrase", &L::Phrase),
      prop("Count", &L::Count),
      prop("curIndex", &L::curIndex),
  });
  return t;
}

bool DIZLanguage::Load(const std::string& file) {
  pugi::xml_document doc;
  if (!xml::loadFile(doc, file)) return false;
  const pugi::xml_node root = doc.document_element();
  if (!xml::rootNamed(root, ".language")) return false;
  for (pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element || xml::lowerName(child) != "phrase") continue;
    std::string id, value;
    for (pugi::xml_attribute a : child.attributes()) {
      const std::string name = xml::lowerName(a);
      if (name == "id") id = a.value();
      else if (name == "value") value = a.value();
    }
    if (auto it = byId_.find(id); it != byId_.end()) {
      phrases_[it->second].text = std::move(value);  // the stored identifier keeps its case
      continue;
    }
    checkListLimit(phrases_.size());
    byId_.emplace(id, phrases_.size());
    phrases_.push_back({std::move(id), std::move(value)});
  }
  return true;
}

std::string DIZLanguage::Phrase(const std::string& id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? std::string() : phrases_[it->second].text;
}

Ref<DIZLanguage> engineLanguage() {
  Ref<AutoObject>& slot = engine().language;
  if (!slot) slot = makeRef<DIZLanguage>();
  return refCast<DIZLanguage>(slot);
}

}  // namespace vareru
