/*
 * Reads the key index of a collection through a shared link that is null once the collection is
 * gone, and gives zero keys then.
 */
#include "core/collection_keys.h"

namespace vareru {

const MemberTable& cKey::members() {
  static const MemberTable t("cKey", {
      prop("Name", &cKey::Name),
      prop("AssociatedIndex", &cKey::AssociatedIndex),
  });
  return t;
}

const MemberTable& CKeys::members() {
  static const MemberTable t("CKeys", {
      prop("Count", &CKeys::Count),
      method("NewEnum", &CKeys::NewEnum),
  });
  return t;
}

int32_t CKeys::Count() const {
  const CSuperCollection* c = link_->collection;
  return c ? static_cast<int32_t>(c->keyIndex_.size()) : 0;
}

Ref<AutoEnumerator> CKeys::NewEnum() {
  std::vector<Variant> keys;
  if (const CSuperCollection* c = link_->collection) {
    keys.reserve(c->keyIndex_.size());
    // Each cKey copies its key text and its item's position, which is the index entry plus the
    // collection's base_, so the list stands on its own.
    for (size_t r = 0; r < c->keyIndex_.size(); ++r)
      keys.emplace_back(makeRef<cKey>(c->keyOfRecord(r), c->base_ + c->keyIndex_[r]));
  }
  return makeRef<ListEnumerator>(std::move(keys));
}

}  // namespace vareru
