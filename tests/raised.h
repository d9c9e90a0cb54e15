#pragma once
// The automation error a call raises, if any: the one helper of every test that checks error
// numbers and texts.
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

// The raised error, or one numbered 0 when the call raised none.
template <class F>
AutoError raisedError(F&& f) {
  auto e = raised(std::forward<F>(f));
  return e ? *e : AutoError(0, "no error");
}

}  // namespace vareru::test
