#pragma once
// Copying settings from one entity's bag to another's of the same kind.
#include <string_view>

#include "core/ag_properties.h"

namespace vareru {

// For each setting of `from`, in bag order, that `take` accepts: the setting of the same name
// in `to` takes its value.
template <class Take>
void copySettings(const AGProperties& from, AGProperties& to, Take take) {
  for (int32_t i = 1, n = from.Count(); i <= n; ++i) {
    const AGProperty* p = from.propertyAt(i);
    if (!p || !take(*p)) continue;
    if (AGProperty* target = to.find(p->Name())) target->setValue(p->Value());
  }
}

// The user's settings: those marked to be carried over (Sync).
inline void copySyncSettings(const AGProperties& from, AGProperties& to) {
  copySettings(from, to, [](const AGProperty& p) { return p.Sync(); });
}

}  // namespace vareru
