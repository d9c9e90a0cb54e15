#pragma once
// The automation error a call raises, if any, for tests that check error numbers and texts.
#include <optional>

#include "core/auto_error.h"

namespace vareru::test {

template <class F>
std::optional<AutoError> raised(F&& f) {
  try {
    f();
  } catch (const AutoError& e) {
    return e;
  }
  return std::nullopt;
}

// The number of the raised error, 0 when none.
template <class F>
int32_t raisedNumber(F&& f) {
  auto e = raised(std::forward<F>(f));
  return e ? e->number() : 0;
}

}  // namespace vareru::test
