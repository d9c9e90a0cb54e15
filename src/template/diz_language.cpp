/*
 * Keeps a language file's phrases in load order, with an index from identifier to position that
 * ignores letter case. Load fills both through readPairs. Phrase reads through the index.
 * engineLanguage keeps one shared instance in the engine state.
 */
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
  return xml::readPairs(file, ".language", "phrase", "id", "value", [this](std::string id, std::string value) {
    if (auto it = byId_.find(id); it != byId_.end()) {
      phrases_[it->second].text = std::move(value);  // the stored identifier keeps its case
      return;
    }
    // Checked before anything is added, so a file that would add the 32,768th new phrase raises
    // Overflow. Its earlier phrases stay added.
    checkListLimit(phrases_.size());
    byId_.emplace(id, phrases_.size());
    phrases_.push_back({std::move(id), std::move(value)});
  });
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
