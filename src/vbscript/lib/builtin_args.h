#pragma once
// Argument rules shared by the runtime library's functions: how an optional argument is
// read, how an object argument gives its value, and the compare-mode argument of the text
// functions.
#include <span>
#include <string>

#include "core/auto_object.h"
#include "core/variant_convert.h"

namespace vareru::vbs {

// The value of an argument as a plain value: an object gives its default property.
inline Variant plain(const Variant& v) { return v.isObject() ? valueOf(v) : v; }

// An optional whole-number argument: the default when omitted; Null raises 94.
inline int32_t optLong(std::span<Variant> a, size_t i, int32_t dflt) {
  return i < a.size() && !a[i].isMissing() ? toLong(a[i]) : dflt;
}

// An optional Boolean-like argument of the formatting functions (vbTrue, vbFalse or
// vbUseDefault -2, which selects `dflt`).
inline bool optTristate(std::span<Variant> a, size_t i, bool dflt) {
  int32_t v = optLong(a, i, -2);
  if (v == -2) return dflt;
  return v != 0;
}

// The compare argument (vbBinaryCompare 0, vbTextCompare 1): true for text comparison.
// Null raises 94; any other number raises 5.
inline bool textCompareArg(std::span<Variant> a, size_t i) {
  int32_t c = optLong(a, i, 0);
  if (c != 0 && c != 1) throw AutoError(err::InvalidProcedureCall);
  return c == 1;
}

// Texts a function would make longer than this are refused with "Out of string space" (14)
// before memory runs out.
constexpr size_t kMaxTextBytes = size_t{1} << 28;
inline void checkTextSize(size_t bytes) {
  if (bytes > kMaxTextBytes) throw AutoError(err::OutOfStringSpace);
}

}  // namespace vareru::vbs
