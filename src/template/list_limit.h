#pragma once
// The lists of a template package (controls, sessions, phrases, keywords) count their items in
// 16 bits, as scripts see them; adding past 32,767 raises Overflow rather than wrapping.
#include <cstddef>

#include "core/auto_error.h"

namespace vareru {

constexpr size_t kMaxListItems = 32767;

inline void checkListLimit(size_t currentCount) {
  if (currentCount >= kMaxListItems) throw AutoError(err::Overflow);
}

}  // namespace vareru
