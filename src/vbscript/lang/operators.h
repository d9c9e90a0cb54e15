#pragma once
// The operators of the language on Variants, with its rules for result types: Integer results
// that overflow become Long and then Double, Byte becomes Integer, '+' joins two texts, Null
// goes through arithmetic, comparisons put numbers before texts, And/Or treat Null as
// "unknown". None of them allocates for numbers.
//
// Each returns 0 with its result in `out`, or the number of the run-time error it raises:
// scripts that trap errors (On Error Resume Next) pay no exception for a division by zero or a
// text that is not a number. Only an object operand whose default property fails throws.
#include "core/auto_object.h"
#include "vbscript/lang/ast.h"

namespace vareru::vbs {

int32_t binaryOp(Op op, const Variant& a, const Variant& b, Variant& out);
int32_t negate(const Variant& a, Variant& out);
int32_t logicalNot(const Variant& a, Variant& out);

// Comparison: `result` is -1, 0 or 1; `isNull` is set (and result 0) when either side is Null.
int32_t compareValues(const Variant& a, const Variant& b, int& result, bool& isNull);

// Appends the text of `piece` to the text in `target` (the `s = s & x` fast path).
int32_t appendText(Variant& target, const Variant& piece);

}  // namespace vareru::vbs
