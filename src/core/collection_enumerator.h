#pragma once
// The enumerator of CSuperCollection (For Each over a collection). It walks a copy of the
// positions taken when the loop started, so removing items during the loop never makes it
// skip or repeat one: slots emptied meanwhile are passed over. When the collection has grown
// and the copy still agrees with it under the cursor, the copy is refreshed, so items appended
// during the loop are visited too. While any enumerator lives, the collection refuses to move
// items, which would make the copy lie.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/super_collection.h"

namespace vareru {

class CollectionEnumerator : public AutoEnumerator {
 public:
  CollectionEnumerator(std::shared_ptr<CollectionLink> link, std::vector<int32_t> positions, size_t cursor = 0);
  ~CollectionEnumerator() override;
  CollectionEnumerator(const CollectionEnumerator&) = delete;
  CollectionEnumerator& operator=(const CollectionEnumerator&) = delete;

  bool next(Variant& out) override;
  void reset() override { cursor_ = 0; }
  // Moves the cursor over `n` entries of the copy, whether or not their items still exist.
  bool skip(uint32_t n) override;
  Ref<AutoEnumerator> clone() override;

 private:
  std::shared_ptr<CollectionLink> link_;
  std::vector<int32_t> copy_;  // slot numbers by position, as of the start or last refresh
  size_t cursor_;
};

}  // namespace vareru
