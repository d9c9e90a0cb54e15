/*
 * Enumerates a collection through a copy of its slot numbers, reading each slot from the live
 * collection while the shared link still points to it. Each enumerator, clones included, adds one
 * to the collection's liveEnumerators_ count for its lifetime.
 */
#include "core/collection_enumerator.h"

#include <algorithm>

namespace vareru {

CollectionEnumerator::CollectionEnumerator(std::shared_ptr<CollectionLink> link, std::vector<int32_t> positions,
                                           size_t cursor)
    : link_(std::move(link)), copy_(std::move(positions)), cursor_(cursor) {
  if (CSuperCollection* c = link_->collection) ++c->liveEnumerators_;
}

CollectionEnumerator::~CollectionEnumerator() {
  if (CSuperCollection* c = link_->collection) --c->liveEnumerators_;
}

bool CollectionEnumerator::next(Variant& out) {
  const CSuperCollection* c = link_->collection;
  if (!c || cursor_ >= copy_.size()) return false;
  const std::vector<int32_t>& now = c->positions_;
  // Example: the copy [4, 7] with the cursor at 1 and the collection now at [4, 7, 9] both hold 7
  // there, so the copy grows and 9 is visited too.
  if (now.size() > copy_.size() && now[cursor_] == copy_[cursor_]) copy_ = now;
  while (cursor_ < copy_.size()) {
    const size_t s = static_cast<size_t>(copy_[cursor_++]);
    // A cleared collection has fewer slots than the copy remembers.
    if (s < c->slots_.size() && c->slots_[s].used) {
      out = c->slots_[s].item;
      return true;
    }
  }
  return false;
}

bool CollectionEnumerator::skip(uint32_t n) {
  // Example: 5 entries with the cursor at 3 and skip(4) leave the cursor at 5 and return false.
  const size_t left = copy_.size() - std::min(cursor_, copy_.size());
  cursor_ += std::min<size_t>(n, left);
  return link_->collection && n <= left;
}

Ref<AutoEnumerator> CollectionEnumerator::clone() {
  return makeRef<CollectionEnumerator>(link_, copy_, cursor_);
}

}  // namespace vareru
