#pragma once
// The operators of the language on Variants, with its rules for result types: Integer results
// that overflow become Long and then Double, Byte becomes Integer, '+' joins two texts, Null
// goes through arithmetic, comparisons put numbers before texts, And/Or treat Null as
// "unknown". None of them allocates for numbers.
#include "core/auto_object.h"
#include "vbscript/lang/ast.h"

namespace vareru::vbs {

Variant opAdd(const Variant& a, const Variant& b);
Variant opSub(const Variant& a, const Variant& b);
Variant opMul(const Variant& a, const Variant& b);
Variant opDiv(const Variant& a, const Variant& b);
Variant opIntDiv(const Variant& a, const Variant& b);
Variant opMod(const Variant& a, const Variant& b);
Variant opPow(const Variant& a, const Variant& b);
Variant opConcat(const Variant& a, const Variant& b);
Variant opNeg(const Variant& a);
Variant opNot(const Variant& a);
Variant opLogic(Op op, const Variant& a, const Variant& b);  // And, Or, Xor, Eqv, Imp
Variant opIs(const Variant& a, const Variant& b);

// Comparison: -1, 0 or 1; `isNull` is set (and 0 returned) when either side is Null.
int compareValues(const Variant& a, const Variant& b, bool& isNull);
Variant opCompare(Op op, const Variant& a, const Variant& b);

// Any binary operator by its code.
Variant binaryOp(Op op, const Variant& a, const Variant& b);

// Appends the text of `piece` to the text in `target` (the `s = s & x` fast path).
void appendText(Variant& target, const Variant& piece);

}  // namespace vareru::vbs
