#pragma once
// Finding an item of a collection the way automation collections are indexed: a number is a
// position from 0, a text a Name compared without regard to letter case.
#include <vector>

#include "core/text.h"
#include "core/variant_convert.h"

namespace vareru::data {

// The item, or null when there is none at that position or of that name.
template <class T>
Ref<T> lookupItem(const std::vector<Ref<T>>& items, const Variant& index) {
  Variant v = valueOf(index);
  if (v.isString()) {
    for (const auto& i : items)
      if (text::iequals(i->Name(), v.stringValue())) return i;
  } else if (v.isNumeric()) {
    int32_t i = toLong(v);
    if (i >= 0 && static_cast<size_t>(i) < items.size()) return items[static_cast<size_t>(i)];
  }
  return nullptr;
}

}  // namespace vareru::data
